// The real programs against bad files: broken map files, broken images, and
// saves that cannot succeed. Whatever the files hold, the game opens its
// window, draws, and ends in order on 'q'; a save that fails leaves the old
// map exactly as it was and says so on the console.
#include "gameProcess.h"
#include "gameRuns.h"
#include "testGame.h"
#include "testPng.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes)
        b = (uint8_t)rng();
    return bytes;
}

TEST(BadFiles, BadMapFilesStillGiveAPlayableWindow)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"empty", [](const std::string& p) { writeBytes(p, {}); }},
        {"3 MB", [](const std::string& p) { writeBytes(p, randomBytes(3 * MAP_BYTES, 3)); }},
        {"random bytes", [](const std::string& p) { writeBytes(p, randomBytes(MAP_BYTES, 4)); }},
        {"random and short", [](const std::string& p) { writeBytes(p, randomBytes(123457, 5)); }},
        {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = makeWorkFolder("badmap");
        copyShippedTextures(folder);
        c.make(folder + "/mymap.map");
        GameRun run = runAndQuit(gamePath(), folder);
        expectOrderlyRun(run);
        EXPECT_EQ(countOf(run.output, "is missing."), 0) << run.output;
    }
}

// --- images -----------------------------------------------------------------

void initImageLibrary()
{
    static bool ready = false;
    if (!ready)
        FreeImage_Initialise(FALSE);
    ready = true;
}

// A 32 x 32 image of one colour, 16 bits per channel, of the given type:
// FIT_RGBA16, FIT_RGB16 or FIT_UINT16 (grey).
bool write16BitPng(const std::string& path, FREE_IMAGE_TYPE type, uint16_t r, uint16_t g, uint16_t b)
{
    initImageLibrary();
    int bpp = type == FIT_RGBA16 ? 64 : type == FIT_RGB16 ? 48 : 16;
    FIBITMAP* dib = FreeImage_AllocateT(type, 32, 32, bpp);
    if (!dib)
        return false;
    for (unsigned y = 0; y < 32; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, y);
        for (unsigned x = 0; x < 32; ++x) {
            if (type == FIT_RGBA16)
                ((FIRGBA16*)line)[x] = FIRGBA16{r, g, b, 0xFFFF};
            else if (type == FIT_RGB16)
                ((FIRGB16*)line)[x] = FIRGB16{r, g, b};
            else
                ((uint16_t*)line)[x] = r;
        }
    }
    bool saved = FreeImage_Save(FIF_PNG, dib, path.c_str(), 0);
    FreeImage_Unload(dib);
    return saved;
}

// A JPEG image under the given (.png) name.
void writeJpegNamed(const std::string& path)
{
    initImageLibrary();
    FIBITMAP* dib = FreeImage_Allocate(32, 32, 24);
    ASSERT_NE(dib, nullptr);
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, dib, path.c_str(), 0));
    FreeImage_Unload(dib);
}

// The images each broken-image case spoils, in load order: the first loaded,
// the player, water, the ground that fills the test map, and the last loaded.
const char* const spoiledImages[] = {"text_balloon.png", "char1.png", "water1.png", "plain1.png",
                                     "slimeb.png"};

// A world of plain ground (code 12) everywhere.
void writePlainWorld(const std::string& folder)
{
    writeBytes(folder + "/mymap.map", std::vector<uint8_t>(MAP_BYTES, 12));
}

