// The map file: loading files of every length, saving, and a save that fails.
#include "testGame.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static std::vector<TileCode> pattern(size_t length)
{
    std::vector<TileCode> bytes(length);
    for (size_t k = 0; k < length; ++k)
        bytes[k] = (TileCode)(1 + (k * 7 + k / 1000) % 255);   // never 0, codes above 21 too
    return bytes;
}

static int filesIn(const std::string& folder)
{
    int count = 0;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

TEST(MapFile, FilesOfEveryLengthFillTheCellsTheyCover)
{
    std::string folder = testFolder("map");
    for (size_t length : {0ul, 10ul, 999999ul, 1000000ul, 1500000ul}) {
        std::string path = folder + "/len.map";
        std::vector<TileCode> bytes = pattern(length);
        writeBytes(path, bytes);
        resetGame();
        for (int k = 0; k < MAP_CELLS; ++k)
            mapTiles[k] = 99;   // loading must replace, not merge
        loadMap(path.c_str());
        ASSERT_EQ(mapWidth, 1000);
        ASSERT_EQ(mapHeight, 1000);
        for (size_t k = 0; k < (size_t)MAP_CELLS; ++k)
            ASSERT_EQ(mapTiles[k], k < length ? bytes[k] : 0) << "length " << length << " cell " << k;
    }
    // The ten bytes of a 10-byte file are cells (0, 0) to (9, 0).
    writeBytes(folder + "/ten.map", pattern(10));
    loadMap((folder + "/ten.map").c_str());
    EXPECT_EQ(getTile(9, 0), pattern(10)[9]);
    EXPECT_EQ(getTile(10, 0), 0);
    EXPECT_EQ(getTile(0, 1), 0);
}

TEST(MapFile, MissingFileOrFolderLeavesAFreshEmptyMap)
{
    std::string folder = testFolder("map");
    resetGame();
    setTile(1, 1, TILE_FOREST);
    loadMap((folder + "/no-such.map").c_str());
    ASSERT_EQ(mapWidth, 1000);
    EXPECT_EQ(getTile(1, 1), 0);

    // A folder of that name opens but cannot be read: all 0 as well.
    mkdir((folder + "/dir.map").c_str(), 0755);
    setTile(2, 2, TILE_FOREST);
    loadMap((folder + "/dir.map").c_str());
    EXPECT_EQ(getTile(2, 2), 0);
}

TEST(MapFile, SaveAndReloadIsByteIdentical)
{
    std::string folder = testFolder("map");
    std::string in = folder + "/in.map", out = folder + "/out.map";
    std::vector<TileCode> bytes = pattern(MAP_CELLS);
    writeBytes(in, bytes);
    resetGame();
    loadMap(in.c_str());
    EXPECT_EQ(getTile(999, 999), bytes.back());
    saveMap(out.c_str());
    EXPECT_EQ(readBytes(out), bytes);
    // Saving over an existing file replaces it whole, and leaves no
    // temporary file behind.
    setTile(0, 0, 250);
    saveMap(out.c_str());
    std::vector<TileCode> again = readBytes(out);
    ASSERT_EQ(again.size(), (size_t)MAP_CELLS);
    EXPECT_EQ(again[0], 250);
    EXPECT_EQ(filesIn(folder), 2);
}

TEST(MapFile, AFreshMapSavesAsAMillionZeroBytes)
{
    std::string folder = testFolder("map");
    resetGame();
    saveMap((folder + "/zero.map").c_str());
    EXPECT_EQ(readBytes(folder + "/zero.map"), std::vector<TileCode>(MAP_CELLS, 0));
}

TEST(MapFile, SaveKeepsThePermissionsOfTheFileItReplaces)
{
    std::string folder = testFolder("map"), path = folder + "/mymap.map";
    writeBytes(path, pattern(MAP_CELLS));
    chmod(path.c_str(), 0640);
    resetGame();
    saveMap(path.c_str());
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0640u);
}

// A save that fails must leave the old map exactly as it was, leave no
// temporary file and say so on the console.
static void expectFailedSaveKeepsOldMap(const std::string& folder, const std::string& path,
                                        const std::vector<TileCode>& old)
{
    int filesBefore = filesIn(folder);
    resetGame();
    setTile(3, 3, TILE_CASTLE);
    ::testing::internal::CaptureStdout();
    saveMap(path.c_str());
    std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(filesIn(folder), filesBefore);
    EXPECT_EQ(console.rfind("The map was not saved to " + path + ": ", 0), 0u) << console;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
}

TEST(MapFile, ASaveThatFailsHalfWayLeavesTheOldFileUntouched)
{
    std::string folder = testFolder("map"), path = folder + "/mymap.map";
    std::vector<TileCode> old = pattern(MAP_CELLS);
    writeBytes(path, old);

    // The file-size limit stops the write a third of the way through, as a
    // full disk would.
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 300000;
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    expectFailedSaveKeepsOldMap(folder, path, old);
    setrlimit(RLIMIT_FSIZE, &saved);
}

TEST(MapFile, ASaveIntoAFolderThatCannotBeWrittenLeavesTheOldFileUntouched)
{
    std::string folder = testFolder("map"), path = folder + "/mymap.map";
    std::vector<TileCode> old = pattern(MAP_CELLS);
    bool mounted = false;
    if (geteuid() == 0) {
        // Permissions do not stop root: use a file system mounted read-only.
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") != 0)
            GTEST_SKIP() << "cannot mount a file system here";
        mounted = true;
        writeBytes(path, old);
        ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m"), 0);
    } else {
        writeBytes(path, old);
        chmod(folder.c_str(), 0555);
    }
    expectFailedSaveKeepsOldMap(folder, path, old);
    if (mounted)
        umount(folder.c_str());
    else
        chmod(folder.c_str(), 0755);
}

TEST(MapFile, ASaveOverAFolderFailsAndKeepsTheFolder)
{
    std::string folder = testFolder("map"), path = folder + "/mymap.map";
    mkdir(path.c_str(), 0755);
    resetGame();
    ::testing::internal::CaptureStdout();
    saveMap(path.c_str());
    std::string console = ::testing::internal::GetCapturedStdout();
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_TRUE(S_ISDIR(after.st_mode));
    EXPECT_EQ(filesIn(folder), 1);
    EXPECT_NE(console.find("The map was not saved"), std::string::npos);
}
