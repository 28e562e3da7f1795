// The kit beside an exported map, in the real Tiled: its AutoMap rules draw
// exactly the coasts the game's refit draws; the .map format opens the
// world and saves it byte for byte; the tileset is shared by the maps of a
// folder; and an export that is refused or fails leaves nothing behind.
#include "testPng.h"
#include "tiled.h"
#include "tiledTestSupport.h"
#include "toolImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string tool = VALE6_MAP_TOOL;
const std::string mapFormat = std::string(VALE6_SOURCE_DIR) + "/tools/map/tiled/vale6-map-format.js";

Cells imported(const std::string& path)
{
    Cells cells(MAP_CELLS, 0xEE);
    std::string error;
    EXPECT_TRUE(importTiledMap(path.c_str(), nullptr, cells.data(), &error)) << error;
    return cells;
}

void exportTo(const Cells& cells, const std::string& path)
{
    std::string error;
    ASSERT_TRUE(exportTiledMap(cells.data(), path.c_str(), textures.c_str(), TILED_CSV, &error)) << error;
}

// The game's own refit of the coasts.
Cells refitted(const Cells& cells)
{
    releaseMap();
    newMap();
    std::memcpy(mapTiles, cells.data(), MAP_CELLS);
    refitMapShores();
    return Cells(mapTiles, mapTiles + MAP_CELLS);
}

// An extension that runs AutoMap on the map Tiled opens, saves it, and then
// writes MAP.done with the time AutoMap took.
const char* const autoMapHook = R"(
tiled.assetOpened.connect(function (asset) {
    if (!asset.isTileMap) return;
    var start = Date.now();
    asset.autoMap();
    var took = Date.now() - start;
    tiled.trigger("Save");
    var done = new TextFile(asset.fileName + ".done", TextFile.WriteOnly);
    done.write("AutoMap took " + took + " ms\n");
    done.commit();
});
)";

// One that only saves the map it opened, timing the save.
const char* const saveHook = R"(
tiled.assetOpened.connect(function (asset) {
    if (!asset.isTileMap) return;
    var start = Date.now();
    tiled.trigger("Save");
    var done = new TextFile(asset.fileName + ".done", TextFile.WriteOnly);
    done.write("saving took " + (Date.now() - start) + " ms\n");
    done.commit();
});
)";

// Cells where AutoMap and the refit differ, as "(x, y) AutoMap a, refit b".
std::string differences(const Cells& automapped, const Cells& expected)
{
    std::string text;
    int shown = 0;
    long count = 0;
    for (int i = 0; i < MAP_CELLS; ++i)
        if (automapped[i] != expected[i]) {
            ++count;
            if (shown++ < 8)
                text += " (" + std::to_string(i % MAP_SIDE) + ", " + std::to_string(i / MAP_SIDE) + ") AutoMap " +
                        std::to_string(automapped[i]) + ", refit " + std::to_string(expected[i]) + ";";
        }
    return std::to_string(count) + " cells differ:" + text;
}

// The exported CSV layer with the unknown cells (gid 1) left of game column
// emptyLeftOf made empty, as an author's eraser leaves them; the import
// reads an empty cell as the unknown code.
void eraseUnknownCells(const std::string& path, int emptyLeftOf)
{
    std::string text = readText(path);
    size_t at = text.find("<data encoding=\"csv\">\n");
    ASSERT_NE(at, std::string::npos);
    at = text.find('\n', at) + 1;
    std::string out = text.substr(0, at);
    int x = 0;
    long erased = 0;
    while (at < text.size() && text[at] != '<') {
        size_t end = text.find_first_of(",\n", at);
        std::string gid = text.substr(at, end - at);
        bool erase = x < emptyLeftOf && gid == "1";
        erased += erase;
        out += erase ? "0" : gid;
        out += text[end];
        x = text[end] == '\n' ? 0 : x + 1;
        at = end + 1;
    }
    writeText(path, out + text.substr(at));
    EXPECT_EQ(erased > 0, emptyLeftOf > 0);
}

// Exports cells, lets Tiled's AutoMap fit them and save, and compares what
// it saved with the game's refit.
void expectAutoMapIsTheRefit(const Cells& cells, int emptyLeftOf = 0)
{
    Scratch dir;
    exportTo(cells, dir / "world.tmx");
    eraseUnknownCells(dir / "world.tmx", emptyLeftOf);
    writeText(dir / "automap.js", autoMapHook);
    ASSERT_TRUE(tiledSession(dir, "world.tmx", {dir / "automap.js"}, dir / "world.tmx.done"))
        << readText(dir / "tiled.log");
    std::printf("%s", readText(dir / "world.tmx.done").c_str());
    Cells automapped = imported(dir / "world.tmx");
    Cells expected = refitted(cells);
    EXPECT_TRUE(automapped == expected) << differences(automapped, expected);
}

// A land code and a code that is not land, picked by n.
TileCode landCode(unsigned n)
{
    static const TileCode codes[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 40, 255};
    return codes[n % 14];
}
TileCode notLandCode(unsigned n) { return (TileCode)(n % 10); }

}   // namespace

// The shipped world with every coast made water again: AutoMap draws them
// back as the game's refit does, which here is the shipped world itself.
TEST(TiledAutoMap, DrawsTheShippedWorldsCoastsAsTheGameDoes)
{
    Cells bare = shippedWorld();
    ASSERT_EQ(bare.size(), (size_t)MAP_CELLS);
    for (TileCode& c : bare)
        if (isShoreCode(c))
            c = TILE_WATER;
    ASSERT_TRUE(refitted(bare) == shippedWorld());
    expectAutoMapIsTheRefit(bare);
}

