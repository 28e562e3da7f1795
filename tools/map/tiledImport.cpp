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
#include "tiled.h"
#include "toolFiles.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <pugixml.hpp>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <stdexcept>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using nlohmann::json;

namespace {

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

std::string mebibytes(long bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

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
std::string quoted(const char* text)
{
    std::string s = text;
    if (s.size() > 40)
        s = s.substr(0, 40) + "...";
    return "\"" + s + "\"";
}

struct Tileset {
    uint32_t firstGid = 0;
    long tileCount = -1;                  // -1 when the tileset does not say
    std::string name;
    std::unordered_map<long, int> codes;  // tile id -> code; -1 for a tile without one
};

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

// The whole of a regular file of at most limit bytes, checked as every tool
// checks its input (never waiting on a FIFO nor opening a device), then read.
// False with the reason.
bool readRegularFile(const std::string& path, long limit, std::string* text, std::string* why)
{
    long long size = 0;
    *why = checkInputFile(path.c_str(), limit, &size);
    if (!why->empty())
        return false;
    int fd = openRegularFile(path.c_str());
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    // Up to one byte past the limit, for a file that grew since.
    text->assign((size_t)std::min<long long>(size, limit) + 1, '\0');
    size_t got = 0;
    while (got < text->size()) {
        ssize_t n = read(fd, &(*text)[got], text->size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                *why = std::strerror(errno);
            break;
        }
        got += (size_t)n;
    }
    close(fd);
    if ((long)got > limit)
        *why = "too large: it grew past the limit of " + std::to_string(limit) + " bytes";
    text->resize(got);
    return why->empty();
}

bool looksLikeJson(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '{';
}

//------------------------------------------------------------------------------
// Layer data: CSV, or base64 of little-endian gids, plain or compressed.
// Compressed data is inflated into a buffer of exactly the layer's size, so a
// stream that would inflate further is refused without being inflated.
//------------------------------------------------------------------------------

bool readCsv(const char* at, const char* end, size_t count, uint32_t* gids, std::string* why)
{
    size_t n = 0;
    for (;;) {
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t'))
            ++at;
        if (at == end && n == 0)
            break;
        uint32_t gid = 0;
        auto [next, e] = std::from_chars(at, end, gid);
        if (e != std::errc()) {
            *why = "the CSV data holds something other than a tile number after " + std::to_string(n) + " cells";
            return false;
        }
        if (n == count) {
            *why = "the CSV data holds more than the layer's " + std::to_string(count) + " cells";
            return false;
        }
        gids[n++] = gid;
        at = next;
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t'))
            ++at;
        if (at == end)
            break;
        if (*at++ != ',') {
            *why = "the CSV data holds something other than a comma after " + std::to_string(n) + " cells";
            return false;
        }
    }
    if (n != count) {
        *why = "the CSV data holds " + std::to_string(n) + " cells, not the layer's " + std::to_string(count);
        return false;
    }
    return true;
}

bool decodeBase64(const std::string& text, std::string* bytes, std::string* why)
{
    // OpenSSL's decoder stops quietly at a '-'; only the alphabet, padding and
    // white space may stand in the data.
    size_t symbols = 0;
    int padded = 0;
    for (unsigned char c : text) {
        if (!std::isalnum(c) && c != '+' && c != '/' && c != '=' && !std::isspace(c)) {
            *why = "the base64 data holds a character outside base64";
            return false;
        }
        symbols += !std::isspace(c);
        padded |= c == '=';
    }
    // Some writers leave out the closing '=' padding; it is put back.
    const char* padding = padded || symbols % 4 == 0 ? "" : symbols % 4 == 2 ? "==" : symbols % 4 == 3 ? "=" : "";
    bytes->assign(text.size() / 4 * 3 + 6, '\0');
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    EVP_DecodeInit(ctx);
    int part = 0, tail = 0, last = 0;
    int ok = EVP_DecodeUpdate(ctx, (unsigned char*)&(*bytes)[0], &part, (const unsigned char*)text.data(),
                              (int)text.size()) >= 0 &&
             EVP_DecodeUpdate(ctx, (unsigned char*)&(*bytes)[part], &tail, (const unsigned char*)padding,
                              (int)std::strlen(padding)) >= 0 &&
             EVP_DecodeFinal(ctx, (unsigned char*)&(*bytes)[part + tail], &last) == 1;
    EVP_ENCODE_CTX_free(ctx);
    if (!ok) {
        *why = "the base64 data is not valid base64";
        return false;
    }
    bytes->resize(part + tail + last);
    return true;
}

// zlib or gzip data that inflates to exactly out's size. A gzip stream may
// be several members one after the other, as concatenated files are.
bool inflateExactly(const std::string& packed, int gzip, std::string* out, std::string* why)
{
    z_stream z = {};
    if (inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) {
        *why = "zlib could not start";
        return false;
    }
    z.next_in = (Bytef*)packed.data();
    z.avail_in = (uInt)packed.size();
    z.next_out = (Bytef*)&(*out)[0];
    z.avail_out = (uInt)out->size();
    // Once the layer is full, one byte more tells a stream that ends there
    // from a longer one.
    unsigned char extra;
    int full = 0, more = 0, result;
    for (;;) {
        result = inflate(&z, Z_FINISH);
        if (full && z.avail_out == 0) {
            more = 1;
            break;
        }
        if (!full && z.avail_out == 0 && (result == Z_BUF_ERROR || result == Z_OK)) {
            full = 1;
            z.next_out = &extra;
            z.avail_out = 1;
            continue;
        }
        if (result == Z_STREAM_END && gzip && z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
            inflateReset(&z);
            continue;
        }
        break;
    }
    size_t produced = full ? out->size() : out->size() - z.avail_out;
    size_t leftover = z.avail_in;
    inflateEnd(&z);
    const char* format = gzip ? "gzip" : "zlib";
    if (more)
        *why = std::string("the ") + format + " data inflates to more than the layer's " +
               std::to_string(out->size()) + " bytes";
    else if (result == Z_STREAM_END && produced == out->size() && leftover == 0)
        return true;
    else if (result == Z_STREAM_END && produced < out->size() && leftover == 0)
        *why = std::string("the ") + format + " data inflates to " + std::to_string(produced) +
               " bytes, fewer than the layer's " + std::to_string(out->size());
    else if (result == Z_STREAM_END)
        *why = std::string("the ") + format + " data has bytes after its end";
    else
        *why = std::string("the ") + format + " data is damaged or cut short";
    return false;
}

bool zstdExactly(const std::string& packed, std::string* out, std::string* why)
{
    ZSTD_DCtx* z = ZSTD_createDCtx();
    // The layer's 4,000,000 bytes fit a 4 MiB window; a frame that asks for a
    // larger one is refused instead of being given the memory.
    ZSTD_DCtx_setParameter(z, ZSTD_d_windowLogMax, 22);
    ZSTD_inBuffer in = {packed.data(), packed.size(), 0};
    ZSTD_outBuffer o = {&(*out)[0], out->size(), 0};
    unsigned char extra;
    int more = 0;
    size_t result;
    for (;;) {
        // Once the layer is full, one byte more tells a stream that ends
        // there from a longer one.
        ZSTD_outBuffer one = {&extra, 1, 0};
        ZSTD_outBuffer* target = o.pos < o.size ? &o : &one;
        size_t inBefore = in.pos, outBefore = target->pos;
        result = ZSTD_decompressStream(z, target, &in);
        if (ZSTD_isError(result))
            break;
        if (one.pos) {
            more = 1;
            break;
        }
        if ((result == 0 && in.pos == in.size) || (in.pos == inBefore && target->pos == outBefore))
            break;
    }
    ZSTD_freeDCtx(z);
    if (ZSTD_isError(result) && ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge)
        *why = "the zstd data would need a window larger than the layer's " + std::to_string(out->size()) +
               " bytes";
    else if (ZSTD_isError(result))
        *why = std::string("the zstd data is damaged: ") + ZSTD_getErrorName(result);
    else if (more)
        *why = "the zstd data decompresses to more than the layer's " + std::to_string(out->size()) + " bytes";
    else if (result != 0)
        *why = "the zstd data is cut short";
    else if (o.pos < o.size)
        *why = "the zstd data decompresses to " + std::to_string(o.pos) + " bytes, fewer than the layer's " +
               std::to_string(out->size());
    else
        return true;
    return false;
}

bool readBase64(const std::string& text, const std::string& compression, size_t count,
                uint32_t* gids, std::string* why)
{
    std::string bytes;
    if (!decodeBase64(text, &bytes, why))
        return false;
    std::string cells(count * 4, '\0');
    if (compression.empty()) {
        if (bytes.size() != cells.size()) {
            *why = "the base64 data holds " + std::to_string(bytes.size()) + " bytes, not the layer's " +
                   std::to_string(cells.size());
            return false;
        }
        cells.swap(bytes);
    } else if (compression == "zlib" || compression == "gzip") {
        if (!inflateExactly(bytes, compression == "gzip", &cells, why))
            return false;
    } else if (compression == "zstd") {
        if (!zstdExactly(bytes, &cells, why))
            return false;
    } else {
        *why = "the layer's compression \"" + compression + "\" is not zlib, gzip or zstd";
        return false;
    }
    const unsigned char* b = (const unsigned char*)cells.data();
    for (size_t i = 0; i < count; ++i, b += 4)
        gids[i] = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
    return true;
}

bool readEncoded(const std::string& encoding, const std::string& compression, const std::string& text,
                 size_t count, uint32_t* gids, std::string* why)
{
    if (encoding == "csv")
        return readCsv(text.data(), text.data() + text.size(), count, gids, why);
    if (encoding == "base64")
        return readBase64(text, compression, count, gids, why);
    *why = "the layer's encoding \"" + encoding + "\" is not csv or base64";
    return false;
}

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
};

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
    if (wanted && map->found && !map->layerName)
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

//------------------------------------------------------------------------------
// TMX. pugixml reads the document without recursion; its memory is counted
// while an import reads, so that a file of countless tiny elements is refused
// instead of taking gigabytes.
//------------------------------------------------------------------------------

size_t documentBytes = 0;
int documentOverLimit = 0;

void* countedAllocate(size_t size)
{
    if (documentBytes + size > (size_t)MAX_DOCUMENT_BYTES) {
        documentOverLimit = 1;
        return nullptr;
    }
    void* block = std::malloc(size);
    if (block)
        documentBytes += malloc_usable_size(block);
    return block;
}

void countedFree(void* block)
{
    if (block)
        documentBytes -= std::min(documentBytes, malloc_usable_size(block));
    std::free(block);
}

// While one lives, pugixml's memory is counted. Blocks are plain malloc
// blocks either way, so whichever function frees them later may.
struct DocumentMemoryLimit {
    static int depth;
    pugi::allocation_function savedAllocate = nullptr;
    pugi::deallocation_function savedFree = nullptr;
    DocumentMemoryLimit()
    {
        if (depth++)
            return;
        savedAllocate = pugi::get_memory_allocation_function();
        savedFree = pugi::get_memory_deallocation_function();
        pugi::set_memory_management_functions(countedAllocate, countedFree);
        documentBytes = 0;
        documentOverLimit = 0;
    }
    ~DocumentMemoryLimit()
    {
        if (--depth == 0)
            pugi::set_memory_management_functions(savedAllocate, savedFree);
    }
};
int DocumentMemoryLimit::depth = 0;

bool parseXml(const Where& at, std::string& text, pugi::xml_document* doc)
{
    pugi::xml_parse_result parsed = doc->load_buffer_inplace(&text[0], text.size());
    if (parsed.status == pugi::status_out_of_memory && documentOverLimit)
        return at.fail("the XML holds more elements than the importer reads (their memory passed the limit of " +
                       mebibytes(MAX_DOCUMENT_BYTES) + ")");
    if (!parsed)
        return at.fail(std::string("malformed XML at byte ") + std::to_string(parsed.offset) + ": " +
                       parsed.description());
    return true;
}

// An attribute's whole number from low to high: decimal digits after an
// optional minus sign and nothing else, so that "12px", "1.5", "0x10" or a
// number beyond the range is refused rather than read as something else.
// fallback when the attribute is absent.
bool tmxNumber(const Where& at, pugi::xml_node node, const char* name, long low, long high, long fallback,
               long* value)
{
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        *value = fallback;
        return true;
    }
    const char* text = attribute.value();
    const char* end = text + std::strlen(text);
    long v = 0;
    auto [stop, e] = std::from_chars(text, end, v);
    if (e == std::errc() && stop == end && stop != text && v >= low && v <= high) {
        *value = v;
        return true;
    }
    std::string range = low == INT32_MIN && high == INT32_MAX
                            ? "a whole number of 32 bits"
                            : "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return at.fail(std::string("<") + node.name() + "> " + name + "=" + quoted(text) + " is not " + range);
}

