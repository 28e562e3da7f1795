// A map that Tiled wrote, TMX or Tiled JSON, read back into the cells of a map
// file. Everything Tiled may write for a 1000 x 1000 orthogonal map is read;
// everything that would not come back as the same cells is refused.
#include "tiled.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <pugixml.hpp>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

using nlohmann::json;

namespace {

enum {
    GID_FLAGS = 0xF0000000u,     // flips, the diagonal flip and the hexagonal turn
    MAX_TILESET_BYTES = 16 << 20,
    MAX_CHUNK_CELLS = 4 * MAP_CELLS,
};

// What an error line names: the file, and the cell in game coordinates.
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
        return fail("cell (" + std::to_string(tx) + ", " + std::to_string(MAP_SIDE - 1 - ty) +
                    "): " + message);
    }
};

struct Tileset {
    uint32_t firstGid = 0;
    long tileCount = -1;                  // -1 when the tileset does not say
    std::string name;
    std::unordered_map<long, int> codes;  // tile id -> code; -1 for a tile without one
};

// A tile layer's cells in Tiled's order, top row first.
struct Layer {
    std::string name;
    std::vector<uint32_t> gids;
    bool hasCells = false;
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

bool readFile(const std::string& path, long limit, std::string* text)
{
    struct stat s;
    if (stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    text->clear();
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0 && (long)text->size() <= limit)
        text->append(buffer, got);
    std::fclose(f);
    return (long)text->size() <= limit;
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
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '+' && c != '/' && c != '=' && !std::isspace(c)) {
            *why = "the base64 data holds a character outside base64";
            return false;
        }
    bytes->assign(text.size() / 4 * 3 + 3, '\0');
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    EVP_DecodeInit(ctx);
    int part = 0, last = 0;
    int ok = EVP_DecodeUpdate(ctx, (unsigned char*)&(*bytes)[0], &part,
                              (const unsigned char*)text.data(), (int)text.size()) >= 0 &&
             EVP_DecodeFinal(ctx, (unsigned char*)&(*bytes)[part], &last) == 1;
    EVP_ENCODE_CTX_free(ctx);
    if (!ok) {
        *why = "the base64 data is not valid base64";
        return false;
    }
    bytes->resize(part + last);
    return true;
}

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
    int result = inflate(&z, Z_FINISH);
    if (result == Z_BUF_ERROR && z.avail_out == 0) {
        // Full: one more byte tells a stream that ends here from a longer one.
        unsigned char extra;
        z.next_out = &extra;
        z.avail_out = 1;
        result = inflate(&z, Z_FINISH);
        if (z.avail_out == 0)
            result = Z_BUF_ERROR;
    }
    size_t produced = z.total_out;
    size_t leftover = z.avail_in;
    inflateEnd(&z);
    const char* format = gzip ? "gzip" : "zlib";
    if (result == Z_STREAM_END && produced == out->size() && leftover == 0)
        return true;
    if (result == Z_STREAM_END && produced < out->size())
        *why = std::string("the ") + format + " data inflates to " + std::to_string(produced) +
               " bytes, fewer than the layer's " + std::to_string(out->size());
    else if (result == Z_BUF_ERROR && produced >= out->size())
        *why = std::string("the ") + format + " data inflates to more than the layer's " +
               std::to_string(out->size()) + " bytes";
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
// The map as read from either format.
//------------------------------------------------------------------------------

struct TiledMap {
    std::vector<Tileset> tilesets;
    int infinite = 0;
    long chunkCells = 0;
    const char* layerName = nullptr;   // the layer asked for, if any
    int tileLayers = 0;
    Layer chosen;                      // the layer to read, once one is found
    int found = 0;
    Layer scratch;                     // the layer being read
};

// Keeps the layer just read when it is the one to use: the one named, or else
// the one that holds cells.
bool offerLayer(const Where& at, TiledMap* map)
{
    Layer& layer = map->scratch;
    ++map->tileLayers;
    for (uint32_t gid : layer.gids)
        if (gid) {
            layer.hasCells = true;
            break;
        }
    int wanted = map->layerName ? layer.name == map->layerName : layer.hasCells;
    if (wanted && map->found && !map->layerName)
        return at.fail("tile layers \"" + map->chosen.name + "\" and \"" + layer.name +
                       "\" both hold cells; name the one to read with --layer NAME");
    if (wanted && !map->found) {
        std::swap(map->chosen, layer);
        map->found = 1;
    }
    return true;
}