// Every combination of land beside a cell, with every code that is not land
// in the middle (wrong pieces and sand in open water among them), land of
// every kind (codes outside the catalogue too), anything on the corners;
// land on the map's edges, where the game sees water beyond; and random
// land masks over every code. Left of column 350 the unknown cells are
// empty in Tiled.
TEST(TiledAutoMap, DrawsEveryLandCombinationAndItsTieBreaksAsTheGameDoes)
{
    std::mt19937 random(6);
    Cells cells(MAP_CELLS, TILE_WATER);
    auto at = [&](int x, int y) -> TileCode& { return cells[y * MAP_SIDE + x]; };
    for (int m = 0; m < 16; ++m)
        for (int middle = 0; middle < 10; ++middle) {
            int cx = 10 + 4 * middle, cy = 10 + 4 * m;
            at(cx, cy) = (TileCode)middle;
            at(cx - 1, cy) = m & 8 ? landCode(random()) : notLandCode(random());
            at(cx + 1, cy) = m & 4 ? landCode(random()) : notLandCode(random());
            at(cx, cy - 1) = m & 2 ? landCode(random()) : notLandCode(random());
            at(cx, cy + 1) = m & 1 ? landCode(random()) : notLandCode(random());
            for (int d : {0, 1, 2, 3})
                at(cx + (d & 1 ? 1 : -1), cy + (d & 2 ? 1 : -1)) =
                    random() % 2 ? landCode(random()) : notLandCode(random());
        }
    for (int k = 0; k < MAP_SIDE; k += 3) {
        at(k, 0) = landCode(k);
        at(0, k) = landCode(k + 1);
        at(MAP_SIDE - 1, k) = landCode(k + 2);
        at(k, MAP_SIDE - 1) = landCode(k + 3);
    }
    for (int y = 200; y < 500; ++y)
        for (int x = 200; x < 500; ++x)
            at(x, y) = random() % 100 < 45 ? landCode(random()) : notLandCode(random());
    // Islands one cell large and lakes one cell wide, left to right.
    for (int y = 600; y < 700; ++y)
        for (int x = 600; x < 700; ++x)
            at(x, y) = (x + y) % 2 ? landCode(x) : (TileCode)(2 + (x * 7 + y) % 8);
    expectAutoMapIsTheRefit(cells, 350);
}

// The tileset is shared: it holds the catalogue and every code that a map of
// its folder holds, each with the properties an author reads.
TEST(TiledKit, TheSharedTilesetHoldsTheCodesOfEveryMapInTheFolder)
{
    Scratch dir;
    Cells first(MAP_CELLS, TILE_WATER), second(MAP_CELLS, TILE_WATER);
    first[7] = 40;
    second[9] = 50;
    second[10] = 5;
    exportTo(first, dir / "first.tmx");
    exportTo(second, dir / "second.tmx");
    std::string tileset = readText(dir / TILED_KIT_TILESET);
    std::set<int> ids;
    for (size_t at = 0; (at = tileset.find("<tile id=\"", at)) != std::string::npos; ++at)
        ids.insert(std::atoi(tileset.c_str() + at + 10));
    std::set<int> expected = {40, 50};
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        expected.insert(code);
    EXPECT_EQ(ids, expected);
    EXPECT_NE(tileset.find("<property name=\"name\" value=\"code 40\" />"), std::string::npos);
    size_t water = tileset.find("<tile id=\"1\">");
    ASSERT_NE(water, std::string::npos);
    std::string waterTile = tileset.substr(water, tileset.find("</tile>", water) - water);
    EXPECT_NE(waterTile.find("name=\"land\" type=\"bool\" value=\"false\""), std::string::npos) << waterTile;
    EXPECT_NE(waterTile.find("source=\"" TILED_KIT_IMAGES "/water1.png\""), std::string::npos) << waterTile;
    // Both maps still read as they were written, through the one tileset.
    EXPECT_TRUE(imported(dir / "first.tmx") == first);
    EXPECT_TRUE(imported(dir / "second.tmx") == second);
    EXPECT_EQ(readText(dir / "rules.txt").find(TILED_KIT_RULES), readText(dir / "rules.txt").rfind(TILED_KIT_RULES));
}

// An author's own lines in rules.txt stay; the coast rules are added once.
TEST(TiledKit, AnAuthorsRulesStay)
{
    Scratch dir;
    writeText(dir / "rules.txt", "mine/roads.tmx");
    exportTo(Cells(MAP_CELLS, TILE_WATER), dir / "a.tmx");
    exportTo(Cells(MAP_CELLS, TILE_WATER), dir / "b.tmx");
    EXPECT_EQ(readText(dir / "rules.txt"), "mine/roads.tmx\n" TILED_KIT_RULES "\n");
}

