// The Tiled import's bounds and its checks of the world: every input is read
// or refused within a fixed depth, memory and time, loose numbers and
// ambiguous maps are refused, and the program never writes a world the game
// cannot be played in unless told to. The real program runs each case with
// a deadline and a memory limit; the file it would write stays as it was
// when it refuses, and nothing is left behind.
#include "tiledCases.h"

#include "tiled.h"
#include "programRun.h"
#include "testFolders.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
#define VALE6_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALE6_ASAN 1
#endif
#endif

namespace {

void writeText(const std::string& path, const std::string& text)
{
    writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    return at == std::string::npos ? "no " + from : text.replace(at, from.size(), to);
}

std::string asText(const Cells& cells)
{
    return std::string(cells.begin(), cells.end());
}

// The cells the game's refit of the coasts makes of cells.
Cells refitted(const Cells& cells)
{
    releaseMap();
    newMap();
    std::copy(cells.begin(), cells.end(), mapTiles);
    refitMapShores();
    Cells out(mapTiles, mapTiles + MAP_CELLS);
    releaseMap();
    return out;
}

// Runs vale6-map with args in folder, with a deadline and an address-space
// limit of 1 GiB (not under AddressSanitizer, which reserves far more
// address space than it uses).
ProgramRun runTool(const std::string& folder, const std::vector<std::string>& args, int deadlineSeconds = 60)
{
    std::vector<std::string> argv = {VALE6_MAP_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
#ifdef VALE6_ASAN
    const long long addressSpace = 0;
#else
    const long long addressSpace = 1LL << 30;
#endif
    return runProgram(argv, {folder, deadlineSeconds, 0, addressSpace});
}

std::vector<std::string> words(const std::string& options)
{
    std::vector<std::string> out;
    std::istringstream in(options);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The names in folder, which must be exactly those expected.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

const std::string OLD_MAP = "the old map, which a refused import leaves alone";

}   // namespace

//------------------------------------------------------------------------------
// The bounds, against the real program.
//------------------------------------------------------------------------------

// Deep nesting, countless layers or elements, the largest maps it reads and
// a file above the size limit: each is read, or refused with the limit named,
// at once and within 1 GiB of address space.
TEST(TiledImportBounds, HeavyInputsAreReadOrRefusedWithinTheBounds)
{
    const Cells world = refitted(playableWorld());
    for (int k = 0; k < heavyInputCount; ++k) {
        const HeavyInput& c = heavyInputs[k];
        SCOPED_TRACE(c.name);
        std::string dir = testFolder("tiled-heavy");
        std::string in = dir + "/" + c.file;
        if (c.make) {
            writeText(in, c.make());
        } else {
            int fd = open(in.c_str(), O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(ftruncate(fd, c.sparseBytes), 0);
            close(fd);
        }
        writeText(dir + "/out.map", OLD_MAP);
        std::vector<std::string> args = {"import", c.file, "out.map"};
        for (const std::string& w : words(c.options))
            args.push_back(w);
        ProgramRun run = runTool(dir, args);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, c.exitStatus) << run.err;
        if (c.exitStatus) {
            EXPECT_EQ(run.err.find("vale6-map: " + std::string(c.file) + ": "), 0u) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
            EXPECT_EQ(readText(dir + "/out.map"), OLD_MAP);
        } else {
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(readText(dir + "/out.map") == asText(world));
        }
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{c.file, "out.map"}));
        // Tens of megabytes each: gone at once unless kept for a look.
        if (!::testing::Test::HasFailure())
            fs::remove(in);
    }
}

