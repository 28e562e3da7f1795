// Tiled maps made from nothing.
#include "tiledCases.h"


#include <openssl/evp.h>
#include <zlib.h>
#include <zstd.h>

// Builds test maps as text in memory, in stages. Cells in game order become gids in Tiled's row
// order; these are written as CSV, or as bytes that may be compressed and then put into base64.
// Layer and map builders paste such text between fixed tags without escaping it, so a caller
// passes ready markup. The heavy inputs combine these pieces, and a table pairs each with the
// outcome expected of the import; its entries hold function pointers, so a large text is built
// only when its maker is called.
Cells playableWorld()
{
    Cells cells(MAP_CELLS, TILE_WATER);
    for (int y = 430; y <= 590; ++y)
        for (int x = 400; x <= 620; ++x)
            cells[y * MAP_SIDE + x] = TILE_PLAIN1;
    // Runs after the plain is laid, which would otherwise overwrite the towns and castles. Places
    // of other kinds, such as the start, keep the ground already there.
    for (const FixedPlace& p : fixedPlaces)
        if (p.kind == PLACE_TOWN || p.kind == PLACE_CASTLE)
            cells[p.y * MAP_SIDE + p.x] = p.kind == PLACE_TOWN ? TILE_TOWN : TILE_CASTLE;
    return cells;
}

std::vector<uint32_t> gidsOf(const Cells& cells, uint32_t firstGid)
{
    // Game row 0 is Tiled's bottom row, so rows are mirrored: the cell at game (509, 499) lands at
    // Tiled (509, 500). A firstGid of at least 1 keeps code 0 distinct from gid 0, Tiled's empty
    // cell.
    std::vector<uint32_t> gids(MAP_CELLS);
    for (int ty = 0; ty < MAP_SIDE; ++ty)
        for (int x = 0; x < MAP_SIDE; ++x)
            gids[ty * MAP_SIDE + x] = cells[(MAP_SIDE - 1 - ty) * MAP_SIDE + x] + firstGid;
    return gids;
}

std::string csvOf(const std::vector<uint32_t>& gids)
{
    std::string text;
    // Room for three digits and a comma per gid; only an estimate, as longer gids still fit by
    // growing the string.
    text.reserve(gids.size() * 4);
    for (size_t i = 0; i < gids.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(gids[i]);
    }
    return text;
}

std::string bytesOf(const std::vector<uint32_t>& gids)
{
    std::string bytes;
    // Shifting gives the same order on any host: 0x01020304 becomes 04 03 02 01.
    for (uint32_t g : gids)
        for (int b = 0; b < 4; ++b)
            bytes += (char)(g >> (8 * b));
    return bytes;
}

std::string base64Of(const std::string& bytes)
{
    // EVP_EncodeBlock also writes a closing NUL, hence the extra byte; its return value leaves the
    // NUL out. Four bytes need 8 characters, so 9 are reserved and 8 kept.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    text.resize(EVP_EncodeBlock((unsigned char*)&text[0], (const unsigned char*)bytes.data(), (int)bytes.size()));
    return text;
}

