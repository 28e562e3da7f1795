// A map that Tiled wrote, TMX or Tiled JSON, read back into the cells of a map
// file. Everything Tiled may write for a 1000 x 1000 orthogonal map is read;
// everything that would not come back as the same cells is refused.
//
// The work is bounded by the file's size, never by its shape: the file is
// read only up to a fixed size, groups and JSON nesting only to a fixed
// depth, the parsed document only to a fixed amount of memory, and a layer
// costs nothing until it holds data, of which a map may have a fixed number
// of layers' worth. Anything beyond is refused with a line that names the
// limit.
#include "tiledRead.h"
#include "toolFiles.h"

#include <algorithm>

using namespace tiledRead;

namespace {

//------------------------------------------------------------------------------
// From gids to codes.
//------------------------------------------------------------------------------

// What a turned tile went through, and how it is mended. Tiled's X, Y and Z
// flip and turn the stamp brush, not a cell already painted (Tiled 1.8 has
// no key that turns a painted cell back), so the cell is painted again with
// a stamp that is not turned. Tiled flips across the diagonal first, then
// horizontally, then vertically; by horizontal * 4 + vertical * 2 + diagonal.
struct Turn {
    const char* what;
    const char* mend;
};
const Turn turns[8] = {
    {"", ""},
    {"flipped across its diagonal", "unflipped"},
    {"flipped vertically", "unflipped"},
    {"turned a quarter anticlockwise", "unturned"},
    {"flipped horizontally", "unflipped"},
    {"turned a quarter clockwise", "unturned"},
    {"turned upside down", "unturned"},
    {"flipped across its other diagonal", "unflipped"},
};

// The code of a gid; false, with the reason, when it has none.
bool codeOfGid(const TiledMap& map, uint32_t gid, int* code, std::string* why)
{
    if (gid & GID_HEX_TURN) {
        *why = "the tile is turned the way only hexagonal maps turn tiles (gid " + std::to_string(gid) +
               "); paint it again unturned";
        return false;
    }
    if (gid & GID_FLAGS) {
        int turn = (gid & GID_FLIP_H ? 4 : 0) | (gid & GID_FLIP_V ? 2 : 0) | (gid & GID_FLIP_D ? 1 : 0);
        *why = "the tile is " + std::string(turns[turn].what) + " (gid " + std::to_string(gid) +
               "), which would make it another tile; paint it again with the stamp " + turns[turn].mend +
               " (X, Y and Z flip and turn the stamp)";
        return false;
    }
    // The tileset with the greatest first gid not above the gid.
    auto after = std::upper_bound(map.tilesets.begin(), map.tilesets.end(), gid,
                                  [](uint32_t g, const Tileset& t) { return g < t.firstGid; });
    const Tileset* set = after == map.tilesets.begin() ? nullptr : &*(after - 1);
    long id = set ? (long)(gid - set->firstGid) : -1;
    auto found = set ? set->codes.find(id) : std::unordered_map<long, int>::const_iterator();
    int described = set && found != set->codes.end();
    int cut = set && set->oneImage && (set->tileCount < 0 || id < set->tileCount);
    if (!described && !cut) {
        *why = "gid " + std::to_string(gid) + " is in no tileset";
        return false;
    }
    if (!described || found->second < 0) {
        *why = "tile " + std::to_string(id) + " of tileset \"" + set->name +
               "\" has no code property and no catalogue image";
        return false;
    }
    *code = found->second;
    return true;
}

bool cellsOf(const Where& at, const TiledMap& map, const std::vector<uint32_t>& gids, TileCode* cells)
{
    std::unordered_map<uint32_t, int> known = {{0u, TILE_UNKNOWN}};
    uint32_t lastGid = 0;
    int lastCode = TILE_UNKNOWN;
    for (int ty = 0; ty < MAP_SIDE; ++ty) {
        TileCode* row = cells + (MAP_SIDE - 1 - ty) * MAP_SIDE;
        for (int tx = 0; tx < MAP_SIDE; ++tx) {
            uint32_t gid = gids[ty * MAP_SIDE + tx];
            if (gid != lastGid) {
                auto found = known.find(gid);
                if (found == known.end()) {
                    std::string why;
                    int code;
                    if (!codeOfGid(map, gid, &code, &why))
                        return at.failAt(tx, ty, why);
                    found = known.emplace(gid, code).first;
                }
                lastGid = gid;
                lastCode = found->second;
            }
            row[tx] = (TileCode)lastCode;
        }
    }
    return true;
}

// The map in text, which a TMX document is parsed in place of.
int readTiledText(std::string& text, const char* path, const char* layerName, TileCode* cells, std::string* error,
                  int flatten, std::vector<std::string>* notes)
{
    Where at = {path, error};
    TiledMap map;
    map.layerName = layerName;
    map.flatten = flatten;
    if (!(looksLikeJson(text) ? readJson(at, text, &map) : readTmx(at, text, &map)))
        return 0;
    if (!map.tileLayers)
        return at.fail("the map has no tile layer");
    if (layerName && !map.found)
        return at.fail(std::string("no tile layer is named \"") + layerName + "\"");
    if (!map.found)
        map.chosen.assign(MAP_CELLS, 0);   // every layer is empty
    if (notes)
        *notes = map.notes;
    return cellsOf(at, map, map.chosen, cells);
}

}   // namespace

std::string tiledCellName(int x, int y)
{
    return "cell (" + std::to_string(x) + ", " + std::to_string(y) + "), Tiled (" + std::to_string(x) + ", " +
           std::to_string(MAP_SIDE - 1 - y) + ")";
}

int readTiledMap(const std::string& text, const char* path, const char* layerName, TileCode* cells,
                 std::string* error, int flatten, std::vector<std::string>* notes)
{
    std::string copy = text;
    return readTiledText(copy, path, layerName, cells, error, flatten, notes);
}

int importTiledMap(const char* path, const char* layerName, TileCode* cells, std::string* error, int flatten,
                   std::vector<std::string>* notes)
{
    std::string text;
    std::string why = readInputFile(path, MAX_MAP_BYTES, &text);
    if (!why.empty()) {
        *error = std::string(path) + ": cannot read the map: " + why;
        return 0;
    }
    return readTiledText(text, path, layerName, cells, error, flatten, notes);
}