bool readTsxTiles(const Where& at, TiledMap* map, pugi::xml_node set, Tileset* tileset)
{
    tileset->name = set.attribute("name").value();
    if (!tmxNumber(at, set, "tilecount", 0, INT32_MAX, -1, &tileset->tileCount))
        return false;
    for (pugi::xml_node tile : set.children("tile")) {
        long id;
        if (!countTile(at, map) || !tmxNumber(at, tile, "id", 0, INT32_MAX, -1, &id))
            return false;
        int code = codeOfImage(tile.child("image").attribute("source").value());
        for (pugi::xml_node p : tile.child("properties").children("property"))
            if (std::strcmp(p.attribute("name").value(), "code") == 0) {
                pugi::xml_attribute value = p.attribute("value");
                if (!readCode(value ? value.value() : p.text().get(), &code))
                    return at.fail("tile " + std::to_string(id) + " of tileset \"" + tileset->name +
                                   "\" has a code that is not a number from 0 to 255");
            }
        tileset->codes[id] = code;
    }
    return true;
}

bool readJsonTiles(const Where& at, TiledMap* map, const json& set, Tileset* tileset);
bool parseJson(const Where& at, const std::string& text, json* root);

bool readExternalTileset(const Where& at, TiledMap* map, const std::string& source, Tileset* tileset)
{
    std::filesystem::path path = std::filesystem::path(at.file).parent_path() / source;
    Where there = {path.string(), at.error};
    std::string text, why;
    long room = std::max(0L, (long)MAX_TILESET_BYTES - map->externalBytes);
    if (!readRegularFile(path.string(), room, &text, &why))
        return there.fail("cannot read the tileset: " + why +
                          (room < MAX_TILESET_BYTES ? " (of all external tilesets together)" : ""));
    map->externalBytes += (long)text.size();
    if (looksLikeJson(text)) {
        json set;
        if (!parseJson(there, text, &set))
            return false;
        try {
            return readJsonTiles(there, map, set, tileset);
        } catch (const std::exception& e) {   // the library's errors and wholeNumber's
            return there.fail(std::string("malformed JSON tileset: ") + e.what());
        }
    }
    pugi::xml_document doc;
    if (!parseXml(there, text, &doc))
        return false;
    if (!doc.child("tileset"))
        return there.fail("no <tileset> element");
    return readTsxTiles(there, map, doc.child("tileset"), tileset);
}

