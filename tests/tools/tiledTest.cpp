// The world in Tiled: export and import give back every byte, against the
// real Tiled in every layer format it writes; Tiled's own renderer draws the
// export north up with the game's images; and every map that would not come
// back as the same cells is refused with a line naming the file and cell.
#include "tiled.h"
#include "tiledCases.h"
#include "tiledTestSupport.h"
#include "toolImage.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the importer on a buffer prefilled with 0xEE, so a cell the importer left unwritten would
// hold 238 rather than a plausible 0. A refused import comes back as an empty vector, which
// differs from any full map. The callers can therefore cover both a refusal and wrong cells with
// one comparison, and print the error text beside it.
Cells imported(const std::string& path, std::string* error, const char* layer = nullptr)
{
    Cells cells(MAP_CELLS, 0xEE);
    if (!importTiledMap(path.c_str(), layer, cells.data(), error))
        return Cells();
    return cells;
}

// A failed ASSERT in a void helper ends the helper, not the test that called it. The failure is
// recorded, but the caller goes on with whatever file is at the path.
void exportTo(const Cells& cells, const std::string& path, int encoding)
{
    std::string error;
    ASSERT_TRUE(exportTiledMap(cells.data(), path.c_str(), textures.c_str(), encoding, &error)) << error;
}

// Carries no "infinite" attribute, so a test that needs an infinite map appends it. The refusal
// test edits this text by searching for substrings, so the spelling and the order of the
// attributes matter there.
const char* const mapAttributes = "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"1000\" "
                                  "height=\"1000\" tilewidth=\"32\" tileheight=\"32\"";

// Wraps the body as it stands, without escaping or checking it. That lets the refusal cases pass
// in a body that is broken XML on purpose.
std::string tmxMapWith(const std::string& attributes, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" " + attributes + ">" + body + "</map>";
}

// The layer claims 1000 x 1000 cells whatever the data holds, so data of the wrong length
// disagrees with the declared size.
std::string tmxLayer(const std::string& name, const std::string& dataAttributes, const std::string& data)
{
    return "<layer name=\"" + name + "\" width=\"1000\" height=\"1000\"><data " + dataAttributes + ">" + data +
           "</data></layer>";
}


// A Tiled JSON map around one tile layer's fields.
std::string jsonWorldMap(const std::string& layerFields, const std::string& tilesets = "[]",
                    const std::string& mapFields = "\"width\":1000,\"height\":1000")
{
    // The layer's own size stays at 1000 x 1000 while mapFields sets the size of the map, so a
    // case can give the map a wrong size or type and leave the layer alone. layerFields brings the
    // data and, where needed, its encoding and compression.
    return "{\"type\":\"map\",\"orientation\":\"orthogonal\"," + mapFields + ",\"tilewidth\":32,"
           "\"tileheight\":32,\"infinite\":false,\"tilesets\":" + tilesets + ",\"layers\":[{\"type\":\"tilelayer\","
           "\"name\":\"world\",\"width\":1000,\"height\":1000," + layerFields + "}]}";
}

// The index in this list is the encoding number handed to exportTiledMap, and the markers below
// follow the same order. A new format has to go into the same position in both.
const char* const encodings[] = {"csv", "xml", "base64", "zlib", "gzip", "zstd"};

// What the written file shows of its layer format.
const char* const markers[] = {"encoding=\"csv\"", "<tile gid=", "encoding=\"base64\"",
                               "compression=\"zlib\"", "compression=\"gzip\"", "compression=\"zstd\""};

}   // namespace

// Runs 18 round trips, three maps in six formats, each writing over the same file. The marker
// check matters because a round trip would also succeed if the exporter ignored the requested
// format and wrote another one.
TEST(TiledRoundTrip, EveryMapComesBackByteForByteInEveryEncoding)
{
    Scratch dir;
    const Cells maps[] = {shippedWorld(), allCodes(), Cells(MAP_CELLS, 0)};
    const char* names[] = {"world", "all codes", "empty"};
    // The exporter gets a bare pointer with no length, so a shipped world of another size has to
    // stop the test before the first export.
    ASSERT_EQ(maps[0].size(), (size_t)MAP_CELLS);
    for (int m = 0; m < 3; ++m)
        for (int e = 0; e < 6; ++e) {
            SCOPED_TRACE(std::string(names[m]) + ", " + encodings[e]);
            std::string path = dir / "map.tmx";
            exportTo(maps[m], path, e);
            EXPECT_NE(readText(path).find(markers[e]), std::string::npos);
            std::string error;
            EXPECT_TRUE(imported(path, &error) == maps[m]) << error;
        }
}