// The map and its external tilesets are read only from regular files: a
// FIFO is refused at once instead of waiting for a writer, and the line says
// why each file could not be read.
TEST(TiledImportBounds, OnlyRegularFilesAreRead)
{
    std::string dir = testFolder("tiled-files");
    ASSERT_EQ(mkfifo((dir + "/fifo.tmx").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo.tsx").c_str(), 0644), 0);
    fs::create_directory(dir + "/folder.tmx");
    fs::create_directory(dir + "/folder.tsx");
    std::string layer = csvLayer("world", gidsOf(playableWorld()));
    writeText(dir + "/fifo-set.tmx", tmxMap("<tileset firstgid=\"1\" source=\"fifo.tsx\"/>" + layer));
    writeText(dir + "/folder-set.tmx", tmxMap("<tileset firstgid=\"1\" source=\"folder.tsx\"/>" + layer));
    writeText(dir + "/out.map", OLD_MAP);
    struct Case {
        const char* in;
        std::string says;
    };
    const Case cases[] = {
        {"fifo.tmx", "fifo.tmx: cannot read the map: a FIFO, not a regular file"},
        {"folder.tmx", "folder.tmx: cannot read the map: a folder, not a file"},
        {"none.tmx", "none.tmx: cannot read the map: no such file"},
        {"fifo-set.tmx", "fifo.tsx: cannot read the tileset: a FIFO, not a regular file"},
        {"folder-set.tmx", "folder.tsx: cannot read the tileset: a folder, not a file"},
    };
    std::set<std::string> before = namesIn(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        ProgramRun run = runTool(dir, {"import", c.in, "out.map"}, 20);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "vale6-map: " + c.says + "\n");
        EXPECT_EQ(readText(dir + "/out.map"), OLD_MAP);
        EXPECT_EQ(namesIn(dir), before);
    }
}

//------------------------------------------------------------------------------
// What the reader refuses and takes, in-process.
//------------------------------------------------------------------------------

// Numbers that are not plain whole numbers of their range, tilesets that
// share a first gid and chunks that overlap would all be read as something
// the author did not write; tilesets, tiles and chunks beyond the bounds
// would cost more than the map can need.
TEST(TiledImportStrictness, MisreadableOrBoundlessMapsAreRefused)
{
    const std::string sets = codeTileset();
    const std::string world = csvLayer("world", gidsOf(playableWorld()));
    auto mapWith = [&](const char* from, const char* to) {
        std::string text = tmxMap(sets + world);
        size_t at = text.find(from);
        return at == std::string::npos ? std::string("no ") + from : text.replace(at, std::strlen(from), to);
    };
    std::string chunk = "<chunk x=\"0\" y=\"0\" width=\"16\" height=\"16\">" +
                        csvOf(std::vector<uint32_t>(256, 13)) + "</chunk>";
    std::string shifted = chunk;
    shifted.replace(shifted.find("x=\"0\""), 5, "x=\"8\"");
    auto infinite = [&](const std::string& chunks) {
        return tmxMap(sets + "<layer name=\"w\" width=\"1000\" height=\"1000\"><data encoding=\"csv\">" + chunks +
                          "</data></layer>",
                      "infinite=\"1\"");
    };
    std::string jsonChunk = "{\"x\":0,\"y\":0,\"width\":16,\"height\":16,\"data\":[" +
                            csvOf(std::vector<uint32_t>(256, 13)) + "]}";
    std::string jsonShifted = jsonChunk;
    jsonShifted.replace(jsonShifted.find("\"x\":0"), 5, "\"x\":8");
    std::string jsonInfinite = jsonMap("{\"type\":\"tilelayer\",\"name\":\"w\",\"chunks\":[" + jsonChunk + "," +
                                       jsonShifted + "]}");
    jsonInfinite.replace(jsonInfinite.find("\"infinite\":false"), 16, "\"infinite\":true");
    // Many tilesets, many described tiles, and chunks that cover the map
    // five times over in five layers.
    std::string manySets, manyTiles = "<tileset firstgid=\"1\" name=\"big\">";
    for (int k = 0; k <= 4096; ++k)
        manySets += "<tileset firstgid=\"" + std::to_string(k + 1) + "\" name=\"s\"/>";
    for (int k = 0; k <= 65536; ++k)
        manyTiles += "<tile id=\"" + std::to_string(k) + "\"/>";
    manyTiles += "</tileset>";
    std::string wholeChunk = "<chunk x=\"0\" y=\"0\" width=\"1000\" height=\"1000\">" +
                             base64Of(zstdOf(std::string(4 * MAP_CELLS, '\0'))) + "</chunk>";
    std::string fiveCovers;
    for (int k = 0; k < 5; ++k)
        fiveCovers += "<layer name=\"l" + std::to_string(k) + "\"><data encoding=\"base64\" compression=\"zstd\">" +
                      wholeChunk + "</data></layer>";
    std::string oldFormat = tmxMap(sets + "<layer name=\"w\" width=\"1000\" height=\"1000\"><data>"
                                          "<tile gid=\"12a\"/></data></layer>");

    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"trailing letters", mapWith("width=\"1000\" height", "width=\"1000px\" height"),
         "<map> width=\"1000px\" is not a whole number of 32 bits"},
        {"a fraction", mapWith("height=\"1000\" tilewidth", "height=\"1000.0\" tilewidth"),
         "<map> height=\"1000.0\" is not a whole number of 32 bits"},
        {"hex", mapWith("width=\"1000\" height", "width=\"0x3E8\" height"),
         "<map> width=\"0x3E8\" is not a whole number of 32 bits"},
        {"a plus sign", mapWith("<layer name=\"world\" width=\"1000\"", "<layer name=\"world\" width=\"+1000\""),
         "<layer> width=\"+1000\" is not a whole number of 32 bits"},
        {"a first gid beyond 32 bits", mapWith("firstgid=\"1\"", "firstgid=\"4294967297\""),
         "<tileset> firstgid=\"4294967297\" is not a whole number from 1 to 268435455"},
        {"a first gid with a space", mapWith("firstgid=\"1\"", "firstgid=\"1 \""),
         "<tileset> firstgid=\"1 \" is not a whole number from 1 to 268435455"},
        {"a tile count in exponent form", mapWith("tilecount=\"256\"", "tilecount=\"2.56e2\""),
         "<tileset> tilecount=\"2.56e2\" is not a whole number from 0 to 2147483647"},
        {"a tile id with a fraction", mapWith("<tile id=\"3\">", "<tile id=\"3.5\">"),
         "<tile> id=\"3.5\" is not a whole number from 0 to 2147483647"},
        {"a visibility of 2", mapWith("<layer name=\"world\"", "<layer visible=\"2\" name=\"world\""),
         "<layer> visible=\"2\" is not a whole number from 0 to 1"},
        {"infinite written as a word", mapWith("renderorder", "infinite=\"true\" renderorder"),
         "<map> infinite=\"true\" is not a whole number from 0 to 1"},
        {"a chunk place in exponent form", infinite("<chunk x=\"1e3\" y=\"0\" width=\"1\" height=\"1\">0</chunk>"),
         "<chunk> x=\"1e3\" is not a whole number of 32 bits"},
        {"a gid with letters in the old format", oldFormat, "something other than a tile number: gid=\"12a\""},
        {"two tilesets at one first gid",
         tmxMap(sets + replaced(codeTileset(), "name=\"codes\"", "name=\"again\"") + world),
         "tilesets \"codes\" and \"again\" both begin at gid 1"},
        {"two JSON tilesets at one first gid",
         jsonMap("", jsonCodeTileset() + "," + replaced(jsonCodeTileset(), "\"name\":\"codes\"", "\"name\":\"again\"")),
         "tilesets \"codes\" and \"again\" both begin at gid 1"},
        {"overlapping chunks", infinite(chunk + shifted), "cell (8, 999), Tiled (8, 0): two chunks of the layer overlap here"},
        {"overlapping JSON chunks", jsonInfinite, "cell (8, 999), Tiled (8, 0): two chunks of the layer overlap here"},
        {"more than 4096 tilesets", tmxMap(manySets + world), "the map has more than 4096 tilesets"},
        {"more than 65536 described tiles", tmxMap(manyTiles + world), "the tilesets describe more than 65536 tiles"},
        {"chunks covering the map five times", tmxMap(sets + fiveCovers, "infinite=\"1\""),
         "the chunks hold more than 4000000 cells, four times the 1000 x 1000 map"},
        {"a JSON list of gids holding a fraction",
         jsonMap("{\"type\":\"tilelayer\",\"name\":\"w\",\"data\":[1,2.5,3]}"),
         "the layer's data holds something other than a tile number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells cells(MAP_CELLS);
        std::string error;
        EXPECT_EQ(readTiledMap(c.text, "/maps/loose.tmx", nullptr, cells.data(), &error), 0);
        EXPECT_EQ(error.find("/maps/loose.tmx: "), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The same map with its numbers written plainly is read.
    Cells cells(MAP_CELLS);
    std::string error;
    EXPECT_EQ(readTiledMap(tmxMap(sets + world), "/maps/plain.tmx", nullptr, cells.data(), &error), 1) << error;
    EXPECT_TRUE(cells == playableWorld());
}

// Groups may nest 64 deep in either format; one more is refused.
TEST(TiledImportStrictness, GroupsNestToTheirLimit)
{
    const Cells world = playableWorld();
    auto repeated = [](const std::string& part, int times) {
        std::string text;
        for (int k = 0; k < times; ++k)
            text += part;
        return text;
    };
    std::string tmxLayer = csvLayer("world", gidsOf(world));
    std::string jsonLayer = "{\"type\":\"tilelayer\",\"name\":\"world\",\"data\":[" + csvOf(gidsOf(world)) + "]}";
    for (int depth : {64, 65}) {
        SCOPED_TRACE(depth);
        const std::string texts[] = {
            tmxMap(codeTileset() + repeated("<group>", depth) + tmxLayer + repeated("</group>", depth)),
            jsonMap(repeated("{\"type\":\"group\",\"layers\":[", depth) + jsonLayer + repeated("]}", depth)),
        };
        for (const std::string& text : texts) {
            Cells cells(MAP_CELLS);
            std::string error;
            int ok = readTiledMap(text, "groups", nullptr, cells.data(), &error);
            if (depth == 64) {
                EXPECT_EQ(ok, 1) << error;
                EXPECT_TRUE(cells == world);
            } else {
                EXPECT_EQ(ok, 0);
                EXPECT_EQ(error, "groups: groups are nested more than 64 deep");
            }
        }
    }
}

// A flipped or turned tile is named by what was done to it and how it is
// mended in Tiled 1.8, where X, Y and Z flip and turn the stamp and no key
// turns a painted cell back; the cell in both systems comes first.
TEST(TiledImportStrictness, EachTurnOfATileIsNamedWithItsMend)
{
    const std::string unflipped = ", which would make it another tile; paint it again with the stamp unflipped (X, "
                                  "Y and Z flip and turn the stamp)";
    const std::string unturned = ", which would make it another tile; paint it again with the stamp unturned (X, Y "
                                 "and Z flip and turn the stamp)";
    struct Case {
        uint32_t flags;
        std::string says;
    };
    const Case cases[] = {
        {0x80000000u, "flipped horizontally (gid 2147483662)" + unflipped},
        {0x40000000u, "flipped vertically (gid 1073741838)" + unflipped},
        {0xA0000000u, "turned a quarter clockwise (gid 2684354574)" + unturned},
        {0x60000000u, "turned a quarter anticlockwise (gid 1610612750)" + unturned},
        {0xC0000000u, "turned upside down (gid 3221225486)" + unturned},
        {0x20000000u, "flipped across its diagonal (gid 536870926)" + unflipped},
        {0xE0000000u, "flipped across its other diagonal (gid 3758096398)" + unflipped},
        {0x10000000u, "turned the way only hexagonal maps turn tiles (gid 268435470); paint it again unturned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::vector<uint32_t> gids = gidsOf(playableWorld());
        gids[4 * MAP_SIDE + 3] = 14 | c.flags;   // Tiled (3, 4): game cell (3, 995)
        Cells cells(MAP_CELLS);
        std::string error;
        EXPECT_EQ(readTiledMap(tmxMap(codeTileset() + csvLayer("world", gids)), "turned.tmx", nullptr, cells.data(),
                               &error),
                  0);
        EXPECT_EQ(error, std::string("turned.tmx: cell (3, 995), Tiled (3, 4): the tile is ") + c.says);
    }
}

// What other writers produce: a gzip stream of several members, as
// concatenated files are, and base64 without its closing '=' padding.
TEST(TiledImportStrictness, SeveralGzipMembersAndUnpaddedBase64AreRead)
{
    const Cells world = playableWorld();
    std::string bytes = bytesOf(gidsOf(world));
    std::string members = zlibOf(bytes.substr(0, 1000001), true) + zlibOf("", true) + zlibOf(bytes.substr(1000001), true);
    std::string plain = base64Of(bytes);
    ASSERT_EQ(plain.substr(plain.size() - 2), "==");   // 4,000,000 bytes end in a group of one
    std::string unpadded = plain.substr(0, plain.size() - 2);
    std::string zlibText = base64Of(zlibOf(bytes, false));
    std::string zlibUnpadded = zlibText.substr(0, zlibText.find('='));
    auto layer = [](const std::string& compression, const std::string& text) {
        return tmxMap(codeTileset() + "<layer name=\"w\" width=\"1000\" height=\"1000\"><data encoding=\"base64\"" +
                      (compression.empty() ? "" : " compression=\"" + compression + "\"") + ">" + text +
                      "</data></layer>");
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"three gzip members, one empty", layer("gzip", base64Of(members))},
        {"base64 without padding", layer("", unpadded)},
        {"zlib in base64 without padding", layer("zlib", zlibUnpadded)},
        {"JSON base64 without padding",
         jsonMap("{\"type\":\"tilelayer\",\"name\":\"w\",\"encoding\":\"base64\",\"data\":\"" + unpadded + "\"}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells cells(MAP_CELLS);
        std::string error;
        EXPECT_EQ(readTiledMap(c.text, "streams", nullptr, cells.data(), &error), 1) << error;
        EXPECT_TRUE(cells == world);
    }
    // A member after the layer is full is still data beyond the layer, and a
    // lone base64 symbol is no byte.
    Cells cells(MAP_CELLS);
    std::string error;
    EXPECT_EQ(readTiledMap(layer("gzip", base64Of(zlibOf(bytes, true) + zlibOf("x", true))), "more", nullptr,
                           cells.data(), &error),
              0);
    EXPECT_EQ(error, "more: the gzip data inflates to more than the layer's 4000000 bytes");
    EXPECT_EQ(readTiledMap(layer("", unpadded + "AAA"), "odd", nullptr, cells.data(), &error),
              0);
    EXPECT_EQ(error, "odd: the base64 data is not valid base64");
}

// --flatten merges the visible layers, a cell of a higher layer covering the
// ones below, through groups; hidden layers and layers of hidden groups are
// left out. Without it, two layers with cells are refused with the choices.
TEST(TiledImportStrictness, FlattenMergesTheVisibleLayers)
{
    const Cells world = playableWorld();
    std::vector<uint32_t> top(MAP_CELLS, 0), hidden(MAP_CELLS, TILE_MOUNTAINS + 1);
    top[MAP_SIDE + 7] = TILE_FOREST + 1;                      // Tiled (7, 1): game (7, 998)
    top[(MAP_SIDE - 1 - 499) * MAP_SIDE + 511] = TILE_TREASURE + 1;
    Cells expected = world;
    expected[998 * MAP_SIDE + 7] = TILE_FOREST;
    expected[499 * MAP_SIDE + 511] = TILE_TREASURE;
    auto jsonLayer = [](const char* name, const std::vector<uint32_t>& gids, const char* extra) {
        return std::string("{\"type\":\"tilelayer\",\"name\":\"") + name + "\"" + extra + ",\"data\":[" +
               csvOf(gids) + "]}";
    };
    const std::string texts[] = {
        tmxMap(codeTileset() + csvLayer("ground", gidsOf(world)) + csvLayer("cover", hidden, "visible=\"0\"") +
               "<group name=\"g\">" + csvLayer("top", top) + "</group>" + "<group name=\"off\" visible=\"0\">" +
               csvLayer("under a hidden group", hidden) + "</group><layer name=\"empty\"/>"),
        jsonMap(jsonLayer("ground", gidsOf(world), "") + "," + jsonLayer("cover", hidden, ",\"visible\":false") +
                ",{\"type\":\"group\",\"name\":\"g\",\"layers\":[" + jsonLayer("top", top, "") +
                "]},{\"type\":\"group\",\"name\":\"off\",\"visible\":false,\"layers\":[" +
                jsonLayer("under a hidden group", hidden, "") + "]}"),
    };
    for (const std::string& text : texts) {
        Cells cells(MAP_CELLS);
        std::string error;
        ASSERT_EQ(readTiledMap(text, "layers", nullptr, cells.data(), &error, 1), 1) << error;
        EXPECT_TRUE(cells == expected);
        EXPECT_EQ(readTiledMap(text, "layers", nullptr, cells.data(), &error), 0);
        EXPECT_EQ(error, "layers: tile layers \"ground\" and \"cover\" both hold cells; name the one to read with "
                         "--layer NAME, or merge the visible layers with --flatten");
    }
}

//------------------------------------------------------------------------------
// The world the program writes.
//------------------------------------------------------------------------------

// A map the game cannot be played on is refused, one line a reason and the
// old file untouched, unless --force, which writes it with the same lines
// as warnings; a code outside the catalogue is refused unless --any-code.
TEST(TiledImportWorld, ABrokenWorldIsRefusedUnlessForced)
{
    const Cells good = playableWorld();
    auto with = [&](std::vector<std::pair<int, TileCode>> changes) {
        Cells cells = good;
        for (auto& c : changes)
            cells[c.first] = c.second;
        return cells;
    };
    auto at = [](int x, int y) { return y * MAP_SIDE + x; };
    // Smallville's town on an island of its own, across water.
    Cells cutOff = good;
    for (int y = 430; y <= 590; ++y)
        cutOff[at(560, y)] = TILE_WATER;
    Cells drowned(MAP_CELLS, TILE_WATER);
    // The water column, refit into shore pieces, is what cuts them off.
    const std::string acrossTheColumn =
        "; walkable land on any of 161 cells would join it: cell (560, 590), Tiled (560, 409) shore-l (code 3), "
        "cell (560, 589), Tiled (560, 410) shore-l (code 3), cell (560, 588), Tiled (560, 411) shore-l (code 3) "
        "and 158 more";

    struct Case {
        const char* name;
        Cells cells;
        const char* options;
        int exitStatus;
        std::vector<std::string> lines;   // what stderr says, line by line
        int written;                      // whether OUT holds the map afterwards
    };
    const std::string refused = "vale6-map: out.map was left as it was; --force writes such a map anyway";
    const Case cases[] = {
        {"the start on mountains", with({{at(510, 499), TILE_MOUNTAINS}}), "--refit-shores", 1,
         {"vale6-map: in.tmx: the start at cell (510, 499), Tiled (510, 500) is mountains (code 10), which cannot "
          "be walked on",
          refused},
         0},
        {"a town that is plain", with({{at(509, 499), TILE_PLAIN2}}), "--refit-shores", 1,
         {"vale6-map: in.tmx: Brighton at cell (509, 499), Tiled (509, 500) is plain2 (code 13), not a town or a "
          "castle",
          refused},
         0},
        {"a dragon on mountains", with({{at(601, 572), TILE_MOUNTAINS}}), "--refit-shores", 1,
         {"vale6-map: in.tmx: the blue dragon at cell (601, 572), Tiled (601, 427) is mountains (code 10), which "
          "cannot be walked on",
          refused},
         0},
        {"a town beyond the water", cutOff, "--refit-shores", 1,
         {"vale6-map: in.tmx: Smallville at cell (565, 471), Tiled (565, 528) cannot be reached on foot from the "
          "start" + acrossTheColumn,
          "vale6-map: in.tmx: the blue dragon at cell (601, 572), Tiled (601, 427) cannot be reached on foot from "
          "the start" + acrossTheColumn,
          refused},
         0},
        {"the same, forced", cutOff, "--refit-shores --force", 0,
         {"vale6-map: warning: in.tmx: Smallville at cell (565, 471), Tiled (565, 528) cannot be reached on foot "
          "from the start" + acrossTheColumn,
          "vale6-map: warning: in.tmx: the blue dragon at cell (601, 572), Tiled (601, 427) cannot be reached on "
          "foot from the start" + acrossTheColumn},
         1},
        {"all water: every place named", drowned, "--refit-shores", 1,
         {"vale6-map: in.tmx: the start at cell (510, 499), Tiled (510, 500) is water (code 1), which cannot be "
          "walked on",
          "vale6-map: in.tmx: Brighton at cell (509, 499), Tiled (509, 500) is water (code 1), not a town or a castle",
          "vale6-map: in.tmx: Duckworth at cell (525, 442), Tiled (525, 557) is water (code 1), not a town or a "
          "castle",
          "vale6-map: in.tmx: Aleron at cell (486, 461), Tiled (486, 538) is water (code 1), not a town or a castle",
          "vale6-map: in.tmx: Smallville at cell (565, 471), Tiled (565, 528) is water (code 1), not a town or a "
          "castle",
          "vale6-map: in.tmx: Camelot at cell (427, 523), Tiled (427, 476) is water (code 1), not a town or a castle",
          "vale6-map: in.tmx: the blue dragon at cell (601, 572), Tiled (601, 427) is water (code 1), which cannot "
          "be walked on",
          "vale6-map: in.tmx: the green dragon at cell (413, 530), Tiled (413, 469) is water (code 1), which cannot "
          "be walked on",
          refused},
         0},
        {"a code outside the catalogue", with({{at(20, 989), 40}, {at(21, 989), 41}}), "--refit-shores --force", 1,
         {"vale6-map: in.tmx: cell (20, 989), Tiled (20, 10) holds code 40, outside the catalogue of codes 0 to " +
          std::to_string(TILE_CATALOGUE_SIZE - 1) + " (and 1 more cell); --any-code keeps such codes"},
         0},
        {"the same, kept", with({{at(20, 989), 40}}), "--refit-shores --any-code", 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = testFolder("tiled-world");
        writeText(dir + "/in.tmx", tmxMap(codeTileset() + csvLayer("world", gidsOf(c.cells))));
        writeText(dir + "/out.map", OLD_MAP);
        std::vector<std::string> args = {"import", "in.tmx", "out.map"};
        for (const std::string& w : words(c.options))
            args.push_back(w);
        ProgramRun run = runTool(dir, args, 30);
        EXPECT_EQ(run.status, c.exitStatus) << run.err;
        std::string lines;
        for (const std::string& l : c.lines)
            lines += l + "\n";
        EXPECT_EQ(run.err, lines);
        if (c.written)
            EXPECT_TRUE(readText(dir + "/out.map") == asText(refitted(c.cells)));
        else
            EXPECT_EQ(readText(dir + "/out.map"), OLD_MAP);
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{"in.tmx", "out.map"}));
    }
}

// The coasts: without a shore option the import says how many cells the
// refit would change and where the first is; --refit-shores turns sand left
// in open water back into water and fits every coast to its land, where
// --fit-shores, the editor's fit, keeps such sand.
TEST(TiledImportWorld, CoastsAreRefitOrTheDifferenceIsNamed)
{
    Cells world = playableWorld();
    world[20 * MAP_SIDE + 30] = TILE_SHORE_BL;   // sand standing in open water at (30, 20)
    Cells fitted = world;
    {
        releaseMap();
        newMap();
        std::copy(world.begin(), world.end(), mapTiles);
        fitMapShores();
        fitted.assign(mapTiles, mapTiles + MAP_CELLS);
        releaseMap();
    }
    Cells refit = refitted(world);
    ASSERT_EQ(refit[20 * MAP_SIDE + 30], TILE_WATER);
    ASSERT_EQ(fitted[20 * MAP_SIDE + 30], TILE_SHORE_BL);
    long changes = 0;
    for (int i = 0; i < MAP_CELLS; ++i)
        changes += refit[i] != world[i];
    // The top row of the island's coast, x from 400 on, is the first in
    // Tiled's order (top row first).
    std::string warning = "vale6-map: warning: in.tmx: --refit-shores would change " + std::to_string(changes) +
                          " cells of the coasts, the first cell (400, 591), Tiled (400, 408)\n";

    std::string dir = testFolder("tiled-coasts");
    writeText(dir + "/in.tmx", tmxMap(codeTileset() + csvLayer("world", gidsOf(world))));
    struct Case {
        const char* options;
        const Cells& out;
        std::string err;
    };
    const Case cases[] = {
        {"", world, warning},
        {"--refit-shores", refit, ""},
        {"--fit-shores", fitted, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::vector<std::string> args = {"import", "in.tmx", "out.map"};
        for (const std::string& w : words(c.options))
            args.push_back(w);
        ProgramRun run = runTool(dir, args, 30);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(readText(dir + "/out.map") == asText(c.out));
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{"in.tmx", "out.map"}));
        fs::remove(dir + "/out.map");
    }
}

// A wrong argument names itself on the first line, before the usage.
TEST(TiledImportWorld, AWrongArgumentNamesItself)
{
    std::string dir = testFolder("tiled-arguments");
    writeText(dir + "/out.map", OLD_MAP);
    struct Case {
        std::vector<std::string> args;
        const char* first;
    };
    const Case cases[] = {
        {{"import", "in.tmx", "out.map", "--fit-shore"}, "vale6-map: unknown option --fit-shore"},
        {{"import", "in.tmx", "out.map", "--layer"}, "vale6-map: a layer's name must follow --layer"},
        {{"import", "in.tmx", "out.map", "--fit-shores", "--refit-shores"},
         "vale6-map: --fit-shores and --refit-shores do not go together"},
        {{"import", "in.tmx", "out.map", "--flatten", "--layer", "a"},
         "vale6-map: --flatten and --layer do not go together"},
        {{"import", "in.tmx", "out.map", "extra.map"},
         "vale6-map: import takes one map to read and one to write, not also extra.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        ProgramRun run = runTool(dir, c.args, 20);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first);
        EXPECT_NE(run.err.find("\nusage: vale6-map "), std::string::npos) << run.err;
        EXPECT_EQ(readText(dir + "/out.map"), OLD_MAP);
    }
}

//------------------------------------------------------------------------------
// Every fixed place, one by one.
//------------------------------------------------------------------------------

namespace {

std::string cellName(int x, int y)
{
    return "cell (" + std::to_string(x) + ", " + std::to_string(y) + "), Tiled (" + std::to_string(x) + ", " +
           std::to_string(999 - y) + ")";
}

std::string placeTitle(const FixedPlace& p)
{
    return (std::islower((unsigned char)p.name[0]) ? "the " : "") + std::string(p.name);
}

std::string lines(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& f : faults)
        text += f + "\n";
    return text;
}

}   // namespace

// What ground each place accepts: the start and the dragons stand on any
// walkable cell (forest and above, codes outside the catalogue too), the
// named towns and Camelot on a town or a castle; anything else is named.
TEST(TiledImportWorld, EachPlaceAcceptsItsKindsOfGround)
{
    const std::set<int> walkable = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 200, 255};
    const std::set<int> towns = {TILE_TOWN, TILE_CASTLE};
    std::vector<int> codes;
    for (int code = 0; code <= 22; ++code)
        codes.push_back(code);
    codes.push_back(200);
    codes.push_back(255);
    for (int k = 0; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        int town = p.kind == PLACE_TOWN || p.kind == PLACE_CASTLE;
        const std::set<int>& accepted = town ? towns : walkable;
        for (int code : codes) {
            SCOPED_TRACE(std::string(p.name) + " on code " + std::to_string(code));
            Cells cells = playableWorld();
            cells[p.y * MAP_SIDE + p.x] = (TileCode)code;
            std::string name = code < TILE_CATALOGUE_SIZE ? std::string(tileCatalogue[code].name) + " (code " +
                                                                std::to_string(code) + ")"
                                                          : "code " + std::to_string(code);
            std::string expected = accepted.count(code) ? ""
                                   : placeTitle(p) + " at " + cellName(p.x, p.y) + " is " + name + ", " +
                                         (town ? "not a town or a castle" : "which cannot be walked on") + "\n";
            EXPECT_EQ(lines(worldFaults(cells.data())), expected);
        }
    }
}

// Each place closed in by a ring of water is named as out of reach, with
// the four cells beside it on which land would join it; Brighton stands
// beside the start, whose cell the ring keeps, so it stays in reach.
TEST(TiledImportWorld, EachPlaceCutOffIsNamedWithTheCellsBetween)
{
    const FixedPlace& start = fixedPlaces[PLACE_START];
    for (int k = 1; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        SCOPED_TRACE(p.name);
        Cells cells = playableWorld();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && !(p.x + dx == start.x && p.y + dy == start.y))
                    cells[(p.y + dy) * MAP_SIDE + p.x + dx] = TILE_WATER;
        bool besideStart = std::abs(p.x - start.x) + std::abs(p.y - start.y) == 1;
        std::string expected =
            besideStart ? ""
                        : placeTitle(p) + " at " + cellName(p.x, p.y) +
                              " cannot be reached on foot from the start; walkable land on any of 4 cells would "
                              "join it: " +
                              cellName(p.x, p.y + 1) + " water (code 1), " + cellName(p.x - 1, p.y) +
                              " water (code 1), " + cellName(p.x + 1, p.y) + " water (code 1) and 1 more\n";
        EXPECT_EQ(lines(worldFaults(cells.data())), expected);
    }
    // Behind a wall of mountains three cells thick but two at one row, the
    // place names the shortest way across, from its side to the start's;
    // behind a wide sea, the way's two ends.
    Cells walled = playableWorld();
    for (int y = 430; y <= 590; ++y)
        for (int x = y == 500 ? 551 : 550; x <= 552; ++x)
            walled[y * MAP_SIDE + x] = TILE_MOUNTAINS;
    std::vector<std::string> faults = worldFaults(walled.data());
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], "Smallville at " + cellName(565, 471) +
                             " cannot be reached on foot from the start; walkable land on 2 cells would join it, " +
                             cellName(552, 500) + " mountains (code 10), " + cellName(551, 500) +
                             " mountains (code 10)");
    Cells sea = playableWorld();
    for (int y = 430; y <= 590; ++y)
        for (int x = 530; x <= 559; ++x)
            sea[y * MAP_SIDE + x] = y == 470 && x < 532 ? TILE_FOREST : TILE_WATER;   // a cape at row 470
    faults = worldFaults(sea.data());
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], "Smallville at " + cellName(565, 471) +
                             " cannot be reached on foot from the start; walkable land on 28 cells would join it, "
                             "from " + cellName(559, 470) + " water (code 1) to " + cellName(532, 470) +
                             " water (code 1)");
}