// Tiled opens the game's own file through the extension and saves it back:
// the same bytes, in a new file (the save really happened).
TEST(TiledMapFormat, TiledOpensTheWorldAndSavesItByteForByte)
{
    Scratch dir;
    exportTo(shippedWorld(), dir / "kit.tmx");
    std::string world = readText(std::string(VALE6_SOURCE_DIR) + "/mymap.map");
    writeText(dir / "world.map", world);
    struct stat before, after;
    ASSERT_EQ(stat((dir / "world.map").c_str(), &before), 0);
    writeText(dir / "save.js", saveHook);
    ASSERT_TRUE(tiledSession(dir, "world.map", {mapFormat, dir / "save.js"}, dir / "world.map.done"))
        << readText(dir / "tiled.log");
    std::printf("%s", readText(dir / "world.map.done").c_str());
    ASSERT_EQ(stat((dir / "world.map").c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_TRUE(readText(dir / "world.map") == world);
}

// `tiled --export-map` turns the .map into TMX and back; what the extension
// cannot save as the import would write it is refused, the old file kept.
TEST(TiledMapFormat, ExportMapConvertsBothWaysAndRefusesWhatTheImportWould)
{
    Scratch dir;
    Cells world = shippedWorld();
    exportTo(world, dir / "kit.tmx");
    writeText(dir / "world.map", std::string(world.begin(), world.end()));
    ASSERT_EQ(tiled(dir, "--export-map tmx world.map world-again.tmx", {mapFormat}), 0);
    EXPECT_TRUE(imported(dir / "world-again.tmx") == world);
    ASSERT_EQ(tiled(dir, "--export-map vale6 world-again.tmx back.map", {mapFormat}), 0);
    EXPECT_TRUE(readText(dir / "back.map") == std::string(world.begin(), world.end()));

    // Refusals, each from a copy of the exported map with one change.
    std::string tmx = readText(dir / "kit.tmx");
    std::string csv = "<data encoding=\"csv\">\n";
    size_t data = tmx.find(csv);
    ASSERT_NE(data, std::string::npos);
    data += csv.size();
    std::string flipped = tmx, uncoded = tmx, narrow = tmx;
    flipped.replace(data, tmx.find(',', data) - data, std::to_string(0x80000000u | 2));
    uncoded.replace(data, tmx.find(',', data) - data, "300");
    uncoded.replace(uncoded.find("<layer"), 0,
                    "<tileset firstgid=\"300\" name=\"bare\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"1\" "
                    "columns=\"0\"><tile id=\"0\"><image width=\"32\" height=\"32\" source=\"mine.png\"/>"
                    "</tile></tileset>");
    narrow.replace(narrow.find("width=\"1000\""), 12, "width=\"999\"");
    struct Case {
        const char* file;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"flipped.tmx", flipped,
         "cell (0, 999), Tiled (0, 0): the tile is flipped horizontally, which would make it another tile; paint it "
         "again with the stamp unflipped"},
        {"uncoded.tmx", uncoded, "cell (0, 999), Tiled (0, 0): tile 0 of tileset \"bare\" has no code property and no catalogue image"},
        {"narrow.tmx", narrow, "the map is 999 x 1000 cells, not 1000 x 1000"},
    };
    std::string hook = "var results = \"\";\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeText(dir / c.file, c.text);
        writeText(dir / "old.map", "the old map");
        EXPECT_NE(tiled(dir, std::string("--export-map vale6 ") + c.file + " old.map", {mapFormat}), 0);
        EXPECT_EQ(readText(dir / "old.map"), "the old map");
        // The format's write answers with its refusal, which the
        // scripting API throws.
        hook += std::string("try { tiled.mapFormat(\"vale6\").write(tiled.mapFormat(\"tmx\").read(\"") + (dir / c.file) +
                "\"), \"" + (dir / "old.map") + "\"); } catch (e) { results += e.message + \"\\n\"; }\n";
    }
    // Headless, Tiled shows none of a refusal's words; the format's own
    // answer, asked for in an editor, gives them.
    SCOPED_TRACE("the refusals' words");
    hook += "var out = new TextFile(\"" + (dir / "refusals.txt") + "\", TextFile.WriteOnly);\n"
            "out.write(results);\nout.commit();\n";
    writeText(dir / "refusals.js",
              "tiled.assetOpened.connect(function (asset) {\n" + hook + "});\n");
    ASSERT_TRUE(tiledSession(dir, "kit.tmx", {mapFormat, dir / "refusals.js"}, dir / "refusals.txt"))
        << readText(dir / "tiled.log");
    std::string refusals = readText(dir / "refusals.txt");
    for (const Case& c : cases)
        EXPECT_NE(refusals.find(std::string(dir / "old.map") + ": not saved: " + c.says), std::string::npos) << refusals;
    EXPECT_EQ(readText(dir / "old.map"), "the old map");
    // A code the kit has no tile for is refused when the map is opened, with
    // the cell in both systems.
    Cells odd = world;
    odd[3 * MAP_SIDE + 4] = 77;
    writeText(dir / "odd.map", std::string(odd.begin(), odd.end()));
    EXPECT_NE(run("cd " + dir.path + " && HOME=" + dir.path + " XDG_CONFIG_HOME=" + (dir / "config") +
                      " QT_QPA_PLATFORM=offscreen timeout -k 10 120 tiled --export-map tmx odd.map odd.tmx",
                  (">/dev/null 2>" + (dir / "odd.txt")).c_str()),
              0);
    EXPECT_NE(readText(dir / "odd.txt").find("cell (4, 3), Tiled (4, 996) holds code 77"), std::string::npos)
        << readText(dir / "odd.txt");
    EXPECT_FALSE(fs::exists(dir / "odd.tmx"));
}

//------------------------------------------------------------------------------
// The export's refusals and failures
//------------------------------------------------------------------------------

