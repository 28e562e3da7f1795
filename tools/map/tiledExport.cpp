// A map file as a Tiled map: one tile layer, one tileset of 256 tiles (one a
// code), and the fixed places as points.
#include "mapTool.h"
#include "tiled.h"

#include <openssl/evp.h>
#include <pugixml.hpp>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

enum { TILE_PIXELS = 32 };

int tiledEncodingNamed(const char* name)
{
    static const char* const names[] = {"csv", "xml", "base64", "zlib", "gzip", "zstd"};
    for (int k = 0; k < 6; ++k)
        if (std::strcmp(name, names[k]) == 0)
            return k;
    return -1;
}

static void addProperty(pugi::xml_node properties, const char* name, const char* type,
                        const char* value)
{
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    if (type)
        p.append_attribute("type") = type;
    p.append_attribute("value") = value;
}

static void addTileset(pugi::xml_node map, const std::string& imageFolder)
{
    pugi::xml_node set = map.append_child("tileset");
    set.append_attribute("firstgid") = 1;
    set.append_attribute("name") = "vale6";
    set.append_attribute("tilewidth") = TILE_PIXELS;
    set.append_attribute("tileheight") = TILE_PIXELS;
    set.append_attribute("tilecount") = 256;
    set.append_attribute("columns") = 0;
    pugi::xml_node grid = set.append_child("grid");
    grid.append_attribute("orientation") = "orthogonal";
    grid.append_attribute("width") = 1;
    grid.append_attribute("height") = 1;
    for (int code = 0; code < 256; ++code) {
        pugi::xml_node tile = set.append_child("tile");
        tile.append_attribute("id") = code;
        pugi::xml_node properties = tile.append_child("properties");
        std::string name = code < TILE_CATALOGUE_SIZE ? tileCatalogue[code].name : "code " + std::to_string(code);
        addProperty(properties, "code", "int", std::to_string(code).c_str());
        addProperty(properties, "land", "bool", isLand(code) ? "true" : "false");
        addProperty(properties, "name", nullptr, name.c_str());
        addProperty(properties, "walkable", "bool", isWalkable(code) ? "true" : "false");
        pugi::xml_node image = tile.append_child("image");
        image.append_attribute("width") = TILE_PIXELS;
        image.append_attribute("height") = TILE_PIXELS;
        image.append_attribute("source") = (imageFolder + tileImageFile(code)).c_str();
    }
}

// The gids in Tiled's order: top row first.
static std::vector<uint32_t> gidsOf(const TileCode* cells)
{
    std::vector<uint32_t> gids(MAP_CELLS);
    for (int row = 0; row < MAP_SIDE; ++row) {
        const TileCode* from = cells + (MAP_SIDE - 1 - row) * MAP_SIDE;
        for (int x = 0; x < MAP_SIDE; ++x)
            gids[row * MAP_SIDE + x] = from[x] + 1u;
    }
    return gids;
}

static std::string csvOf(const std::vector<uint32_t>& gids)
{
    std::string text = "\n";
    text.reserve(4 * MAP_CELLS);
    for (int i = 0; i < MAP_CELLS; ++i) {
        text += std::to_string(gids[i]);
        if (i + 1 < MAP_CELLS)
            text += (i + 1) % MAP_SIDE ? "," : ",\n";
    }
    return text + "\n";
}

// Compresses bytes as the encoding asks; false when the library fails.
static bool compressed(const std::string& bytes, int encoding, std::string* out)
{
    if (encoding == TILED_BASE64) {
        *out = bytes;
        return true;
    }
    if (encoding == TILED_BASE64_ZSTD) {
        out->resize(ZSTD_compressBound(bytes.size()));
        size_t n = ZSTD_compress(&(*out)[0], out->size(), bytes.data(), bytes.size(), 3);
        if (ZSTD_isError(n))
            return false;
        out->resize(n);
        return true;
    }
    // zlib and gzip are the same deflate stream with another wrapper.
    z_stream z = {};
    int bits = encoding == TILED_BASE64_GZIP ? 16 + MAX_WBITS : MAX_WBITS;
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out->resize(deflateBound(&z, bytes.size()));
    z.next_in = (Bytef*)bytes.data();
    z.avail_in = (uInt)bytes.size();
    z.next_out = (Bytef*)&(*out)[0];
    z.avail_out = (uInt)out->size();
    int result = deflate(&z, Z_FINISH);
    out->resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END;
}