// The cells of a layer's <data>, or of one of its chunks; the format is
// the <data> element's.
bool readTmxData(const Where& at, pugi::xml_node data, pugi::xml_node cells, size_t count, uint32_t* gids)
{
    std::string encoding = data.attribute("encoding").value();
    if (encoding.empty()) {
        // The old format: one <tile gid="..."/> a cell, the gid left out
        // where the cell is empty.
        size_t n = 0;
        for (pugi::xml_node tile : cells.children("tile")) {
            if (n == count)
                return at.fail("the layer's data holds more than its " + std::to_string(count) + " cells");
            const char* text = tile.attribute("gid").value();
            const char* end = text + std::strlen(text);
            uint32_t gid = 0;
            auto [stop, e] = std::from_chars(text, end, gid);
            if (*text && (e != std::errc() || stop != end))
                return at.fail("the layer's data holds something other than a tile number: gid=" + quoted(text));
            gids[n++] = gid;
        }
        if (n != count)
            return at.fail("the layer's data holds " + std::to_string(n) + " cells, not " + std::to_string(count));
        return true;
    }
    std::string why;
    if (!readEncoded(encoding, data.attribute("compression").value(), cells.text().get(), count, gids, &why))
        return at.fail(why);
    return true;
}

bool readTmxLayer(const Where& at, TiledMap* map, pugi::xml_node node, int visible)
{
    std::string name = node.attribute("name").value();
    long shown;
    if (!tmxNumber(at, node, "visible", 0, 1, 1, &shown))
        return false;
    visible = visible && shown;
    pugi::xml_node data = node.child("data");
    if (!map->infinite) {
        long width, height;
        if (!tmxNumber(at, node, "width", INT32_MIN, INT32_MAX, MAP_SIDE, &width) ||
            !tmxNumber(at, node, "height", INT32_MIN, INT32_MAX, MAP_SIDE, &height))
            return false;
        if (width != MAP_SIDE || height != MAP_SIDE)
            return at.fail("layer \"" + name + "\" is not 1000 x 1000 cells");
        if (!data)
            return offerLayer(at, map, name, visible, 0);
        return startLayerData(at, map) && readTmxData(at, data, data, MAP_CELLS, map->scratch.data()) &&
               offerLayer(at, map, name, visible, 1);
    }
    pugi::xml_node first = data.child("chunk");
    if (!first)
        return offerLayer(at, map, name, visible, 0);
    if (!startLayerData(at, map))
        return false;
    std::vector<uint32_t> gids;
    for (pugi::xml_node chunk : data.children("chunk")) {
        long x, y, w, h;
        if (!tmxNumber(at, chunk, "x", INT32_MIN, INT32_MAX, 0, &x) ||
            !tmxNumber(at, chunk, "y", INT32_MIN, INT32_MAX, 0, &y) ||
            !tmxNumber(at, chunk, "width", INT32_MIN, INT32_MAX, 0, &w) ||
            !tmxNumber(at, chunk, "height", INT32_MIN, INT32_MAX, 0, &h) || !checkChunk(at, map, x, y, w, h))
            return false;
        gids.assign(w * h, 0);
        if (!readTmxData(at, data, chunk, gids.size(), gids.data()) || !placeChunk(at, map, x, y, w, h, gids))
            return false;
    }
    return offerLayer(at, map, name, visible, 1);
}

