// The Tiled import's bounds and its checks of the world: every input is read
// or refused within a fixed depth, memory and time, loose numbers and
// ambiguous maps are refused, and the program never writes a world the game
// cannot be played in unless told to. The real program runs each case with
// a deadline and a memory limit; the file it would write stays as it was
// when it refuses, and nothing is left behind.
#include "tiledCases.h"

#include "tiled.h"
#include "testFolders.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <chrono>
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

// The test support's files as text.
std::string readText(const std::string& path)
{
    std::vector<uint8_t> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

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

struct ToolRun {
    int status = -1;        // exit status; -1 when it did not end by itself
    int timedOut = 0;
    std::string err;        // all it wrote to stderr
};

// Runs vale6-map with args in folder, its stderr in folder/err.txt, with a
// deadline and an address-space limit of 1 GiB (not under AddressSanitizer,
// which reserves far more address space than it uses).
ToolRun runTool(const std::string& folder, const std::vector<std::string>& args, int deadlineSeconds = 60)
{
    std::string errPath = folder + "/err.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int none = open("/dev/null", O_WRONLY);
        if (err < 0 || none < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(none, 1);
        dup2(err, 2);
#ifndef VALE6_ASAN
        struct rlimit limit = {1L << 30, 1L << 30};
        setrlimit(RLIMIT_AS, &limit);
#endif
        std::vector<char*> argv = {(char*)VALE6_MAP_TOOL};
        for (const std::string& a : args)
            argv.push_back((char*)a.c_str());
        argv.push_back(nullptr);
        execv(VALE6_MAP_TOOL, argv.data());
        _exit(127);
    }
    ToolRun run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedOut = 1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!run.timedOut && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.err = readText(errPath);
    fs::remove(errPath);
    return run;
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
        ToolRun run = runTool(dir, args);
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
        ToolRun run = runTool(dir, {"import", c.in, "out.map"}, 20);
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

// A flipped or turned tile is named by what was done to it and the keys of
// Tiled that undo it; the cell in both systems comes first.
TEST(TiledImportStrictness, EachTurnOfATileIsNamedWithItsUndo)
{
    struct Case {
        uint32_t flags;
        const char* says;
    };
    const Case cases[] = {
        {0x80000000u, "flipped horizontally (gid 2147483662), which would make it another tile; select the cell "
                      "in Tiled and press X to turn it back"},
        {0x40000000u, "flipped vertically (gid 1073741838), which would make it another tile; select the cell in "
                      "Tiled and press Y to turn it back"},
        {0xA0000000u, "turned a quarter clockwise (gid 2684354574), which would make it another tile; select the "
                      "cell in Tiled and press Shift+Z to turn it back"},
        {0x60000000u, "turned a quarter anticlockwise (gid 1610612750), which would make it another tile; select "
                      "the cell in Tiled and press Z to turn it back"},
        {0xC0000000u, "turned upside down (gid 3221225486), which would make it another tile; select the cell in "
                      "Tiled and press Z twice to turn it back"},
        {0x20000000u, "flipped across its diagonal (gid 536870926), which would make it another tile; select the "
                      "cell in Tiled and press Z, then X, to turn it back"},
        {0xE0000000u, "flipped across its other diagonal (gid 3758096398), which would make it another tile; "
                      "select the cell in Tiled and press Z, then Y, to turn it back"},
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
          "start",
          "vale6-map: in.tmx: the blue dragon at cell (601, 572), Tiled (601, 427) cannot be reached on foot from "
          "the start",
          refused},
         0},
        {"the same, forced", cutOff, "--refit-shores --force", 0,
         {"vale6-map: warning: in.tmx: Smallville at cell (565, 471), Tiled (565, 528) cannot be reached on foot "
          "from the start",
          "vale6-map: warning: in.tmx: the blue dragon at cell (601, 572), Tiled (601, 427) cannot be reached on "
          "foot from the start"},
         1},
        {"all water: at most a few lines", drowned, "--refit-shores", 1,
         {"vale6-map: in.tmx: the start at cell (510, 499), Tiled (510, 500) is water (code 1), which cannot be "
          "walked on",
          "vale6-map: in.tmx: Brighton at cell (509, 499), Tiled (509, 500) is water (code 1), not a town or a castle",
          "vale6-map: in.tmx: Duckworth at cell (525, 442), Tiled (525, 557) is water (code 1), not a town or a "
          "castle",
          "vale6-map: in.tmx: Aleron at cell (486, 461), Tiled (486, 538) is water (code 1), not a town or a castle",
          "vale6-map: in.tmx: Smallville at cell (565, 471), Tiled (565, 528) is water (code 1), not a town or a "
          "castle",
          "vale6-map: in.tmx: and 3 more", refused},
         0},
        {"a code outside the catalogue", with({{at(20, 989), 40}, {at(21, 989), 41}}), "--refit-shores --force", 1,
         {"vale6-map: in.tmx: cell (20, 989), Tiled (20, 10) holds code 40, outside the catalogue of codes 0 to 21 "
          "(and 1 more cell); --any-code keeps such codes"},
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
        ToolRun run = runTool(dir, args, 30);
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
        ToolRun run = runTool(dir, args, 30);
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
        ToolRun run = runTool(dir, c.args, 20);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first);
        EXPECT_NE(run.err.find("\nusage: vale6-map "), std::string::npos) << run.err;
        EXPECT_EQ(readText(dir + "/out.map"), OLD_MAP);
    }
}