static bool base64LayerOf(const std::vector<uint32_t>& gids, int encoding, std::string* text)
{
    std::string bytes(gids.size() * 4, '\0');
    for (size_t i = 0; i < gids.size(); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = (char)(gids[i] >> (8 * b));   // little-endian
    std::string packed;
    if (!compressed(bytes, encoding, &packed))
        return false;
    std::string encoded(4 * ((packed.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock((unsigned char*)&encoded[0], (const unsigned char*)packed.data(),
                            (int)packed.size());
    encoded.resize(n);
    *text = "\n   " + encoded + "\n  ";
    return true;
}

static bool addLayer(pugi::xml_node map, const TileCode* cells, int encoding)
{
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = 1;
    layer.append_attribute("name") = "world";
    layer.append_attribute("width") = MAP_SIDE;
    layer.append_attribute("height") = MAP_SIDE;
    pugi::xml_node data = layer.append_child("data");
    std::vector<uint32_t> gids = gidsOf(cells);
    if (encoding == TILED_XML) {
        for (uint32_t gid : gids)
            data.append_child("tile").append_attribute("gid") = gid;
        return true;
    }
    std::string text;
    if (encoding == TILED_CSV) {
        data.append_attribute("encoding") = "csv";
        text = csvOf(gids);
    } else {
        data.append_attribute("encoding") = "base64";
        static const char* const compression[] = {"", "", "", "zlib", "gzip", "zstd"};
        if (encoding != TILED_BASE64)
            data.append_attribute("compression") = compression[encoding];
        if (!base64LayerOf(gids, encoding, &text))
            return false;
    }
    data.append_child(pugi::node_pcdata).set_value(text.c_str());
    return true;
}

static void addPlaces(pugi::xml_node map)
{
    pugi::xml_node group = map.append_child("objectgroup");
    group.append_attribute("id") = 2;
    group.append_attribute("name") = "fixed places";
    for (int k = 0; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        pugi::xml_node object = group.append_child("object");
        object.append_attribute("id") = k + 1;
        object.append_attribute("name") = p.name;
        // The middle of the cell, in pixels from the top left corner.
        object.append_attribute("x") = p.x * TILE_PIXELS + TILE_PIXELS / 2;
        object.append_attribute("y") = (MAP_SIDE - 1 - p.y) * TILE_PIXELS + TILE_PIXELS / 2;
        object.append_child("point");
    }
}

// The tile images beside the map: "world.tmx" keeps them in "world-tiles/".
// The game's files hold each image upside down (its loader puts a file's top
// row at a cell's lower edge), and Tiled draws a file as it is, so the
// copies are turned upright: a shore piece shows its land on the side the
// game shows it.
static int writeTileImages(const char* outPath, const char* texturesFolder, std::string* folder,
                           std::string* error)
{
    fs::path map(outPath);
    std::string name = map.stem().string() + "-tiles";
    fs::path images = map.parent_path() / name;
    std::error_code e;
    fs::create_directories(images, e);
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code) {
        std::string from = std::string(texturesFolder) + "/" + tileImageFile(code);
        std::string to = (images / tileImageFile(code)).string();
        Picture p;
        if (!readImageFile(from, p)) {
            *error = from + ": cannot read the tile image (give the images' folder with --textures DIR)";
            return 0;
        }
        if (!writePicture(flipPicture(p), to).empty()) {
            *error = to + ": cannot write the tile image";
            return 0;
        }
    }
    *folder = name + "/";
    return 1;
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append((const char*)data, size); }
};

int exportTiledMap(const TileCode* cells, const char* outPath, const char* texturesFolder,
                   int encoding, std::string* error)
{
    std::string imageFolder;
    if (!writeTileImages(outPath, texturesFolder, &imageFolder, error))
        return 0;

    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node map = doc.append_child("map");
    map.append_attribute("version") = "1.8";
    map.append_attribute("orientation") = "orthogonal";
    map.append_attribute("renderorder") = "right-down";
    map.append_attribute("width") = MAP_SIDE;
    map.append_attribute("height") = MAP_SIDE;
    map.append_attribute("tilewidth") = TILE_PIXELS;
    map.append_attribute("tileheight") = TILE_PIXELS;
    map.append_attribute("infinite") = 0;
    map.append_attribute("nextlayerid") = 3;
    map.append_attribute("nextobjectid") = FIXED_PLACE_COUNT + 1;
    addTileset(map, imageFolder);
    if (!addLayer(map, cells, encoding)) {
        *error = std::string(outPath) + ": the layer's cells could not be compressed";
        return 0;
    }
    addPlaces(map);

    StringWriter out;
    doc.save(out, " ", pugi::format_indent);
    if (const char* why = replaceFileSafely(outPath, out.text.data(), out.text.size())) {
        *error = std::string(outPath) + ": cannot write: " + why;
        return 0;
    }
    return 1;
}