// Puts a chunk's gids into the 1000 x 1000 area; a cell that holds a tile
// outside the area is refused.
bool placeChunk(const Where& at, Layer* layer, long x0, long y0, long w, long h,
                const std::vector<uint32_t>& gids)
{
    for (long j = 0; j < h; ++j)
        for (long i = 0; i < w; ++i) {
            uint32_t gid = gids[j * w + i];
            long tx = x0 + i, ty = y0 + j;
            if (!gid)
                continue;
            if (tx < 0 || tx >= MAP_SIDE || ty < 0 || ty >= MAP_SIDE)
                return at.failAt(tx, ty, "a tile outside the 1000 x 1000 map");
            layer->gids[ty * MAP_SIDE + tx] = gid;
        }
    return true;
}

bool checkChunk(const Where& at, TiledMap* map, long x, long y, long w, long h)
{
    if (w < 1 || h < 1 || w > MAP_SIDE || h > MAP_SIDE || x < -(1L << 30) || x > (1L << 30) ||
        y < -(1L << 30) || y > (1L << 30))
        return at.fail("a chunk of " + std::to_string(w) + " x " + std::to_string(h) + " cells");
    map->chunkCells += w * h;
    if (map->chunkCells > MAX_CHUNK_CELLS)
        return at.fail("the chunks hold far more cells than the 1000 x 1000 map");
    return true;
}

//------------------------------------------------------------------------------
// TMX
//------------------------------------------------------------------------------

