// The map store: one heap block of 1000 x 1000 cell codes.
#include "world/world.h"

#include <cstdio>
#include <cstdlib>

TileCode* mapTiles = nullptr;
int mapWidth = 0;
int mapHeight = 0;

void newMap()
{
    mapWidth = MAP_SIDE;
    mapHeight = MAP_SIDE;
    mapTiles = (TileCode*)std::calloc(MAP_CELLS, 1);
    if (!mapTiles) {
        // Without its cells the game cannot go on; say so rather than crash
        // on the first read.
        std::printf("Out of memory for the map.\n");
        std::exit(1);
    }
}

void releaseMap()
{
    std::free(mapTiles);
    mapTiles = nullptr;
    mapWidth = 0;
    mapHeight = 0;
}

void setTile(int x, int y, TileCode code)
{
    if (isShoreCode(code)) {
        fitShore(x, y);
        return;
    }
    if (x < 0 || x >= mapWidth || y < 0 || y >= mapHeight)
        return;
    mapTiles[y * mapWidth + x] = code;
}
