// The three tools as programs, tried as a new map author tries them: --help,
// bad arguments and a region drawn without its images. Each case runs in an
// empty working folder of its own, so that a tool that wrote where it should
// not is seen.
#include "art.h"
#include "oddFiles.h"
#include "programRun.h"
#include "testFolders.h"
#include "testGame.h"
#include "testPng.h"
#include "toolFiles.h"

#include "render/render.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs program with arguments in folder through the tests' one runner; its
// output is caught outside the folder. fileSizeLimit, when not 0, caps every
// file the tool writes, as a full disk would.
ProgramRun runTool(const std::string& program, const std::string& arguments, const fs::path& folder,
                   long fileSizeLimit = 0, int seconds = 30)
{
    return runShell("exec " + program + " " + arguments, {folder.string(), seconds, fileSizeLimit});
}

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A fresh empty working folder, inside a test folder (testFolders.h) that
// also holds the output caught beside it.
fs::path freshFolder()
{
    fs::path folder = fs::path(testFolder("toolprograms")) / "work";
    fs::create_directory(folder);
    return folder;
}

const std::string mapFile = std::string(VALE6_SOURCE_DIR) + "/mymap.map";

}   // namespace

// --help prints the usage on standard output and ends with status 0; a bad
// argument prints it on standard error, with a reason where one helps, ends
// with status 2 and writes nothing.
TEST(ToolPrograms, UsageOnHelpAndOnBadArguments)
{
    struct Case {
        const char* program;
        std::string arguments;
        int status;
        const char* reason;   // a line on standard error besides the usage; "" when none
    };
    const Case cases[] = {
        {VALE6_ART_TOOL, "--help", 0, ""},
        {VALE6_ART_TOOL, "-h", 0, ""},
        {VALE6_ART_TOOL, "--colour", 2, "unknown option --colour"},
        {VALE6_ART_TOOL, "--preview", 2, "--preview needs the file to write"},
        {VALE6_ART_TOOL, "one two", 2, "too many arguments"},
        {VALE6_ART_TOOL, "--preview a.png b.png", 2, "too many arguments"},
        {VALE6_ART_TOOL, "--icons", 2, "--icons needs the folder to write into"},
        {VALE6_ART_TOOL, "--icons icons more", 2, "too many arguments"},
        {VALE6_WORLD_TOOL, "--help", 0, ""},
        {VALE6_WORLD_TOOL, "-h", 0, ""},
        {VALE6_WORLD_TOOL, "north", 2, "the seed must be a whole number"},
        {VALE6_WORLD_TOOL, "12x", 2, "the seed must be a whole number"},
        {VALE6_WORLD_TOOL, "-5", 2, "the seed must be a whole number"},
        {VALE6_WORLD_TOOL, "4294967296", 2, "the seed must be a whole number"},
        {VALE6_WORLD_TOOL, "--seed 5", 2, "unknown option --seed"},
        {VALE6_WORLD_TOOL, "5 --out", 2, "unknown option --out"},
        {VALE6_WORLD_TOOL, "5 a.map b.map", 2, "too many arguments"},
        {VALE6_MAP_TOOL, "--help", 0, ""},
        {VALE6_MAP_TOOL, "-h", 0, ""},
        {VALE6_MAP_TOOL, "", 2, ""},
        {VALE6_MAP_TOOL, "draw " + mapFile, 2, ""},
        {VALE6_MAP_TOOL, "render " + mapFile, 2, ""},
        {VALE6_MAP_TOOL, "render " + mapFile + " a.png b.png", 2, ""},
        {VALE6_MAP_TOOL, "region " + mapFile + " 5 5", 2, ""},
        {VALE6_MAP_TOOL, "region " + mapFile + " 5.5 5 out.png", 2, ""},
        {VALE6_MAP_TOOL, "region " + mapFile + " 5 5 out.png --colours x", 2, ""},
        {VALE6_MAP_TOOL, "check", 2, "usage: vale6-map check FILE"},
    };
    for (const Case& c : cases) {
        std::string name = fs::path(c.program).filename().string() + " " + c.arguments;
        SCOPED_TRACE(name);
        fs::path folder = freshFolder();
        ProgramRun run = runTool(c.program, c.arguments, folder);
        EXPECT_EQ(run.status, c.status);
        std::string usage = "usage: " + fs::path(c.program).filename().string();
        if (c.status == 0) {
            EXPECT_EQ(run.out.find(usage), 0u) << run.out;
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(holds(run.err, usage)) << run.err;
            EXPECT_TRUE(holds(run.err, c.reason)) << run.err;
        }
        EXPECT_TRUE(fs::is_empty(folder)) << "the tool wrote into its working folder";
    }
}

