// The player's folder: where the commands put it, what the first start puts
// in it, that later starts keep the player's world, and the one-line
// failures when there is no folder to be had.
#include "launcher.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(PlayerFolder, FollowsXdgDataHomeOnlyWhenItIsAnAbsolutePath)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;   // "" for none
    } cases[] = {
        {"/data/p", "/home/p", "/data/p/vale6"},
        {"/data/p", nullptr, "/data/p/vale6"},
        {nullptr, "/home/p", "/home/p/.local/share/vale6"},
        {"", "/home/p", "/home/p/.local/share/vale6"},
        {"data/p", "/home/p", "/home/p/.local/share/vale6"},
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"data/p", "home/p", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        std::string folder = playerFolder(c.xdg, c.home, error);
        std::string name = std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)");
        EXPECT_EQ(folder, c.folder) << name;
        if (folder.empty()) {
            EXPECT_NE(error.find("no folder for your world"), std::string::npos) << name << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << name;
        }
    }
}

namespace {

// A scratch folder with installed data in data/: a small world and two
// images. It is removed when the test passed and kept, with its path
// printed, when it failed.
struct Prepared : ::testing::Test {
    std::string base, data;
    std::vector<uint8_t> world = std::vector<uint8_t>(1000, 7);
    void SetUp() override
    {
        base = testFolder("player-folder");
        data = base + "/data";
        fs::create_directories(data + "/textures");
        writeBytes(data + "/mymap.map", world);
        writeBytes(data + "/textures/plain1.png", {1, 2, 3});
        writeBytes(data + "/textures/char1.png", {4, 5, 6});
    }
    void TearDown() override
    {
        if (HasFailure())
            std::printf("kept %s\n", base.c_str());
        else
            fs::remove_all(base);
    }
    std::vector<std::string> entries(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}   // namespace

TEST_F(Prepared, FirstStartMakesTheFolderWithACopyOfTheWorldAndALinkToTheImages)
{
    std::string folder = base + "/home/.local/share/vale6";
    std::string error;
    ASSERT_EQ(preparePlayerFolder(folder, data, error), 1) << error;

    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat((base + "/home/.local").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    EXPECT_EQ(entries(folder), (std::vector<std::string>{"mymap.map", "textures"}));
    // The world is the player's own file, writable, not a link to the data.
    ASSERT_EQ(lstat((folder + "/mymap.map").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(readBytes(folder + "/mymap.map"), world);
    // The images are reached through a link, which sees new images at once.
    EXPECT_TRUE(fs::is_symlink(folder + "/textures"));
    EXPECT_EQ(fs::read_symlink(folder + "/textures"), data + "/textures");
    writeBytes(data + "/textures/plain1.png", {9, 9});
    EXPECT_EQ(readBytes(folder + "/textures/plain1.png"), (std::vector<uint8_t>{9, 9}));
}

TEST_F(Prepared, LaterStartsKeepThePlayersWorldAndImages)
{
    std::string folder = base + "/vale6", error;
    ASSERT_EQ(preparePlayerFolder(folder, data, error), 1) << error;
    std::vector<uint8_t> edited(1000000, 12);
    writeBytes(folder + "/mymap.map", edited);
    writeBytes(data + "/mymap.map", std::vector<uint8_t>(1000000, 3));
    ASSERT_EQ(preparePlayerFolder(folder, data, error), 1) << error;
    EXPECT_TRUE(readBytes(folder + "/mymap.map") == edited);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"mymap.map", "textures"}));
    // Deleting it is how the player goes back to the shipped world.
    fs::remove(folder + "/mymap.map");
    ASSERT_EQ(preparePlayerFolder(folder, data, error), 1) << error;
    EXPECT_TRUE(readBytes(folder + "/mymap.map") == readBytes(data + "/mymap.map"));

    // Images of the player's own, in a folder or through a link of their own
    // that leads somewhere, are theirs too.
    std::string own = base + "/own", linked = base + "/linked";
    fs::create_directories(own + "/textures");
    fs::create_directories(linked);
    fs::create_directory_symlink(own + "/textures", linked + "/textures");
    for (const std::string& f : {own, linked}) {
        ASSERT_EQ(preparePlayerFolder(f, data, error), 1) << f << ": " << error;
        EXPECT_TRUE(readBytes(f + "/mymap.map") == readBytes(data + "/mymap.map")) << f;
    }
    EXPECT_FALSE(fs::is_symlink(own + "/textures"));
    EXPECT_EQ(fs::read_symlink(linked + "/textures"), own + "/textures");
}

// The installed data moved (a new prefix) or went away and came back: a link
// that leads nowhere is pointed at the data again.
TEST_F(Prepared, ALinkThatLeadsNowhereIsPointedAtTheData)
{
    std::string folder = base + "/vale6", error;
    fs::create_directories(folder);
    fs::create_directory_symlink(base + "/old-prefix/textures", folder + "/textures");
    ASSERT_EQ(preparePlayerFolder(folder, data, error), 1) << error;
    EXPECT_EQ(fs::read_symlink(folder + "/textures"), data + "/textures");
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"mymap.map", "textures"}));
}

TEST_F(Prepared, AFolderThatCannotBeMadeOrAMissingWorldIsOneLineOfError)
{
    writeBytes(base + "/file", {1});
    std::string error;
    EXPECT_EQ(preparePlayerFolder(base + "/file/vale6", data, error), 0);
    EXPECT_EQ(error, "cannot make the folder " + base + "/file: Not a directory");

    // No shipped world: nothing half made is left behind for later starts.
    fs::remove(data + "/mymap.map");
    std::string folder = base + "/vale6";
    EXPECT_EQ(preparePlayerFolder(folder, data, error), 0);
    EXPECT_EQ(error, "cannot read the shipped world " + data + "/mymap.map: No such file or directory");
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"textures"}));
}

// Folders the player may not write, as an ordinary user sees them. Run as
// root, the check runs in a child process that becomes the user nobody, for
// whom permissions hold.
TEST(PlayerFolderPermissions, AFolderThatCannotBeWrittenIsOneLineOfError)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipeFds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        char pattern[] = "/tmp/vale6-unwritable-XXXXXX";
        if (!mkdtemp(pattern))
            _exit(4);
        std::string locked = std::string(pattern) + "/locked";
        mkdir(locked.c_str(), 0500);
        chmod(pattern, 0500);
        std::string report, error;
        for (const std::string& folder : {locked, std::string(pattern) + "/vale6"}) {
            error.clear();
            report += std::to_string(preparePlayerFolder(folder, "/nonexistent", error)) + " " + error + "\n";
        }
        chmod(pattern, 0700);
        rmdir(locked.c_str());
        rmdir(pattern);
        if (write(pipeFds[1], report.data(), report.size()) != (ssize_t)report.size())
            _exit(5);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, (size_t)got);
    close(pipeFds[0]);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    size_t cut = report.find('\n');
    ASSERT_NE(cut, std::string::npos) << report;
    std::string first = report.substr(0, cut), second = report.substr(cut + 1);
    EXPECT_EQ(first.substr(0, 37), "0 cannot write in the folder /tmp/val") << first;
    EXPECT_NE(first.find("/locked: Permission denied"), std::string::npos) << first;
    EXPECT_EQ(second.substr(0, 35), "0 cannot make the folder /tmp/vale6") << second;
    EXPECT_NE(second.find("/vale6: Permission denied\n"), std::string::npos) << second;
}
