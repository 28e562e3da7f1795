// A map file as a Tiled map: one tile layer on the kit's tileset, and the
// fixed places as points; the kit beside it.
#include "mapTool.h"
#include "tiled.h"
#include "tiledKitFiles.h"
#include "tiledXml.h"
#include "toolFiles.h"

#include <openssl/evp.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

enum { TILE_PIXELS = TILED_TILE_PIXELS };

// The index found is itself the encoding used by the export, so the names must stay in the order
// of the TILED_ constants: "gzip" gives 4, which is also its place in addLayer's compression
// table. Case matters, and an unknown name gives -1.
int tiledEncodingNamed(const char* name)
{
    static const char* const names[] = {"csv", "xml", "base64", "zlib", "gzip", "zstd"};
    for (int k = 0; k < 6; ++k)
        if (std::strcmp(name, names[k]) == 0)
            return k;
    return -1;
}

// The gids in Tiled's order: top row first.
static std::vector<uint32_t> gidsOf(const TileCode* cells)
{
    std::vector<uint32_t> gids(MAP_CELLS);
    for (int row = 0; row < MAP_SIDE; ++row) {
        // Map files start with the bottom row and Tiled with the top one. With a side of 1000, row
        // 0 is read from cell 999000 onwards.
        const TileCode* from = cells + (MAP_SIDE - 1 - row) * MAP_SIDE;
        // A gid is the code plus 1, because gid 0 means an empty cell to Tiled. This agrees with
        // the firstgid of 1 that mapText gives the tileset.
        for (int x = 0; x < MAP_SIDE; ++x)
            gids[row * MAP_SIDE + x] = from[x] + 1u;
    }
    return gids;
}