TEST(BadFiles, BrokenImagesAreReportedAndTheGameRunsOn)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> spoil;
    };
    const Case cases[] = {
        {"zero bytes", [](const std::string& p) { writeBytes(p, {}); }},
        {"cut in half",
         [](const std::string& p) {
             std::vector<uint8_t> bytes = readBytes(p);
             bytes.resize(bytes.size() / 2);
             writeBytes(p, bytes);
         }},
        {"cut after the header",
         [](const std::string& p) {
             std::vector<uint8_t> bytes = readBytes(p);
             bytes.resize(33);   // signature and IHDR
             writeBytes(p, bytes);
         }},
        {"a JPEG named .png", [](const std::string& p) { writeJpegNamed(p); }},
        {"claims 100000 x 100000", [](const std::string& p) { writeBytes(p, pngClaiming(100000, 100000)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = makeWorkFolder("badimage");
        copyShippedTextures(folder);
        writePlainWorld(folder);
        for (const char* image : spoiledImages)
            c.spoil(folder + "/textures/" + image);
        GameRun run = runAndQuit(gamePath(), folder);
        expectOrderlyRun(run);
        // One line for each spoiled image, in load order, and none for the rest.
        size_t at = 0;
        for (const char* image : spoiledImages) {
            std::string line = std::string("Texture textures/") + image + " is missing.\n";
            size_t found = run.output.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "in:\n" << run.output;
            if (found != std::string::npos)
                at = found;
        }
        EXPECT_EQ(countOf(run.output, "is missing."), 5) << run.output;
    }
}

TEST(BadFiles, ImagesOfSixteenBitsPerChannelLoadAndShow)
{
    std::string folder = makeWorkFolder("deepimage");
    copyShippedTextures(folder);
    writePlainWorld(folder);
    ASSERT_TRUE(write16BitPng(folder + "/textures/char1.png", FIT_RGBA16, 0xFFFF, 0, 0));
    ASSERT_TRUE(write16BitPng(folder + "/textures/plain1.png", FIT_RGB16, 0, 0, 0xFFFF));
    ASSERT_TRUE(write16BitPng(folder + "/textures/water1.png", FIT_UINT16, 0x8080, 0, 0));
    GameRun run = runAndQuit(gamePath(), folder);
    expectOrderlyRun(run);
    EXPECT_EQ(countOf(run.output, "is missing."), 0) << run.output;
    // The hour is 7 in the morning: full daylight, so the ground shows its
    // own blue and the player its own red.
    EXPECT_TRUE(near(run.worldCell, 0x0000FF)) << std::hex << run.worldCell;
    EXPECT_TRUE(near(run.playerCell, 0xFF0000)) << std::hex << run.playerCell;
}

// --- saves that cannot succeed ------------------------------------------------

std::vector<uint8_t> someOldMap()
{
    std::vector<uint8_t> map = randomBytes(MAP_BYTES, 11);
    for (uint8_t& b : map)
        b = (uint8_t)(11 + b % 6);   // forest, plains, towns, castles, treasure
    return map;
}

TEST(BadFiles, SaveIntoAReadOnlyFolderKeepsTheOldMap)
{
    std::string folder = makeWorkFolder("readonly");
    std::vector<uint8_t> old = someOldMap();
    // A file system mounted read-only stops everyone, root too; a folder
    // without write permission stops everyone but root.
    std::string cannotMount = mountSmallFileSystem(folder, "4m");
    if (!cannotMount.empty() && geteuid() == 0)
        GTEST_SKIP() << cannotMount << "; and permissions do not stop root";
    copyShippedTextures(folder);
    writeBytes(folder + "/mymap.map", old);
    if (cannotMount.empty())
        ASSERT_EQ(makeReadOnly(folder), "");
    else
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    expectSaveRefused(folder, old, cannotMount.empty() ? "Read-only file system" : "Permission denied");
    if (!cannotMount.empty())
        chmod(folder.c_str(), 0755);
}

TEST(BadFiles, SaveOntoAFullDiskKeepsTheOldMap)
{
    std::string folder = makeWorkFolder("diskfull");
    std::string cannotMount = mountSmallFileSystem(folder, "2m");
    if (!cannotMount.empty())
        GTEST_SKIP() << "no small file system to fill: " << cannotMount;
    std::vector<uint8_t> old = someOldMap();
    copyShippedTextures(folder);
    writeBytes(folder + "/mymap.map", old);
    // Fill what is left, so that no new copy of the map fits.
    FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    std::vector<char> block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
    expectSaveRefused(folder, old, "No space left on device");
}

TEST(BadFiles, SaveOntoAFolderNamedLikeTheMapKeepsTheFolder)
{
    std::string folder = makeWorkFolder("mapfolder");
    copyShippedTextures(folder);
    ASSERT_EQ(mkdir((folder + "/mymap.map").c_str(), 0755), 0);
    writeBytes(folder + "/mymap.map/inside", {1, 2, 3});
    std::vector<std::string> before = filesIn(folder);
    GameRun run = runAndQuit(editorPath(), folder, [](GameProcess& process) {
        typeChar(process, 'S');   // returns once the save has been tried
    });
    expectOrderlyRun(run);
    EXPECT_EQ(countOf(run.output, "The map was not saved to mymap.map: "), 1) << run.output;
    struct stat info;
    ASSERT_EQ(stat((folder + "/mymap.map").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_TRUE(readBytes(folder + "/mymap.map/inside") == std::vector<uint8_t>({1, 2, 3}));
    EXPECT_EQ(filesIn(folder), before);
}

}  // namespace
