// Fuzz target: any bytes as a map that Tiled wrote, TMX or Tiled JSON (the
// importer tells them apart by their first character). The importer must
// never crash, leak or run out of memory, whatever the layer's data inflates
// to; it either fills every cell or says why not on one line that names the
// file first.
#include "fuzzGame.h"
#include "tiled.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

static void check(bool ok, const char* what)
{
    fuzzCheck(ok, "tiledImportFuzz", what);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<TileCode> cells(MAP_CELLS);
    // External tilesets are looked for beside this name: nowhere.
    const char* path = "/nonexistent/fuzz.tmx";
    std::string error;
    // Odd lengths merge the visible layers, even ones read the one that
    // holds cells: both ways of choosing layers, at the cost of one.
    int flatten = size % 2;
    int ok = readTiledMap(std::string((const char*)data, size), path, nullptr, cells.data(), &error, flatten);
    if (ok) {
        check(error.empty(), "an error line after a success");
    } else {
        check(!error.empty() &&
                  error.find(": ") != std::string::npos,
              "the error line does not name a file first");
        check(error.find('\n') == std::string::npos, "the error takes more than one line");
    }
    return 0;
}
