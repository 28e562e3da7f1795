// The shore rule. A shore is a water cell that shows land on one or two of its
// sides; the piece is chosen from the four neighbours, horizontal sides first,
// with left winning over right and below over above. There is no piece for
// land on opposite sides or on three or four sides: the tie-breaks pick one.
// The rule only ever writes shore codes onto water, so it never changes which
// cells are land: fitting many cells gives the same result in any order.
#include "world/world.h"

const TileCode shorePieces[16] = {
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

// Land flags of row y at flags[1..mapWidth], with water at flags[0] and
// flags[mapWidth + 1] for the places off the map; a row off the map is all
// water.
static void landRow(int y, unsigned char* flags)
{
    flags[0] = 0;
    flags[mapWidth + 1] = 0;
    if (y < 0 || y >= mapHeight) {
        for (int x = 0; x < mapWidth; ++x)
            flags[x + 1] = 0;
        return;
    }
    const TileCode* row = mapTiles + y * mapWidth;
    for (int x = 0; x < mapWidth; ++x)
        flags[x + 1] = isLand(row[x]);
}

// The land of three rows at a time, padded with water on every side, so that
// the pass needs no bounds test. Since the rule never changes which cells are
// land, flags taken before a row is written still hold after it.
void fitMapShores()
{
    if (!mapTiles)
        return;
    unsigned char rows[3][MAP_SIDE + 2];   // mapWidth is MAP_SIDE whenever cells exist
    unsigned char* below = rows[0];
    unsigned char* here = rows[1];
    unsigned char* above = rows[2];
    landRow(-1, below);
    landRow(0, here);
    for (int y = 0; y < mapHeight; ++y) {
        landRow(y + 1, above);
        TileCode* row = mapTiles + y * mapWidth;
        for (int x = 0; x < mapWidth; ++x) {
            if (here[x + 1])
                continue;
            TileCode piece = shorePieces[here[x] * 8 + here[x + 2] * 4 + below[x + 1] * 2 + above[x + 1]];
            if (piece)
                row[x] = piece;
        }
        unsigned char* oldBelow = below;
        below = here;
        here = above;
        above = oldBelow;
    }
}

void refitMapShores()
{
    if (!mapTiles)
        return;
    for (int i = 0; i < mapWidth * mapHeight; ++i)
        if (isShoreCode(mapTiles[i]))
            mapTiles[i] = TILE_WATER;
    fitMapShores();
}
