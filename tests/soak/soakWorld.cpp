/*
 * Paints a map in layers and dumps it to a file. Each layer overwrites the cells beneath it, so
 * the order decides what survives: ground, forest, water, ridges, scattered single cells, then the
 * clearings around the named places, and finally the shore pass. All layers work on the shared map
 * store, so the caller's current map is replaced even when the file cannot be written.
 */
#include "soakWorld.h"

#include "rules/rules.h"
#include "shell/shell.h"
#include "world/world.h"

#include <cstdio>
#include <random>

// Centres may lie near an edge, so cells beyond the map are passed to setTile unclipped.
static void disc(int cx, int cy, int radius, TileCode code)
{
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                setTile(x, y, code);
}

// A 3 x 3 patch of plain ground, so that a special cell can be walked onto
// from every side.
static void clearing(int cx, int cy)
{
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            setTile(x, y, TILE_PLAIN1);
}

bool writeSoakWorld(const std::string& path, unsigned seed)
{
    std::mt19937 rng(seed);
    // Yields 0 to n - 1, so n must be above zero.
    auto below = [&](int n) { return (int)(rng() % (unsigned)n); };

    releaseMap();
    newMap();
    for (int k = 0; k < MAP_CELLS; ++k)
        mapTiles[k] = below(10) < 7 ? TILE_PLAIN1 : TILE_PLAIN2;
    for (int k = 0; k < 900; ++k)
        disc(below(MAP_SIDE), below(MAP_SIDE), 3 + below(13), TILE_FOREST);
    for (int k = 0; k < 450; ++k)
        disc(below(MAP_SIDE), below(MAP_SIDE), 2 + below(11), TILE_WATER);
    // Ridges: random walks of mountains.
    for (int k = 0; k < 500; ++k) {
        int x = below(MAP_SIDE), y = below(MAP_SIDE);
        // 20 to 59 cells, each a neighbour of the last or the same cell again.
        for (int step = 20 + below(40); step > 0; --step) {
            setTile(x, y, TILE_MOUNTAINS);
            x += below(3) - 1;
            y += below(3) - 1;
        }
    }
    struct Scatter { int count; int firstCode; int codes; };
    const Scatter scatter[] = {
        {2500, TILE_TOWN, 1},
        {400, TILE_CASTLE, 1},
        {12000, TILE_TREASURE, 1},
        {1500, TILE_DRAGON_BLUE, 5},   // figure codes used as ground
        {1500, TILE_CATALOGUE_SIZE, 256 - TILE_CATALOGUE_SIZE},   // codes without an image
    };
    // Counts are draws, not distinct cells: a later draw may replace an earlier one.
    for (const Scatter& s : scatter)
        for (int k = 0; k < s.count; ++k)
            setTile(below(MAP_SIDE), below(MAP_SIDE), (TileCode)(s.firstCode + below(s.codes)));

    // The places the rules name, each reachable.
    clearing(gameStartValues.playerX, gameStartValues.playerY);
    clearing(gameStartValues.blueDragonX, gameStartValues.blueDragonY);
    clearing(gameStartValues.greenDragonX, gameStartValues.greenDragonY);
    for (const NamedTown& town : namedTowns) {
        clearing(town.x, town.y);
        setTile(town.x, town.y, TILE_TOWN);
    }
    // Must follow the start's clearing, which would turn this cell back into plain.
    setTile(gameStartValues.playerX + 1, gameStartValues.playerY, TILE_TREASURE);

    // Shores last, as the editor fits them.
    for (int x = 0; x < MAP_SIDE; ++x)
        for (int y = 0; y < MAP_SIDE; ++y)
            setTile(x, y, TILE_SHORE_R);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(mapTiles, 1, MAP_CELLS, file) == (size_t)MAP_CELLS;
    // Closing comes first so that it happens even after a short write; it also flushes buffered
    // bytes, so a full disk may show only here.
    return std::fclose(file) == 0 && written;
}
