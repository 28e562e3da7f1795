// The three tools as programs, tried as a new map author tries them: --help,
// bad arguments and a region drawn without its images. Each case runs in an
// empty working folder of its own, so that a tool that wrote where it should
// not is seen.
#include "art.h"
#include "testFolders.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

std::string readText(const fs::path& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs program with arguments in folder; its output is caught beside the
// folder, so that the folder holds only what the tool wrote.
ToolRun runTool(const std::string& program, const std::string& arguments, const fs::path& folder)
{
    fs::path out = folder.string() + ".out", err = folder.string() + ".err";
    std::string command = "cd '" + folder.string() + "' && " + program + " " + arguments + " >'" + out.string() +
                          "' 2>'" + err.string() + "' </dev/null";
    ToolRun run;
    int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(out);
    run.err = readText(err);
    fs::remove(out);
    fs::remove(err);
    return run;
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
    };
    for (const Case& c : cases) {
        std::string name = fs::path(c.program).filename().string() + " " + c.arguments;
        SCOPED_TRACE(name);
        fs::path folder = freshFolder();
        ToolRun run = runTool(c.program, c.arguments, folder);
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

// region draws with the cell images in textures/ of the working folder: with
// the folder missing, or one image missing or unreadable, it names what it
// cannot read, ends with status 1 and writes no picture.
TEST(ToolPrograms, RegionNeedsEveryCellImage)
{
    fs::path folder = freshFolder();
    const std::string region = "region " + mapFile + " 510 499 out.png";
    fs::path out = folder / "out.png";

    ToolRun run = runTool(VALE6_MAP_TOOL, region, folder);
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
