// Fuzz target: any bytes, of any length, as the map file. After loadMap the
// map must be exactly 1000 x 1000, the cells the file covers must hold its
// bytes in order and every other cell must be 0.
#include "fuzzGame.h"
#include "world/world.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// One file per process, so that parallel fuzzing jobs do not share it.
static const std::string& mapPath()
{
    static const std::string path = fuzzInputPath(".map");
    return path;
}

static void check(bool ok, const char* what)
{
    fuzzCheck(ok, "mapFileFuzz", what);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!writeFuzzInput(mapPath(), data, size))
        return 0;

    // Whatever the map held before must not show through.
    if (mapTiles)
        std::memset(mapTiles, 0xA5, (size_t)mapWidth * mapHeight);

    loadMap(mapPath().c_str());

    check(mapTiles != nullptr, "no cells after loading");
    check(mapWidth == 1000 && mapHeight == 1000, "the map is not 1000 x 1000");
    size_t covered = size < (size_t)MAP_CELLS ? size : (size_t)MAP_CELLS;
    check(covered == 0 || std::memcmp(mapTiles, data, covered) == 0, "a covered cell differs from its byte");
    static const TileCode zeros[MAP_CELLS] = {};
    check(std::memcmp(mapTiles + covered, zeros, MAP_CELLS - covered) == 0,
          "a cell past the end of the file is not 0");
    // The file's order is the map's order: byte y * 1000 + x is cell (x, y).
    if (size > 0) {
        size_t last = covered - 1;
        check(getTile((int)(last % 1000), (int)(last / 1000)) == data[last], "byte order differs from cell order");
    }
    return 0;
}