// The tile layers of parent in the order Tiled draws them, the lowest first,
// groups included, to a fixed depth of groups.
bool readTmxLayers(const Where& at, TiledMap* map, pugi::xml_node parent, int depth, int visible)
{
    for (pugi::xml_node node : parent.children()) {
        if (std::strcmp(node.name(), "group") == 0) {
            long shown;
            if (depth == MAX_GROUP_DEPTH)
                return at.fail("groups are nested more than " + std::to_string((int)MAX_GROUP_DEPTH) + " deep");
            if (!tmxNumber(at, node, "visible", 0, 1, 1, &shown) ||
                !readTmxLayers(at, map, node, depth + 1, visible && shown))
                return false;
        }
        if (std::strcmp(node.name(), "layer") == 0 && !readTmxLayer(at, map, node, visible))
            return false;
    }
    return true;
}

bool readTmx(const Where& at, std::string& text, TiledMap* map)
{
    DocumentMemoryLimit limit;
    pugi::xml_document doc;
    if (!parseXml(at, text, &doc))
        return false;
    pugi::xml_node root = doc.child("map");
    if (!root)
        return at.fail("not a Tiled map: no <map> element");
    if (std::strcmp(root.attribute("orientation").value(), "orthogonal") != 0)
        return at.fail("the map is " + quoted(root.attribute("orientation").value()) + ", not orthogonal");
    long infinite, width, height;
    if (!tmxNumber(at, root, "infinite", 0, 1, 0, &infinite) ||
        !tmxNumber(at, root, "width", INT32_MIN, INT32_MAX, 0, &width) ||
        !tmxNumber(at, root, "height", INT32_MIN, INT32_MAX, 0, &height))
        return false;
    map->infinite = (int)infinite;
    if (!map->infinite && (width != MAP_SIDE || height != MAP_SIDE))
        return at.fail("the map is " + std::to_string(width) + " x " + std::to_string(height) +
                       " cells, not 1000 x 1000");
    for (pugi::xml_node set : root.children("tileset")) {
        Tileset tileset;
        long first;
        if (!tmxNumber(at, set, "firstgid", 1, MAX_GID, 0, &first))
            return false;
        if (first < 1)
            return at.fail("a tileset without a first gid");
        tileset.firstGid = (uint32_t)first;
        const char* source = set.attribute("source").value();
        if (*source ? !readExternalTileset(at, map, source, &tileset) : !readTsxTiles(at, map, set, &tileset))
            return false;
        if (!addTileset(at, map, tileset))
            return false;
    }
    return sortTilesets(at, map) && readTmxLayers(at, map, root, 0, 1);
}

