// The tile catalogue: the image of every named cell code, in code order.
#include "world/world.h"

const char* const tileImagePaths[TILE_CATALOGUE_SIZE] = {
    "textures/tileunkn.png",    // TILE_UNKNOWN
    "textures/water1.png",      // TILE_WATER
    "textures/shore-r.png",     // TILE_SHORE_R
    "textures/shore-l.png",     // TILE_SHORE_L
    "textures/shore-t.png",     // TILE_SHORE_T
    "textures/shore-b.png",     // TILE_SHORE_B
    "textures/shore-tr.png",    // TILE_SHORE_TR
    "textures/shore-tl.png",    // TILE_SHORE_TL
    "textures/shore-br.png",    // TILE_SHORE_BR
    "textures/shore-bl.png",    // TILE_SHORE_BL
    "textures/mtns1.png",       // TILE_MOUNTAINS
    "textures/forest1.png",     // TILE_FOREST
    "textures/plain1.png",      // TILE_PLAIN1
    "textures/plain2.png",      // TILE_PLAIN2
    "textures/town1.png",       // TILE_TOWN
    "textures/castle.png",      // TILE_CASTLE
    "textures/treasure.png",    // TILE_TREASURE
    "textures/dragonblue.png",  // TILE_DRAGON_BLUE
    "textures/dragongreen.png", // TILE_DRAGON_GREEN
    "textures/slimeg.png",      // TILE_SLIME_GREEN
    "textures/slimer.png",      // TILE_SLIME_RED
    "textures/slimeb.png",      // TILE_SLIME_BLUE
};