// Tiled reads exports and writes them again, each layer format once and each
// of TMX and JSON in turn, keeping the layer format it read; every file it
// writes imports as the original.
TEST(TiledRoundTrip, WhatTiledWritesImportsAsTheOriginal)
{
    Scratch dir;
    const Cells maps[] = {shippedWorld(), allCodes(), Cells(MAP_CELLS, 0)};
    const char* names[] = {"world", "all codes", "empty"};
    // CSV and XML share a marker because in JSON both become a plain array of numbers. The three
    // compressed forms are told apart by their compression field.
    const char* jsonMarkers[] = {"\"data\":[", "\"data\":[", "\"encoding\":\"base64\"",
                                 "\"compression\":\"zlib\"", "\"compression\":\"gzip\"",
                                 "\"compression\":\"zstd\""};
    for (int e = 0; e < 6; ++e) {
        // Two and three have no common factor, so the six rounds meet each pairing of map and file
        // type once. For example, e = 3 takes the world with zlib as JSON, and e = 4 takes all
        // codes with gzip as TMX.
        int m = e % 3;
        bool json = e % 2;
        SCOPED_TRACE(std::string(names[m]) + ", " + encodings[e] + (json ? ", JSON" : ", TMX"));
        exportTo(maps[m], dir / "map.tmx", e);
        std::string again = json ? "again.tmj" : "again.tmx";
        // Output names repeat between rounds. Without the removal, a run of Tiled that wrote
        // nothing could pass on the file of an earlier round.
        fs::remove(dir / again);
        ASSERT_EQ(tiled(dir, std::string("--export-map ") + (json ? "json" : "tmx") + " map.tmx " + again), 0);
        // Shows that Tiled kept the layer format it read. If it fell back to another one, the
        // import below would test the wrong decoder and still succeed.
        EXPECT_NE(readText(dir / again).find(json ? jsonMarkers[e] : markers[e]), std::string::npos);
        std::string error;
        EXPECT_TRUE(imported(dir / again, &error) == maps[m]) << again << ": " << error;
    }
}

// The kit's tileset is a file of its own, found by its path relative to the
// map, also in another folder and as JSON, as Tiled exports it.
TEST(TiledRoundTrip, ExternalTilesetsAreFoundBesideTheMap)
{
    Scratch dir;
    Cells cells = allCodes();
    exportTo(cells, dir / "map.tmx", TILED_BASE64_ZLIB);
    std::string text = readText(dir / "map.tmx");
    const std::string reference = "source=\"" TILED_KIT_TILESET "\"";
    size_t at = text.find(reference);
    // The lambda below calls find again without a check, and a replace at npos would throw, so the
    // reference must be known to exist here.
    ASSERT_NE(at, std::string::npos);
    // The images are referred to from the tileset's own folder.
    std::string tileset = readText(dir / TILED_KIT_TILESET);
    // The 8 characters replaced are source=" and the new text puts ../ after them, because the
    // tileset moves one folder down. The changed reference no longer matches the search, which is
    // what ends the loop.
    while ((at = tileset.find("source=\"" TILED_KIT_IMAGES "/")) != std::string::npos)
        tileset.replace(at, 8, "source=\"../");
    fs::create_directory(dir / "sets");
    writeText(dir / "sets/world.tsx", tileset);
    // Works on a copy, so each call starts from the exported text and changes nothing but the
    // tileset reference.
    auto pointedAt = [&](const std::string& source) {
        std::string t = text;
        t.replace(t.find(reference), reference.size(), "source=\"" + source + "\"");
        return t;
    };
    writeText(dir / "external.tmx", pointedAt("sets/world.tsx"));
    // The order of these steps counts: the TSX must be on disk before Tiled can turn it into a
    // TSJ, and both must exist before Tiled opens the maps that point at them.
    ASSERT_EQ(tiled(dir, "--export-tileset json sets/world.tsx sets/world.tsj"), 0);
    writeText(dir / "jsonset.tmx", pointedAt("sets/world.tsj"));
    ASSERT_EQ(tiled(dir, "--export-map json external.tmx external.tmj"), 0);
    ASSERT_EQ(tiled(dir, "--export-map json jsonset.tmx jsonset.tmj"), 0);
    ASSERT_EQ(tiled(dir, "--export-map tmx jsonset.tmx jsonset-again.tmx"), 0);
    // Tiled writes the path as "sets\/world.tsx".
    EXPECT_NE(readText(dir / "external.tmj").find("world.tsx\""), std::string::npos);
    // Confirms that Tiled kept the reference instead of embedding the tiles. With an embedded set,
    // the import would pass without opening the JSON tileset.
    EXPECT_NE(readText(dir / "jsonset.tmj").find("world.tsj\""), std::string::npos);
    for (const char* file : {"map.tmx", "external.tmx", "external.tmj", "jsonset.tmx", "jsonset.tmj",
                             "jsonset-again.tmx"}) {
        std::string error;
        EXPECT_TRUE(imported(dir / file, &error) == cells) << file << ": " << error;
    }
}