//------------------------------------------------------------------------------
// Tiled JSON. The parser reads without recursion; what it keeps is counted
// as it goes, to a fixed depth of nesting and a fixed amount of memory, so
// that a deep or endless document is refused before it is built. The
// document is walked by reference, never copied. Any value of the wrong type
// throws, and is reported as malformed; only what Tiled would write with
// other values is told apart.
//------------------------------------------------------------------------------

// The library's own document builder, watched as it is fed: the parse stops
// at once when the document nests too deep or would keep too much memory.
// Each value is charged about what the library allocates for it, its place
// in its parent included. A layer's or chunk's list of gids is kept as bytes,
// four a gid, instead of as a list of values four times that size.
class WatchedBuilder {
public:
    int tooDeep = 0, tooLarge = 0, badData = 0;

    explicit WatchedBuilder(json& root) : builder(root, true) {}

    bool null() { return scalar() && builder.null(); }
    bool boolean(bool v) { return scalar() && builder.boolean(v); }
    bool number_integer(json::number_integer_t v)
    {
        if (inData())
            return v >= 0 ? addGid((uint64_t)v) : refuseData();
        return scalar() && builder.number_integer(v);
    }
    bool number_unsigned(json::number_unsigned_t v) { return inData() ? addGid(v) : scalar() && builder.number_unsigned(v); }
    bool number_float(json::number_float_t v, const std::string& s) { return scalar() && builder.number_float(v, s); }
    bool string(std::string& v) { return scalar() && charge(64 + v.size()) && builder.string(v); }
    bool binary(json::binary_t& v) { return scalar() && charge(64 + v.size()) && builder.binary(v); }
    bool key(std::string& k)
    {
        lastKey = k;
        return charge(96 + k.size()) && builder.key(k);
    }
    bool start_object(std::size_t n)
    {
        // An object in a list of layers or chunks is a layer or a chunk.
        return open(!levels.empty() && levels.back().role == ROLE_LAYERS ? ROLE_LAYER : ROLE_OTHER, 1) &&
               builder.start_object(n);
    }
    bool end_object()
    {
        close();
        return builder.end_object();
    }
    bool start_array(std::size_t n)
    {
        int role = ROLE_OTHER;
        int inObject = !levels.empty() && levels.back().object;
        if (inObject && levels.back().role == ROLE_LAYER && lastKey == "data")
            role = ROLE_DATA;
        else if (inObject && (lastKey == "layers" || lastKey == "chunks"))
            role = ROLE_LAYERS;
        if (!open(role, 0))
            return false;
        if (role == ROLE_DATA) {
            gids.clear();
            return true;
        }
        return builder.start_array(n);
    }
    bool end_array()
    {
        if (inData()) {
            close();
            json::binary_t bytes(std::move(gids));
            gids = {};
            return builder.binary(bytes);
        }
        close();
        return builder.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& e)
    {
        return builder.parse_error(at, token, e);
    }

private:
    enum { ROLE_OTHER, ROLE_LAYERS, ROLE_LAYER, ROLE_DATA };