//------------------------------------------------------------------------------
// Tilesets, chunks and layers at their edges.
//------------------------------------------------------------------------------

// A tileset's last tile is read and the one past it is in no tileset: in a
// collection of images as Tiled saves it (the count is of the tiles, 23 for
// tiles 0 to 21 and 200), in both formats, and in a tileset cut from one
// image, whose count bounds its ids.
TEST(TiledImportStrictness, ATilesetsLastTileIsReadAndTheOnePastItIsNot)
{
    std::vector<int> ids;
    for (int k = 0; k < TILE_CATALOGUE_SIZE; ++k)
        ids.push_back(k);
    ids.push_back(200);
    std::string collection = "<tileset firstgid=\"1\" name=\"kit\" tilewidth=\"32\" tileheight=\"32\" "
                             "tilecount=\"23\" columns=\"0\"><grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>";
    std::string jsonTiles;
    for (int id : ids) {
        collection += "<tile id=\"" + std::to_string(id) + "\"><properties><property name=\"code\" type=\"int\" "
                      "value=\"" + std::to_string(id) + "\"/></properties><image width=\"32\" height=\"32\" "
                      "source=\"t" + std::to_string(id) + ".png\"/></tile>";
        jsonTiles += std::string(jsonTiles.empty() ? "" : ",") + "{\"id\":" + std::to_string(id) +
                     ",\"image\":\"t" + std::to_string(id) + ".png\",\"imagewidth\":32,\"imageheight\":32,"
                     "\"properties\":[{\"name\":\"code\",\"type\":\"int\",\"value\":" + std::to_string(id) + "}]}";
    }
    collection += "</tileset>";
    std::string jsonCollection = "{\"firstgid\":1,\"name\":\"kit\",\"tilecount\":23,\"columns\":0,\"tiles\":[" +
                                 jsonTiles + "]}";
    std::string sheet = "<tileset firstgid=\"1\" name=\"sheet\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"22\" "
                        "columns=\"22\"><image source=\"sheet.png\" width=\"704\" height=\"32\"/>";
    for (int k = 0; k < TILE_CATALOGUE_SIZE; ++k)
        sheet += "<tile id=\"" + std::to_string(k) + "\"><properties><property name=\"code\" value=\"" +
                 std::to_string(k) + "\"/></properties></tile>";
    sheet += "</tileset>";

    auto tmxWith = [](const std::string& set, uint32_t gid) {
        std::vector<uint32_t> gids = gidsOf(playableWorld());
        gids[0] = gid;
        return tmxMap(set + csvLayer("world", gids));
    };
    auto jsonWith = [&](uint32_t gid) {
        std::vector<uint32_t> gids = gidsOf(playableWorld());
        gids[0] = gid;
        return jsonMap("{\"type\":\"tilelayer\",\"name\":\"world\",\"data\":[" + csvOf(gids) + "]}", jsonCollection);
    };
    struct Case {
        const char* name;
        std::string text;
        int code;             // the code read at Tiled (0, 0), -1 for a refusal
        const char* says;
    };
    const Case cases[] = {
        {"the collection's last tile", tmxWith(collection, 201), 200, ""},
        {"the collection's last tile, in JSON", jsonWith(201), 200, ""},
        {"the collection's last catalogue tile", tmxWith(collection, 22), 21, ""},
        {"past the catalogue tiles", tmxWith(collection, 23), -1, "gid 23 is in no tileset"},
        {"past the collection's last tile", tmxWith(collection, 202), -1, "gid 202 is in no tileset"},
        {"past the collection's last tile, in JSON", jsonWith(202), -1, "gid 202 is in no tileset"},
        {"the sheet's last tile", tmxWith(sheet, 22), 21, ""},
        {"past the sheet's last tile", tmxWith(sheet, 23), -1, "gid 23 is in no tileset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells cells(MAP_CELLS);
        std::string error;
        int ok = readTiledMap(c.text, "edge.tmx", nullptr, cells.data(), &error);
        if (c.code < 0) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(error, std::string("edge.tmx: cell (0, 999), Tiled (0, 0): ") + c.says);
        } else {
            ASSERT_EQ(ok, 1) << error;
            EXPECT_EQ(cells[999 * MAP_SIDE], c.code);
        }
    }
}