// An infinite map keeps its cells in chunks, which may reach past the map's
// edge as long as nothing lies there; Tiled writes them again in its own way.
TEST(TiledRoundTrip, InfiniteMapsAreReadFromTheirChunks)
{
    Scratch dir;
    Cells cells = allCodes();
    // These are in Tiled's order, row 0 at the top, so the chunk coordinates below index them
    // directly with no north-south flip.
    std::vector<uint32_t> gids = gidsOf(cells);
    std::string chunks;
    // 1000 is not a multiple of 16: the last chunk in each direction starts at 992 and reaches to
    // 1007. Its 8 columns or rows past the edge are filled with gid 0, the overhang that the
    // importer has to accept.
    for (int y0 = 0; y0 < MAP_SIDE; y0 += 16)
        for (int x0 = 0; x0 < MAP_SIDE; x0 += 16) {
            std::vector<uint32_t> chunk;
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 16; ++i)
                    chunk.push_back(x0 + i < MAP_SIDE && y0 + j < MAP_SIDE ? gids[(y0 + j) * MAP_SIDE + x0 + i] : 0);
            chunks += "<chunk x=\"" + std::to_string(x0) + "\" y=\"" + std::to_string(y0) +
                      "\" width=\"16\" height=\"16\">" + csvOf(chunk) + "</chunk>";
        }
    writeText(dir / "infinite.tmx",
              tmxMapWith(std::string(mapAttributes) + " infinite=\"1\"",
                     codeTileset() + "<layer name=\"world\" width=\"1000\" height=\"1000\">"
                                     "<data encoding=\"csv\">" + chunks + "</data></layer>"));
    ASSERT_EQ(tiled(dir, "--export-map tmx infinite.tmx again.tmx"), 0);
    ASSERT_EQ(tiled(dir, "--export-map json infinite.tmx again.tmj"), 0);
    // Makes sure the JSON file really is stored in chunks, so that the import below reads chunks
    // from JSON as well as from TMX.
    EXPECT_NE(readText(dir / "again.tmj").find("\"chunks\""), std::string::npos);
    for (const char* file : {"infinite.tmx", "again.tmx", "again.tmj"}) {
        std::string error;
        EXPECT_TRUE(imported(dir / file, &error) == cells) << file << ": " << error;
    }
}

// Several tilesets by their first gids; tiles known by their code, or else
// by the catalogue image they show; empty cells become code 0.
TEST(TiledRoundTrip, TilesAreFoundInSeveralTilesetsByCodeOrImage)
{
    Scratch dir;
    // Gids 1 and 2 carry a code, once as an untyped property and once as an int. Both show
    // tileunkn.png, so the expected 200 and 201 can come from the property alone. Gids 3 and 4
    // have no code and must be recognised by their image files.
    std::string sets =
        "<tileset firstgid=\"1\" name=\"odd\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"2\" columns=\"0\">"
        "<tile id=\"0\"><properties><property name=\"code\" value=\"200\"/></properties>"
        "<image width=\"32\" height=\"32\" source=\"" + textures + "/tileunkn.png\"/></tile>"
        "<tile id=\"1\"><properties><property name=\"code\" type=\"int\" value=\"201\"/></properties>"
        "<image width=\"32\" height=\"32\" source=\"" + textures + "/tileunkn.png\"/></tile></tileset>"
        "<tileset firstgid=\"3\" name=\"art\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"2\" columns=\"0\">"
        "<tile id=\"0\"><image width=\"32\" height=\"32\" source=\"" + textures + "/forest1.png\"/></tile>"
        "<tile id=\"1\"><image width=\"32\" height=\"32\" source=\"" + textures + "/town1.png\"/></tile></tileset>";
    // Indexed by gid, with entry 0 standing for the empty cell.
    const int codeOfGid[5] = {TILE_UNKNOWN, 200, 201, TILE_FOREST, TILE_TOWN};
    std::vector<uint32_t> gids(MAP_CELLS);
    Cells expected(MAP_CELLS);
    for (int ty = 0; ty < MAP_SIDE; ++ty)
        for (int x = 0; x < MAP_SIDE; ++x) {
            // Each row uses all five gids and is shifted by two against the row above, so a row
            // read into the wrong neighbour's place differs in every cell. For example, x = 0, ty
            // = 1 gives gid 2, hence code 201 at game cell (0, 998).
            gids[ty * MAP_SIDE + x] = (x + 2 * ty) % 5;
            expected[(MAP_SIDE - 1 - ty) * MAP_SIDE + x] = (TileCode)codeOfGid[(x + 2 * ty) % 5];
        }
    writeText(dir / "sets.tmx", tmxMapWith(mapAttributes, sets + csvLayer("world", gids)));
    ASSERT_EQ(tiled(dir, "--export-map tmx sets.tmx again.tmx"), 0);
    ASSERT_EQ(tiled(dir, "--export-map json sets.tmx again.tmj"), 0);
    for (const char* file : {"sets.tmx", "again.tmx", "again.tmj"}) {
        std::string error;
        EXPECT_TRUE(imported(dir / file, &error) == expected) << file << ": " << error;
    }
}

