// The shore rule. A shore is a water cell that shows land on one or two of its
// sides; the piece is chosen from the four neighbours, horizontal sides first,
// with left winning over right and below over above. There is no piece for
// land on opposite sides or on three or four sides: the tie-breaks pick one.
// The rule only ever writes shore codes onto water, so it never changes which
// cells are land: fitting many cells gives the same result in any order.
#include "world/world.h"

// The piece for every combination of land beside a water cell, indexed by
// left * 8 + right * 4 + below * 2 + above; 0 where no land lies beside it.
static const TileCode shorePieces[16] = {
    0,             TILE_SHORE_T,  TILE_SHORE_B,  TILE_SHORE_B,    // no land left or right
    TILE_SHORE_R,  TILE_SHORE_TR, TILE_SHORE_BR, TILE_SHORE_BR,   // land right
    TILE_SHORE_L,  TILE_SHORE_TL, TILE_SHORE_BL, TILE_SHORE_BL,   // land left
    TILE_SHORE_L,  TILE_SHORE_TL, TILE_SHORE_BL, TILE_SHORE_BL,   // land left and right
};

void fitShore(int x, int y)
{
    if (x < 0 || x >= mapWidth || y < 0 || y >= mapHeight)
        return;
    TileCode* cell = mapTiles + y * mapWidth + x;
    if (isLand(*cell))
        return;

    // Neighbours off the map read 0 and so count as water.
    int left = isLand(getTile(x - 1, y));
    int right = isLand(getTile(x + 1, y));
    int below = isLand(getTile(x, y - 1));
    int above = isLand(getTile(x, y + 1));
    TileCode piece = shorePieces[left * 8 + right * 4 + below * 2 + above];
    if (piece)
        *cell = piece;   // else the cell keeps its code
}