bool readTsxTiles(const Where& at, pugi::xml_node set, Tileset* tileset)
{
    tileset->name = set.attribute("name").value();
    tileset->tileCount = set.attribute("tilecount") ? set.attribute("tilecount").as_llong(-1) : -1;
    for (pugi::xml_node tile : set.children("tile")) {
        long id = tile.attribute("id").as_llong(-1);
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

bool readJsonTiles(const Where& at, const json& set, Tileset* tileset);

bool readExternalTileset(const Where& at, const std::string& mapPath, const std::string& source,
                         Tileset* tileset)
{
    std::filesystem::path path = std::filesystem::path(mapPath).parent_path() / source;
    Where there = {path.string(), at.error};
    std::string text;
    if (!readFile(path.string(), MAX_TILESET_BYTES, &text))
        return there.fail("cannot read the tileset");
    if (looksLikeJson(text)) {
        try {
            return readJsonTiles(there, json::parse(text), tileset);
        } catch (const std::exception& e) {   // the library's errors and wholeNumber's
            return there.fail(std::string("malformed JSON tileset: ") + e.what());
        }
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed)
        return there.fail(std::string("malformed XML at byte ") + std::to_string(parsed.offset) + ": " +
                          parsed.description());
    if (!doc.child("tileset"))
        return there.fail("no <tileset> element");
    return readTsxTiles(there, doc.child("tileset"), tileset);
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
            std::string text = tile.attribute("gid").value();
            uint32_t gid = 0;
            auto [end, e] = std::from_chars(text.data(), text.data() + text.size(), gid);
            if (!text.empty() && (e != std::errc() || end != text.data() + text.size()))
                return at.fail("the layer's data holds something other than a tile number");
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

bool readTmxLayer(const Where& at, TiledMap* map, pugi::xml_node node, Layer* layer)
{
    layer->name = node.attribute("name").value();
    layer->hasCells = false;
    layer->gids.assign(MAP_CELLS, 0);
    pugi::xml_node data = node.child("data");
    if (!map->infinite) {
        if (node.attribute("width").as_llong(MAP_SIDE) != MAP_SIDE ||
            node.attribute("height").as_llong(MAP_SIDE) != MAP_SIDE)
            return at.fail("layer \"" + layer->name + "\" is not 1000 x 1000 cells");
        return !data || readTmxData(at, data, data, MAP_CELLS, layer->gids.data());
    }
    std::vector<uint32_t> gids;
    for (pugi::xml_node chunk : data.children("chunk")) {
        long x = chunk.attribute("x").as_llong(0), y = chunk.attribute("y").as_llong(0);
        long w = chunk.attribute("width").as_llong(0), h = chunk.attribute("height").as_llong(0);
        if (!checkChunk(at, map, x, y, w, h))
            return false;
        gids.assign(w * h, 0);
        if (!readTmxData(at, data, chunk, gids.size(), gids.data()))
            return false;
        if (!placeChunk(at, layer, x, y, w, h, gids))
            return false;
    }
    return true;
}

bool readTmxLayers(const Where& at, TiledMap* map, pugi::xml_node parent)
{
    for (pugi::xml_node node : parent.children()) {
        if (std::strcmp(node.name(), "group") == 0 && !readTmxLayers(at, map, node))
            return false;
        if (std::strcmp(node.name(), "layer") != 0)
            continue;
        if (!readTmxLayer(at, map, node, &map->scratch) || !offerLayer(at, map))
            return false;
    }
    return true;
}

bool readTmx(const Where& at, const std::string& text, TiledMap* map)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed)
        return at.fail(std::string("malformed XML at byte ") + std::to_string(parsed.offset) + ": " +
                       parsed.description());
    pugi::xml_node root = doc.child("map");
    if (!root)
        return at.fail("not a Tiled map: no <map> element");
    if (std::strcmp(root.attribute("orientation").value(), "orthogonal") != 0)
        return at.fail(std::string("the map is \"") + root.attribute("orientation").value() +
                       "\", not orthogonal");
    map->infinite = root.attribute("infinite").as_int(0);
    long width = root.attribute("width").as_llong(0), height = root.attribute("height").as_llong(0);
    if (!map->infinite && (width != MAP_SIDE || height != MAP_SIDE))
        return at.fail("the map is " + std::to_string(width) + " x " + std::to_string(height) +
                       " cells, not 1000 x 1000");
    for (pugi::xml_node set : root.children("tileset")) {
        Tileset tileset;
        tileset.firstGid = (uint32_t)set.attribute("firstgid").as_ullong(0);
        if (tileset.firstGid < 1)
            return at.fail("a tileset without a first gid");
        const char* source = set.attribute("source").value();
        if (*source ? !readExternalTileset(at, at.file, source, &tileset) : !readTsxTiles(at, set, &tileset))
            return false;
        map->tilesets.push_back(tileset);
    }
    return readTmxLayers(at, map, root);
}

//------------------------------------------------------------------------------
// Tiled JSON. Any value of the wrong type throws, and is reported as
// malformed; only what Tiled would write with other values is told apart.
//------------------------------------------------------------------------------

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

bool readJsonTiles(const Where& at, const json& set, Tileset* tileset)
{
    tileset->name = set.value("name", "");
    tileset->tileCount = wholeNumber(set, "tilecount", -1);
    for (const json& tile : set.value("tiles", json::array())) {
        long id = wholeNumber(tile, "id");
        int code = codeOfImage(tile.value("image", ""));
        for (const json& p : tile.value("properties", json::array())) {
            if (p.at("name") != "code")
                continue;
            const json& value = p.at("value");
            std::string text = value.is_string() ? value.get<std::string>() : value.dump();
            if (!readCode(text, &code))
                return at.fail("tile " + std::to_string(id) + " of tileset \"" + tileset->name +
                               "\" has a code that is not a number from 0 to 255");
        }
        tileset->codes[id] = code;
    }
    return true;
}

bool readJsonData(const Where& at, const json& layer, const json& data, size_t count, uint32_t* gids)
{
    if (data.is_array()) {
        if (data.size() != count)
            return at.fail("the layer's data holds " + std::to_string(data.size()) + " cells, not " +
                           std::to_string(count));
        for (size_t i = 0; i < count; ++i) {
            if (!data[i].is_number_unsigned() || data[i].get<uint64_t>() > 0xFFFFFFFFu)
                return at.fail("the layer's data holds something other than a tile number");
            gids[i] = data[i].get<uint32_t>();
        }
        return true;
    }
    std::string why;
    if (!readEncoded(layer.value("encoding", "csv"), layer.value("compression", ""), data.get<std::string>(),
                     count, gids, &why))
        return at.fail(why);
    return true;
}

bool readJsonLayers(const Where& at, TiledMap* map, const json& layers)
{
    for (const json& node : layers) {
        std::string type = node.at("type").get<std::string>();
        if (type == "group" && !readJsonLayers(at, map, node.value("layers", json::array())))
            return false;
        if (type != "tilelayer")
            continue;
        Layer* layer = &map->scratch;
        layer->name = node.value("name", "");
        layer->hasCells = false;
        layer->gids.assign(MAP_CELLS, 0);
        if (!map->infinite) {
            if (wholeNumber(node, "width", MAP_SIDE) != MAP_SIDE || wholeNumber(node, "height", MAP_SIDE) != MAP_SIDE)
                return at.fail("layer \"" + layer->name + "\" is not 1000 x 1000 cells");
            if (node.contains("data") && !readJsonData(at, node, node.at("data"), MAP_CELLS, layer->gids.data()))
                return false;
            if (!offerLayer(at, map))
                return false;
            continue;
        }
        std::vector<uint32_t> gids;
        for (const json& chunk : node.value("chunks", json::array())) {
            long x = wholeNumber(chunk, "x"), y = wholeNumber(chunk, "y");
            long w = wholeNumber(chunk, "width"), h = wholeNumber(chunk, "height");
            if (!checkChunk(at, map, x, y, w, h))
                return false;
            gids.assign(w * h, 0);
            if (!readJsonData(at, node, chunk.at("data"), gids.size(), gids.data()) ||
                !placeChunk(at, layer, x, y, w, h, gids))
                return false;
        }
        if (!offerLayer(at, map))
            return false;
    }
    return true;
}

bool readJson(const Where& at, const std::string& text, TiledMap* map)
{
    try {
        json root = json::parse(text);
        if (root.value("type", "map") != "map")
            return at.fail("not a Tiled map: its type is not \"map\"");
        if (root.value("orientation", "") != "orthogonal")
            return at.fail("the map is \"" + root.value("orientation", "") + "\", not orthogonal");
        map->infinite = root.value("infinite", false);
        long width = wholeNumber(root, "width", 0), height = wholeNumber(root, "height", 0);
        if (!map->infinite && (width != MAP_SIDE || height != MAP_SIDE))
            return at.fail("the map is " + std::to_string(width) + " x " + std::to_string(height) +
                           " cells, not 1000 x 1000");
        for (const json& set : root.value("tilesets", json::array())) {
            Tileset tileset;
            long first = wholeNumber(set, "firstgid");
            if (first < 1 || first > 0x0FFFFFFF)
                return at.fail("a tileset without a first gid");
            tileset.firstGid = (uint32_t)first;
            std::string source = set.value("source", "");
            if (!source.empty() ? !readExternalTileset(at, at.file, source, &tileset)
                                : !readJsonTiles(at, set, &tileset))
                return false;
            map->tilesets.push_back(tileset);
        }
        return readJsonLayers(at, map, root.value("layers", json::array()));
    } catch (const std::exception& e) {   // the library's errors and wholeNumber's
        return at.fail(std::string("malformed Tiled JSON: ") + e.what());
    }
}

//------------------------------------------------------------------------------
// From gids to codes.
//------------------------------------------------------------------------------

// The code of a gid; false, with the reason, when it has none.
bool codeOfGid(const TiledMap& map, uint32_t gid, int* code, std::string* why)
{
    if (gid & GID_FLAGS) {
        *why = "the tile is flipped or rotated (gid " + std::to_string(gid) +
               "); a turned tile would be another tile";
        return false;
    }
    const Tileset* set = nullptr;
    for (const Tileset& t : map.tilesets)
        if (t.firstGid <= gid && (!set || t.firstGid > set->firstGid))
            set = &t;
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

bool cellsOf(const Where& at, const TiledMap& map, const Layer& layer, TileCode* cells)
{
    std::unordered_map<uint32_t, int> known = {{0u, TILE_UNKNOWN}};
    uint32_t lastGid = 0;
    int lastCode = TILE_UNKNOWN;
    for (int ty = 0; ty < MAP_SIDE; ++ty) {
        TileCode* row = cells + (MAP_SIDE - 1 - ty) * MAP_SIDE;
        for (int tx = 0; tx < MAP_SIDE; ++tx) {
            uint32_t gid = layer.gids[ty * MAP_SIDE + tx];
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

}   // namespace

int readTiledMap(const std::string& text, const char* path, const char* layerName, TileCode* cells,
                 std::string* error)
{
    Where at = {path, error};
    TiledMap map;
    map.layerName = layerName;
    if (!(looksLikeJson(text) ? readJson(at, text, &map) : readTmx(at, text, &map)))
        return 0;
    if (!map.tileLayers)
        return at.fail("the map has no tile layer");
    if (layerName && !map.found)
        return at.fail(std::string("no tile layer is named \"") + layerName + "\"");
    if (!map.found)
        map.chosen.gids.assign(MAP_CELLS, 0);   // every layer is empty
    return cellsOf(at, map, map.chosen, cells);
}

int importTiledMap(const char* path, const char* layerName, TileCode* cells, std::string* error)
{
    std::string text;
    // The largest map Tiled writes, in the old XML format, is about 20 MB.
    if (!readFile(path, 256L << 20, &text)) {
        *error = std::string(path) + ": cannot read the map";
        return 0;
    }
    return readTiledMap(text, path, layerName, cells, error);
}
