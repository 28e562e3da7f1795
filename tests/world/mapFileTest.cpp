// The map file: loading files of every length and of every kind, saving,
// saving through links, and saves that fail or must not happen.
#include "oddFiles.h"
#include "testGame.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
    EXPECT_EQ(saveMap(out.c_str()), 1);
    EXPECT_EQ(readBytes(out), bytes);
    // Saving over an existing file replaces it whole, and leaves no
    // temporary file behind.
    setTile(0, 0, 250);
    EXPECT_EQ(saveMap(out.c_str()), 1);
    std::vector<TileCode> again = readBytes(out);
    ASSERT_EQ(again.size(), (size_t)MAP_CELLS);
    EXPECT_EQ(again[0], 250);
    EXPECT_EQ(filesIn(folder), 2);
}

TEST(MapFile, AFreshMapSavesAsAMillionZeroBytes)
{
    std::string folder = testFolder("map");
    resetGame();
    EXPECT_EQ(saveMap((folder + "/zero.map").c_str()), 1);
    EXPECT_EQ(readBytes(folder + "/zero.map"), std::vector<TileCode>(MAP_CELLS, 0));
}

TEST(MapFile, SaveKeepsThePermissionsOfTheFileItReplaces)
{
    std::string folder = testFolder("map"), path = folder + "/mymap.map";
    writeBytes(path, pattern(MAP_CELLS));
    chmod(path.c_str(), 0640);
    resetGame();
    EXPECT_EQ(saveMap(path.c_str()), 1);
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
    EXPECT_EQ(saveMap(path.c_str()), 0);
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
    EXPECT_EQ(saveMap(path.c_str()), 0);
    std::string console = ::testing::internal::GetCapturedStdout();
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_TRUE(S_ISDIR(after.st_mode));
    EXPECT_EQ(filesIn(folder), 1);
    EXPECT_NE(console.find("The map was not saved"), std::string::npos);
}

// --- odd files: links, FIFOs, devices, sockets --------------------------------

TEST(MapFile, OnlyARegularFileIsLoaded)
{
    std::string folder = testFolder("oddmap");
    std::vector<std::pair<std::string, std::string>> cases;   // kind, path
    for (const OddFile& odd : oddFiles) {
        std::string path = folder + "/" + std::to_string(cases.size()) + ".map";
        odd.make(path);
        cases.push_back({odd.kind, path});
    }
    // Devices named directly: one that never ends, one that is always empty.
    cases.push_back({"/dev/zero", "/dev/zero"});
    cases.push_back({"/dev/null", "/dev/null"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // In a child process, so that a load that blocks fails the case
        // instead of hanging the test.
        int allUnknown = runInChild([&] {
            resetGame();
            setTile(5, 5, TILE_FOREST);
            loadMap(c.second.c_str());
            if (mapWidth != 1000 || mapHeight != 1000)
                return 2;
            return (int)(std::count(mapTiles, mapTiles + MAP_CELLS, 0) == MAP_CELLS);
        });
        EXPECT_EQ(allUnknown, 1) << "-1: the load hung or crashed; 0: it read cells";
    }
}

TEST(MapFile, ALinkToAMapFileLoadsThatFile)
{
    std::string folder = testFolder("linkmap");
    std::vector<TileCode> bytes = pattern(MAP_CELLS);
    writeBytes(folder + "/real.map", bytes);
    ASSERT_EQ(symlink("real.map", (folder + "/mymap.map").c_str()), 0);
    resetGame();
    loadMap((folder + "/mymap.map").c_str());
    EXPECT_TRUE(std::equal(mapTiles, mapTiles + MAP_CELLS, bytes.begin()));
}

static std::string linkOf(const std::string& path)
{
    char to[4096];
    ssize_t n = readlink(path.c_str(), to, sizeof to);
    return n < 0 ? "(no link)" : std::string(to, (size_t)n);
}

// A map to save that differs from pattern() in every cell.
static void fillMapWith(TileCode code)
{
    resetGame();
    std::fill(mapTiles, mapTiles + MAP_CELLS, code);
}

TEST(MapFile, ASaveGoesThroughSymbolicLinksAndKeepsThem)
{
    std::string folder = testFolder("savelink");
    mkdir((folder + "/maps").c_str(), 0755);
    mkdir((folder + "/other").c_str(), 0755);
    std::vector<TileCode> old = pattern(MAP_CELLS);
    writeBytes(folder + "/maps/world.map", old);
    // Relative, absolute, and a chain through a link in another folder.
    struct Case {
        const char* name;
        std::string to;
    } cases[] = {
        {"relative.map", "maps/world.map"},
        {"absolute.map", folder + "/maps/world.map"},
        {"chain.map", "other/hop.map"},
    };
    ASSERT_EQ(symlink("../maps/world.map", (folder + "/other/hop.map").c_str()), 0);
    TileCode code = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string link = folder + "/" + c.name;
        ASSERT_EQ(symlink(c.to.c_str(), link.c_str()), 0);
        fillMapWith(++code);
        EXPECT_EQ(saveMap(link.c_str()), 1);
        EXPECT_EQ(linkOf(link), c.to);
        EXPECT_TRUE(readBytes(folder + "/maps/world.map") == std::vector<TileCode>(MAP_CELLS, code))
            << "the link's target does not hold the new map";
    }
    EXPECT_EQ(linkOf(folder + "/other/hop.map"), "../maps/world.map");
    EXPECT_EQ(filesIn(folder + "/maps"), 1);   // no temporary file left anywhere
    EXPECT_EQ(filesIn(folder + "/other"), 1);
    EXPECT_EQ(filesIn(folder), 2 + 3);
}

