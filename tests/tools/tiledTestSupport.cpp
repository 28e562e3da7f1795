// Tiled for the tests: headless, in the test's own folder.
#include "tiledTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

Scratch::Scratch()
{
    std::string pattern = (fs::temp_directory_path() / "vale6-tiled-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards pattern is the folder's real name.
    if (!mkdtemp(&pattern[0]))
        std::abort();
    path = pattern;
}

Scratch::~Scratch()
{
    // HasFailure asks about the test now running, so a Scratch has to go before its test ends.
    if (::testing::Test::HasFailure())
        std::printf("kept the failed case's files in %s\n", path.c_str());
    else
        fs::remove_all(path);
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

Cells shippedWorld()
{
    std::string bytes = readText(std::string(VALE6_SOURCE_DIR) + "/mymap.map");
    return Cells(bytes.begin(), bytes.end());
}

Cells allCodes()
{
    Cells cells(MAP_CELLS);
    // The code at (20, 10) comes from 20 + 70 + 200 / 13 = 105, at (10, 20) from 10 + 140 + 15 =
    // 165.
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x)
            cells[y * MAP_SIDE + x] = (TileCode)(x + 7 * y + x * y / 13);
    return cells;
}

const std::string textures = std::string(VALE6_SOURCE_DIR) + "/textures";

int run(const std::string& command, const char* output)
{
    int status = std::system((command + " " + output).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tiled reads extensions from $XDG_CONFIG_HOME/tiled/extensions.
static void installExtensions(const Scratch& dir, const std::vector<std::string>& extensions)
{
    fs::path folder = dir / "config/tiled/extensions";
    fs::create_directories(folder);
    // Only the file name is kept, so of two extensions with one name the later wins; those of an
    // earlier call in the same folder stay.
    for (const std::string& js : extensions)
        fs::copy_file(js, folder / fs::path(js).filename(), fs::copy_options::overwrite_existing);
}

static std::string tiledEnvironment(const Scratch& dir)
{
    return "HOME=" + dir.path + " XDG_CONFIG_HOME=" + (dir / "config") + " XDG_RUNTIME_DIR=" + dir.path +
           " QT_QPA_PLATFORM=offscreen";
}

int tiled(const Scratch& dir, const std::string& arguments, const std::vector<std::string>& extensions)
{
    installExtensions(dir, extensions);
    // timeout sends SIGTERM after 120 seconds, which gives status 124, and SIGKILL 10 seconds
    // later if Tiled is still there.
    return run("cd " + dir.path + " && " + tiledEnvironment(dir) + " timeout -k 10 120 tiled " + arguments);
}

bool tiledSession(const Scratch& dir, const std::string& map, const std::vector<std::string>& extensions,
                  const std::string& done, int deadlineSeconds)
{
    installExtensions(dir, extensions);
    pid_t pid = fork();
    if (pid == 0) {
        // Its own process group, so that ending it ends whatever it started.
        setpgid(0, 0);
        // The shell execs env and env execs tiled, all in one process, so pid is Tiled's own id.
        std::string command = "cd " + dir.path + " && exec env " + tiledEnvironment(dir) +
                              " tiled --new-instance " + map + " >tiled.log 2>&1";
        execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
        // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    if (pid < 0)
        return false;
    // Set here as well as in the child, so the group exists before the kill below whichever runs
    // first.
    setpgid(pid, pid);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
    bool finished = false;
    int status;
    while (std::chrono::steady_clock::now() < deadline) {
        // A done file left by an earlier session would end this one at once.
        if (fs::exists(done)) {
            finished = true;
            break;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {   // Tiled ended by itself
            // The child is already reaped, so the kill below must be skipped.
            pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Tiled's Quit does nothing without a screen: it is ended by its id.
    if (pid > 0) {
        // The minus sign signals the whole group; the wait then reaps Tiled.
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return finished;
}
