// The kit an exported map brings along: a tileset file that every map of the
// folder shares, and Tiled's automapping rules for the coasts, made from the
// game's own shore table so that AutoMap draws the coasts the game's
// refitMapShores draws.
#include "mapTool.h"
#include "tiled.h"

#include "tiledXml.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void addTiledProperty(pugi::xml_node properties, const char* name, const char* type, const char* value)
{
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    if (type)
        p.append_attribute("type") = type;
    p.append_attribute("value") = value;
}

std::string xmlTextOf(const pugi::xml_document& doc)
{
    struct StringWriter : pugi::xml_writer {
        std::string text;
        void write(const void* data, size_t size) override { text.append((const char*)data, size); }
    } out;
    doc.save(out, " ", pugi::format_indent);
    return out.text;
}

pugi::xml_node addXmlDeclaration(pugi::xml_document& doc)
{
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    return declaration;
}

pugi::xml_node addTiledMap(pugi::xml_document& doc, int width, int height, int nextLayerId, int nextObjectId)
{
    addXmlDeclaration(doc);
    pugi::xml_node map = doc.append_child("map");
    map.append_attribute("version") = "1.8";
    map.append_attribute("orientation") = "orthogonal";
    map.append_attribute("renderorder") = "right-down";
    map.append_attribute("width") = width;
    map.append_attribute("height") = height;
    map.append_attribute("tilewidth") = TILED_TILE_PIXELS;
    map.append_attribute("tileheight") = TILED_TILE_PIXELS;
    map.append_attribute("infinite") = 0;
    map.append_attribute("nextlayerid") = nextLayerId;
    map.append_attribute("nextobjectid") = nextObjectId;
    return map;
}

std::vector<int> kitCodes(const TileCode* cells, const std::string& oldTileset)
{
    bool held[256] = {};
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        held[code] = true;
    if (cells)
        for (int i = 0; i < MAP_CELLS; ++i)
            held[cells[i]] = true;
    // Codes another map of the folder needs stay in the shared tileset.
    pugi::xml_document doc;
    if (!oldTileset.empty() && doc.load_buffer(oldTileset.data(), oldTileset.size()))
        for (pugi::xml_node tile : doc.child("tileset").children("tile")) {
            long long id = tile.attribute("id").as_llong(-1);
            if (id >= 0 && id < 256)
                held[id] = true;
        }
    std::vector<int> codes;
    for (int code = 0; code < 256; ++code)
        if (held[code])
            codes.push_back(code);
    return codes;
}

namespace {

// How the kit's tileset is parsed when it is read back: with what an author
// may have written beside the tiles (a declaration, comments), so that they
// are written again.
const unsigned KEEP_ALL = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments;

void setAttribute(pugi::xml_node node, const char* name, const char* value)
{
    pugi::xml_attribute a = node.attribute(name);
    (a ? a : node.append_attribute(name)) = value;
}

void setAttribute(pugi::xml_node node, const char* name, int value)
{
    setAttribute(node, name, std::to_string(value).c_str());
}

// The property of that name set to type and value; the rest left alone.
void setProperty(pugi::xml_node properties, const char* name, const char* type, const char* value)
{
    for (pugi::xml_node p : properties.children("property"))
        if (std::strcmp(p.attribute("name").value(), name) == 0) {
            if (type)
                setAttribute(p, "type", type);
            else
                p.remove_attribute("type");
            setAttribute(p, "value", value);
            return;
        }
    addTiledProperty(properties, name, type, value);
}

// The tile of that id, made where Tiled keeps it when there is none: among
// the tiles by id, before what follows them (the Wang sets).
pugi::xml_node tileWithId(pugi::xml_node set, int id)
{
    pugi::xml_node lastTile;
    for (pugi::xml_node tile : set.children("tile")) {
        long long have = tile.attribute("id").as_llong(-1);
        if (have == id)
            return tile;
        if (have > id) {
            pugi::xml_node made = set.insert_child_before("tile", tile);
            made.append_attribute("id") = id;
            return made;
        }
        lastTile = tile;
    }
    pugi::xml_node made = lastTile                  ? set.insert_child_after("tile", lastTile)
                          : set.child("wangsets")   ? set.insert_child_before("tile", set.child("wangsets"))
                                                    : set.append_child("tile");
    made.append_attribute("id") = id;
    return made;
}

}   // namespace

