// The tile catalogue: what is known of every named cell code, in code order.
#include "world/world.h"

#include <cstring>

// The overview shows water blue (the shore pieces a lighter blue, since they
// are the water's edge), mountains grey-brown, forest dark green, the two
// plains lighter greens, towns red, castles white, treasure gold, and the
// figures' codes in the colour of their figure.
constexpr TileFacts tileCatalogue[TILE_CATALOGUE_SIZE] = {
    {"textures/tileunkn.png", "unknown", 0, 0, {0, 0, 0}},
    {"textures/water1.png", "water", 0, 0, {40, 100, 210}},
    {"textures/shore-r.png", "shore-r", 0, 0, {96, 160, 236}},
    {"textures/shore-l.png", "shore-l", 0, 0, {96, 160, 236}},
    {"textures/shore-t.png", "shore-t", 0, 0, {96, 160, 236}},
    {"textures/shore-b.png", "shore-b", 0, 0, {96, 160, 236}},
    {"textures/shore-tr.png", "shore-tr", 0, 0, {96, 160, 236}},
    {"textures/shore-tl.png", "shore-tl", 0, 0, {96, 160, 236}},
    {"textures/shore-br.png", "shore-br", 0, 0, {96, 160, 236}},
    {"textures/shore-bl.png", "shore-bl", 0, 0, {96, 160, 236}},
    {"textures/mtns1.png", "mountains", 1, 0, {140, 124, 112}},
    {"textures/forest1.png", "forest", 1, 1, {30, 120, 44}},
    {"textures/plain1.png", "plain1", 1, 1, {100, 196, 76}},
    {"textures/plain2.png", "plain2", 1, 1, {162, 204, 82}},
    {"textures/town1.png", "town", 1, 1, {230, 40, 40}},
    {"textures/castle.png", "castle", 1, 1, {250, 250, 250}},
    {"textures/treasure.png", "treasure", 1, 1, {255, 210, 0}},
    {"textures/dragonblue.png", "dragon-blue", 1, 1, {60, 120, 250}},
    {"textures/dragongreen.png", "dragon-green", 1, 1, {60, 190, 70}},
    {"textures/slimeg.png", "slime-green", 1, 1, {84, 222, 84}},
    {"textures/slimer.png", "slime-red", 1, 1, {240, 72, 62}},
    {"textures/slimeb.png", "slime-blue", 1, 1, {74, 136, 248}},
};

// The rules test the classes by value (isLand, isWalkable); the table's flags
// must say the same, or a tool would show a cell otherwise than the game
// treats it. Checked when the game is built.
static constexpr bool flagsAgreeWithClasses()
{
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        if (tileCatalogue[code].land != (int)isLand(code) || tileCatalogue[code].walkable != (int)isWalkable(code))
            return false;
    return true;
}
static constexpr bool everyCodeHasARow()
{
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        if (!tileCatalogue[code].image || !tileCatalogue[code].name)
            return false;
    return true;
}
// A code below TILE_CATALOGUE_SIZE without its row would be drawn and named
// as nothing at all.
static_assert(everyCodeHasARow(), "every code below TILE_CATALOGUE_SIZE needs its row in the catalogue");
static_assert(flagsAgreeWithClasses(), "a catalogue entry's land or walkable flag differs from its class by value");

const char* imageFileName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

const char* tileImageFile(int code)
{
    return imageFileName(tileCatalogue[code >= 0 && code < TILE_CATALOGUE_SIZE ? code : TILE_UNKNOWN].image);
}