// Tiled's renderer draws the exported map: every cell shows, in its place
// and north up, the image the game shows for its code, upright.
static void checkTiledPicture(const Cells& world)
{
    Scratch dir;
    exportTo(world, dir / "world.tmx", TILED_BASE64_ZSTD);
    enum { SIDE = 4, STEP = 32 / SIDE };   // each cell drawn 4 x 4 pixels large
    // HOME points into the scratch folder to keep the user's own settings out, and the offscreen
    // platform does away with the need for a display. Without smoothing, a drawn pixel is taken
    // from one source pixel instead of a blend, which the comparison below relies on. The layer of
    // fixed places is hidden because it would be drawn over the tiles.
    ASSERT_EQ(run("cd " + dir.path + " && HOME=" + dir.path + " QT_QPA_PLATFORM=offscreen tmxrasterizer "
                  "--tilesize 4 --no-smoothing --hide-layer 'fixed places' world.tmx world.png"), 0);
    Picture drawn;
    ASSERT_TRUE(readImageFile(dir / "world.png", drawn));
    ASSERT_EQ(drawn.width, MAP_SIDE * SIDE);
    ASSERT_EQ(drawn.height, MAP_SIDE * SIDE);

    // What each image looks like at that size, for every way of picking one
    // pixel in 8: the game's files hold their images upside down.
    std::vector<Rgba> looks[TILE_CATALOGUE_SIZE][STEP];
    // For offset p, the sample takes pixels p, p + 8, p + 16 and p + 24 in both directions, giving
    // 16 colours stored row by row from the top. With p = 4, those are columns and rows 4, 12, 20
    // and 28.
    for (int k = 0; k < TILE_CATALOGUE_SIZE; ++k) {
        Picture file;
        ASSERT_TRUE(readImageFile(std::string(VALE6_SOURCE_DIR) + "/" + tileCatalogue[k].image, file));
        Picture upright = flipPicture(file);
        for (int p = 0; p < STEP; ++p)
            for (int j = 0; j < SIDE; ++j)
                for (int i = 0; i < SIDE; ++i)
                    looks[k][p].push_back(pixelOf(upright, i * STEP + p, j * STEP + p));
    }
    // Sums the differences of red, green and blue over the 16 pixels of one cell and leaves alpha
    // out. Zero is an exact match. The cell is given by its column and its row counted from the
    // top of the picture, not by its game y.
    auto distance = [&](int k, int p, int cx, int top) {
        long d = 0;
        for (int j = 0; j < SIDE; ++j)
            for (int i = 0; i < SIDE; ++i) {
                Rgba a = pixelOf(drawn, cx * SIDE + i, top * SIDE + j), b = looks[k][p][j * SIDE + i];
                d += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            }
        return d;
    };
    // Takes game coordinates, where y grows to the north. Codes past the end of the catalogue fall
    // back to the unknown image, which also keeps the index into looks in range.
    auto expectedImage = [&](int x, int y) {
        int code = world[y * MAP_SIDE + x];
        return code < TILE_CATALOGUE_SIZE ? code : (int)TILE_UNKNOWN;
    };
    // Which pixel in 8 the renderer picks, from the cells of the top row.
    int phase = 0;
    // A distance cannot be negative, so -1 means that no offset has been tried yet.
    long phaseBest = -1;
    // The offset with the smallest total over the 1000 cells of the top row wins, and a tie keeps
    // the lower one. Game row 999 is compared with picture row 0. A picture that is wrong still
    // yields some offset here, and is then caught by the check of each cell.
    for (int p = 0; p < STEP; ++p) {
        long d = 0;
        for (int x = 0; x < MAP_SIDE; ++x)
            d += distance(expectedImage(x, MAP_SIDE - 1), p, x, 0);
        if (phaseBest < 0 || d < phaseBest)
            phaseBest = d, phase = p;
    }
    // A shore piece seen this way differs from the piece for the other side,
    // so an image drawn upside down would not pass.
    auto same = [](const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
                return false;
        return true;
    };
    EXPECT_FALSE(same(looks[TILE_SHORE_T][phase], looks[TILE_SHORE_B][phase]));
    EXPECT_FALSE(same(looks[TILE_SHORE_TL][phase], looks[TILE_SHORE_BL][phase]));

    long wrong = 0, checked = 0;
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x) {
            int expected = expectedImage(x, y), top = MAP_SIDE - 1 - y;
            // The expected image has to be at least as close as any other in the catalogue. Ties
            // are allowed, since two images may look the same at these sample points. It must also
            // be close in itself: the limit is 16 pixels x 3 channels x 2 = 96, an average of 2
            // steps per channel.
            long mine = distance(expected, phase, x, top), best = mine;
            for (int k = 0; k < TILE_CATALOGUE_SIZE; ++k)
                best = std::min(best, distance(k, phase, x, top));
            ++checked;
            // Exact but for rounding in the renderer's colours.
            if (mine > best || mine > SIDE * SIDE * 3 * 2) {
                // Details are printed for the first five cells alone, as one systematic error
                // could otherwise report up to a million. The total is still checked at the end.
                if (++wrong <= 5)
                    ADD_FAILURE() << "cell (" << x << ", " << y << ") does not show the image of code "
                                  << (int)world[y * MAP_SIDE + x];
            }
        }
    EXPECT_EQ(wrong, 0) << "of " << checked << " cells";
}