    nlohmann::detail::json_sax_dom_parser<json> builder;
    struct Level {
        uint8_t role, object;
    };
    std::vector<Level> levels;    // the open objects and lists, outermost first
    std::string lastKey;
    size_t kept = 0;
    std::vector<uint8_t> gids;    // of the list of gids being read

    bool inData() const { return !levels.empty() && levels.back().role == ROLE_DATA; }
    bool charge(size_t bytes)
    {
        kept += bytes;
        tooLarge = kept > (size_t)MAX_JSON_BYTES;
        return !tooLarge;
    }
    bool scalar() { return inData() ? refuseData() : charge(48); }
    bool refuseData()
    {
        badData = 1;
        return false;
    }
    bool addGid(uint64_t gid)
    {
        if (gid > 0xFFFFFFFFu)
            return refuseData();
        uint32_t g = (uint32_t)gid;
        gids.insert(gids.end(), (const uint8_t*)&g, (const uint8_t*)&g + 4);
        return charge(12);
    }
    bool open(int role, int object)
    {
        if (inData())
            return refuseData();
        levels.push_back({(uint8_t)role, (uint8_t)object});
        tooDeep = levels.size() > (size_t)MAX_JSON_DEPTH;
        return !tooDeep && charge(112);
    }
    void close()
    {
        levels.pop_back();
        lastKey.clear();
    }
};

bool parseJson(const Where& at, const std::string& text, json* root)
{
    WatchedBuilder watched(*root);
    try {
        json::sax_parse(text, &watched);
    } catch (const std::exception& e) {
        return at.fail(std::string("malformed Tiled JSON: ") + e.what());
    }
    if (watched.tooDeep)
        return at.fail("the JSON is nested more than " + std::to_string((int)MAX_JSON_DEPTH) + " levels deep");
    if (watched.tooLarge)
        return at.fail("the JSON holds more values than the importer reads (their memory passed the limit of " +
                       mebibytes(MAX_JSON_BYTES) + ")");
    if (watched.badData)
        return at.fail("the layer's data holds something other than a tile number");
    return true;
}

// A whole number of the map, or the fallback when the key is absent. The JSON
// library turns a fraction or a number beyond long into long unchecked
// (undefined behaviour), so anything but an integer that fits is malformed.
long wholeNumber(const json& object, const char* key, long fallback)
{
    auto found = object.find(key);
    if (found == object.end())
        return fallback;
    const json& v = *found;
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > (uint64_t)LONG_MAX))
        throw std::domain_error(std::string("\"") + key + "\" is not a whole number");
    return v.get<long>();
}

