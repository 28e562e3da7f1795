// The real editor killed with SIGKILL at random moments while it saves, a few
// hundred times. Each run loads a map of its own, gets a burst of real X
// events (a new empty map, clicks, cell steps, and a save after each edit)
// queued at once, and is killed after a random delay about as long as those
// saves take. After every kill "mymap.map" must be a whole map, the one from
// before the saves or one the editor saved; never a mixture, never short.
// A save cut short may leave its temporary file behind, but never more than
// one: the next save removes it. The kills that left one show that they
// landed inside a save.
//
// Each editor start takes most of a second, so the starts are shared among a
// few workers, each this same test program on a virtual X server of its own
// (input focus is one per server) with its own folder.
#include "gameProcess.h"
#include "gameRuns.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const int WORKERS = 4;
const int STARTS_PER_WORKER = 55;   // 220 kills in all
const int LONGEST_KILL_DELAY_MS = 250;
const char* const WORKER_FOLDER = "VALE6_CRASH_WORKER_FOLDER";
const char* const WORKER_SEED = "VALE6_CRASH_WORKER_SEED";

struct Tally {
    int kills = 0;
    int oldMap = 0;       // killed before its first save was renamed into place
    int savedMap = 0;     // killed after a save
    int leftBehind = 0;   // killed inside a save: its temporary file was left
};

// --- one worker ----------------------------------------------------------------

// Queues a typed character with the X server without waiting for the editor
// to act on it, so that a whole burst of edits and saves is already on its
// way when the killer's delay starts.
void queueChar(Display* display, char c)
{
    KeySym keysym = (KeySym)(unsigned char)c;
    KeyCode code = XKeysymToKeycode(display, keysym);
    ASSERT_NE(code, 0) << c;
    bool shift = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
}

void queueEditsAndSaves(GameProcess& editor)
{
    Display* display = (Display*)editor.display;
    XSetInputFocus(display, editor.window, RevertToParent, CurrentTime);
    // A new empty map, unlike the loaded one in every cell, saved first.
    queueChar(display, 'M');
    queueChar(display, 'S');
    for (int round = 0; round < 4; ++round) {
        // A left click puts the cursor on the cell under the pointer and
        // paints it; ']' steps that one cell's code.
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        queueChar(display, ']');
        queueChar(display, 'S');
        queueChar(display, ']');
        queueChar(display, 'S');
    }
    XSync(display, False);
}

// A map the editor's saves cannot produce: no cell of it is 0.
std::vector<uint8_t> loadedMap(std::mt19937& rng)
{
    std::vector<uint8_t> map(MAP_BYTES);
    for (uint8_t& b : map)
        b = (uint8_t)(11 + rng() % 6);
    return map;
}

// The temporary files in the folder; anything else but the map and the
// images is a failure.
std::vector<std::string> temporariesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : filesIn(folder)) {
        if (name == "mymap.map" || name == "textures")
            continue;
        EXPECT_EQ(name.rfind("mymap.map.saving-", 0), 0u) << "unexpected file " << name;
        names.push_back(name);
    }
    return names;
}

// Plays in base/play; its log and its tally go to base.
void runWorker(const std::string& base, unsigned seed)
{
    std::string folder = base + "/play";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> killDelay(0, LONGEST_KILL_DELAY_MS);
    copyShippedTextures(folder);
    Tally tally;
    for (int start = 0; start < STARTS_PER_WORKER; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        std::vector<std::string> leftBefore = temporariesIn(folder);
        std::vector<uint8_t> old = loadedMap(rng);
        writeBytes(folder + "/mymap.map", old);

        GameProcess editor;
        ASSERT_TRUE(startGame(editor, editorPath(), folder, 30000)) << editor.output;
        movePointer(editor, 100 + start % 7 * 64, 100);
        queueEditsAndSaves(editor);
        // The experiment itself: a kill at a random moment of the burst.
        std::this_thread::sleep_for(std::chrono::milliseconds(killDelay(rng)));
        ASSERT_EQ(kill(editor.pid, SIGKILL), 0);
        stopGame(editor);
        ++tally.kills;

        std::vector<uint8_t> now = readBytes(folder + "/mymap.map");
        ASSERT_EQ(now.size(), (size_t)MAP_BYTES) << "a map cut short";
        if (now == old) {
            ++tally.oldMap;
        } else {
            // What the editor saves: the empty map, with at most the one
            // cell under the pointer painted or stepped.
            ASSERT_LE(MAP_BYTES - std::count(now.begin(), now.end(), 0), 1) << "a mixture of two maps";
            ++tally.savedMap;
        }
        std::vector<std::string> left = temporariesIn(folder);
        ASSERT_LE(left.size(), 1u) << "temporary files pile up";
        // A name that was not there before this start is this kill's.
        if (!left.empty() && left != leftBefore)
            ++tally.leftBehind;
    }

    // One more save, in peace, removes whatever an earlier one left.
    GameProcess editor;
    ASSERT_TRUE(startGame(editor, editorPath(), folder, 30000));
    typeChar(editor, 'M');
    typeChar(editor, 'S');
    EXPECT_TRUE(waitUntil(editor, [&] { return readBytes(folder + "/mymap.map") == std::vector<uint8_t>(MAP_BYTES, 0); }));
    typeChar(editor, 'q');
    EXPECT_EQ(waitForExit(editor), 0);
    stopGame(editor);
    EXPECT_TRUE(temporariesIn(folder).empty());

    std::ofstream(base + "/tally") << tally.kills << ' ' << tally.oldMap << ' ' << tally.savedMap << ' '
                                     << tally.leftBehind << '\n';
}