// Chunks of an infinite map reach the far row and column and may stand
// over them with empty cells; a tile beyond them is refused, in both formats.
TEST(TiledImportStrictness, ChunksReachTheFarRowAndColumn)
{
    // A 16 x 16 chunk at (x, y) of plain, but gid at its (i, j).
    auto chunkGids = [](int i, int j, uint32_t gid) {
        std::vector<uint32_t> gids(256, 0);
        gids[j * 16 + i] = gid;
        return gids;
    };
    auto tmx = [](int x, int y, const std::vector<uint32_t>& gids) {
        return tmxMap(codeTileset() + "<layer name=\"w\" width=\"16\" height=\"16\"><data encoding=\"csv\"><chunk x=\"" +
                          std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"16\" height=\"16\">" +
                          csvOf(gids) + "</chunk></data></layer>",
                      "infinite=\"1\"");
    };
    auto json = [](int x, int y, const std::vector<uint32_t>& gids) {
        std::string text = jsonMap("{\"type\":\"tilelayer\",\"name\":\"w\",\"chunks\":[{\"x\":" + std::to_string(x) +
                                   ",\"y\":" + std::to_string(y) + ",\"width\":16,\"height\":16,\"data\":[" +
                                   csvOf(gids) + "]}]}");
        return text.replace(text.find("\"infinite\":false"), 16, "\"infinite\":true");
    };
    // Overhanging by eight cells, the overhang empty.
    std::vector<uint32_t> overhang(256, 0);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            overhang[j * 16 + i] = TILE_FOREST + 1;
    struct Case {
        const char* name;
        int x, y;
        std::vector<uint32_t> gids;
        const char* says;   // "" when read
    };
    const Case cases[] = {
        {"the far corner", 984, 984, chunkGids(15, 15, TILE_TOWN + 1), ""},
        {"over the far corner, empty beyond", 992, 992, overhang, ""},
        {"a tile on the row past the far one", 984, 992, chunkGids(3, 8, TILE_TOWN + 1),
         "cell (987, -1), Tiled (987, 1000): a tile outside the 1000 x 1000 map"},
        {"a tile on the column past the far one", 992, 984, chunkGids(8, 3, TILE_TOWN + 1),
         "cell (1000, 12), Tiled (1000, 987): a tile outside the 1000 x 1000 map"},
        {"a tile left of the map", -16, 0, chunkGids(15, 0, TILE_TOWN + 1),
         "cell (-1, 999), Tiled (-1, 0): a tile outside the 1000 x 1000 map"},
    };
    for (const Case& c : cases)
        for (int format = 0; format < 2; ++format) {
            SCOPED_TRACE(std::string(c.name) + (format ? " (JSON)" : " (TMX)"));
            Cells cells(MAP_CELLS, 0xEE);
            std::string error;
            int ok = readTiledMap(format ? json(c.x, c.y, c.gids) : tmx(c.x, c.y, c.gids), "chunks", nullptr,
                                  cells.data(), &error);
            if (*c.says) {
                EXPECT_EQ(ok, 0);
                EXPECT_EQ(error, std::string("chunks: ") + c.says);
                continue;
            }
            ASSERT_EQ(ok, 1) << error;
            Cells expected(MAP_CELLS, TILE_UNKNOWN);
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 16; ++i) {
                    int tx = c.x + i, ty = c.y + j;
                    if (tx < MAP_SIDE && ty < MAP_SIDE && c.gids[j * 16 + i])
                        expected[(MAP_SIDE - 1 - ty) * MAP_SIDE + tx] = (TileCode)(c.gids[j * 16 + i] - 1);
                }
            EXPECT_TRUE(cells == expected);
        }
}

