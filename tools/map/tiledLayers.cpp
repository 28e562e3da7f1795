// The map as the import assembles it from either format: the small readers
// of values both formats share, the layers offered one by one, the chunks of
// an infinite map placed, and the tilesets kept.
#include "tiledRead.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace tiledRead {

std::string mebibytes(long bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

std::string quoted(const char* text)
{
    std::string s = text;
    if (s.size() > 40)
        s = s.substr(0, 40) + "...";
    return "\"" + s + "\"";
}

std::string fileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A code from its text: a whole number 0..255, nothing else.
bool readCode(const std::string& text, int* code)
{
    int value = -1;
    auto [end, e] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (e != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
        return false;
    *code = value;
    return true;
}

// The code of a tile from its image alone: a catalogue image by file name.
int codeOfImage(const std::string& source)
{
    std::string name = fileNameOf(source);
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        if (!name.empty() && name == tileImageFile(code))
            return code;
    return -1;
}

bool looksLikeJson(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '{';
}

//------------------------------------------------------------------------------
// The map as read from either format. Each tile layer is decoded into
// scratch and then offered: kept when it is the one to read, or merged into
// the chosen cells when the visible layers are flattened.
//------------------------------------------------------------------------------

// Makes scratch an empty layer for a layer that holds data: the one costly
// step of a layer, which a map may take only so many times.
bool startLayerData(const Where& at, TiledMap* map)
{
    if (++map->dataLayers > MAX_DATA_LAYERS)
        return at.fail("more than " + std::to_string((int)MAX_DATA_LAYERS) +
                       " tile layers hold data; the importer reads at most that many");
    map->scratch.assign(MAP_CELLS, 0);
    return true;
}

// Takes the layer just read (in scratch when hasData) as the one to use: the
// one named, or else the one that holds cells; or merges it, with what lies
// above winning, when the visible layers are flattened.
bool offerLayer(const Where& at, TiledMap* map, const std::string& name, int visible, int hasData)
{
    ++map->tileLayers;
    int hasCells = 0;
    if (hasData)
        for (uint32_t gid : map->scratch)
            if (gid) {
                hasCells = 1;
                break;
            }
    if (map->flatten) {
        if (!visible || !hasCells)
            return true;
        if (!map->found) {
            map->chosen.assign(MAP_CELLS, 0);
            map->found = 1;
        }
        for (size_t i = 0; i < (size_t)MAP_CELLS; ++i)
            if (map->scratch[i])
                map->chosen[i] = map->scratch[i];
        return true;
    }
    int wanted = map->layerName ? name == map->layerName : hasCells;
    // A name that two layers share picks neither: the author renames one.
    if (wanted && map->found && map->layerName)
        return at.fail("two tile layers are named \"" + name +
                       "\"; rename one of them in Tiled (double-click its name in the Layers view) to choose it "
                       "with --layer");
    if (wanted && map->found && map->chosenName == name)
        return at.fail("two tile layers named \"" + name +
                       "\" both hold cells; rename one of them in Tiled (double-click its name in the Layers "
                       "view) and name the one to read with --layer NAME, or merge the visible layers with "
                       "--flatten");
    if (wanted && map->found)
        return at.fail("tile layers \"" + map->chosenName + "\" and \"" + name +
                       "\" both hold cells; name the one to read with --layer NAME, or merge the visible "
                       "layers with --flatten");
    if (wanted && !map->found) {
        if (hasData)
            std::swap(map->chosen, map->scratch);
        else
            map->chosen.assign(MAP_CELLS, 0);
        map->chosenName = name;
        map->found = 1;
    }
    return true;
}

void offerPlacePoint(TiledMap* map, const std::string& name, double px, double py)
{
    const FixedPlace* place = nullptr;
    for (const FixedPlace& p : fixedPlaces)
        if (name == p.name)
            place = &p;
    std::string point = "the point " + quoted(name.c_str()) + " of the layer \"" + TILED_PLACES_LAYER + "\"";
    if (!place) {
        map->notes.push_back(point + " names none of the game's places; a point changes nothing in the game");
        return;
    }
    long tx = (long)std::floor(px / TILED_TILE_PIXELS), ty = (long)std::floor(py / TILED_TILE_PIXELS);
    if (tx != place->x || ty != MAP_SIDE - 1 - place->y)
        map->notes.push_back(point + " stands at " + tiledCellName((int)tx, (int)(MAP_SIDE - 1 - ty)) +
                             ", but the game keeps " + name + " at " + tiledCellName(place->x, place->y) +
                             "; moving a point changes nothing in the game");
}

bool checkChunk(const Where& at, TiledMap* map, long x, long y, long w, long h)
{
    if (w < 1 || h < 1 || w > MAP_SIDE || h > MAP_SIDE || x < -(1L << 30) || x > (1L << 30) ||
        y < -(1L << 30) || y > (1L << 30))
        return at.fail("a chunk of " + std::to_string(w) + " x " + std::to_string(h) + " cells at (" +
                       std::to_string(x) + ", " + std::to_string(y) + ")");
    map->chunkCells += w * h;
    if (map->chunkCells > MAX_CHUNK_CELLS)
        return at.fail("the chunks hold more than " + std::to_string((long)MAX_CHUNK_CELLS) +
                       " cells, four times the 1000 x 1000 map");
    return true;
}

// Puts a chunk's gids into the layer in scratch; a tile outside the 1000 x
// 1000 area, or a cell that another chunk of the layer covers already, is
// refused.
bool placeChunk(const Where& at, TiledMap* map, long x0, long y0, long w, long h, const std::vector<uint32_t>& gids)
{
    if (map->coveredBy.empty())
        map->coveredBy.assign(MAP_CELLS, 0);
    uint8_t layer = (uint8_t)map->dataLayers;
    for (long j = 0; j < h; ++j)
        for (long i = 0; i < w; ++i) {
            uint32_t gid = gids[j * w + i];
            long tx = x0 + i, ty = y0 + j;
            int inside = tx >= 0 && tx < MAP_SIDE && ty >= 0 && ty < MAP_SIDE;
            if (gid && !inside)
                return at.failAt(tx, ty, "a tile outside the 1000 x 1000 map");
            if (!inside)
                continue;
            if (map->coveredBy[ty * MAP_SIDE + tx] == layer)
                return at.failAt(tx, ty, "two chunks of the layer overlap here");
            map->coveredBy[ty * MAP_SIDE + tx] = layer;
            map->scratch[ty * MAP_SIDE + tx] = gid;
        }
    return true;
}

// Adds a tileset once its tiles are read. The first gids must differ, since
// a gid would otherwise belong to two tiles.
bool addTileset(const Where& at, TiledMap* map, Tileset& tileset)
{
    if ((long)map->tilesets.size() >= MAX_TILESETS)
        return at.fail("the map has more than " + std::to_string((int)MAX_TILESETS) + " tilesets");
    map->tilesets.push_back(std::move(tileset));
    return true;
}

bool sortTilesets(const Where& at, TiledMap* map)
{
    std::stable_sort(map->tilesets.begin(), map->tilesets.end(),
                     [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
    for (size_t k = 1; k < map->tilesets.size(); ++k)
        if (map->tilesets[k].firstGid == map->tilesets[k - 1].firstGid)
            return at.fail("tilesets \"" + map->tilesets[k - 1].name + "\" and \"" + map->tilesets[k].name +
                           "\" both begin at gid " + std::to_string(map->tilesets[k].firstGid));
    return true;
}

// Counts a described tile against the limit for all tilesets together.
bool countTile(const Where& at, TiledMap* map)
{
    if (++map->describedTiles > MAX_TILES)
        return at.fail("the tilesets describe more than " + std::to_string((int)MAX_TILES) + " tiles");
    return true;
}

}   // namespace tiledRead