long wholeNumber(const json& object, const char* key)
{
    if (!object.contains(key))
        throw std::domain_error(std::string("\"") + key + "\" is missing");
    return wholeNumber(object, key, 0);
}

// The list under key, by reference; an empty one when the key is absent.
const json& listOf(const json& object, const char* key)
{
    static const json none = json::array();
    auto found = object.find(key);
    if (found == object.end())
        return none;
    if (!found->is_array())
        throw std::domain_error(std::string("\"") + key + "\" is not a list");
    return *found;
}

bool readJsonTiles(const Where& at, TiledMap* map, const json& set, Tileset* tileset)
{
    tileset->name = set.value("name", "");
    tileset->tileCount = wholeNumber(set, "tilecount", -1);
    for (const json& tile : listOf(set, "tiles")) {
        if (!countTile(at, map))
            return false;
        long id = wholeNumber(tile, "id");
        int code = codeOfImage(tile.value("image", ""));
        for (const json& p : listOf(tile, "properties")) {
            if (p.at("name") != "code")
                continue;
            const json& value = p.at("value");
            int ok = value.is_string() ? readCode(value.get_ref<const std::string&>(), &code)
                                       : value.is_number_unsigned() && value.get<uint64_t>() <= 255;
            if (ok && !value.is_string())
                code = value.get<int>();
            if (!ok)
                return at.fail("tile " + std::to_string(id) + " of tileset \"" + tileset->name +
                               "\" has a code that is not a number from 0 to 255");
        }
        tileset->codes[id] = code;
    }
    return true;
}

bool readJsonData(const Where& at, const json& layer, const json& data, size_t count, uint32_t* gids)
{
    if (data.is_binary()) {   // a list of gids, as the parse keeps it
        const std::vector<uint8_t>& bytes = data.get_binary();
        if (bytes.size() != count * 4)
            return at.fail("the layer's data holds " + std::to_string(bytes.size() / 4) + " cells, not " +
                           std::to_string(count));
        std::memcpy(gids, bytes.data(), bytes.size());
        return true;
    }
    std::string why;
    if (!readEncoded(layer.value("encoding", "csv"), layer.value("compression", ""),
                     data.get_ref<const std::string&>(), count, gids, &why))
        return at.fail(why);
    return true;
}

bool readJsonLayer(const Where& at, TiledMap* map, const json& node, int visible)
{
    std::string name = node.value("name", "");
    visible = visible && node.value("visible", true);
    if (!map->infinite) {
        if (wholeNumber(node, "width", MAP_SIDE) != MAP_SIDE || wholeNumber(node, "height", MAP_SIDE) != MAP_SIDE)
            return at.fail("layer \"" + name + "\" is not 1000 x 1000 cells");
        auto data = node.find("data");
        if (data == node.end())
            return offerLayer(at, map, name, visible, 0);
        return startLayerData(at, map) && readJsonData(at, node, *data, MAP_CELLS, map->scratch.data()) &&
               offerLayer(at, map, name, visible, 1);
    }
    const json& chunks = listOf(node, "chunks");
    if (chunks.empty())
        return offerLayer(at, map, name, visible, 0);
    if (!startLayerData(at, map))
        return false;
    std::vector<uint32_t> gids;
    for (const json& chunk : chunks) {
        long x = wholeNumber(chunk, "x"), y = wholeNumber(chunk, "y");
        long w = wholeNumber(chunk, "width"), h = wholeNumber(chunk, "height");
        if (!checkChunk(at, map, x, y, w, h))
            return false;
        gids.assign(w * h, 0);
        if (!readJsonData(at, node, chunk.at("data"), gids.size(), gids.data()) ||
            !placeChunk(at, map, x, y, w, h, gids))
            return false;
    }
    return offerLayer(at, map, name, visible, 1);
}

bool readJsonLayers(const Where& at, TiledMap* map, const json& layers, int depth, int visible)
{
    for (const json& node : layers) {
        const std::string& type = node.at("type").get_ref<const std::string&>();
        if (type == "group") {
            if (depth == MAX_GROUP_DEPTH)
                return at.fail("groups are nested more than " + std::to_string((int)MAX_GROUP_DEPTH) + " deep");
            if (!readJsonLayers(at, map, listOf(node, "layers"), depth + 1, visible && node.value("visible", true)))
                return false;
        }
        if (type == "tilelayer" && !readJsonLayer(at, map, node, visible))
            return false;
    }
    return true;
}