// A layer name that two layers share chooses neither: the author is told to
// rename one, whether the name was given or the two both hold cells.
TEST(TiledImportStrictness, ALayerNameTwoLayersShareIsRefused)
{
    std::vector<uint32_t> world = gidsOf(playableWorld()), empty(MAP_CELLS, 0);
    const std::string twoWorlds = tmxMap(codeTileset() + csvLayer("world", world) + csvLayer("world", world));
    const std::string oneEmpty = tmxMap(codeTileset() + csvLayer("world", empty) + csvLayer("world", world));
    struct Case {
        const char* name;
        const std::string& text;
        const char* layer;
        const char* says;
    };
    const Case cases[] = {
        {"chosen by name", twoWorlds, "world",
         "two tile layers are named \"world\"; rename one of them in Tiled (double-click its name in the Layers "
         "view) to choose it with --layer"},
        {"chosen by name, the lower one empty", oneEmpty, "world",
         "two tile layers are named \"world\"; rename one of them in Tiled (double-click its name in the Layers "
         "view) to choose it with --layer"},
        {"both holding cells", twoWorlds, nullptr,
         "two tile layers named \"world\" both hold cells; rename one of them in Tiled (double-click its name in "
         "the Layers view) and name the one to read with --layer NAME, or merge the visible layers with --flatten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells cells(MAP_CELLS);
        std::string error;
        EXPECT_EQ(readTiledMap(c.text, "two.tmx", c.layer, cells.data(), &error), 0);
        EXPECT_EQ(error, std::string("two.tmx: ") + c.says);
    }
    // Without the twin, the one named is read.
    Cells cells(MAP_CELLS);
    std::string error;
    EXPECT_EQ(readTiledMap(tmxMap(codeTileset() + csvLayer("ground", world) + csvLayer("world", empty)), "one.tmx",
                           "world", cells.data(), &error),
              1)
        << error;
    EXPECT_TRUE(cells == Cells(MAP_CELLS, TILE_UNKNOWN));
}

//------------------------------------------------------------------------------
// What the program writes and says.
//------------------------------------------------------------------------------

// OUT that is IN, a link to it or a hard link of it is refused before
// anything is read: the author's Tiled map stays as it was.
TEST(TiledImportFiles, OutIsNeverTheMapBeingRead)
{
    const std::string text = tmxMap(codeTileset() + csvLayer("world", gidsOf(playableWorld())));
    struct Case {
        const char* name;
        const char* out;
    };
    const Case cases[] = {
        {"the same name", "in.tmx"},
        {"the same file by another path", "./sub/../in.tmx"},
        {"a link to it", "link.map"},
        {"a hard link of it", "hard.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = testFolder("tiled-same");
        writeText(dir + "/in.tmx", text);
        fs::create_directory(dir + "/sub");
        fs::create_symlink("in.tmx", dir + "/link.map");
        fs::create_hard_link(dir + "/in.tmx", dir + "/hard.map");
        std::set<std::string> before = namesIn(dir);
        ProgramRun run = runTool(dir, {"import", "in.tmx", c.out, "--refit-shores"}, 30);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "vale6-map: " + std::string(c.out) +
                               ": is the Tiled map being read (in.tmx); give another file to write\n");
        EXPECT_EQ(readText(dir + "/in.tmx"), text);
        EXPECT_TRUE(fs::is_symlink(dir + "/link.map"));
        EXPECT_EQ(namesIn(dir), before);
    }
}

// A written map is named with the cells the coast fit changed; an empty
// cell that the fit turned into shore is warned of; a refused map that was
// never there is not said to be left as it was.
TEST(TiledImportWorld, WhatTheImportWroteIsSaid)
{
    Cells world = playableWorld();
    long fitChanges = 0;
    Cells refit = refitted(world);
    for (int i = 0; i < MAP_CELLS; ++i)
        fitChanges += refit[i] != world[i];
    Cells erased = world;
    erased[500 * MAP_SIDE + 450] = TILE_UNKNOWN;   // in open land
    Cells lost = world;
    lost[499 * MAP_SIDE + 510] = TILE_MOUNTAINS;   // the start
    struct Case {
        const char* name;
        const Cells& cells;
        const char* options;
        bool oldOut;          // whether OUT exists before
        int exitStatus;
        std::string out, err;
    };
    const Case cases[] = {
        {"refit", world, "--refit-shores", false, 0,
         "vale6-map: wrote out.map; the coast fit changed " + std::to_string(fitChanges) + " cells\n", ""},
        {"as drawn", refit, "", true, 0, "vale6-map: wrote out.map; the coasts as drawn\n", ""},
        {"an erased cell", erased, "--refit-shores", false, 0,
         "vale6-map: wrote out.map; the coast fit changed " + std::to_string(fitChanges + 1) + " cells\n",
         "vale6-map: warning: in.tmx: 1 cell left empty (erased, or unknown) beside land became shore, the first "
         "cell (450, 500), Tiled (450, 499); paint them with land where land is meant\n"},
        {"an erased cell, no fit", erased, "", false, 0, "vale6-map: wrote out.map; the coasts as drawn\n",
         "vale6-map: warning: in.tmx: --refit-shores would change " + std::to_string(fitChanges + 1) +
             " cells of the coasts, the first cell (400, 591), Tiled (400, 408)\nvale6-map: warning: in.tmx: 1 cell "
             "left empty (erased, or unknown) beside land stays an unknown cell, which cannot be walked on (a coast "
             "fit would make them shore), the first cell (450, 500), Tiled (450, 499)\n"},
        {"refused, no old map", lost, "--refit-shores", false, 1, "",
         "vale6-map: in.tmx: the start at cell (510, 499), Tiled (510, 500) is mountains (code 10), which cannot "
         "be walked on\nvale6-map: out.map was not written; --force writes such a map anyway\n"},
        {"refused, an old map", lost, "--refit-shores", true, 1, "",
         "vale6-map: in.tmx: the start at cell (510, 499), Tiled (510, 500) is mountains (code 10), which cannot "
         "be walked on\nvale6-map: out.map was left as it was; --force writes such a map anyway\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = testFolder("tiled-said");
        writeText(dir + "/in.tmx", tmxMap(codeTileset() + csvLayer("world", gidsOf(c.cells))));
        if (c.oldOut)
            writeText(dir + "/out.map", OLD_MAP);
        std::vector<std::string> args = {"import", "in.tmx", "out.map"};
        for (const std::string& w : words(c.options))
            args.push_back(w);
        ProgramRun run = runTool(dir, args, 30);
        EXPECT_EQ(run.status, c.exitStatus);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        if (c.exitStatus == 0)
            EXPECT_TRUE(readText(dir + "/out.map") == asText(c.options[0] ? refitted(c.cells) : c.cells));
        else if (c.oldOut)
            EXPECT_EQ(readText(dir + "/out.map"), OLD_MAP);
        else
            EXPECT_FALSE(fs::exists(dir + "/out.map"));
    }
}

// The points of the fixed places change nothing in the game: one moved or
// renamed is noted, in either format; the exported points, or points in a
// layer of another name, are not.
TEST(TiledImportWorld, MovedOrRenamedPlacePointsAreNoted)
{
    struct Point {
        const char* name;
        int x, y;   // game cell
    };
    auto tmxPoints = [](const char* layer, const std::vector<Point>& points) {
        std::string text = "<objectgroup id=\"2\" name=\"" + std::string(layer) + "\">";
        for (const Point& p : points)
            text += "<object name=\"" + std::string(p.name) + "\" x=\"" + std::to_string(p.x * 32 + 16) + "\" y=\"" +
                    std::to_string((999 - p.y) * 32 + 16) + "\"><point/></object>";
        return text + "</objectgroup>";
    };
    auto jsonPoints = [](const char* layer, const std::vector<Point>& points) {
        std::string text = ",{\"type\":\"objectgroup\",\"name\":\"" + std::string(layer) + "\",\"objects\":[";
        for (size_t k = 0; k < points.size(); ++k)
            text += std::string(k ? "," : "") + "{\"name\":\"" + points[k].name + "\",\"point\":true,\"x\":" +
                    std::to_string(points[k].x * 32 + 16.5) + ",\"y\":" + std::to_string((999 - points[k].y) * 32 + 3) +
                    "}";
        return text + "]}";
    };
    const std::vector<Point> right = {{"start", 510, 499}, {"Camelot", 427, 523}, {"green dragon", 413, 530}};
    const std::vector<Point> wrong = {{"start", 510, 499}, {"Duckworth", 528, 442}, {"Ducksworth", 525, 442}};
    const std::vector<std::string> noted = {
        "the point \"Duckworth\" of the layer \"fixed places\" stands at cell (528, 442), Tiled (528, 557), but the "
        "game keeps Duckworth at cell (525, 442), Tiled (525, 557); moving a point changes nothing in the game",
        "the point \"Ducksworth\" of the layer \"fixed places\" names none of the game's places; a point changes "
        "nothing in the game"};
    const std::string world = csvLayer("world", gidsOf(playableWorld()));
    const std::string jsonWorld = "{\"type\":\"tilelayer\",\"name\":\"world\",\"data\":[" + csvOf(gidsOf(playableWorld())) + "]}";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"the places' own cells", tmxMap(codeTileset() + world + tmxPoints("fixed places", right)), {}},
        {"moved and renamed", tmxMap(codeTileset() + world + tmxPoints("fixed places", wrong)), noted},
        {"moved and renamed, in JSON", jsonMap(jsonWorld + jsonPoints("fixed places", wrong)), noted},
        {"in a layer of the author's own", tmxMap(codeTileset() + world + tmxPoints("my marks", wrong)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells cells(MAP_CELLS);
        std::string error;
        std::vector<std::string> notes = {"left from before"};
        ASSERT_EQ(readTiledMap(c.text, "points", nullptr, cells.data(), &error, 0, &notes), 1) << error;
        EXPECT_EQ(notes, c.notes);
    }
}