namespace {

// Every path under folder with its size and change time: what must be the
// same after an export that did not happen.
std::string listing(const std::string& folder)
{
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat s;
        lstat(entry.path().c_str(), &s);
        lines.push_back(entry.path().string() + " " + std::to_string(s.st_size) + " " +
                        std::to_string(s.st_mtim.tv_sec) + "." + std::to_string(s.st_mtim.tv_nsec));
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    writeText(path, std::string(bytes.begin(), bytes.end()));
}

}   // namespace

TEST(TiledExport, ARefusedOrFailedExportLeavesNothingBehind)
{
    struct Case {
        const char* name;
        const char* image;       // the image replaced in the textures, or null
        const char* out;         // OUT, in the case's folder unless absolute
        const char* options;
        const char* says;
    };
    const Case cases[] = {
        {"a FIFO among the images", "forest1.png", "world.tmx", "", "forest1.png: a FIFO, not a regular file"},
        {"an image 64 x 64", "town1.png", "world.tmx", "", "town1.png: the image is 64 x 64 pixels, not 32 x 32"},
        {"an image claiming 20000 x 20000", "water1.png", "world.tmx", "",
         "water1.png: the image is 20000 x 20000 pixels, not 32 x 32"},
        {"an image that is no PNG", "castle.png", "world.tmx", "", "castle.png: not an image the game loads"},
        {"an image cut short", "mtns1.png", "world.tmx", "", "mtns1.png: not an image the game loads"},
        {"OUT a folder", nullptr, "folder.tmx", "", "folder.tmx: is a folder"},
        {"OUT an existing map", nullptr, "old.tmx", "", "old.tmx: exists already; give --force to replace it"},
        {"OUT /dev/full", nullptr, "/dev/full", "--force", "/dev/full: is not a regular file"},
        {"a write error on the map", nullptr, "world.tmx", "", "world.tmx: cannot write: "},
        {"OUT the map being exported", nullptr, "world.map", "--force",
         "world.map: is the map being exported (world.map); give another file to write"},
        {"FILE a Tiled map", nullptr, "world.tmx", "",
         "holds code 60, outside the catalogue of codes 0 to 21 (and 540 more cells); it looks like a Tiled map, "
         "which vale6-map import reads"},
        {"FILE with codes outside the catalogue", nullptr, "world.tmx", "",
         "world.map: cell (7, 0), Tiled (7, 999) holds code 40, outside the catalogue of codes 0 to 21; --any-code "
         "exports such codes"},
        {"the kit's own images as the textures", nullptr, "world.tmx", "--textures vale6-tiles",
         "vale6-tiles: the images of a Tiled kit, turned upright for Tiled; give the game's own images"},
        {"no folder of images", nullptr, "world.tmx", "--textures none",
         "none: no folder of cell images; give one with --textures DIR (vale6-art draws them)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        fs::create_directories(dir / "textures");
        for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
            fs::create_symlink(textures + "/" + tileImageFile(code),
                              dir / ("textures/" + std::string(tileImageFile(code))));
        if (c.image) {
            std::string image = dir / ("textures/" + std::string(c.image));
            fs::remove(image);
            if (std::strstr(c.name, "FIFO"))
                ASSERT_EQ(mkfifo(image.c_str(), 0600), 0);
            else if (std::strstr(c.name, "64"))
                ASSERT_EQ(writePicture(makePicture(64, 64, Rgba{1, 2, 3, 255}), image), "");
            else if (std::strstr(c.name, "20000"))
                writeBytes(image, pngClaiming(20000, 20000));
            else if (std::strstr(c.name, "cut short")) {
                std::vector<uint8_t> png = makeTestPng({32, 32, 8, 6, 0});
                png.resize(60);
                writeBytes(image, png);
            }
            else
                writeText(image, "not an image at all");
        }
        fs::create_directory(dir / "folder.tmx");
        writeText(dir / "old.tmx", "an author's map");
        std::string world(MAP_CELLS, (char)TILE_WATER);
        if (std::strstr(c.name, "outside the catalogue"))
            world[7] = 40;
        if (std::strstr(c.name, "Tiled map"))   // 542 bytes of a TMX, read as the game reads a short map
            world = "<?xml version=\"1.0\"?>\n<map" + std::string(514, ' ') + "/>";
        writeText(dir / "world.map", world);
        if (std::strstr(c.name, "kit's own images")) {
            fs::create_directory(dir / TILED_KIT_IMAGES);
            writeText(dir / TILED_KIT_TILESET, "the kit's tileset");
        }
        std::string out = c.out[0] == '/' ? std::string(c.out) : dir / c.out;
        std::string before = listing(dir.path);
        // A write error: the files may not grow past 64 KiB, which the kit
        // fits in and the map does not; the signal for it is ignored so that
        // the write fails instead.
        std::string limit = std::strstr(c.name, "write error") ? "trap '' XFSZ; ulimit -f 128; " : "";
        std::string command = "cd " + dir.path + " && " + limit + "timeout 60 " + tool + " export world.map " + out +
                              " --textures textures " + c.options;
        EXPECT_EQ(run("sh -c \"" + command + "\"", (">/dev/null 2>" + (dir / "err.txt")).c_str()), 1);
        std::string err = readText(dir / "err.txt");
        fs::remove(dir / "err.txt");
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(listing(dir.path), before);
    }
}

// OUT a link: the map and its kit land beside the file the link leads to,
// which Tiled then opens with every image (Tiled, like the import, looks for
// a tileset beside the path it was given, not beside a link's target).
TEST(TiledExport, ThroughALinkTheKitGoesBesideTheRealMap)
{
    Scratch dir;
    fs::create_directories(dir / "links");
    fs::create_directories(dir / "maps");
    fs::create_symlink("../maps/world.tmx", dir / "links/world.tmx");
    Cells cells(MAP_CELLS, TILE_FOREST);
    exportTo(cells, dir / "links/world.tmx");
    EXPECT_TRUE(fs::is_symlink(dir / "links/world.tmx"));
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(dir / "links"))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"world.tmx"});
    for (const char* part : {TILED_KIT_TILESET, "rules.txt", TILED_KIT_RULES, TILED_KIT_IMAGES "/water1.png"})
        EXPECT_TRUE(fs::exists(dir / ("maps/" + std::string(part)))) << part;
    EXPECT_TRUE(imported(dir / "maps/world.tmx") == cells);
}