std::string kitTilesetProblem(const std::string& text)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), KEEP_ALL);
    if (!parsed)
        return std::string("malformed XML at byte ") + std::to_string(parsed.offset) + ": " + parsed.description();
    if (!doc.child("tileset"))
        return "no <tileset> element";
    return "";
}

std::string kitTilesetText(const std::vector<int>& codes, const std::string& oldTileset)
{
    pugi::xml_document doc;
    pugi::xml_node set;
    if (!oldTileset.empty() && doc.load_buffer(oldTileset.data(), oldTileset.size(), KEEP_ALL))
        set = doc.child("tileset");
    if (!set) {
        doc.reset();
        addXmlDeclaration(doc);
        set = doc.append_child("tileset");
        set.append_attribute("version") = "1.8";
        set.append_attribute("name") = "vale6";
    }
    if (!doc.first_child() || doc.first_child().type() != pugi::node_declaration) {
        pugi::xml_node declaration = doc.prepend_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
    }
    setAttribute(set, "tilewidth", TILED_TILE_PIXELS);
    setAttribute(set, "tileheight", TILED_TILE_PIXELS);
    // Tile id and code are one number, so the ids have gaps where the maps
    // hold no code; the count covers the highest id, as readers of a
    // tileset expect every id to lie below it.
    int highest = codes.back();
    for (pugi::xml_node tile : set.children("tile"))
        highest = std::max(highest, (int)std::min(tile.attribute("id").as_llong(0), (long long)INT32_MAX - 1));
    setAttribute(set, "tilecount", highest + 1);
    setAttribute(set, "columns", 0);
    if (!set.child("grid")) {
        pugi::xml_node before = set.child("properties") ? set.child("properties") : set.child("tile");
        pugi::xml_node grid = before ? set.insert_child_before("grid", before) : set.append_child("grid");
        grid.append_attribute("orientation") = "orthogonal";
        grid.append_attribute("width") = 1;
        grid.append_attribute("height") = 1;
    }
    // The tool's own properties and image on every code's tile; everything
    // else an author put there stays.
    for (int code : codes) {
        pugi::xml_node tile = tileWithId(set, code);
        pugi::xml_node properties = tile.child("properties");
        if (!properties)
            properties = tile.prepend_child("properties");
        std::string name = code < TILE_CATALOGUE_SIZE ? tileCatalogue[code].name : "code " + std::to_string(code);
        setProperty(properties, "code", "int", std::to_string(code).c_str());
        setProperty(properties, "land", "bool", isLand(code) ? "true" : "false");
        setProperty(properties, "name", nullptr, name.c_str());
        setProperty(properties, "walkable", "bool", isWalkable(code) ? "true" : "false");
        pugi::xml_node image = tile.child("image");
        if (!image)
            image = tile.insert_child_after("image", properties);
        setAttribute(image, "width", TILED_TILE_PIXELS);
        setAttribute(image, "height", TILED_TILE_PIXELS);
        setAttribute(image, "source", (std::string(TILED_KIT_IMAGES "/") + tileImageFile(code)).c_str());
    }
    return xmlTextOf(doc);
}

//------------------------------------------------------------------------------
// The coast rules. Tiled 1.8 matches a rule where, at every cell of its input
// region, the map holds one of the tiles that the input layers of one name
// place there; a layer marked StrictEmpty also lets an empty cell match where
// it is empty. One rule for each of the 15 land combinations writes the
// piece the shore table gives onto any cell that is not land, and one more
// turns a shore piece with no land beside it into water. None of them
// changes which cells are land, and no two match one cell, so the order in
// which Tiled applies them does not matter: the result is the game's
// refitMapShores, every shore cell made water and the whole map fitted.
//------------------------------------------------------------------------------

namespace {

enum { RULE_SPAN = 4 };   // a 3 x 3 rule and one free column between rules

// The layer data of the rule map as CSV, gids by (x, y), top row first.
struct RuleLayer {
    std::string name;
    bool strictEmpty = false;
    std::vector<uint32_t> gids;
};

}   // namespace

