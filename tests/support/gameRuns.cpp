/*
 * Runs a real program from start to quit and gathers what its test judges: three pixels of a first
 * capture, the console output and the exit status. runAndQuit fills a GameRun, expectOrderlyRun
 * checks it, and expectSaveRefused puts both around a save in the editor, comparing the folder
 * before and after. waitForProcesses stands apart and collects children that its caller has
 * already started.
 */
#include "gameRuns.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/wait.h>
#include <thread>

bool near(uint32_t a, uint32_t b, int slack)
{
    // Compares blue, green and red in turn and ignores the top byte. With slack 1, 0x80FF80 and
    // 0x82FF80 differ by 2 in red and are not near.
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = (int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF);
        if (d > slack || d < -slack)
            return false;
    }
    return true;
}

GameRun runAndQuit(const char* program, const std::string& folder,
                   const std::function<void(GameProcess&)>& play)
{
    GameProcess process;
    GameRun run;
    run.windowCame = startGame(process, program, folder, 30000);
    if (run.windowCame) {
        std::vector<uint32_t> capture = captureWindow(process);
        // pixelAt counts y from the bottom, so y 390 is row 479 - 390 = 89 of the capture. The
        // spots are read before play can change the picture.
        run.statusPanel = pixelAt(capture, 620, 390);
        run.worldCell = pixelAt(capture, 100, 200);
        run.playerCell = pixelAt(capture, 336, 240);
        if (play)
            play(process);
        typeChar(process, 'q');
        run.status = waitForExit(process, 20000);
    }
    // Copied with or without a window, so that a failed start still has its console text to show.
    run.output = process.output;
    stopGame(process);
    return run;
}

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    // Moves on one character from each match, so overlapping ones count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

void expectOrderlyRun(const GameRun& run)
{
    ASSERT_TRUE(run.windowCame) << "no window; console:\n" << run.output;
    EXPECT_TRUE(near(run.statusPanel, WHITE)) << std::hex << run.statusPanel;
    EXPECT_FALSE(near(run.worldCell, CLEAR_COLOUR, 1)) << "the world view was not drawn";
    EXPECT_EQ(run.status, 0);
    const std::string end = "Cleaning Up ...\nDone\n";
    EXPECT_EQ(countOf(run.output, end), 1) << run.output;
    // With the count above, this means that the closing lines came once and nothing was printed
    // after them.
    EXPECT_TRUE(run.output.size() >= end.size() &&
                run.output.compare(run.output.size() - end.size(), end.size(), end) == 0)
        << run.output;
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, ".."))
                names.push_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order; sorted lists can be compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}

GameRun expectSaveRefused(const std::string& folder, const std::vector<uint8_t>& oldMap, const char* reason)
{
    std::vector<std::string> before = filesIn(folder);
    std::string line = std::string("The map was not saved to mymap.map: ") + reason + "\n";
    bool lineWhileRunning = false;
    GameRun run = runAndQuit(editorPath(), folder, [&](GameProcess& process) {
        typeChar(process, 'S');
        // The console is a pipe here: the line must come through at once,
        // not only when the editor ends and its output is flushed.
        lineWhileRunning = waitForOutput(process, line, 10000);
    });
    expectOrderlyRun(run);
    EXPECT_TRUE(lineWhileRunning) << "the not-saved line did not come while the editor ran";
    EXPECT_EQ(countOf(run.output, line), 1) << run.output;
    if (!oldMap.empty())
        EXPECT_TRUE(readBytes(folder + "/mymap.map") == oldMap) << "the old map was changed";
    EXPECT_EQ(filesIn(folder), before);
    return run;
}

std::vector<int> waitForProcesses(const std::vector<pid_t>& pids, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<int> status(pids.size(), -1);
    for (size_t running = pids.size(); running > 0 && std::chrono::steady_clock::now() < deadline;) {
        for (size_t k = 0; k < pids.size(); ++k) {
            int raw = 0;
            if (status[k] == -1 && waitpid(pids[k], &raw, WNOHANG) == pids[k]) {
                // An exit status is 0 to 255, so -1 is free to mark a child not yet collected.
                status[k] = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
                --running;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (size_t k = 0; k < pids.size(); ++k)
        if (status[k] == -1) {
            kill(-pids[k], SIGKILL);
            waitpid(pids[k], nullptr, 0);
        }
    return status;
}