TEST(MapFile, ASaveThroughADanglingLinkCreatesItsTargetIfItsFolderExists)
{
    std::string folder = testFolder("dangling");
    std::string link = folder + "/mymap.map";
    ASSERT_EQ(symlink("new.map", link.c_str()), 0);
    fillMapWith(77);
    EXPECT_EQ(saveMap(link.c_str()), 1);
    EXPECT_EQ(linkOf(link), "new.map");
    EXPECT_TRUE(readBytes(folder + "/new.map") == std::vector<TileCode>(MAP_CELLS, 77))
        << "the link's target does not hold the new map";

    // A target in a folder that does not exist: nothing is made.
    std::string nowhere = folder + "/nowhere.map";
    ASSERT_EQ(symlink("no-such-folder/new.map", nowhere.c_str()), 0);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(saveMap(nowhere.c_str()), 0);
    std::string errors = ::testing::internal::GetCapturedStderr();
    std::string console = ::testing::internal::GetCapturedStdout();
    // On the console as always, and on the error stream for whoever reads
    // only that (a script around a tool that saves).
    EXPECT_EQ(console, "The map was not saved to " + nowhere + ": No such file or directory\n");
    EXPECT_EQ(errors, console);
    EXPECT_EQ(filesIn(folder), 3);
}

TEST(MapFile, ASaveNeverReplacesWhatIsNoRegularFile)
{
    std::string folder = testFolder("saveodd");
    struct Case {
        const char* kind;
        void (*make)(const std::string& path);
        const char* reason;
    } cases[] = {
        {"a FIFO", makeFifo, "Not a regular file"},
        {"a socket", makeSocketFile, "Not a regular file"},
        {"a link to a device", makeDeviceLink, "Not a regular file"},
        {"a loop of links", makeLinkLoop, "Too many levels of symbolic links"},
        {"a link to a folder",
         [](const std::string& p) { ASSERT_EQ(symlink("/tmp", p.c_str()), 0); }, "Is a directory"},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string path = folder + "/" + std::to_string(made++) + ".map";
        c.make(path);
        struct stat before, after;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        std::string console = folder + "/console";
        // In a child, so that a save that blocks fails instead of hanging.
        int result = runInChild([&] {
            if (!std::freopen(console.c_str(), "w", stdout))
                return 9;
            fillMapWith(5);
            int saved = saveMap(path.c_str());
            std::fflush(stdout);
            return saved;
        });
        EXPECT_EQ(result, 0) << "-1: the save hung or crashed; 1: it claims success";
        std::vector<uint8_t> printed = readBytes(console);
        EXPECT_EQ(std::string(printed.begin(), printed.end()),
                  "The map was not saved to " + path + ": " + c.reason + "\n");
        unlink(console.c_str());
        // The very same file is still there, and nothing else was made.
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(filesIn(folder), made);
    }
}

TEST(MapFile, ASaveRemovesTheLeftoversOfSavesCutShortAndNothingElse)
{
    std::string folder = testFolder("leftovers");
    std::string path = folder + "/mymap.map";
    writeBytes(path, pattern(MAP_CELLS));
    const char* const leftovers[] = {"mymap.map.saving-Ab12Cd", "mymap.map.saving-000000"};
    const char* const others[] = {
        "mymap.map.saving-Ab12C",    // one letter short
        "mymap.map.saving-Ab12Cde",  // one letter more
        "mymap.map.saving-Ab 2Cd",   // not mkstemp's letters
        "mymap.map.backup",  "mymap.map.Ab12Cd", "other.map.saving-Ab12Cd", "xmymap.map.saving-Ab12Cd",
    };
    for (const char* name : leftovers)
        writeBytes(folder + "/" + name, {1, 2, 3});
    for (const char* name : others)
        writeBytes(folder + "/" + name, {4, 5, 6});
    // Of the save's own naming, but no regular file: left alone as well.
    ASSERT_EQ(mkdir((folder + "/mymap.map.saving-Folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("mymap.map", (folder + "/mymap.map.saving-LinkTo").c_str()), 0);

    fillMapWith(9);
    EXPECT_EQ(saveMap(path.c_str()), 1);
    EXPECT_TRUE(readBytes(path) == std::vector<TileCode>(MAP_CELLS, 9));
    for (const char* name : leftovers)
        EXPECT_NE(access((folder + "/" + name).c_str(), F_OK), 0) << name;
    for (const char* name : others)
        EXPECT_EQ(readBytes(folder + "/" + name), std::vector<uint8_t>({4, 5, 6})) << name;
    EXPECT_EQ(filesIn(folder), 1 + (int)(sizeof others / sizeof *others) + 2);
}

// A temporary file of the save's naming whose lock is held belongs to a save
// still at work in another program: it is left alone until that lock goes.
// The lock is held here through a descriptor of its own, which conflicts
// with the save's attempt as another process's would.
TEST(MapFile, ASaveLeavesTheTemporaryFileOfASaveStillAtWork)
{
    std::string folder = testFolder("busy");
    std::string path = folder + "/mymap.map", busy = folder + "/mymap.map.saving-Busy01";
    writeBytes(busy, {1, 2, 3});
    int holder = open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

    fillMapWith(5);
    EXPECT_EQ(saveMap(path.c_str()), 1);
    EXPECT_EQ(readBytes(busy), std::vector<uint8_t>({1, 2, 3}));
    EXPECT_EQ(filesIn(folder), 2);

    // Its writer gone (the kernel drops the lock with the last descriptor),
    // the next save takes it for the leftover it is.
    close(holder);
    EXPECT_EQ(saveMap(path.c_str()), 1);
    EXPECT_NE(access(busy.c_str(), F_OK), 0);
    EXPECT_EQ(filesIn(folder), 1);
    EXPECT_TRUE(readBytes(path) == std::vector<TileCode>(MAP_CELLS, 5));
}