std::string kitShoreRulesText(const std::vector<int>& codes)
{
    std::vector<int> land, notLand;
    for (int code : codes)
        (isLand(code) ? land : notLand).push_back(code);
    std::vector<int> shore;
    for (int code : notLand)
        if (isShoreCode(code))
            shore.push_back(code);

    const int rules = 16, width = rules * RULE_SPAN + 1, height = 5;
    // Enough alternatives for the longest list, and one empty alternative.
    const int inputs = (int)std::max(land.size(), notLand.size() + 1);
    std::vector<RuleLayer> layers(3 + inputs + 1);
    layers[0].name = "regions_input";
    layers[1].name = "regions_output";
    layers[2].name = "output_world";
    for (int k = 0; k <= inputs; ++k)
        layers[3 + k].name = "input_world";
    layers[3 + inputs].strictEmpty = true;   // the empty alternative
    for (RuleLayer& layer : layers)
        layer.gids.assign(width * height, 0);

    auto put = [&](RuleLayer& layer, int x, int y, int code) { layer.gids[y * width + x] = code + 1u; };
    // Rule 0 clears sand with no land beside it; rule m = 1..15 fits land
    // combination m, indexed as the shore table is.
    for (int m = 0; m < rules; ++m) {
        int cx = m * RULE_SPAN + 2, cy = 2;
        struct Spot {
            int dx, dy, land;
        };
        // Tiled's rows run downwards: the cell above is at dy = -1.
        const Spot spots[5] = {{0, 0, 0},
                               {-1, 0, (m >> 3) & 1},
                               {1, 0, (m >> 2) & 1},
                               {0, 1, (m >> 1) & 1},
                               {0, -1, m & 1}};
        for (const Spot& s : spots) {
            int x = cx + s.dx, y = cy + s.dy;
            put(layers[0], x, y, TILE_WATER);
            bool centre = s.dx == 0 && s.dy == 0;
            const std::vector<int>& choices = s.land ? land : (centre && m == 0) ? shore : notLand;
            // Each alternative on a layer of its own; the lists are padded by
            // repeating them. The empty alternative is only for cells that
            // are not land, and never for the sand that rule 0 clears.
            bool emptyAllowed = !s.land && !(centre && m == 0);
            for (int k = 0; k <= inputs; ++k) {
                RuleLayer& layer = layers[3 + k];
                if (k == inputs && emptyAllowed)
                    continue;
                if (k < (int)choices.size() || k == inputs)
                    put(layer, x, y, choices[k % choices.size()]);
            }
        }
        put(layers[1], cx, cy, TILE_WATER);
        put(layers[2], cx, cy, m ? (int)shorePieces[m] : (int)TILE_WATER);
    }

    pugi::xml_document doc;
    pugi::xml_node map = addTiledMap(doc, width, height, (int)layers.size() + 1, 1);
    pugi::xml_node properties = map.append_child("properties");
    // Off the map the game sees water, here empty cells, which the rules
    // take for cells that are not land.
    addTiledProperty(properties, "AutomappingRadius", "int", "1");
    addTiledProperty(properties, "MatchOutsideMap", "bool", "true");
    pugi::xml_node set = map.append_child("tileset");
    set.append_attribute("firstgid") = 1;
    set.append_attribute("source") = "../" TILED_KIT_TILESET;
    int id = 1;
    for (const RuleLayer& layer : layers) {
        pugi::xml_node l = map.append_child("layer");
        l.append_attribute("id") = id++;
        l.append_attribute("name") = layer.name.c_str();
        l.append_attribute("width") = width;
        l.append_attribute("height") = height;
        if (layer.strictEmpty)
            addTiledProperty(l.append_child("properties"), "StrictEmpty", "bool", "true");
        pugi::xml_node data = l.append_child("data");
        data.append_attribute("encoding") = "csv";
        std::string csv = "\n";
        for (int i = 0; i < width * height; ++i)
            csv += std::to_string(layer.gids[i]) + (i + 1 < width * height ? "," : "") +
                   ((i + 1) % width ? "" : "\n");
        data.append_child(pugi::node_pcdata).set_value(csv.c_str());
    }
    return xmlTextOf(doc);
}
