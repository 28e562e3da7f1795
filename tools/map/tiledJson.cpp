// The Tiled JSON reader.
#include "tiledRead.h"

#include <climits>
#include <cstring>
#include <stdexcept>

namespace tiledRead {

namespace {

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

}   // namespace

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

namespace {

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

}   // namespace

bool readJsonTiles(const Where& at, TiledMap* map, const json& set, Tileset* tileset)
{
    tileset->name = set.value("name", "");
    tileset->tileCount = wholeNumber(set, "tilecount", -1);
    tileset->oneImage = set.contains("image");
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

namespace {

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
        if (type == "objectgroup" && node.value("name", "") == TILED_PLACES_LAYER)
            for (const json& object : listOf(node, "objects"))
                offerPlacePoint(map, object.value("name", ""), object.value("x", 0.0), object.value("y", 0.0));
    }
    return true;
}

}   // namespace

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

}   // namespace tiledRead
