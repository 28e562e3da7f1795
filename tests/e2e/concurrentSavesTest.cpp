// Saves into one map file from several programs at once: two real editors
// saving 200 times each, and three map imports run 150 times each. Every
// save must succeed (none may take another's temporary file for a leftover
// and remove it while it is still being written), the file must end as one
// of the maps that were saved, whole, and no temporary file may be left.
//
// The maps come from a seed, fixed unless VALE6_SAVES_SEED gives another,
// so that a failing run can be repeated. VALE6_SAVES_ROUNDS=n makes each
// editor save n times and each import loop run 3n/4 times (the sanitizer run
// plays fewer rounds, each checked the same).
#include "gameProcess.h"
#include "gameRuns.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

unsigned seedOfRun()
{
    const char* given = std::getenv("VALE6_SAVES_SEED");
    unsigned seed = given ? (unsigned)std::strtoul(given, nullptr, 10) : 20261224u;
    std::printf("seed %u (VALE6_SAVES_SEED=%u repeats this run)\n", seed, seed);
    return seed;
}

int savesPerEditor()
{
    const char* given = std::getenv("VALE6_SAVES_ROUNDS");
    long rounds = given && *given ? std::strtol(given, nullptr, 10) : 200;
    return (int)std::max(10L, rounds);
}

// A map of walkable ground codes, different from any other the seed makes
// in nearly every cell, and never all 0 (the editor's new map).
std::vector<uint8_t> seededMap(std::mt19937& rng)
{
    std::vector<uint8_t> map(MAP_BYTES);
    for (uint8_t& b : map)
        b = (uint8_t)(11 + rng() % 6);
    // The named towns where they stand, so that the import takes the map as
    // a world to play.
    for (const FixedPlace& p : fixedPlaces)
        if (p.kind == PLACE_TOWN || p.kind == PLACE_CASTLE)
            map[p.y * MAP_SIDE + p.x] = p.kind == PLACE_TOWN ? TILE_TOWN : TILE_CASTLE;
    return map;
}

// Names in folder other than the ones given: what the saves left behind.
std::vector<std::string> othersIn(const std::string& folder, const std::vector<std::string>& known)
{
    std::vector<std::string> left;
    for (const std::string& name : filesIn(folder)) {
        bool isKnown = false;
        for (const std::string& k : known)
            isKnown = isKnown || name == k;
        if (!isKnown)
            left.push_back(name);
    }
    return left;
}

// A key typed into one window, sent to it directly: both editors share the
// test's X server, whose keyboard focus is one window's only.
void sendKey(GameProcess& game, KeySym keysym, unsigned state)
{
    Display* display = (Display*)game.display;
    XKeyEvent key = {};
    key.display = display;
    key.window = game.window;
    key.root = DefaultRootWindow(display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, keysym);
    key.state = state;
    key.type = KeyPress;
    XSendEvent(display, game.window, True, KeyPressMask, (XEvent*)&key);
    key.type = KeyRelease;
    XSendEvent(display, game.window, True, KeyReleaseMask, (XEvent*)&key);
}

}  // namespace

TEST(ConcurrentSaves, TwoEditorsSavingOneMapTwoHundredTimesEachAllSucceed)
{
    std::mt19937 rng(seedOfRun());
    std::string folder = makeWorkFolder("concurrent-editors");
    copyShippedTextures(folder);
    std::vector<uint8_t> loaded = seededMap(rng), empty(MAP_BYTES, 0);
    writeBytes(folder + "/mymap.map", loaded);

    GameProcess first, second;
    ASSERT_TRUE(startGame(first, editorPath(), folder));
    ASSERT_TRUE(startGame(second, editorPath(), folder));
    // The first saves a new empty map, the second the map it loaded.
    sendKey(first, XK_m, ShiftMask);
    const int SAVES = savesPerEditor();
    // Both queues are filled in turns, a few saves at a time, so that the
    // two editors save through the same stretch of time.
    for (int done = 0; done < SAVES; done += 10)
        for (GameProcess* editor : {&first, &second}) {
            for (int k = 0; k < 10; ++k)
                sendKey(*editor, XK_s, ShiftMask);
            XFlush((Display*)editor->display);
        }
    // Each editor handles its keys in order: its 'q' comes after its saves.
    for (GameProcess* editor : {&first, &second}) {
        sendKey(*editor, XK_q, 0);
        XFlush((Display*)editor->display);
    }
    for (GameProcess* editor : {&first, &second}) {
        EXPECT_EQ(waitForExit(*editor, 60000), 0);
        EXPECT_EQ(editor->output, "Cleaning Up ...\nDone\n") << "a save failed";
        stopGame(*editor);
    }
    std::vector<uint8_t> now = readBytes(folder + "/mymap.map");
    EXPECT_TRUE(now == empty || now == loaded) << "the map is none of the saved ones (" << now.size() << " bytes)";
    EXPECT_EQ(othersIn(folder, {"mymap.map", "textures"}), std::vector<std::string>{});
}

#ifdef VALE6_MAP_TOOL
// vale6-map import, run in three loops at once, each importing a map of
// its own into the same file.
TEST(ConcurrentSaves, ThreeImportsIntoOneFileAllSucceed)
{
    std::mt19937 rng(seedOfRun());
    std::string folder = makeWorkFolder("concurrent-imports");
    const int IMPORTERS = 3, IMPORTS = savesPerEditor() * 3 / 4;
    std::vector<std::vector<uint8_t>> maps;
    // The export's kit beside the maps, shared by all three.
    std::vector<std::string> known = {"out.map", "rules.txt", "vale6-rules", "vale6-tiles", "vale6.tsx"};
    for (int k = 0; k < IMPORTERS; ++k) {
        maps.push_back(seededMap(rng));
        std::string name = "in" + std::to_string(k);
        writeBytes(folder + "/" + name + ".map", maps.back());
        std::string command = "cd '" + folder + "' && '" VALE6_MAP_TOOL "' export " + name + ".map " + name +
                              ".tmx --textures '" + sourceDir() + "/textures' --encoding zlib";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (const char* made : {".map", ".tmx", ".err"})
            known.push_back(name + made);
    }

    // Each loop counts its failed imports into its .err file, with what
    // they said.
    std::vector<pid_t> loops;
    for (int k = 0; k < IMPORTERS; ++k) {
        std::string name = "in" + std::to_string(k);
        std::string loop = "cd '" + folder + "' && : > " + name + ".err && i=0; while [ $i -lt " +
                           std::to_string(IMPORTS) + " ]; do '" VALE6_MAP_TOOL "' import " + name +
                           ".tmx out.map 2>>" + name + ".err || echo \"import $i failed\" >>" + name +
                           ".err; i=$((i+1)); done";
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", loop.c_str(), (char*)nullptr);
            _exit(127);
        }
        loops.push_back(pid);
    }
    std::vector<int> status = waitForProcesses(loops, 120000);
    for (int k = 0; k < IMPORTERS; ++k) {
        EXPECT_EQ(status[k], 0) << "loop " << k << " did not finish";
        std::vector<uint8_t> said = readBytes(folder + "/in" + std::to_string(k) + ".err");
        EXPECT_EQ(std::string(said.begin(), said.end()), "") << "loop " << k;
    }
    std::vector<uint8_t> now = readBytes(folder + "/out.map");
    bool isOne = false;
    for (const std::vector<uint8_t>& map : maps)
        isOne = isOne || now == map;
    EXPECT_TRUE(isOne) << "the map is none of the imported ones (" << now.size() << " bytes)";
    EXPECT_EQ(othersIn(folder, known), std::vector<std::string>{});
}
#endif