// The sea of an exported CSV layer inside the game's rectangle x0..x1,
// y0..y1 filled with forest, as Tiled's bucket fill does it: only water
// (gid 2) is replaced.
void fillSea(const std::string& path, int x0, int x1, int y0, int y1)
{
    std::string text = readText(path);
    size_t at = text.find("<data encoding=\"csv\">\n");
    ASSERT_NE(at, std::string::npos);
    at = text.find('\n', at) + 1;
    std::string out = text.substr(0, at);
    int x = 0, row = 0;
    while (at < text.size() && text[at] != '<') {
        size_t end = text.find_first_of(",\n", at);
        std::string gid = text.substr(at, end - at);
        int y = MAP_SIDE - 1 - row;
        bool fill = x >= x0 && x <= x1 && y >= y0 && y <= y1 && gid == std::to_string(TILE_WATER + 1);
        out += fill ? std::to_string(TILE_FOREST + 1) : gid;
        out += text[end];
        if (text[end] == '\n')
            x = 0, ++row;
        else
            ++x;
        at = end + 1;
    }
    writeText(path, out + text.substr(at));
}

// A new world: open water, every fixed place amid an island of land that
// holds what the place must, its point saying that it is fixed, the kit
// beside it; never over an existing map without --force; options it does
// not take are named.
TEST(TiledCommands, NewWritesAWorldOfWaterWithTheFixedPlaces)
{
    Scratch dir;
    std::string quiet = ">/dev/null 2>" + (dir / "err.txt");
    ASSERT_EQ(run("cd " + dir.path + " && " + tool + " new new.tmx --textures " + textures, quiet.c_str()), 0);
    Cells cells = imported(dir / "new.tmx");
    EXPECT_TRUE(cells == newWorldCells());
    // Land exactly on the cells beside a place (corners too), water elsewhere.
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x) {
            bool near = false;
            for (const FixedPlace& p : fixedPlaces)
                near = near || (std::abs(p.x - x) <= 1 && std::abs(p.y - y) <= 1);
            TileCode c = cells[y * MAP_SIDE + x];
            if (near ? !isWalkable(c) : c != TILE_WATER)
                ADD_FAILURE() << "cell (" << x << ", " << y << ") holds " << (int)c;
        }
    std::string tmx = readText(dir / "new.tmx");
    for (const FixedPlace& p : fixedPlaces) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(placeHolds(p, cells[p.y * MAP_SIDE + p.x]));
        EXPECT_NE(tmx.find("name=\"" + std::string(p.name) + "\""), std::string::npos);
    }
    EXPECT_NE(tmx.find("<property name=\"must hold\" value=\"castle (code 15)\" />"), std::string::npos);
    EXPECT_NE(tmx.find("name=\"fixed places\" locked=\"1\""), std::string::npos);
    EXPECT_NE(tmx.find("<property name=\"fixed\" value=\"the game keeps this place at its cell; moving or renaming "
                       "the point changes nothing\" />"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir / TILED_KIT_TILESET) && fs::exists(dir / TILED_KIT_RULES));
    // Its points stand on the places' own cells: the import notes nothing.
    std::vector<std::string> notes;
    std::string error;
    EXPECT_TRUE(importTiledMap((dir / "new.tmx").c_str(), nullptr, cells.data(), &error, 0, &notes)) << error;
    EXPECT_EQ(notes, std::vector<std::string>{});

    // The islands apart: the import refuses them, naming the way across.
    EXPECT_EQ(run(tool + " import " + (dir / "new.tmx") + " " + (dir / "new.map"), quiet.c_str()), 1);
    EXPECT_NE(readText(dir / "err.txt").find("Duckworth at cell (525, 442), Tiled (525, 557) cannot be reached on "
                                             "foot from the start; walkable land on "),
              std::string::npos)
        << readText(dir / "err.txt");
    ASSERT_EQ(run(tool + " import " + (dir / "new.tmx") + " " + (dir / "new.map") + " --force"), 0);
    EXPECT_EQ(run(tool + " check " + (dir / "new.map")), 1);

    // The sea around the places filled with land, as an author's bucket
    // fill does: the world imports without --force, its coasts refit, and
    // passes the check; without a shore option it imports too.
    ASSERT_EQ(run("cp " + (dir / "new.tmx") + " " + (dir / "filled.tmx")), 0);
    int x0 = MAP_SIDE, x1 = 0, y0 = MAP_SIDE, y1 = 0;
    for (const FixedPlace& p : fixedPlaces) {
        x0 = std::min(x0, p.x - 5), x1 = std::max(x1, p.x + 5);
        y0 = std::min(y0, p.y - 5), y1 = std::max(y1, p.y + 5);
    }
    fillSea(dir / "filled.tmx", x0, x1, y0, y1);
    EXPECT_EQ(run(tool + " import " + (dir / "filled.tmx") + " " + (dir / "filled.map") + " --refit-shores",
                  quiet.c_str()),
              0)
        << readText(dir / "err.txt");
    EXPECT_EQ(readText(dir / "err.txt"), "");
    EXPECT_EQ(run(tool + " check " + (dir / "filled.map")), 0);
    EXPECT_EQ(run(tool + " import " + (dir / "filled.tmx") + " " + (dir / "plain.map"), quiet.c_str()), 0)
        << readText(dir / "err.txt");

    // Joined to the start by paths of land instead, the world passes too.
    Cells joined = cells;
    const FixedPlace& start = fixedPlaces[0];
    auto paint = [&](int x, int y) {
        TileCode& c = joined[y * MAP_SIDE + x];
        if (!isLand(c))
            c = TILE_FOREST;
    };
    for (const FixedPlace& p : fixedPlaces) {
        // Along the start's row, then up or down the place's column.
        for (int x = std::min(start.x, p.x); x <= std::max(start.x, p.x); ++x)
            paint(x, start.y);
        for (int y = std::min(start.y, p.y); y <= std::max(start.y, p.y); ++y)
            paint(p.x, y);
    }
    exportTo(refitted(joined), dir / "joined.tmx");
    ASSERT_EQ(run(tool + " import " + (dir / "joined.tmx") + " " + (dir / "joined.map")), 0);
    EXPECT_EQ(run(tool + " check " + (dir / "joined.map")), 0);

    // From a folder without images of its own, the message names the way
    // out and nothing is written.
    fs::create_directory(dir / "empty");
    EXPECT_EQ(run("cd " + (dir / "empty") + " && " + tool + " new new.tmx", quiet.c_str()), 1);
    EXPECT_EQ(readText(dir / "err.txt"),
              "vale6-map: textures: no folder of cell images; give one with --textures DIR (vale6-art draws them)\n");
    EXPECT_TRUE(fs::is_empty(dir / "empty"));

    std::string old = readText(dir / "new.tmx");
    EXPECT_EQ(run("cd " + dir.path + " && " + tool + " new new.tmx --textures " + textures, quiet.c_str()), 1);
    EXPECT_EQ(readText(dir / "err.txt"), "vale6-map: new.tmx: exists already; give --force to replace it\n");
    EXPECT_EQ(readText(dir / "new.tmx"), old);
    EXPECT_EQ(run("cd " + dir.path + " && " + tool + " new new.tmx --force --textures " + textures, quiet.c_str()), 0);

    struct Case {
        std::string arguments;
        const char* says;
    };
    const Case bad[] = {
        {"new x.tmx --encoding csv", "vale6-map: --encoding: not an option of this command\n"},
        {"export world.map x.tmx --encoding lz4", "vale6-map: --encoding lz4: not one of csv, xml, base64, zlib, gzip, zstd\n"},
        {"export world.map x.tmx --fit-shore", "vale6-map: --fit-shore: not an option of this command\n"},
        {"export world.map x.tmx --textures", "vale6-map: --textures: needs a value\n"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run("cd " + dir.path + " && " + tool + " " + c.arguments, quiet.c_str()), 2);
        std::string err = readText(dir / "err.txt");
        EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.says);
        EXPECT_NE(err.find("usage:"), std::string::npos);
        EXPECT_FALSE(fs::exists(dir / "x.tmx"));
    }
}

