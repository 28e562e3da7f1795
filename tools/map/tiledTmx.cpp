// The TMX reader, and the TSX reader of the tilesets either format names.
#include "tiledRead.h"
#include "toolFiles.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>

namespace tiledRead {

namespace {

//------------------------------------------------------------------------------
// TMX. pugixml reads the document without recursion; its memory is counted
// while an import reads, so that a file of countless tiny elements is refused
// instead of taking gigabytes.
//------------------------------------------------------------------------------

size_t documentBytes = 0;
// Set by countedAllocate when the limit refuses a block, so that parseXml can tell that refusal
// from malloc itself running out.
int documentOverLimit = 0;

// Returning null makes pugixml stop and report status_out_of_memory; nothing is thrown through the
// parser.
void* countedAllocate(size_t size)
{
    // The test uses the size asked for, while the count grows by the usable size, so the total may
    // end slightly above the limit.
    if (documentBytes + size > (size_t)MAX_DOCUMENT_BYTES) {
        documentOverLimit = 1;
        return nullptr;
    }
    void* block = std::malloc(size);
    // countedFree gets no size and has to ask the block for it, so both sides count
    // malloc_usable_size; counting the requested size here would make the total drift.
    if (block)
        documentBytes += malloc_usable_size(block);
    return block;
}

void countedFree(void* block)
{
    // The count is unsigned. A block allocated before counting began is missing from it, and the
    // min stops its release from wrapping the count round to a huge value.
    if (block)
        documentBytes -= std::min(documentBytes, malloc_usable_size(block));
    std::free(block);
}

// While one lives, pugixml's memory is counted. Blocks are plain malloc
// blocks either way, so whichever function frees them later may.
struct DocumentMemoryLimit {
    // How many of these objects are alive. The outermost one installs and restores the functions;
    // a nested one neither clears the count nor saves the counted functions as if they were the
    // originals.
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
        // Each outermost object starts with the whole allowance, and nested ones go on using up
        // the same one.
        documentBytes = 0;
        documentOverLimit = 0;
    }
    ~DocumentMemoryLimit()
    {
        // The saved functions sit in the object that found depth at 0, so that one must be
        // destroyed last, as nested scopes ensure.
        if (--depth == 0)
            pugi::set_memory_management_functions(savedAllocate, savedFree);
    }
};
int DocumentMemoryLimit::depth = 0;

// Parses in place: the document's strings may point into text, which must therefore stay unchanged
// and outlive doc.
bool parseXml(const Where& at, std::string& text, pugi::xml_document* doc)
{
    pugi::xml_parse_result parsed = doc->load_buffer_inplace(&text[0], text.size());
    // Tested before the general failure, so that the limit gets its own message; an allocation
    // that failed for another reason falls through to the one below.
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
    // The fallback is not checked against low and high. Callers use that to recognise a missing
    // attribute, as with firstgid, whose range starts at 1 and whose fallback is 0.
    if (!attribute) {
        *value = fallback;
        return true;
    }
    const char* text = attribute.value();
    const char* end = text + std::strlen(text);
    long v = 0;
    auto [stop, e] = std::from_chars(text, end, v);
    // from_chars stops at the first character it cannot use: "12px" gives 12 with stop at the p,
    // short of end, and is refused. An attribute that is present but empty fails too and does not
    // get the fallback.
    if (e == std::errc() && stop == end && stop != text && v >= low && v <= high) {
        *value = v;
        return true;
    }
    std::string range = low == INT32_MIN && high == INT32_MAX
                            ? "a whole number of 32 bits"
                            : "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return at.fail(std::string("<") + node.name() + "> " + name + "=" + quoted(text) + " is not " + range);
}

// Fills a tileset from its <tileset> element, whether that stands in the map or in a file of its
// own. A tile's code comes from its image's source, unless a property named "code" replaces it.
bool readTsxTiles(const Where& at, TiledMap* map, pugi::xml_node set, Tileset* tileset)
{
    tileset->name = set.attribute("name").value();
    if (!tmxNumber(at, set, "tilecount", 0, INT32_MAX, -1, &tileset->tileCount))
        return false;
    tileset->oneImage = !set.child("image").empty();
    for (pugi::xml_node tile : set.children("tile")) {
        long id;
        if (!countTile(at, map) || !tmxNumber(at, tile, "id", 0, INT32_MAX, -1, &id))
            return false;
        // A missing <image> or source gives an empty string here, not a null pointer, since
        // pugixml's empty handles can be chained.
        int code = codeOfImage(tile.child("image").attribute("source").value());
        for (pugi::xml_node p : tile.child("properties").children("property"))
            if (std::strcmp(p.attribute("name").value(), "code") == 0) {
                // The value may also stand as the element's text. The test is whether the
                // attribute exists, so an empty value="" is still the one read.
                pugi::xml_attribute value = p.attribute("value");
                if (!readCode(value ? value.value() : p.text().get(), &code))
                    return at.fail("tile " + std::to_string(id) + " of tileset \"" + tileset->name +
                                   "\" has a code that is not a number from 0 to 255");
            }
        tileset->codes[id] = code;
    }
    return true;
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
            // Checked before the write below, since gids has room for exactly count numbers.
            if (n == count)
                return at.fail("the layer's data holds more than its " + std::to_string(count) + " cells");
            const char* text = tile.attribute("gid").value();
            const char* end = text + std::strlen(text);
            // Unsigned with all 32 bits, because Tiled keeps flip flags in the highest ones:
            // 2147483649 is tile 1 flipped horizontally and would not fit a signed int.
            uint32_t gid = 0;
            auto [stop, e] = std::from_chars(text, end, gid);
            // A missing gid reads as empty text; from_chars then fails but leaves gid at 0, which
            // is the empty cell.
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
    // visible arrives as 0 when a group around the layer is hidden, and the layer's own setting
    // cannot undo that.
    visible = visible && shown;
    pugi::xml_node data = node.child("data");
    if (!map->infinite) {
        long width, height;
        // An absent size counts as the right one. The wide range lets a wrong size through to the
        // clearer message below.
        if (!tmxNumber(at, node, "width", INT32_MIN, INT32_MAX, MAP_SIDE, &width) ||
            !tmxNumber(at, node, "height", INT32_MIN, INT32_MAX, MAP_SIDE, &height))
            return false;
        if (width != MAP_SIDE || height != MAP_SIDE)
            return at.fail("layer \"" + name + "\" is not 1000 x 1000 cells");
        if (!data)
            return offerLayer(at, map, name, visible, 0);
        // The order matters: readTmxData writes MAP_CELLS numbers through a bare pointer, and that
        // pointer is taken after startLayerData has run. The first step to fail ends the chain.
        return startLayerData(at, map) && readTmxData(at, data, data, MAP_CELLS, map->scratch.data()) &&
               offerLayer(at, map, name, visible, 1);
    }
    // With no <data> at all, data is an empty handle and so is its child, so that case and a
    // <data> without chunks both end as a layer without cells.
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
        // The file's own numbers size this buffer, so checkChunk has to accept them first. A 16 x
        // 16 chunk gives 256 cells, and readTmxData demands exactly that many.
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
            // The map's own children are at depth 0, so this refuses a group before recursing into
            // it and bounds the stack that a file can use.
            if (depth == MAX_GROUP_DEPTH)
                return at.fail("groups are nested more than " + std::to_string((int)MAX_GROUP_DEPTH) + " deep");
            if (!tmxNumber(at, node, "visible", 0, 1, 1, &shown) ||
                !readTmxLayers(at, map, node, depth + 1, visible && shown))
                return false;
        }
        if (std::strcmp(node.name(), "layer") == 0 && !readTmxLayer(at, map, node, visible))
            return false;
        // Object groups with another name are passed over. Visibility is not consulted, so places
        // in a hidden group are offered too.
        if (std::strcmp(node.name(), "objectgroup") == 0 &&
            std::strcmp(node.attribute("name").value(), TILED_PLACES_LAYER) == 0)
            for (pugi::xml_node object : node.children("object"))
                offerPlacePoint(map, object.attribute("name").value(), object.attribute("x").as_double(),
                                object.attribute("y").as_double());
    }
    return true;
}

}   // namespace