std::string zlibOf(const std::string& bytes, bool gzip)
{
    z_stream z = {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&z, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings above, so it is asked for after the init. With that much
    // room a single Z_FINISH call can complete the stream.
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = (Bytef*)bytes.data();
    z.avail_in = (uInt)bytes.size();
    z.next_out = (Bytef*)&out[0];
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string zstdOf(const std::string& bytes, int windowLog)
{
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    ZSTD_CCtx* z = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(z, ZSTD_c_compressionLevel, 19);
    // Set explicitly because level 19 would otherwise pick its own window. 20 asks for 1 MiB, 22
    // for 4 MiB.
    ZSTD_CCtx_setParameter(z, ZSTD_c_windowLog, windowLog);
    out.resize(ZSTD_compress2(z, &out[0], out.size(), bytes.data(), bytes.size()));
    ZSTD_freeCCtx(z);
    return out;
}

std::string codeTileset(int firstGid)
{
    std::string text = "<tileset firstgid=\"" + std::to_string(firstGid) +
                       "\" name=\"codes\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"256\" columns=\"0\">";
    // Tile id and code are the same number, so with firstGid 1 code 12 is gid 13.
    for (int k = 0; k < 256; ++k)
        text += "<tile id=\"" + std::to_string(k) + "\"><properties><property name=\"code\" type=\"int\" value=\"" +
                std::to_string(k) + "\"/></properties></tile>";
    return text + "</tileset>";
}

std::string tmxMap(const std::string& body, const std::string& extraAttributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"1000\" height=\"1000\" tilewidth=\"32\" tileheight=\"32\"" +
           (extraAttributes.empty() ? "" : " " + extraAttributes) + ">" + body + "</map>";
}

std::string csvLayer(const std::string& name, const std::vector<uint32_t>& gids, const std::string& extraAttributes)
{
    return "<layer name=\"" + name + "\" width=\"1000\" height=\"1000\"" +
           (extraAttributes.empty() ? "" : " " + extraAttributes) + "><data encoding=\"csv\">" + csvOf(gids) +
           "</data></layer>";
}

std::string jsonCodeTileset(int firstGid)
{
    std::string text = "{\"firstgid\":" + std::to_string(firstGid) + ",\"name\":\"codes\",\"tilecount\":256,\"tiles\":[";
    for (int k = 0; k < 256; ++k)
        text += std::string(k ? "," : "") + "{\"id\":" + std::to_string(k) +
                ",\"properties\":[{\"name\":\"code\",\"type\":\"int\",\"value\":" + std::to_string(k) + "}]}";
    return text + "]}";
}

std::string jsonMap(const std::string& layers, const std::string& tilesets)
{
    // An empty tilesets argument selects the code tileset at first gid 1, which matches the
    // default of gidsOf.
    return "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"width\":1000,\"height\":1000,\"tilewidth\":32,"
           "\"tileheight\":32,\"infinite\":false,\"tilesets\":[" +
           (tilesets.empty() ? jsonCodeTileset() : tilesets) + "],\"layers\":[" + layers + "]}";
}

//------------------------------------------------------------------------------
// The heavy inputs.
//------------------------------------------------------------------------------

namespace {

std::string repeated(const std::string& part, long times)
{
    std::string text;
    text.reserve(part.size() * times);
    for (long k = 0; k < times; ++k)
        text += part;
    return text;
}

std::string worldLayer(const char* name = "world")
{
    return csvLayer(name, gidsOf(playableWorld()));
}

std::string zstdWorldLayer(int k)
{
    // Packed once, on the first call, and shared by later layers; level 19 over 4,000,000 bytes is
    // slow. The layers therefore differ only in name.
    static const std::string packed = base64Of(zstdOf(bytesOf(gidsOf(playableWorld()))));
    return "<layer name=\"l" + std::to_string(k) +
           "\" width=\"1000\" height=\"1000\"><data encoding=\"base64\" compression=\"zstd\">" + packed +
           "</data></layer>";
}

std::string deepProperty()
{
    // The brackets balance, so the text is valid JSON and depth alone is the reason to refuse it.
    std::string tileset = "{\"firstgid\":1,\"name\":\"deep\",\"tiles\":[{\"id\":0,\"properties\":[{\"name\":\"code\","
                          "\"type\":\"string\",\"value\":" +
                          repeated("[", 100000) + repeated("]", 100000) + "}]}]}";
    return jsonMap("", tileset);
}

std::string nestedGroups()
{
    return tmxMap(codeTileset() + repeated("<group>", 50000) + worldLayer() + repeated("</group>", 50000));
}

std::string nestedJsonGroups()
{
    // Each group adds two JSON levels, its object and its list. 64 groups inside the map's own two
    // make 130 levels, so the limit of 144 is passed only by deeper nesting.
    return jsonMap(repeated("{\"type\":\"group\",\"layers\":[", 10000) + repeated("]}", 10000));
}

std::string emptyLayers()
{
    // The world comes last, so a reader must get past the empty layers to find it.
    return tmxMap(codeTileset() + repeated("<layer/>", 125000) + worldLayer());
}

std::string emptyArrays()
{
    // About 60,000,000 bytes, below the file limit of 67,108,864, so the memory limit is what
    // stops it. The last list has no comma, which keeps the JSON valid.
    return "{\"type\":\"map\",\"a\":[" + repeated("[],", 20000000) + "[]]}";
}

std::string tinyElements()
{
    // Four bytes an element, 60,000,000 in total: again under the file size limit.
    return tmxMap(repeated("<a/>", 15000000));
}

std::string endlessData()
{
    // 30,000,001 cells where a map has 1,000,000, in a file still small enough to be opened.
    return jsonMap("{\"type\":\"tilelayer\",\"name\":\"w\",\"data\":[" + repeated("0,", 30000000) + "0]}");
}

std::string twoXmlLayers()
{
    std::vector<uint32_t> world = gidsOf(playableWorld()), decor(MAP_CELLS, 0);
    // Tiled row 500 is game row 499, on the island. The gid equals the one beneath, so flattening
    // leaves the world unchanged.
    decor[500 * MAP_SIDE + 500] = TILE_PLAIN1 + 1;   // over the island's own plain
    auto layer = [](const char* name, const std::vector<uint32_t>& gids) {
        std::string text = std::string("<layer name=\"") + name + "\" width=\"1000\" height=\"1000\"><data>";
        // A tile without a gid is an empty cell; decor has 999,999 of them, the world none.
        for (uint32_t g : gids)
            text += g ? "<tile gid=\"" + std::to_string(g) + "\"/>" : "<tile/>";
        return text + "</data></layer>";
    };
    return tmxMap(codeTileset() + layer("world", world) + layer("decor", decor));
}

std::string zstdLayers(int count)
{
    std::string layers;
    for (int k = 0; k < count; ++k)
        layers += zstdWorldLayer(k);
    return tmxMap(codeTileset() + layers);
}
// Exactly the number of data layers the importer accepts; the next maker goes one past it.
std::string mostZstdLayers() { return zstdLayers(32); }
std::string tooManyZstdLayers() { return zstdLayers(33); }

std::string jsonCsvLayers()
{
    // The cell list is built once and pasted into the eight layers, which hold the same cells and
    // so flatten to the same world.
    std::string data = csvOf(gidsOf(playableWorld())), layers;
    for (int k = 0; k < 8; ++k)
        layers += std::string(k ? "," : "") + "{\"type\":\"tilelayer\",\"name\":\"l" + std::to_string(k) +
                  "\",\"width\":1000,\"height\":1000,\"data\":[" + data + "]}";
    return jsonMap(layers);
}

}   // namespace

// A row's says text must match the importer's message word for word. The last row has no maker:
// 255L << 20 is 267,386,880, the size its message quotes.
const HeavyInput heavyInputs[] = {
    {"100,000 nested JSON lists in a tile property", "deep-property.tmj", deepProperty, 0, "", 1,
     "the JSON is nested more than 144 levels deep"},
    {"50,000 nested groups", "nested-groups.tmx", nestedGroups, 0, "", 1, "groups are nested more than 64 deep"},
    {"10,000 nested JSON groups", "nested-groups.tmj", nestedJsonGroups, 0, "", 1,
     "the JSON is nested more than 144 levels deep"},
    {"125,000 empty layers and the world", "empty-layers.tmx", emptyLayers, 0, "--refit-shores", 0, ""},
    {"a JSON of 20,000,000 empty lists", "empty-lists.tmj", emptyArrays, 0, "", 1,
     "the JSON holds more values than the importer reads (their memory passed the limit of 160 MiB)"},
    {"15,000,000 empty XML elements", "tiny-elements.tmx", tinyElements, 0, "", 1,
     "the XML holds more elements than the importer reads (their memory passed the limit of 200 MiB)"},
    {"a JSON layer of 30,000,000 cells", "endless-data.tmj", endlessData, 0, "", 1,
     "their memory passed the limit of 160 MiB"},
    {"two layers in the old XML format", "two-xml-layers.tmx", twoXmlLayers, 0, "--flatten --refit-shores", 0, ""},
    {"32 zstd layers", "zstd-layers.tmx", mostZstdLayers, 0, "--flatten --refit-shores", 0, ""},
    {"33 zstd layers", "too-many-layers.tmx", tooManyZstdLayers, 0, "--flatten", 1,
     "more than 32 tile layers hold data; the importer reads at most that many"},
    {"8 JSON layers of listed cells", "json-layers.tmj", jsonCsvLayers, 0, "--flatten --refit-shores", 0, ""},
    {"a file of 255 MiB", "huge.tmj", nullptr, 255L << 20, "", 1,
     "cannot read the map: too large: 267386880 bytes, the limit is 67108864 bytes"},
};
// Counted here because the header declares the array without a size, so its users cannot apply
// sizeof.
const int heavyInputCount = sizeof heavyInputs / sizeof heavyInputs[0];
