// The game as `cmake --install` leaves it, staged with DESTDIR at a prefix
// other than the one it was configured for: the files it installs, and the
// commands run from there, from a folder that is neither the player's nor
// the data's, on a player's folder of their own.
#include "gameProcess.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

static const std::string installed = VALE6_INSTALLED;
static const std::string gameCommand = installed + "/bin/vale6";
static const std::string editorCommand = installed + "/bin/vale6-editor";

namespace {

struct Finished {
    int status = -1;   // exit status, -1 when killed or out of time
    std::string out, err;
};

// Runs program with exactly the environment given, in folder, and collects
// both output streams until it ends or timeoutMs have passed.
Finished runCommand(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& folder, int timeoutMs = 10000)
{
    Finished run;
    // The sanitizer run's settings reach these programs as they reach the
    // other tests' programs.
    std::vector<std::string> passed = environment;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "LD_PRELOAD"})
        if (const char* value = std::getenv(name))
            passed.push_back(std::string(name) + "=" + value);
    int outFds[2], errFds[2];
    if (pipe(outFds) != 0 || pipe(errFds) != 0)
        return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFds[1], STDOUT_FILENO);
        dup2(errFds[1], STDERR_FILENO);
        close(outFds[0]), close(outFds[1]), close(errFds[0]), close(errFds[1]);
        std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : passed)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(outFds[1]);
    close(errFds[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    struct pollfd fds[2] = {{outFds[0], POLLIN, 0}, {errFds[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (poll(fds, 2, 50) <= 0)
            continue;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[k]->append(buffer, (size_t)got);
            } else {
                close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    if (open > 0)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    for (struct pollfd& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    if (open == 0 && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

// Every file and link below folder, as paths relative to it.
std::set<std::string> filesBelow(const std::string& folder)
{
    std::set<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
        if (!e.is_directory() || e.is_symlink())
            files.insert(fs::relative(e.path(), folder));
    return files;
}

std::vector<std::string> shippedImages()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(sourceDir() + "/textures"))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A player with a home folder of their own and a folder to start from. The
// folders are removed when the test passed, kept when it failed.
struct Player : ::testing::Test {
    std::string base, home, elsewhere;
    void SetUp() override
    {
        base = makeWorkFolder("installed");
        home = base + "/home";
        elsewhere = base + "/elsewhere";
        fs::create_directories(home);
        fs::create_directories(elsewhere);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override
    {
        if (HasFailure())
            std::printf("kept %s\n", base.c_str());
        else
            fs::remove_all(base);
    }
    std::vector<std::string> environment(const std::string& extra = "")
    {
        std::vector<std::string> e = {"HOME=" + home, "PATH=/usr/bin:/bin"};
        if (!extra.empty())
            e.push_back(extra);
        return e;
    }
};

// The view of the world between the message panel and the top panels.
enum { WORLD_LOW = 100, WORLD_HIGH = 380 };

std::vector<uint32_t> worldPart(const std::vector<uint32_t>& capture)
{
    std::vector<uint32_t> part;
    for (int y = WORLD_LOW; y < WORLD_HIGH; ++y)
        for (int x = 0; x < 640; ++x)
            part.push_back(pixelAt(capture, x, y));
    return part;
}

}   // namespace

TEST(Installed, TheGameItsDataAndItsDesktopFilesAndNothingElse)
{
    std::set<std::string> expected = {
        "bin/vale6",
        "bin/vale6-editor",
        "libexec/vale6/vale6",
        "libexec/vale6/vale6-editor",
        "share/vale6/mymap.map",
        "share/applications/vale6.desktop",
        "share/applications/vale6-editor.desktop",
        "share/metainfo/org.vale6.vale6.metainfo.xml",
        "share/man/man6/vale6.6",
        "share/man/man6/vale6-editor.6",
    };
    if (VALE6_WITH_MAP_TOOL) {
        expected.insert("bin/vale6-map");
        expected.insert("share/man/man6/vale6-map.6");
        expected.insert("share/vale6/tiled/vale6-map-format.js");
    }
    for (int size : {16, 32, 48, 64, 128, 256})
        expected.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/vale6.png");
    std::vector<std::string> images = shippedImages();
    ASSERT_EQ(images.size(), 25u);
    for (const std::string& image : images)
        expected.insert("share/vale6/textures/" + image);
    EXPECT_EQ(filesBelow(installed), expected);

    // The data is the shipped data, and no one may write it.
    std::vector<std::string> data = {"mymap.map"};
    for (const std::string& image : images)
        data.push_back("textures/" + image);
    for (const std::string& file : data) {
        std::string path = installed + "/share/vale6/" + file;
        EXPECT_TRUE(readBytes(path) == readBytes(sourceDir() + "/" + file)) << file;
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0222, 0u) << file;
    }
}

TEST_F(Player, TheFirstStartPlaysTheShippedWorldInThePlayersNewFolder)
{
    // What the game shows on the shipped data when started in its folder.
    std::string reference = base + "/reference";
    fs::create_directories(reference);
    copyShippedTextures(reference);
    fs::copy_file(sourceDir() + "/mymap.map", reference + "/mymap.map");
    GameProcess plain;
    ASSERT_TRUE(startGame(plain, gamePath(), reference));
    // Drawn in the morning light, with no black cells of a missing image or
    // map: only a few pixels of the figures' outlines are black.
    std::vector<uint32_t> expected;
    EXPECT_TRUE(waitUntil(plain, [&] {
        expected = worldPart(captureWindow(plain));
        return std::count(expected.begin(), expected.end(), 0u) < (long)expected.size() / 100;
    }));
    typeChar(plain, 'q');
    EXPECT_EQ(waitForExit(plain), 0);
    stopGame(plain);

    GameProcess installedGame;
    ASSERT_TRUE(startGame(installedGame, gameCommand.c_str(), elsewhere));
    std::vector<uint32_t> shown;
    EXPECT_TRUE(waitUntil(installedGame, [&] { return (shown = worldPart(captureWindow(installedGame))) == expected; }));
    size_t differing = 0;
    for (size_t k = 0; k < shown.size(); ++k)
        differing += shown[k] != expected[k];
    EXPECT_EQ(differing, 0u) << "of " << shown.size() << " pixels";
    typeChar(installedGame, 'q');
    EXPECT_EQ(waitForExit(installedGame), 0);
    EXPECT_EQ(installedGame.output, "Cleaning Up ...\nDone\n");
    stopGame(installedGame);

    std::string folder = home + "/.local/share/vale6";
    EXPECT_TRUE(readBytes(folder + "/mymap.map") == readBytes(sourceDir() + "/mymap.map"));
    EXPECT_EQ(fs::canonical(folder + "/textures"), fs::canonical(installed + "/share/vale6/textures"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(Player, TheEditorSavesIntoThePlayersFolderWhichLaterStartsKeep)
{
    std::string data = base + "/xdg";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::set<std::string> before = filesBelow(installed);

    GameProcess edit;
    ASSERT_TRUE(startGame(edit, editorCommand.c_str(), elsewhere));
    std::string map = data + "/vale6/mymap.map";
    const std::vector<uint8_t> empty(1000000, 0);
    // A new, empty map, then the save.
    typeChar(edit, 'M');
    typeChar(edit, 'S');
    EXPECT_TRUE(waitUntil(edit, [&] { return readBytes(map) == empty; }));
    typeChar(edit, 'q');
    EXPECT_EQ(waitForExit(edit), 0);
    EXPECT_EQ(edit.output, "Cleaning Up ...\nDone\n");
    stopGame(edit);

    EXPECT_FALSE(fs::exists(home + "/.local"));
    EXPECT_EQ(filesBelow(installed), before);
    EXPECT_TRUE(readBytes(installed + "/share/vale6/mymap.map") == readBytes(sourceDir() + "/mymap.map"));

    // The game plays the saved world: every cell unknown, drawn black.
    GameProcess play;
    ASSERT_TRUE(startGame(play, gameCommand.c_str(), elsewhere));
    EXPECT_TRUE(waitUntil(play, [&] {
        std::vector<uint32_t> shown = worldPart(captureWindow(play));
        return std::count(shown.begin(), shown.end(), 0u) > (long)shown.size() * 9 / 10;
    }));
    typeChar(play, 'q');
    EXPECT_EQ(waitForExit(play), 0);
    stopGame(play);
    EXPECT_TRUE(readBytes(map) == empty);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(Player, NoFolderForTheWorldIsOneLineAndStatusOne)
{
    writeBytes(base + "/file", {1});
    struct Case {
        std::vector<std::string> environment;
        std::string line;   // the error line after "vale6: "
    } cases[] = {
        {{"PATH=/usr/bin:/bin"}, "neither XDG_DATA_HOME nor HOME is set, so there is no folder for your world"},
        {{"HOME=", "XDG_DATA_HOME="}, "neither XDG_DATA_HOME nor HOME is set, so there is no folder for your world"},
        {{"XDG_DATA_HOME=" + base + "/file"}, "cannot make the folder " + base + "/file: Not a directory"},
        {{"HOME=" + base + "/file"}, "cannot make the folder " + base + "/file: Not a directory"},
    };
    for (const Case& c : cases)
        for (const std::string& program : {gameCommand, editorCommand}) {
            Finished run = runCommand(program, {}, c.environment, elsewhere);
            std::string name = fs::path(program).filename();
            EXPECT_EQ(run.status, 1) << name << " " << c.line;
            EXPECT_EQ(run.err, name + ": " + c.line + "\n");
            EXPECT_EQ(run.out, "") << name;
        }
}

TEST_F(Player, HelpAndVersionAreTheCommandsOwnAndOtherOptionsGoToTheGame)
{
    for (const std::string& program : {gameCommand, editorCommand}) {
        std::string name = fs::path(program).filename();
        Finished version = runCommand(program, {"--version"}, environment(), elsewhere);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " " + VALE6_VERSION + "\n");
        Finished help = runCommand(program, {"--help"}, environment(), elsewhere);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("~/.local/share/vale6"), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
    }
    EXPECT_FALSE(fs::exists(home + "/.local"));

    // The window system's own option reaches it: a display that is not there.
    Finished run = runCommand(gameCommand, {"-display", ":987"}, environment(), elsewhere);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("failed to open display ':987'"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(home + "/.local/share/vale6/mymap.map"));
}