// --- the workers together ---------------------------------------------------------

std::string thisProgram()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n < 0 ? std::string() : std::string(path, (size_t)n);
}

// Starts this test program as one worker under its own virtual X server, in
// a process group of its own so that a worker that hangs can be ended whole.
pid_t startWorker(const std::string& folder, unsigned seed)
{
    std::string program = thisProgram(), xvfb = sourceDir() + "/tests/support/with-xvfb.sh";
    std::string filter = "--gtest_filter=" + std::string(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                         "." + testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string log = folder + "/log";
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        setenv(WORKER_FOLDER, folder.c_str(), 1);
        setenv(WORKER_SEED, std::to_string(seed).c_str(), 1);
        // The software renderer's threads would otherwise crowd a shared machine.
        setenv("LP_NUM_THREADS", "1", 1);
        if (!freopen(log.c_str(), "w", stdout) || dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            _exit(126);
        execl(xvfb.c_str(), xvfb.c_str(), program.c_str(), filter.c_str(), (char*)nullptr);
        _exit(127);
    }
    return pid;
}

TEST(CrashSave, AKillAtAnyMomentLeavesTheOldMapOrTheNew)
{
    if (const char* folder = std::getenv(WORKER_FOLDER)) {
        runWorker(folder, (unsigned)std::strtoul(std::getenv(WORKER_SEED), nullptr, 10));
        return;
    }

    unsigned seed = std::getenv("VALE6_CRASH_SEED") ? (unsigned)std::strtoul(std::getenv("VALE6_CRASH_SEED"), nullptr, 10)
                                                     : std::random_device()();
    std::printf("seed %u (VALE6_CRASH_SEED=%u repeats this run)\n", seed, seed);
    std::fflush(stdout);   // before the workers inherit the buffer
    std::vector<std::string> folders;
    std::vector<pid_t> workers;
    for (int k = 0; k < WORKERS; ++k) {
        folders.push_back(makeWorkFolder("crashsave"));
        workers.push_back(startWorker(folders.back(), seed + (unsigned)k));
        ASSERT_GT(workers.back(), 0);
    }

    std::vector<int> status = waitForProcesses(workers, 400000);

    Tally total;
    bool allPassed = true;
    for (int k = 0; k < WORKERS; ++k) {
        Tally t;
        std::ifstream(folders[k] + "/tally") >> t.kills >> t.oldMap >> t.savedMap >> t.leftBehind;
        total.kills += t.kills;
        total.oldMap += t.oldMap;
        total.savedMap += t.savedMap;
        total.leftBehind += t.leftBehind;
        if (status[k] != 0) {
            allPassed = false;
            std::vector<uint8_t> log = readBytes(folders[k] + "/log");
            ADD_FAILURE() << "worker " << k << (status[k] == -1 ? " did not finish" : " failed")
                          << "; its folder is kept: " << folders[k] << "\n"
                          << std::string(log.begin(), log.end());
        }
    }
    std::printf("%d kills: %d left the old map, %d a saved one; %d landed inside a save and left its "
                "temporary file\n",
                total.kills, total.oldMap, total.savedMap, total.leftBehind);
    EXPECT_EQ(total.kills, WORKERS * STARTS_PER_WORKER);
    EXPECT_GT(total.leftBehind, 0) << "no kill landed inside a save";
    if (allPassed)
        for (const std::string& folder : folders)
            std::filesystem::remove_all(folder);
}

}  // namespace
