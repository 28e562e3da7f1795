// What the readers of a Tiled map share (tiledImport.cpp and its parts): the
// importer's limits, the error line's place, the tilesets, and the map as it
// is assembled from either format's layers.
//
//   tiledDecoders.cpp  a layer's data: CSV, base64, zlib, gzip, zstd
//   tiledLayers.cpp    the layers and chunks put together, the tilesets kept
//   tiledTmx.cpp       the TMX and TSX reader, with its memory guard
//   tiledJson.cpp      the Tiled JSON reader, with its watched builder
//   tiledImport.cpp    gids to codes, and the import's entry points
#pragma once

#include "tiled.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tiledRead {

using nlohmann::json;

// A gid's top four bits turn the tile; the rest is the tile.
const uint32_t GID_FLIP_H = 0x80000000u;
const uint32_t GID_FLIP_V = 0x40000000u;
const uint32_t GID_FLIP_D = 0x20000000u;     // across the diagonal
const uint32_t GID_HEX_TURN = 0x10000000u;   // 120 degrees, hexagonal maps only
const uint32_t GID_FLAGS = 0xF0000000u;
const long MAX_GID = 0x0FFFFFFF;

enum {
    // The largest map Tiled writes, in its old XML format, is about 20 MB.
    MAX_MAP_BYTES = 64 << 20,
    MAX_TILESET_BYTES = 16 << 20,   // each external tileset, and all of them together
    MAX_GROUP_DEPTH = 64,
    // A JSON group is two levels (its object and its list of layers); the
    // rest leaves room for the map, a layer's chunks and its properties.
    MAX_JSON_DEPTH = 2 * MAX_GROUP_DEPTH + 16,
    // The parsed document's own memory, beside the file's text: a layer in
    // the old XML format, one element a cell, takes about 90 MB of it, so
    // two such layers fit.
    MAX_DOCUMENT_BYTES = 200 << 20,
    MAX_JSON_BYTES = 160 << 20,      // the same for JSON, as the library keeps it
    MAX_DATA_LAYERS = 32,            // tile layers that hold data, each decoded whole
    MAX_CHUNK_CELLS = 4 * MAP_CELLS,
    MAX_TILESETS = 4096,
    MAX_TILES = 1 << 16,             // tiles the tilesets describe, all together
};

// Bytes as "12 MiB", for a limit's line.
std::string mebibytes(long bytes);

// What an error line names: the file, and a cell in both the game's and
// Tiled's coordinates.
struct Where {
    std::string file;
    std::string* error;

    // One line whatever the file holds: names read from it may hold any
    // character.
    bool fail(const std::string& message) const
    {
        *error = file + ": " + message;
        for (char& c : *error)
            if ((unsigned char)c < 0x20 || c == 0x7f)
                c = ' ';
        return false;
    }
    // tx, ty in Tiled's cells: row 0 at the top.
    bool failAt(long tx, long ty, const std::string& message) const
    {
        return fail(tiledCellName((int)tx, (int)(MAP_SIDE - 1 - ty)) + ": " + message);
    }
};

// A text read from a file, shortened for an error line.
std::string quoted(const char* text);

struct Tileset {
    uint32_t firstGid = 0;
    long tileCount = -1;                  // -1 when the tileset does not say
    // A tileset cut from one image holds the tiles 0 to tileCount - 1; a
    // collection of images (as the kit is) only the tiles it describes, and
    // Tiled then counts them, not their highest id.
    int oneImage = 0;
    std::string name;
    std::unordered_map<long, int> codes;  // tile id -> code; -1 for a tile without one
};

std::string fileNameOf(const std::string& path);

// A code from its text: a whole number 0..255, nothing else.
bool readCode(const std::string& text, int* code);

// The code of a tile from its image alone: a catalogue image by file name;
// -1 for any other image.
int codeOfImage(const std::string& source);

// Whether the text is a JSON document rather than XML.
bool looksLikeJson(const std::string& text);

// A layer's count gids from text in the encoding and compression its
// format names; false with the reason.
bool readEncoded(const std::string& encoding, const std::string& compression, const std::string& text,
                 size_t count, uint32_t* gids, std::string* why);

//------------------------------------------------------------------------------
// The map as read from either format. Each tile layer is decoded into
// scratch and then offered: kept when it is the one to read, or merged into
// the chosen cells when the visible layers are flattened.
//------------------------------------------------------------------------------

struct TiledMap {
    std::vector<Tileset> tilesets;     // by first gid, once all are read
    long externalBytes = 0;            // of the external tilesets read so far
    long describedTiles = 0;
    int infinite = 0;
    long chunkCells = 0;
    int dataLayers = 0;                // layers with data, decoded so far
    const char* layerName = nullptr;   // the layer asked for, if any
    int flatten = 0;                   // merge the visible layers
    int tileLayers = 0;
    std::string chosenName;
    std::vector<uint32_t> chosen;      // the cells to read, once found
    int found = 0;
    std::vector<uint32_t> scratch;     // the layer being read
    std::vector<uint8_t> coveredBy;    // infinite maps: the data layer whose chunk covers each cell
    std::vector<std::string> notes;    // what the author is warned of
};

// Makes scratch an empty layer for a layer that holds data: the one costly
// step of a layer, which a map may take only so many times.
bool startLayerData(const Where& at, TiledMap* map);
// Takes the layer just read (in scratch when hasData) as the one to use, or
// merges it when the visible layers are flattened.
bool offerLayer(const Where& at, TiledMap* map, const std::string& name, int visible, int hasData);
// A point of the "fixed places" layer, at pixel (px, py) from the map's top
// left corner: a note when it names no fixed place or stands elsewhere than
// the game keeps that place, since the game's places do not move.
void offerPlacePoint(TiledMap* map, const std::string& name, double px, double py);

// A chunk's place and size, before its data is read; then its gids put in.
bool checkChunk(const Where& at, TiledMap* map, long x, long y, long w, long h);
bool placeChunk(const Where& at, TiledMap* map, long x0, long y0, long w, long h, const std::vector<uint32_t>& gids);
// A tileset kept once its tiles are read; all of them sorted by first gid.
bool addTileset(const Where& at, TiledMap* map, Tileset& tileset);
bool sortTilesets(const Where& at, TiledMap* map);
// Counts a described tile against the limit for all tilesets together.
bool countTile(const Where& at, TiledMap* map);

// The two formats. readTmx parses text in place.
bool readTmx(const Where& at, std::string& text, TiledMap* map);
bool readJson(const Where& at, const std::string& text, TiledMap* map);
// A tileset in a file of its own, TSX or JSON, found beside the map.
bool readExternalTileset(const Where& at, TiledMap* map, const std::string& source, Tileset* tileset);
// What the JSON reader lends the external tilesets.
bool parseJson(const Where& at, const std::string& text, json* root);
bool readJsonTiles(const Where& at, TiledMap* map, const json& set, Tileset* tileset);

}   // namespace tiledRead