bool readExternalTileset(const Where& at, TiledMap* map, const std::string& source, Tileset* tileset)
{
    std::filesystem::path path = std::filesystem::path(at.file).parent_path() / source;
    // Failures from here on name the tileset's file instead of the map's.
    Where there = {path.string(), at.error};
    std::string text;
    // All external tilesets of a map share one allowance of bytes, so each may be only as large as
    // the earlier ones left room for.
    long room = std::max(0L, (long)MAX_TILESET_BYTES - map->externalBytes);
    std::string why = readInputFile(path.string().c_str(), room, &text);
    if (!why.empty())
        return there.fail("cannot read the tileset: " + why +
                          (room < MAX_TILESET_BYTES ? " (of all external tilesets together)" : ""));
    map->externalBytes += (long)text.size();
    // The content decides between JSON and XML, whatever the file's extension.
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
    // Declared after text, and so destroyed before it, because the document may point into it.
    // When readTmx is the caller, its memory counts towards the same limit as the map's document.
    pugi::xml_document doc;
    if (!parseXml(there, text, &doc))
        return false;
    if (!doc.child("tileset"))
        return there.fail("no <tileset> element");
    return readTsxTiles(there, map, doc.child("tileset"), tileset);
}

bool readTmx(const Where& at, std::string& text, TiledMap* map)
{
    // Declared before doc, so that the document's blocks are released while counting is still on.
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
    // An infinite map's own size is not tested; its cells are checked chunk by chunk in
    // readTmxLayer.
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
        // A tileset without a source, or with an empty one, is read from the map's own element.
        if (*source ? !readExternalTileset(at, map, source, &tileset) : !readTsxTiles(at, map, set, &tileset))
            return false;
        if (!addTileset(at, map, tileset))
            return false;
    }
    // Layers come last, once every tileset has been added and sorted.
    return sortTilesets(at, map) && readTmxLayers(at, map, root, 0, 1);
}

}   // namespace tiledRead