//------------------------------------------------------------------------------
// The kit's own files: never written through a link out of its folder, nor
// over what is not the kit's, and what an author added to them kept.
//------------------------------------------------------------------------------

namespace {

struct Ran {
    int status;
    std::string err;
};

// vale6-map with arguments in dir, with a deadline: its status and stderr.
Ran mapTool(const Scratch& dir, const std::string& arguments)
{
    int status = run("cd " + dir.path + " && timeout 60 " + tool + " " + arguments,
                     (">/dev/null 2>" + (dir / "err.txt")).c_str());
    std::string err = readText(dir / "err.txt");
    fs::remove(dir / "err.txt");
    return {status, err};
}

}   // namespace

// Each part of the kit as a link out of the folder, a link to nothing, a
// FIFO, a folder where a file belongs (a file where a folder does) or a
// tileset that cannot be read whole: the export is refused with one line
// naming the part, and nothing in the folder or outside it changes.
TEST(TiledKit, EachPartOfTheKitIsWrittenOnlyWhereItBelongs)
{
    enum { LINK_OUT, DANGLING, FIFO, FOLDER, FILE_THERE, TEXT };
    struct Case {
        const char* part;       // in the kit's folder
        int kind;
        const char* text;       // for TEXT
        const char* says;
    };
    const Case cases[] = {
        {TILED_KIT_TILESET, LINK_OUT, nullptr, "vale6.tsx: a symbolic link out of the kit's folder"},
        {TILED_KIT_TILESET, DANGLING, nullptr, "vale6.tsx: a symbolic link to nothing"},
        {TILED_KIT_TILESET, FIFO, nullptr, "vale6.tsx: a FIFO, not a regular file; it is left as it is"},
        {TILED_KIT_TILESET, FOLDER, nullptr, "vale6.tsx: a folder, not a file; it is left as it is"},
        {TILED_KIT_TILESET, TEXT, "<tileset name=\"vale6\"><tile id=\"1\">",
         "vale6.tsx: not a tileset the export can keep (malformed XML at byte"},
        {TILED_KIT_TILESET, TEXT, "", "vale6.tsx: not a tileset the export can keep (malformed XML at byte 0"},
        {TILED_KIT_TILESET, TEXT, "<map/>", "vale6.tsx: not a tileset the export can keep (no <tileset> element)"},
        {"rules.txt", LINK_OUT, nullptr, "rules.txt: a symbolic link out of the kit's folder"},
        {"rules.txt", DANGLING, nullptr, "rules.txt: a symbolic link to nothing"},
        {"rules.txt", FIFO, nullptr, "rules.txt: a FIFO, not a regular file"},
        {"rules.txt", FOLDER, nullptr, "rules.txt: a folder, not a file"},
        {TILED_KIT_IMAGES, LINK_OUT, nullptr, "vale6-tiles: a symbolic link out of the kit's folder"},
        {TILED_KIT_IMAGES, DANGLING, nullptr, "vale6-tiles: a symbolic link to nothing"},
        {TILED_KIT_IMAGES, FIFO, nullptr, "vale6-tiles: not a folder, and the kit's vale6-tiles is a folder"},
        {TILED_KIT_IMAGES, FILE_THERE, nullptr, "vale6-tiles: not a folder, and the kit's vale6-tiles is a folder"},
        {TILED_KIT_IMAGES "/water1.png", LINK_OUT, nullptr, "water1.png: a symbolic link out of the kit's folder"},
        {TILED_KIT_IMAGES "/water1.png", FIFO, nullptr, "water1.png: a FIFO, not a regular file"},
        {"vale6-rules", LINK_OUT, nullptr, "vale6-rules: a symbolic link out of the kit's folder"},
        {TILED_KIT_RULES, LINK_OUT, nullptr, "shores.tmx: a symbolic link out of the kit's folder"},
        {TILED_KIT_RULES, DANGLING, nullptr, "shores.tmx: a symbolic link to nothing"},
        {TILED_KIT_RULES, FIFO, nullptr, "shores.tmx: a FIFO, not a regular file"},
        {TILED_KIT_RULES, FOLDER, nullptr, "shores.tmx: a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " kind " + std::to_string(c.kind) + (c.text ? " " + std::string(c.text) : ""));
        Scratch dir;
        fs::create_directories(dir / "kit");
        fs::create_directories(dir / "kit/vale6-tiles");
        fs::create_directories(dir / "kit/vale6-rules");
        fs::create_directories(dir / "outside/theirs");
        writeText(dir / "outside/theirs.txt", "another user's file");
        writeText(dir / "outside/theirs/water1.png", "another user's picture");
        writeText(dir / "world.map", std::string(MAP_CELLS, (char)TILE_WATER));
        std::string part = dir / ("kit/" + std::string(c.part));
        fs::remove(part);
        bool folderPart = std::string(c.part) == TILED_KIT_IMAGES || std::string(c.part) == "vale6-rules";
        switch (c.kind) {
        case LINK_OUT:
            fs::create_symlink(folderPart ? dir / "outside/theirs" : dir / "outside/theirs.txt", part);
            break;
        case DANGLING: fs::create_symlink(dir / "outside/none", part); break;
        case FIFO: ASSERT_EQ(mkfifo(part.c_str(), 0600), 0); break;
        case FOLDER: fs::create_directory(part); break;
        case FILE_THERE: writeText(part, "an author's notes"); break;
        case TEXT: writeText(part, c.text); break;
        }
        std::string before = listing(dir.path);
        Ran r = mapTool(dir, "export world.map kit/world.tmx --textures " + textures);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("vale6-map: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(listing(dir.path), before);
        EXPECT_EQ(readText(dir / "outside/theirs.txt"), "another user's file");
    }
}

// What an author adds to the shared tileset stays through later exports:
// the tileset's own properties, a tile's further property, a tile the kit
// does not know, a Wang set and a comment; a link to it inside the folder is
// written through. rules.txt is matched by whole lines, so a line that only
// holds the rules' name among other words does not count.
TEST(TiledKit, AnAuthorsAdditionsToTheTilesetAndTheRulesStay)
{
    Scratch dir;
    Cells cells(MAP_CELLS, TILE_WATER);
    exportTo(cells, dir / "first.tmx");
    std::string tsx = readText(dir / TILED_KIT_TILESET);
    auto insertBefore = [&](const std::string& at, const std::string& text) {
        size_t where = tsx.find(at);
        ASSERT_NE(where, std::string::npos) << at;
        tsx.insert(where, text);
    };
    insertBefore("<grid", "<!-- painted by hand -->\n <properties>\n  <property name=\"author\" value=\"me\"/>\n "
                          "</properties>\n ");
    insertBefore("<property name=\"land\"", "<property name=\"speed\" type=\"int\" value=\"3\"/>\n    ");
    insertBefore("</tileset>", " <tile id=\"300\">\n  <properties>\n   <property name=\"mine\" value=\"yes\"/>\n  "
                               "</properties>\n </tile>\n <wangsets>\n  <wangset name=\"coast\" type=\"edge\" "
                               "tile=\"-1\">\n   <wangcolor name=\"sand\" color=\"#ff0000\" tile=\"-1\" "
                               "probability=\"1\"/>\n  </wangset>\n </wangsets>\n");
    fs::create_directory(dir / "mine");
    writeText(dir / "mine/vale6.tsx", tsx);
    fs::remove(dir / TILED_KIT_TILESET);
    fs::create_symlink("mine/vale6.tsx", dir / TILED_KIT_TILESET);
    writeText(dir / "rules.txt", "# vale6-rules/shores.tmx was here\nvale6-rules/shores.tmx.bak\n");

    Cells second = cells;
    second[5] = 40;
    exportTo(second, dir / "second.tmx");
    EXPECT_TRUE(fs::is_symlink(dir / TILED_KIT_TILESET));
    std::string after = readText(dir / "mine/vale6.tsx");
    for (const char* kept : {"<!-- painted by hand -->", "<property name=\"author\" value=\"me\"", "name=\"speed\"",
                             "<tile id=\"300\">", "<property name=\"mine\" value=\"yes\"", "<wangset name=\"coast\"",
                             "<wangcolor name=\"sand\"", "<tile id=\"40\">"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept << "\n" << after;
    // The new tile stands among the tiles by id, before the Wang sets.
    EXPECT_LT(after.find("<tile id=\"40\">"), after.find("<tile id=\"300\">"));
    EXPECT_LT(after.find("<tile id=\"300\">"), after.find("<wangsets>"));
    EXPECT_TRUE(imported(dir / "first.tmx") == cells);
    EXPECT_TRUE(imported(dir / "second.tmx") == second);
    // Tiled reads the tileset it keeps: the Wang set and the author's tile
    // come through its own export.
    ASSERT_EQ(tiled(dir, "--export-tileset json vale6.tsx resaved.tsj"), 0);
    std::string json = readText(dir / "resaved.tsj");
    EXPECT_NE(json.find("\"coast\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"speed\""), std::string::npos) << json;
    EXPECT_EQ(readText(dir / "rules.txt"),
              "# vale6-rules/shores.tmx was here\nvale6-rules/shores.tmx.bak\n" TILED_KIT_RULES "\n");
}

// The tileset as Tiled itself saves it (its count of tiles, its own way of
// writing), a map with its tilesets embedded by Tiled and the same in
// Tiled's JSON: each is read back as the exported cells, and a later export
// keeps the re-saved tileset working for every map of the folder.
TEST(TiledKit, TilesetsAndMapsAsTiledSavesThemAreRead)
{
    Scratch dir;
    Cells cells = allCodes();
    for (TileCode& c : cells)
        c = c % TILE_CATALOGUE_SIZE;
    cells[77] = 200;
    exportTo(cells, dir / "world.tmx");
    ASSERT_EQ(tiled(dir, "--export-tileset tsx vale6.tsx resaved.tsx"), 0);
    std::string resaved = readText(dir / "resaved.tsx");
    EXPECT_NE(resaved.find("tilecount=\"23\""), std::string::npos) << resaved.substr(0, 400);
    fs::rename(dir / "resaved.tsx", dir / TILED_KIT_TILESET);
    ASSERT_EQ(tiled(dir, "--embed-tilesets --export-map tmx world.tmx embedded.tmx"), 0);
    ASSERT_EQ(tiled(dir, "--embed-tilesets --export-map json world.tmx embedded.tmj"), 0);
    ASSERT_EQ(tiled(dir, "--export-map json world.tmx external.tmj"), 0);
    for (const char* map : {"world.tmx", "embedded.tmx", "embedded.tmj", "external.tmj"}) {
        SCOPED_TRACE(map);
        EXPECT_TRUE(imported(dir / map) == cells);
    }
    Cells other(MAP_CELLS, TILE_FOREST);
    other[3] = 41;
    exportTo(other, dir / "other.tmx");
    EXPECT_TRUE(imported(dir / "world.tmx") == cells);
    EXPECT_TRUE(imported(dir / "other.tmx") == other);
}

// Two exports into one folder at once, one of which fails on a full disk
// (a file size limit), many times: the one that fails takes back only what
// is still its own, so the other's kit and map are whole and it says so.
TEST(TiledKit, AFailedExportNeverRemovesWhatAnotherWrote)
{
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        Scratch dir;
        const Cells world = shippedWorld();
        writeText(dir / "world.map", std::string(world.begin(), world.end()));
        std::string both = "cd " + dir.path + " || exit 1; (trap '' XFSZ; ulimit -f 128; timeout 60 " + tool +
                           " export world.map failed.tmx --textures " + textures + " 2>failed.err; echo $? "
                           ">failed.status) & (timeout 60 " + tool + " export world.map done.tmx --textures " +
                           textures + " 2>done.err; echo $? >done.status); wait";
        ASSERT_EQ(run(both), 0);
        EXPECT_EQ(readText(dir / "done.status"), "0\n");
        EXPECT_EQ(readText(dir / "done.err"), "");
        EXPECT_EQ(readText(dir / "failed.status"), "1\n");
        std::string err = readText(dir / "failed.err");
        EXPECT_NE(err.find("failed.tmx: cannot write: "), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(fs::exists(dir / "failed.tmx"));
        for (const char* part : {TILED_KIT_TILESET, "rules.txt", TILED_KIT_RULES})
            EXPECT_TRUE(fs::is_regular_file(dir / part)) << part;
        for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
            EXPECT_TRUE(fs::is_regular_file(dir / (TILED_KIT_IMAGES "/" + std::string(tileImageFile(code)))));
        EXPECT_TRUE(imported(dir / "done.tmx") == world);
    }
}