static std::string csvOf(const std::vector<uint32_t>& gids)
{
    std::string text = "\n";
    // A guess at four characters a cell to spare most regrowth; longer numbers only make the
    // string grow.
    text.reserve(4 * MAP_CELLS);
    for (int i = 0; i < MAP_CELLS; ++i) {
        text += std::to_string(gids[i]);
        // The last cell gets no comma, as readCsv refuses one at the end. With a side of 1000,
        // cell 999 closes its row with a comma and a line break, and cell 998 gets a comma alone.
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
        // ZSTD_compressBound is the largest size the result can have, so the compression cannot
        // fail for want of room; the string is cut to the real size afterwards.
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
    // The bound is asked for after deflateInit2 because it depends on the settings made there. It
    // is large enough for one deflate call with Z_FINISH to do all the work.
    out->resize(deflateBound(&z, bytes.size()));
    z.next_in = (Bytef*)bytes.data();
    z.avail_in = (uInt)bytes.size();
    z.next_out = (Bytef*)&(*out)[0];
    z.avail_out = (uInt)out->size();
    int result = deflate(&z, Z_FINISH);
    // total_out is read while the stream is still set up, before deflateEnd.
    out->resize(z.total_out);
    deflateEnd(&z);
    // Any result but Z_STREAM_END means the stream was not finished, and its bytes would not
    // inflate to the whole layer.
    return result == Z_STREAM_END;
}

static bool base64LayerOf(const std::vector<uint32_t>& gids, int encoding, std::string* text)
{
    // Four bytes a gid, lowest first, whatever the machine's own byte order: gid 258 becomes 2, 1,
    // 0, 0. readBase64 joins them the same way.
    std::string bytes(gids.size() * 4, '\0');
    for (size_t i = 0; i < gids.size(); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = (char)(gids[i] >> (8 * b));   // little-endian
    std::string packed;
    if (!compressed(bytes, encoding, &packed))
        return false;
    // Base64 makes four characters of every three bytes or part of them, and EVP_EncodeBlock adds
    // a closing zero byte: 5 bytes need 8 + 1. The count it returns leaves out that zero, so the
    // resize drops it.
    std::string encoded(4 * ((packed.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock((unsigned char*)&encoded[0], (const unsigned char*)packed.data(),
                            (int)packed.size());
    encoded.resize(n);
    *text = "\n   " + encoded + "\n  ";
    return true;
}

// Returns false only when the cells cannot be compressed. The layer is then left half built in the
// document, which mapText gives up without using it.
static bool addLayer(pugi::xml_node map, const TileCode* cells, int encoding)
{
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = 1;
    layer.append_attribute("name") = "world";
    layer.append_attribute("width") = MAP_SIDE;
    layer.append_attribute("height") = MAP_SIDE;
    pugi::xml_node data = layer.append_child("data");
    std::vector<uint32_t> gids = gidsOf(cells);
    // This form has no encoding attribute and no text: each cell is an element of its own, which
    // makes it by far the bulkiest in memory.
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
        // Indexed by the encoding. The first three places only keep the others in position, since
        // csv, xml and plain base64 write no compression attribute.
        static const char* const compression[] = {"", "", "", "zlib", "gzip", "zstd"};
        if (encoding != TILED_BASE64)
            data.append_attribute("compression") = compression[encoding];
        if (!base64LayerOf(gids, encoding, &text))
            return false;
    }
    data.append_child(pugi::node_pcdata).set_value(text.c_str());
    return true;
}

// What each fixed place's cell must hold, as the points say it to an author.
static const char* mustHoldText(int kind)
{
    switch (kind) {
    case PLACE_PLAIN: return "plain (code 12 or 13)";
    case PLACE_TOWN: return "town (code 14)";
    case PLACE_CASTLE: return "castle (code 15)";
    case PLACE_WALKABLE: return "walkable land (code 11 or above)";
    }
    return "";
}

// The points are notes for the author of the map; the import takes its cells from a tile layer.
// Each point names its place, its cell and what that cell must hold.
static void addPlaces(pugi::xml_node map)
{
    pugi::xml_node group = map.append_child("objectgroup");
    group.append_attribute("id") = 2;
    group.append_attribute("name") = TILED_PLACES_LAYER;
    // The game fixes its places by their cells: a point moved, renamed or
    // removed changes nothing, so the layer is locked and each point says so.
    group.append_attribute("locked") = 1;
    for (int k = 0; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        pugi::xml_node object = group.append_child("object");
        object.append_attribute("id") = k + 1;
        object.append_attribute("name") = p.name;
        // The middle of the cell, in pixels from the top left corner.
        object.append_attribute("x") = p.x * TILE_PIXELS + TILE_PIXELS / 2;
        // Tiled measures y downwards from the top, so the row is turned round as in gidsOf: a
        // place at y = MAP_SIDE - 1 lies half a tile below the top edge.
        object.append_attribute("y") = (MAP_SIDE - 1 - p.y) * TILE_PIXELS + TILE_PIXELS / 2;
        pugi::xml_node properties = object.append_child("properties");
        // These are the game's coordinates, with y counted from the bottom, and so differ from the
        // row Tiled shows for the same cell.
        std::string cell = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        addTiledProperty(properties, "fixed", nullptr,
                         "the game keeps this place at its cell; moving or renaming the point changes nothing");
        addTiledProperty(properties, "game cell", nullptr, cell.c_str());
        addTiledProperty(properties, "must hold", nullptr, mustHoldText(p.kind));
        object.append_child("point");
    }
}

static bool mapText(const TileCode* cells, int encoding, std::string* text)
{
    pugi::xml_document doc;
    // 3 and FIXED_PLACE_COUNT + 1 are the first ids left free: the two layers take 1 and 2, and
    // the points take 1 to FIXED_PLACE_COUNT. Adding a layer or an object here means raising them.
    pugi::xml_node map = addTiledMap(doc, MAP_SIDE, MAP_SIDE, 3, FIXED_PLACE_COUNT + 1);
    pugi::xml_node set = map.append_child("tileset");
    set.append_attribute("firstgid") = 1;
    // The tileset is named without a folder, and Tiled looks for it beside the map, which is where
    // exportTiledMap writes it.
    set.append_attribute("source") = TILED_KIT_TILESET;
    if (!addLayer(map, cells, encoding))
        return false;
    // Added after the tile layer because Tiled draws layers in document order, and the points
    // would otherwise lie hidden under the tiles.
    addPlaces(map);
    *text = xmlTextOf(doc);
    return true;
}

//------------------------------------------------------------------------------
// Writing the map and its kit (tiledKitFiles.cpp): everything is read and
// made first, so that a refusal writes nothing; a write that fails takes
// back what this export created.
//------------------------------------------------------------------------------

int exportTiledMap(const TileCode* cells, const char* outPath, const char* texturesFolder,
                   int encoding, std::string* error, int replace)
{
    fs::path target = realTarget(outPath);
    // A bare file name has an empty parent path, which stands for the current folder.
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code e;
    fs::file_status status = fs::symlink_status(target, e);
    // The kind of thing at the target is tested before the replace option, so --force replaces a
    // regular file but never a folder or a special file. symlink_status does not follow a link, so
    // a link found here is not taken for a regular file.
    if (fs::exists(status)) {
        if (fs::is_directory(status)) {
            *error = std::string(outPath) + ": is a folder";
            return 0;
        }
        if (!fs::is_regular_file(status)) {
            *error = std::string(outPath) + ": is not a regular file, and is never replaced";
            return 0;
        }
        if (replace != EXPORT_REPLACE) {
            *error = std::string(outPath) + ": exists already; give --force to replace it";
            return 0;
        }
    }
    if (!fs::is_directory(folder, e)) {
        *error = std::string(outPath) + ": there is no folder " + folder.string();
        return 0;
    }
    if (isKitImages(texturesFolder, folder)) {
        *error = std::string(texturesFolder) +
                 ": the images of a Tiled kit, turned upright for Tiled; give the game's own images (its "
                 "textures folder) with --textures";
        return 0;
    }
    // The lock object lives until the function returns, so the old tileset and rules are read and
    // their new versions written under the same lock.
    FolderLock lock(folder);
    if (!kitWritable(folder, error))
        return 0;

    // All the catalogue's images are read before the first write, so one that is missing or
    // unreadable leaves the folder as it was.
    Picture images[TILE_CATALOGUE_SIZE];
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        if (!readTileImage(std::string(texturesFolder) + "/" + tileImageFile(code), &images[code], error))
            return 0;
    std::string oldTileset, oldRules;
    bool hadTileset = false;
    if (!readKitFile(folder / TILED_KIT_TILESET, &oldTileset, error, &hadTileset) ||
        !readKitFile(folder / "rules.txt", &oldRules, error))
        return 0;
    // A tileset the export cannot read whole is never rewritten: the maps of
    // the folder and the author's additions depend on it.
    std::string problem = hadTileset ? kitTilesetProblem(oldTileset) : "";
    if (!problem.empty()) {
        *error = (folder / TILED_KIT_TILESET).string() + ": not a tileset the export can keep (" + problem +
                 "); it is left as it is: mend it, or move it away for a new one";
        return 0;
    }
    // The same list of codes goes into the tileset and the shore rules below, which keeps the two
    // in step. It is made from the old tileset as well as from this map's cells.
    std::vector<int> codes = kitCodes(cells, oldTileset);
    std::string map;
    // Made before anything is written, since compressing the cells can fail.
    if (!mapText(cells, encoding, &map)) {
        *error = std::string(outPath) + ": the layer's cells could not be compressed";
        return 0;
    }

    // Every return before done is set counts as a failed export, so a new write step must come
    // before that line and go through this object to be taken back with the rest.
    Written written;
    if (!written.folder(folder / TILED_KIT_IMAGES, error))
        return 0;
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        if (!written.image(folder / TILED_KIT_IMAGES / tileImageFile(code), images[code], error))
            return 0;
    fs::path rules = folder / TILED_KIT_RULES;
    // The chain stops at the first failure. The map comes last, so it is not written until the
    // images, tileset and rules it relies on are in place.
    if (!written.file(folder / TILED_KIT_TILESET, kitTilesetText(codes, oldTileset), error) ||
        !written.folder(rules.parent_path(), error) ||
        !written.file(rules, kitShoreRulesText(codes), error) ||
        !written.file(folder / "rules.txt", rulesListText(oldRules), error) ||
        !written.file(outPath, map, error))
        return 0;
    written.done = true;
    return 1;
}