// --version prints the program's name and the project's version; --help
// after a subcommand prints that subcommand's usage and no other.
TEST(ToolPrograms, VersionAndTheHelpOfEachSubcommand)
{
    for (const char* program : {VALE6_ART_TOOL, VALE6_WORLD_TOOL, VALE6_MAP_TOOL}) {
        std::string name = fs::path(program).filename().string();
        SCOPED_TRACE(name);
        ProgramRun run = runTool(program, "--version", freshFolder());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, name + " " + VALE6_VERSION + "\n");
        EXPECT_EQ(run.err, "");
    }
    const char* const subcommands[] = {"check", "render", "region", "export", "import"};
    for (const char* sub : subcommands) {
        for (const char* arguments : {" --help", " FILE -h", " FILE OUT --help"}) {
            SCOPED_TRACE(std::string(sub) + arguments);
            ProgramRun run = runTool(VALE6_MAP_TOOL, sub + std::string(arguments), freshFolder());
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out.find("usage: vale6-map " + std::string(sub) + " "), 0u) << run.out;
            for (const char* other : subcommands)
                EXPECT_TRUE(other == sub || !holds(run.out, "vale6-map " + std::string(other))) << run.out;
            EXPECT_EQ(run.err, "");
        }
    }
}

// region draws with the cell images in textures/ of the working folder: with
// the folder missing, or one image missing or unreadable, it names what it
// cannot read, ends with status 1 and writes no picture.
TEST(ToolPrograms, RegionNeedsEveryCellImage)
{
    fs::path folder = freshFolder();
    const std::string region = "region " + mapFile + " 510 499 out.png";
    fs::path out = folder / "out.png";

    ProgramRun run = runTool(VALE6_MAP_TOOL, region, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vale6-map: textures: no folder of cell images: give one with --textures DIR "
                       "(vale6-art draws them)\n");
    EXPECT_FALSE(fs::exists(out));

    fs::create_directory(folder / "textures");
    ASSERT_EQ(writeAllArt((folder / "textures").string()), "");
    fs::remove(folder / "textures/forest1.png");
    run = runTool(VALE6_MAP_TOOL, region, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vale6-map: cannot read the cell image textures/forest1.png: no such file\n");
    EXPECT_FALSE(fs::exists(out));

    // An image that is no PNG counts as missing, as it does for the game.
    fs::copy_file(mapFile, folder / "textures/forest1.png");
    run = runTool(VALE6_MAP_TOOL, region, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(holds(run.err, "cannot read the cell image textures/forest1.png: not an image the game loads"))
        << run.err;
    EXPECT_FALSE(fs::exists(out));

    ASSERT_EQ(writeAllArt((folder / "textures").string()), "");
    run = runTool(VALE6_MAP_TOOL, region, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(out));
}

namespace {

// What a folder holds, file by file: the kind, the size, and the bytes of
// every regular file small enough to compare (a large sparse file by its
// size alone). Nothing but regular files is opened.
typedef std::map<std::string, std::string> FolderContents;

FolderContents contentsOf(const fs::path& folder)
{
    FolderContents contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info;
        if (lstat(entry.path().c_str(), &info) != 0)
            continue;
        std::string what = std::to_string(info.st_mode & S_IFMT) + " " + std::to_string((long long)info.st_size);
        if (S_ISREG(info.st_mode) && info.st_size < (4 << 20))
            what += " " + readText(entry.path());
        contents[fs::relative(entry.path(), folder).string()] = what;
    }
    return contents;
}

// A map file of forest everywhere, so that a region shows forest cells only.
void writeForestMap(const fs::path& path)
{
    writeBytes(path.string(), std::vector<uint8_t>(MAP_CELLS, TILE_FOREST));
}

// The odd files a case reads or writes, made in the working folder.
void makeFifoIn(const fs::path& work) { makeFifo((work / "in").string()); }
void makeSocketIn(const fs::path& work) { makeSocketFile((work / "in").string()); }
void makeFolderIn(const fs::path& work) { fs::create_directory(work / "in"); }
void makeDanglingIn(const fs::path& work) { makeDanglingLink((work / "in").string()); }
void makeFifoImage(const fs::path& work)
{
    fs::remove(work / "textures/forest1.png");
    makeFifo((work / "textures/forest1.png").string());
}
// Sparse: as large as the limit says, and no space on disk.
void makeHugeImage(const fs::path& work)
{
    ASSERT_EQ(truncate((work / "textures/forest1.png").c_str(), TOOL_IMAGE_MAX_BYTES + 1), 0);
}
void makeHugeMap(const fs::path& work)
{
    writeBytes((work / "in").string(), {});
    ASSERT_EQ(truncate((work / "in").c_str(), 5000000000LL), 0);
}
void makeFileAsFolder(const fs::path& work) { writeBytes((work / "art").string(), {1, 2, 3}); }

// A folder that cannot be written, holding an old picture and an old map:
// a file system mounted read-only for root, whom permissions do not stop.
bool makeReadOnlyFolder(const fs::path& folder)
{
    fs::create_directory(folder);
    if (geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") != 0)
        return false;
    writeBytes((folder / "old.png").string(), {'o', 'l', 'd'});
    writeBytes((folder / "old.map").string(), std::vector<uint8_t>(1000, 7));
    if (geteuid() == 0)
        return mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m") == 0;
    return chmod(folder.c_str(), 0555) == 0;
}

}   // namespace

// Every file a tool cannot read or write, run against the real programs: the
// tool ends at once with status 1 and one line on stderr that names the file
// and the reason, prints nothing else, changes nothing that was there and
// leaves nothing behind. A write that fails half way (the file-size limit,
// as a full disk) keeps the old file byte for byte.
TEST(ToolPrograms, EveryFileThatCannotBeReadOrWrittenIsOneLineAndNothingChanged)
{
    const std::string map = VALE6_MAP_TOOL, world = VALE6_WORLD_TOOL, art = VALE6_ART_TOOL;
    const std::string readOnly = geteuid() == 0 ? "Read-only file system" : "Permission denied";
    const std::string tooLarge = "too large: " + std::to_string(TOOL_IMAGE_MAX_BYTES + 1) +
                                 " bytes, the limit is " + std::to_string(TOOL_IMAGE_MAX_BYTES) + " bytes";
    struct Case {
        std::string program, arguments;
        void (*make)(const fs::path& work);   // the odd file, or null
        long fileSizeLimit;
        std::string err;   // the whole of stderr
    };
    const Case cases[] = {
        {map, "check in", makeFifoIn, 0, "vale6-map: in: cannot read the map: a FIFO, not a regular file\n"},
        {map, "check in", makeSocketIn, 0, "vale6-map: in: cannot read the map: a socket, not a regular file\n"},
        {map, "check in", makeFolderIn, 0, "vale6-map: in: cannot read the map: a folder, not a file\n"},
        {map, "check /dev/zero", nullptr, 0,
         "vale6-map: /dev/zero: cannot read the map: a character device, not a regular file\n"},
        {map, "check in", makeDanglingIn, 0,
         "vale6-map: in: cannot read the map: a symbolic link to nothing (no such file)\n"},
        {map, "check in", nullptr, 0, "vale6-map: in: cannot read the map: no such file\n"},
        {map, "render in out.png", makeFifoIn, 0, "vale6-map: in: cannot read the map: a FIFO, not a regular file\n"},
        {map, "render in out.png", makeFolderIn, 0, "vale6-map: in: cannot read the map: a folder, not a file\n"},
        {map, "render /dev/zero out.png", nullptr, 0,
         "vale6-map: /dev/zero: cannot read the map: a character device, not a regular file\n"},
        {map, "render forest.map /dev/full", nullptr, 0,
         "vale6-map: /dev/full: cannot write the picture: Not a regular file\n"},
        {map, "render forest.map ro/old.png", nullptr, 0,
         "vale6-map: ro/old.png: cannot write the picture: " + readOnly + "\n"},
        {map, "render forest.map old.png", nullptr, 2000,
         "vale6-map: old.png: cannot write the picture: File too large\n"},
        {map, "region in 510 499 out.png", makeSocketIn, 0,
         "vale6-map: in: cannot read the map: a socket, not a regular file\n"},
        {map, "region in 510 499 out.png", makeDanglingIn, 0,
         "vale6-map: in: cannot read the map: a symbolic link to nothing (no such file)\n"},
        {map, "region forest.map 510 499 out.png", makeFifoImage, 0,
         "vale6-map: cannot read the cell image textures/forest1.png: a FIFO, not a regular file\n"},
        {map, "region forest.map 510 499 out.png", makeHugeImage, 0,
         "vale6-map: cannot read the cell image textures/forest1.png: " + tooLarge + "\n"},
        {map, "region forest.map 510 499 out.png --textures in", makeFifoIn, 0,
         "vale6-map: in: no folder of cell images: give one with --textures DIR (vale6-art draws them)\n"},
        {map, "region forest.map 510 499 /dev/full", nullptr, 0,
         "vale6-map: /dev/full: cannot write the picture: Not a regular file\n"},
        {map, "region forest.map 510 499 old.png", nullptr, 5000,
         "vale6-map: old.png: cannot write the picture: File too large\n"},
        {world, "5 /dev/full", nullptr, 0, "vale6-world: cannot write /dev/full: Not a regular file\n"},
        {world, "5 ro/old.map", nullptr, 0, "vale6-world: cannot write ro/old.map: " + readOnly + "\n"},
        {world, "5 in", makeFifoIn, 0, "vale6-world: cannot write in: Not a regular file\n"},
        {world, "5 in", makeFolderIn, 0, "vale6-world: cannot write in: Is a directory\n"},
        {world, "5 old.map", nullptr, 300000, "vale6-world: cannot write old.map: File too large\n"},
        {art, "--preview /dev/full", nullptr, 0, "vale6-art: cannot write /dev/full: Not a regular file\n"},
        {art, "--preview old.png", nullptr, 2000, "vale6-art: cannot write old.png: File too large\n"},
        {art, "ro", nullptr, 0, "vale6-art: cannot write ro/text_balloon.png: " + readOnly + "\n"},
        {art, "art", makeFileAsFolder, 0, "vale6-art: cannot write art/text_balloon.png: Not a directory\n"},
        {art, "--icons ro", nullptr, 0, "vale6-art: cannot write ro/vale6-16.png: " + readOnly + "\n"},
        {art, "--icons in", makeFifoIn, 0, "vale6-art: cannot write in/vale6-16.png: Not a directory\n"},
    };
    for (const Case& c : cases) {
        std::string name = fs::path(c.program).filename().string() + " " + c.arguments;
        SCOPED_TRACE(name + (c.fileSizeLimit ? " (files limited to " + std::to_string(c.fileSizeLimit) + " bytes)" : ""));
        fs::path work = freshFolder();
        writeForestMap(work / "forest.map");
        writeBytes((work / "old.png").string(), {'o', 'l', 'd'});
        writeBytes((work / "old.map").string(), std::vector<uint8_t>(MAP_CELLS, TILE_PLAIN2));
        fs::create_directory(work / "textures");
        ASSERT_EQ(writeAllArt((work / "textures").string()), "");
        if (!makeReadOnlyFolder(work / "ro"))
            GTEST_SKIP() << "no folder that cannot be written can be made here";
        if (c.make)
            c.make(work);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        FolderContents before = contentsOf(work);

        ProgramRun run = runTool(c.program, c.arguments, work, c.fileSizeLimit);
        EXPECT_EQ(run.status, 1) << "-1: it did not end within its time";
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(contentsOf(work) == before) << "the tool changed or left files in its folder";
    }
}

// check reads no more of a map file than the game does: a file of 5 GB (a
// sparse one) is checked at once, and its size is the fault it reports.
TEST(ToolPrograms, CheckReadsOnlyTheMapOfAHugeFile)
{
    fs::path work = freshFolder();
    makeHugeMap(work);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ProgramRun run = runTool(VALE6_MAP_TOOL, "check in", work);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(holds(run.out, "size: 5000000000 bytes  PROBLEM: a map is exactly 1000000 bytes")) << run.out;
}

// The tools take exactly the images the game takes: a 16-bit grey image
// (which the game loads, keeping the upper byte) draws in a region, and
// shows the grey levels of the game's own decoder.
TEST(ToolPrograms, RegionDrawsEveryImageTheGameLoads)
{
    fs::path work = freshFolder();
    writeForestMap(work / "forest.map");
    fs::create_directory(work / "images");
    ASSERT_EQ(writeAllArt((work / "images").string()), "");
    std::string forest = (work / "images/forest1.png").string();
    writeBytes(forest, makeTestPng(PngShape{32, 32, 16, 0, 0}));
    int w = 0, h = 0;
    unsigned char* game = decodeImage(forest.c_str(), &w, &h);
    ASSERT_NE(game, nullptr) << "the game does not load the image";
    ASSERT_EQ(w, 32);

    ProgramRun run = runTool(VALE6_MAP_TOOL, "region forest.map 510 499 out.png --textures images", work);
    ASSERT_EQ(run.status, 0) << run.err;
    Picture drawn;
    ASSERT_EQ(readGameImage((work / "out.png").string(), drawn), "");
    // Every cell shows the forest image upright, as the game draws the file's
    // top row at the cell's lower edge.
    int differ = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            Rgba c = pixelOf(drawn, x, y);
            unsigned char grey = game[((31 - y) * 32 + x) * 4];
            differ += c.r != grey || c.g != grey || c.b != grey;
        }
    std::free(game);
    EXPECT_EQ(differ, 0);
}