bool readJson(const Where& at, const std::string& text, TiledMap* map)
{
    json root;
    if (!parseJson(at, text, &root))
        return false;
    try {
        if (root.value("type", "map") != "map")
            return at.fail("not a Tiled map: its type is not \"map\"");
        std::string orientation = root.value("orientation", "");
        if (orientation != "orthogonal")
            return at.fail("the map is " + quoted(orientation.c_str()) + ", not orthogonal");
        map->infinite = root.value("infinite", false);
        long width = wholeNumber(root, "width", 0), height = wholeNumber(root, "height", 0);
        if (!map->infinite && (width != MAP_SIDE || height != MAP_SIDE))
            return at.fail("the map is " + std::to_string(width) + " x " + std::to_string(height) +
                           " cells, not 1000 x 1000");
        for (const json& set : listOf(root, "tilesets")) {
            Tileset tileset;
            long first = wholeNumber(set, "firstgid");
            if (first < 1 || first > MAX_GID)
                return at.fail("a tileset's \"firstgid\" " + std::to_string(first) + " is not from 1 to " +
                               std::to_string(MAX_GID));
            tileset.firstGid = (uint32_t)first;
            std::string source = set.value("source", "");
            if (!source.empty() ? !readExternalTileset(at, map, source, &tileset)
                                : !readJsonTiles(at, map, set, &tileset))
                return false;
            if (!addTileset(at, map, tileset))
                return false;
        }
        return sortTilesets(at, map) && readJsonLayers(at, map, listOf(root, "layers"), 0, 1);
    } catch (const std::exception& e) {   // the library's errors and wholeNumber's
        return at.fail(std::string("malformed Tiled JSON: ") + e.what());
    }
}

//------------------------------------------------------------------------------
// From gids to codes.
//------------------------------------------------------------------------------

// What a turned tile went through, and how to turn it back with Tiled's keys
// on the selected cell (X flips horizontally, Y vertically, Z turns a
// quarter clockwise, Shift+Z anticlockwise). Tiled flips across the diagonal
// first, then horizontally, then vertically; by horizontal * 4 + vertical * 2
// + diagonal.
struct Turn {
    const char* what;
    const char* keys;
};
const Turn turns[8] = {
    {"", ""},
    {"flipped across its diagonal", "press Z, then X,"},
    {"flipped vertically", "press Y"},
    {"turned a quarter anticlockwise", "press Z"},
    {"flipped horizontally", "press X"},
    {"turned a quarter clockwise", "press Shift+Z"},
    {"turned upside down", "press Z twice"},
    {"flipped across its other diagonal", "press Z, then Y,"},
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
               "), which would make it another tile; select the cell in Tiled and " + turns[turn].keys +
               " to turn it back";
        return false;
    }
    // The tileset with the greatest first gid not above the gid.
    auto after = std::upper_bound(map.tilesets.begin(), map.tilesets.end(), gid,
                                  [](uint32_t g, const Tileset& t) { return g < t.firstGid; });
    const Tileset* set = after == map.tilesets.begin() ? nullptr : &*(after - 1);
    long id = set ? (long)(gid - set->firstGid) : -1;
    if (!set || (set->tileCount >= 0 && id >= set->tileCount)) {
        *why = "gid " + std::to_string(gid) + " is in no tileset";
        return false;
    }
    auto found = set->codes.find(id);
    if (found == set->codes.end() || found->second < 0) {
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
                  int flatten)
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
    return cellsOf(at, map, map.chosen, cells);
}

}   // namespace

std::string tiledCellName(int x, int y)
{
    return "cell (" + std::to_string(x) + ", " + std::to_string(y) + "), Tiled (" + std::to_string(x) + ", " +
           std::to_string(MAP_SIDE - 1 - y) + ")";
}

int readTiledMap(const std::string& text, const char* path, const char* layerName, TileCode* cells,
                 std::string* error, int flatten)
{
    std::string copy = text;
    return readTiledText(copy, path, layerName, cells, error, flatten);
}

int importTiledMap(const char* path, const char* layerName, TileCode* cells, std::string* error, int flatten)
{
    std::string text, why;
    if (!readRegularFile(path, MAX_MAP_BYTES, &text, &why)) {
        *error = std::string(path) + ": cannot read the map: " + why;
        return 0;
    }
    return readTiledText(text, path, layerName, cells, error, flatten);
}