TEST(TiledPicture, TiledDrawsTheWorldWithItsImagesNorthUp)
{
    checkTiledPicture(shippedWorld());
}

// Codes 22..255 show the unknown cell's image, as in the game.
TEST(TiledPicture, TiledDrawsEveryCodeWithItsImage)
{
    // Here the fallback to the unknown image is put to the test, since this map also contains
    // codes that have no catalogue entry.
    checkTiledPicture(allCodes());
}

// Everything that would not come back as the same cells is refused, with the
// file and, where there is one, the cell in game coordinates.
TEST(TiledImport, RefusesWhatWouldNotComeBackAsTheSameCells)
{
    std::vector<uint32_t> ones(MAP_CELLS, 1);
    std::vector<uint32_t> empty(MAP_CELLS, 0);
    std::vector<uint32_t> stray = empty;
    stray[5] = 300;                       // Tiled cell (5, 0): game cell (5, 999)
    std::vector<uint32_t> flipped = ones;
    // The top bit is Tiled's flag for a horizontal flip, and the remaining bits are gid 14, an
    // ordinary tile. The flag is therefore the one reason to refuse this cell.
    flipped[2 * MAP_SIDE + 7] = 0x80000000u | 14;   // game cell (7, 997)
    std::vector<uint32_t> unnamed = ones;
    // The last cell in Tiled's order is (999, 999), which is game cell (999, 0), so this also
    // tests the coordinates in the message at the far corner.
    unnamed[MAP_CELLS - 1] = 2;           // a tile of the set below without a code
    // Four bytes for each gid, 4000000 in all. The length cases cut or add whole gids: dropping 4
    // bytes leaves 3999996, dropping 8 leaves 3999992, and appending 4 makes one cell too many.
    std::string bytes = bytesOf(ones);
    std::string zeros(64 << 20, '\0');    // inflates to 16 times the layer's size
    const std::string sets = codeTileset();
    // Tile 0 has a code, so the set as a whole is usable, and the refusal has to come from the
    // single cell that uses tile 1.
    const std::string noCode =
        "<tileset firstgid=\"1\" name=\"bare\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"2\" columns=\"0\">"
        "<tile id=\"0\"><properties><property name=\"code\" value=\"12\"/></properties></tile>"
        "<tile id=\"1\"><image source=\"grass.png\"/></tile></tileset>";
    // 256 is the first value that does not fit in a byte. Cut down to one, it would turn into code
    // 0 without a word.
    const std::string badCode =
        "<tileset firstgid=\"1\" name=\"bad\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"1\" columns=\"0\">"
        "<tile id=\"0\"><properties><property name=\"code\" value=\"256\"/></properties></tile></tileset>";
    // An empty compression leaves the attribute out altogether, which in Tiled means plain base64.
    auto b64 = [](const std::string& packed, const char* compression) {
        return tmxLayer("world", std::string("encoding=\"base64\"") +
                                     (*compression ? std::string(" compression=\"") + compression + "\"" : ""),
                        base64Of(packed));
    };
    // find returns the first match, which is the map's width, and the 12 characters replaced are
    // the whole of width="1000". The height stays right, so the message must say 999 x 1000.
    std::string wide = mapAttributes;
    wide.replace(wide.find("width=\"1000\""), 12, "width=\"999\"");
    std::string iso = mapAttributes;
    iso.replace(iso.find("orthogonal"), 10, "isometric");

    // says is a fragment looked for anywhere in the error, not the full message.
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // Each input is meant to be wrong in one respect, so the message shows which check refused it.
    // The JSON tile of the wrong type comes after 999999 good ones, which keeps the count right.
    // "AAAA-AAA" has a valid length but a bad character, while "AAAAA" has good characters and a
    // bad length. In the infinite map, the chunk starts at x = 992 and its ninth value is the
    // tile, so it lands at x = 1000, the first column past the edge.
    const Case cases[] = {
        {"size", tmxMapWith(wide, sets + csvLayer("world", ones)), "999 x 1000 cells, not 1000 x 1000"},
        {"JSON size", jsonWorldMap("\"data\":[1]", "[]", "\"width\":1000,\"height\":1"), "1000 x 1 cells"},
        {"isometric", tmxMapWith(iso, sets + csvLayer("world", ones)), "\"isometric\", not orthogonal"},
        {"no tile layer", tmxMapWith(mapAttributes, sets + "<objectgroup name=\"o\"/>"), "no tile layer"},
        {"two layers with cells", tmxMapWith(mapAttributes, sets + csvLayer("a", ones) + csvLayer("b", ones)),
         "\"a\" and \"b\" both hold cells; name the one to read with --layer NAME"},
        {"gid in no tileset", tmxMapWith(mapAttributes, sets + csvLayer("world", stray)),
         "cell (5, 999), Tiled (5, 0): gid 300 is in no tileset"},
        {"no tileset at all", tmxMapWith(mapAttributes, csvLayer("world", ones)), "cell (0, 999), Tiled (0, 0): gid 1 is in no tileset"},
        {"tile without a code", tmxMapWith(mapAttributes, noCode + csvLayer("world", unnamed)),
         "cell (999, 0), Tiled (999, 999): tile 1 of tileset \"bare\" has no code"},
        {"code out of range", tmxMapWith(mapAttributes, badCode + csvLayer("world", ones)),
         "tile 0 of tileset \"bad\" has a code that is not a number from 0 to 255"},
        {"flipped tile", tmxMapWith(mapAttributes, sets + csvLayer("world", flipped)),
         "cell (7, 997), Tiled (7, 2): the tile is flipped horizontally"},
        {"malformed XML", tmxMapWith(mapAttributes, sets + "<layer name=\"w\"><data encoding=\"csv\">1,1</layer>"),
         "malformed XML at byte"},
        {"malformed JSON", "{\"type\":\"map\",\"orientation\":\"orthogonal\",", "malformed Tiled JSON"},
        {"JSON of the wrong type", jsonWorldMap("\"data\":[1]", "[]", "\"width\":\"1000\",\"height\":1000"),
         "malformed Tiled JSON: \"width\" is not a whole number"},
        {"JSON size beyond any integer", jsonWorldMap("\"data\":[1]", "[]", "\"width\":1000,\"height\":1e76"),
         "malformed Tiled JSON: \"height\" is not a whole number"},
        {"JSON size with a fraction", jsonWorldMap("\"data\":[1]", "[]", "\"width\":1000.5,\"height\":1000"),
         "malformed Tiled JSON: \"width\" is not a whole number"},
        {"JSON first gid beyond any integer", jsonWorldMap("\"data\":[1]", "[{\"firstgid\":18446744073709551615}]"),
         "malformed Tiled JSON: \"firstgid\" is not a whole number"},
        {"JSON tile of the wrong type", jsonWorldMap("\"data\":[" + csvOf(std::vector<uint32_t>(MAP_CELLS - 1, 1)) + ",\"2\"]"), "something other than a tile number"},
        {"CSV too short", tmxMapWith(mapAttributes, sets + tmxLayer("world", "encoding=\"csv\"", "1,1,1")),
         "holds 3 cells, not the layer's 1000000"},
        {"CSV too long", tmxMapWith(mapAttributes, sets + tmxLayer("world", "encoding=\"csv\"", csvOf(ones) + ",1")),
         "holds more than the layer's 1000000 cells"},
        {"CSV not numbers", tmxMapWith(mapAttributes, sets + tmxLayer("world", "encoding=\"csv\"", "1,x")),
         "something other than a tile number"},
        {"bad base64", tmxMapWith(mapAttributes, sets + tmxLayer("world", "encoding=\"base64\"", "AAAA-AAA")),
         "a character outside base64"},
        {"broken base64", tmxMapWith(mapAttributes, sets + tmxLayer("world", "encoding=\"base64\"", "AAAAA")),
         "not valid base64"},
        {"base64 too short", tmxMapWith(mapAttributes, sets + b64(bytes.substr(4), "")),
         "holds 3999996 bytes, not the layer's 4000000"},
        {"zlib too short", tmxMapWith(mapAttributes, sets + b64(zlibOf(bytes.substr(8), false), "zlib")),
         "inflates to 3999992 bytes, fewer than the layer's 4000000"},
        {"zlib too long", tmxMapWith(mapAttributes, sets + b64(zlibOf(bytes + "\1\0\0\0", false), "zlib")),
         "inflates to more than the layer's 4000000 bytes"},
        {"gzip bomb", tmxMapWith(mapAttributes, sets + b64(zlibOf(zeros, true), "gzip")),
         "gzip data inflates to more than the layer's 4000000 bytes"},
        {"gzip cut short", tmxMapWith(mapAttributes, sets + b64(zlibOf(bytes, true).substr(0, 500), "gzip")),
         "damaged or cut short"},
        {"zstd bomb", tmxMapWith(mapAttributes, sets + b64(zstdOf(zeros), "zstd")),
         "zstd data decompresses to more than the layer's 4000000 bytes"},
        {"zstd with a huge window", tmxMapWith(mapAttributes, sets + b64(zstdOf(zeros, 27), "zstd")),
         "zstd data would need a window larger than the layer"},
        {"zstd too short", tmxMapWith(mapAttributes, sets + b64(zstdOf(bytes.substr(4)), "zstd")),
         "decompresses to 3999996 bytes, fewer than"},
        {"zstd damaged", tmxMapWith(mapAttributes, sets + b64("\x28\xb5\x2f\xfd garbage", "zstd")), "zstd data is"},
        {"unknown compression", tmxMapWith(mapAttributes, sets + b64(bytes, "lz4")), "\"lz4\" is not zlib, gzip or zstd"},
        {"JSON data too short", jsonWorldMap("\"data\":[1,1]", "[]"), "holds 2 cells, not 1000000"},
        {"JSON zstd bomb",
         jsonWorldMap("\"encoding\":\"base64\",\"compression\":\"zstd\",\"data\":\"" + base64Of(zstdOf(zeros)) + "\""),
         "more than the layer's 4000000 bytes"},
        {"tile outside an infinite map",
         tmxMapWith(std::string(mapAttributes) + " infinite=\"1\"",
                sets + "<layer name=\"w\"><data encoding=\"csv\"><chunk x=\"992\" y=\"0\" width=\"16\" height=\"1\">"
                       "0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0</chunk></data></layer>"),
         "cell (1000, 999), Tiled (1000, 0): a tile outside the 1000 x 1000 map"},
        {"missing external tileset", tmxMapWith(mapAttributes, "<tileset firstgid=\"1\" source=\"none.tsx\"/>"),
         "none.tsx: cannot read the tileset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells cells(MAP_CELLS);
        std::string error;
        // The text is passed in directly, so the path need not exist. It supplies the name for
        // messages and the folder in which an external tileset is sought. The result is 0 for a
        // refusal and 1 for a map that was read.
        EXPECT_EQ(readTiledMap(c.text, "/maps/bad.tmx", nullptr, cells.data(), &error), 0);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Checks the folder and not bad.tmx, because for a missing tileset the message opens with
        // that file's path instead of the map's.
        EXPECT_EQ(error.find("/maps/"), 0u) << error;    // the file comes first
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// --layer picks one of several layers that hold cells; an empty map is all 0.
TEST(TiledImport, ALayerCanBeNamedAndEmptyLayersReadAsCodeZero)
{
    // The kit's tileset starts at gid 1 with code 0, so a gid is the code plus one: 13 reads as
    // code 12, and 12 as code 11.
    std::vector<uint32_t> ones(MAP_CELLS, 13), twos(MAP_CELLS, 12);
    std::string text = tmxMapWith(mapAttributes, codeTileset() + csvLayer("a", ones) + csvLayer("b", twos));
    Cells cells(MAP_CELLS);
    std::string error;
    ASSERT_EQ(readTiledMap(text, "two.tmx", "b", cells.data(), &error), 1) << error;
    EXPECT_EQ(cells, Cells(MAP_CELLS, 11));
    EXPECT_EQ(readTiledMap(text, "two.tmx", "c", cells.data(), &error), 0);
    EXPECT_EQ(error, "two.tmx: no tile layer is named \"c\"");

    // Layer a holds nothing but gid 0 and layer b has no data element at all. Neither counts as
    // holding cells, so c is chosen without a name and the refusal for two filled layers does not
    // apply.
    std::string emptyAndOne = tmxMapWith(mapAttributes, codeTileset() + csvLayer("a", std::vector<uint32_t>(MAP_CELLS)) +
                                                        "<layer name=\"b\" width=\"1000\" height=\"1000\"/>" +
                                                        csvLayer("c", twos));
    ASSERT_EQ(readTiledMap(emptyAndOne, "three.tmx", nullptr, cells.data(), &error), 1) << error;
    EXPECT_EQ(cells, Cells(MAP_CELLS, 11));
    // The default for the tilesets is an empty list, which shows that gid 0 needs no tileset to be
    // read.
    std::string allEmpty = jsonWorldMap("\"data\":" + std::string("[") + csvOf(std::vector<uint32_t>(MAP_CELLS)) + "]");
    ASSERT_EQ(readTiledMap(allEmpty, "empty.tmj", nullptr, cells.data(), &error), 1) << error;
    EXPECT_EQ(cells, Cells(MAP_CELLS, 0));
}

// The program: an error is one line on stderr and exit status 1, and the
// file it would have written is left as it was; --fit-shores runs the
// editor's whole-map shore fit before the save.
TEST(TiledCommands, ErrorsLeaveTheOutputAloneAndShoresCanBeFitted)
{
    Scratch dir;
    const std::string tool = VALE6_MAP_TOOL;
    writeText(dir / "out.map", "an old map");
    writeText(dir / "bad.tmx", tmxMapWith(mapAttributes, codeTileset() + tmxLayer("w", "encoding=\"csv\"", "1,2")));
    // Standard output is thrown away and the errors go to a file, so that the whole of stderr can
    // be compared, including its single line break.
    std::string toFile = ">/dev/null 2>" + (dir / "err.txt");
    EXPECT_EQ(run(tool + " import " + (dir / "bad.tmx") + " " + (dir / "out.map"), toFile.c_str()), 1);
    EXPECT_EQ(readText(dir / "out.map"), "an old map");
    std::string err = readText(dir / "err.txt");
    EXPECT_EQ(err, "vale6-map: " + (dir / "bad.tmx") + ": the CSV data holds 2 cells, not the layer's 1000000\n");
    // Status 2 marks a wrong command line, here a missing output name and then an unknown
    // encoding. Status 1 marks a correct command whose work failed.
    EXPECT_EQ(run(tool + " import " + (dir / "bad.tmx")), 2);
    EXPECT_EQ(run(tool + " export " + (dir / "out.map") + " " + (dir / "x.tmx") + " --encoding lz4"), 2);
    EXPECT_EQ(run(tool + " export /nonexistent.map " + (dir / "x.tmx")), 1);
    EXPECT_EQ(run("cd " + dir.path + " && " + tool + " export out.map x.tmx"), 1);   // no textures/ here
    // Covers the failed exports above together: none of them may leave even a partial file under
    // the output name.
    EXPECT_FALSE(fs::exists(dir / "x.tmx"));

    // Water with one forest cell, no world to play (--force writes it): the
    // shores appear only when asked for.
    Cells sea(MAP_CELLS, TILE_WATER);
    sea[5 * MAP_SIDE + 5] = TILE_FOREST;
    // A map file is the bare cells, one byte each with no header, so the vector can be written and
    // compared as a string.
    writeText(dir / "sea.map", std::string(sea.begin(), sea.end()));
    ASSERT_EQ(run(tool + " export " + (dir / "sea.map") + " " + (dir / "sea.tmx") + " --textures " + textures), 0);
    ASSERT_EQ(run(tool + " import " + (dir / "sea.tmx") + " " + (dir / "plain.map") + " --force"), 0);
    ASSERT_EQ(run(tool + " import " + (dir / "sea.tmx") + " " + (dir / "fitted.map") + " --fit-shores --force"), 0);
    EXPECT_EQ(readText(dir / "plain.map"), std::string(sea.begin(), sea.end()));
    // The map itself is good and the target folder does not exist, so this failure comes at the
    // writing stage, after the import has succeeded.
    EXPECT_EQ(run(tool + " import " + (dir / "sea.tmx") + " " + (dir / "no/such/folder.map") + " --force"), 1);
    Cells fitted = sea;
    // The names tell on which side of the shore cell the land lies. West of the forest, at x = 4,
    // the land is to the right, hence R. Row 4 is south of it, as y grows to the north, so there
    // the land is at the top, hence T. The four diagonal neighbours stay water.
    fitted[5 * MAP_SIDE + 4] = TILE_SHORE_R;
    fitted[5 * MAP_SIDE + 6] = TILE_SHORE_L;
    fitted[4 * MAP_SIDE + 5] = TILE_SHORE_T;
    fitted[6 * MAP_SIDE + 5] = TILE_SHORE_B;
    EXPECT_EQ(readText(dir / "fitted.map"), std::string(fitted.begin(), fitted.end()));
    // No temporary file is left behind, after the failures either.
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        // The search includes the dot after the extension, so sea.map and sea.tmx pass, while a
        // name with something added after .map. or .tmx. fails.
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.find(".map.") == std::string::npos && name.find(".tmx.") == std::string::npos) << name;
    }
}
