// The journey on the real game: a fixed script of real keys (a purchase, a
// rest, a fight from a fixed seed, a second rest, the town menu left open),
// ended by 'q', by the window's close button and by SIGTERM in turn; after
// each end the next start shows the very frame the last one showed, but for
// the clock's text. And --new-game, and a journey that cannot go on.
#include "gameProcess.h"
#include "gameRuns.h"
#include "testGame.h"

#include "rules/rules.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint32_t> Capture;

const std::vector<std::string> keepJourney = {"--journey", "--seed=6"};

// Plain ground around the start, Brighton one cell left of it, forest
// beyond, mountains at (400, 400): every turn off the town may meet a slime.
void writeWorld(const std::string& folder)
{
    std::vector<uint8_t> map(MAP_BYTES, TILE_FOREST);
    for (int x = 505; x < 516; ++x)
        for (int y = 495; y < 504; ++y)
            map[y * 1000 + x] = TILE_PLAIN1;
    map[499 * 1000 + 509] = TILE_TOWN;
    map[400 * 1000 + 400] = TILE_MOUNTAINS;
    writeBytes(folder + "/mymap.map", map);
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The panels of the menus, in window pixels from the bottom: the combat menu
// (two lines) and the town menu (three) share their left edge and their top,
// and only the town's reaches down to y 280.
bool white(const Capture& c, int x, int y)
{
    return pixelAt(c, x, y) == WHITE;
}
bool fightShown(GameProcess& g)
{
    Capture c = captureWindow(g);
    return white(c, 75, 370) && !white(c, 75, 285);
}
bool townShown(GameProcess& g)
{
    Capture c = captureWindow(g);
    return white(c, 75, 370) && white(c, 75, 285);
}

// Rounds with the 'k' key first (the monster stands at 0 hit points and
// falls to the next blow that lands) until the fight is over.
void winFight(GameProcess& g)
{
    for (int round = 0; round < 30 && fightShown(g); ++round) {
        typeChar(g, 'k');
        pressKeysym(g, XK_Return);
    }
    ASSERT_FALSE(fightShown(g)) << "the fight did not end";
}

// The script: into Brighton, a stick bought, a rest until evening, walks on
// the plain until a slime comes and the fight is won, back to the town, a
// rest until the next morning, and the town menu opened again by a turn in
// place.
void playScript(GameProcess& g)
{
    pressKeysym(g, XK_Left);
    ASSERT_TRUE(townShown(g));
    pressKeysym(g, XK_Down);     // Buy
    pressKeysym(g, XK_Return);
    for (int line = SHOP_TOP_LINE; line > 6; --line)
        pressKeysym(g, XK_Down);   // down to the stick (line 6), 10 gold
    pressKeysym(g, XK_Return);
    for (int k = 0; k < 6; ++k)
        pressKeysym(g, XK_Down);   // Exit
    pressKeysym(g, XK_Return);
    pressKeysym(g, XK_Up);       // Rest
    pressKeysym(g, XK_Return);
    ASSERT_FALSE(townShown(g));

    int x = 509;
    bool fought = false;
    for (int step = 0; step < 60 && !fought; ++step) {
        int dx = x < 512 ? 1 : -1;
        pressKeysym(g, dx > 0 ? XK_Right : XK_Left);
        x += dx;
        fought = fightShown(g);
    }
    ASSERT_TRUE(fought) << "no slime in 60 turns";
    winFight(g);
    while (x > 509) {
        pressKeysym(g, XK_Left);
        x -= 1;
        if (fightShown(g))
            winFight(g);
    }
    ASSERT_TRUE(townShown(g));
    pressKeysym(g, XK_Return);   // Rest again: the next morning
    ASSERT_FALSE(townShown(g));
    pressKeysym(g, XK_F1);       // a turn in place opens the town menu again
    ASSERT_TRUE(townShown(g));
}

// Two frames alike but for the clock's panel at the top left, whose minutes
// run with real time. Returns the number of pixels that differ.
int differences(const Capture& a, const Capture& b)
{
    int differ = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (!(x < 200 && y >= 440) && pixelAt(a, x, y) != pixelAt(b, x, y))
                ++differ;
    return differ;
}

struct Ending {
    const char* name;
    std::function<void(GameProcess&)> end;
};

TEST(Journey, EveryEndResumesTheFrameItLeft)
{
    std::string folder = makeWorkFolder("journey");
    copyShippedTextures(folder);
    writeWorld(folder);
    GameProcess g;
    ASSERT_TRUE(startGame(g, gamePath(), folder, 15000, keepJourney));
    Capture fresh = captureWindow(g);
    playScript(g);
    if (HasFatalFailure()) {
        stopGame(g);
        return;
    }
    Capture last = captureWindow(g);
    EXPECT_GT(differences(fresh, last), 1000) << "the script changed nothing on screen";

    const Ending endings[] = {
        {"the quit key", [](GameProcess& p) { typeChar(p, 'q'); }},
        {"the window's close button", [](GameProcess& p) { closeWindow(p); }},
        {"SIGTERM", [](GameProcess& p) { kill(p.pid, SIGTERM); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        last = captureWindow(g);
        ending.end(g);
        EXPECT_EQ(waitForExit(g), 0);
        EXPECT_EQ(g.output, "Cleaning Up ...\nDone\n");
        stopGame(g);
        std::string journey = slurp(folder + "/journey.txt");
        EXPECT_NE(journey.find("attack 2\n"), std::string::npos) << journey;
        EXPECT_NE(journey.find("day 2\n"), std::string::npos) << journey;
        EXPECT_NE(journey.find("town-menu open 2\n"), std::string::npos) << journey;
        EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"journey.txt", "mymap.map", "textures"}));

        g = GameProcess();
        ASSERT_TRUE(startGame(g, gamePath(), folder, 15000, keepJourney));
        Capture first = captureWindow(g);
        EXPECT_EQ(differences(last, first), 0);
    }
    typeChar(g, 'q');
    EXPECT_EQ(waitForExit(g), 0);
    stopGame(g);
}

TEST(Journey, ANewGameStartsAfreshAndAnImpossibleJourneyIsSetAside)
{
    std::string folder = makeWorkFolder("journey-new");
    copyShippedTextures(folder);
    writeWorld(folder);

    // The picture of a fresh game, from the program run by hand.
    GameProcess plain;
    ASSERT_TRUE(startGame(plain, gamePath(), folder));
    Capture fresh = captureWindow(plain);
    typeChar(plain, 'q');
    EXPECT_EQ(waitForExit(plain), 0);
    stopGame(plain);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"mymap.map", "textures"}));

    const std::string journey =
        "Vale-6 journey 1\nday 4\ntime 12:30\nplace 511 500\nhit-points 3 of 12\ngold 77\nattack 4\n"
        "defense 2\ndragons-slain blue\ntown-menu closed 2\nshop-menu closed 7\nfight none\n"
        "fight-choice 1\ndefending 0\nmessage a\nmessage b\nmessage c\nend\n";
    writeBytes(folder + "/journey.txt", std::vector<uint8_t>(journey.begin(), journey.end()));

    // --new-game: the fresh game, the old journey still there until the end
    // writes the new one.
    std::vector<std::string> fresher = keepJourney;
    fresher.push_back("--new-game");
    GameProcess g;
    ASSERT_TRUE(startGame(g, gamePath(), folder, 15000, fresher));
    EXPECT_EQ(differences(fresh, captureWindow(g)), 0);
    EXPECT_EQ(slurp(folder + "/journey.txt"), journey);
    typeChar(g, 'q');
    EXPECT_EQ(waitForExit(g), 0);
    stopGame(g);
    EXPECT_NE(slurp(folder + "/journey.txt").find("gold 10\n"), std::string::npos);

    // The same journey resumed, then made impossible: a new game and one line.
    writeBytes(folder + "/journey.txt", std::vector<uint8_t>(journey.begin(), journey.end()));
    g = GameProcess();
    ASSERT_TRUE(startGame(g, gamePath(), folder, 15000, keepJourney));
    EXPECT_GT(differences(fresh, captureWindow(g)), 1000) << "the journey did not go on";
    typeChar(g, 'q');
    EXPECT_EQ(waitForExit(g), 0);
    stopGame(g);

    std::string walled = journey;
    walled.replace(walled.find("place 511 500"), 13, "place 400 400");
    writeBytes(folder + "/journey.txt", std::vector<uint8_t>(walled.begin(), walled.end()));
    g = GameProcess();
    ASSERT_TRUE(startGame(g, gamePath(), folder, 15000, keepJourney));
    EXPECT_EQ(differences(fresh, captureWindow(g)), 0);
    typeChar(g, 'q');
    EXPECT_EQ(waitForExit(g), 0);
    stopGame(g);
    EXPECT_EQ(g.output, "The journey in journey.txt cannot go on (the player's cell 400 400 can no longer be "
                        "entered); it is kept as journey.txt.unusable and a new game starts.\n"
                        "Cleaning Up ...\nDone\n");
    EXPECT_EQ(slurp(folder + "/journey.txt.unusable"), walled);
    EXPECT_NE(slurp(folder + "/journey.txt").find("day 1\n"), std::string::npos);
}

// SIGKILL at random moments of a burst of rests, each of which writes the
// journey: after every kill the file is the journey from before the start or
// one the game wrote since, always whole, and at most one temporary file of
// a write cut short is left. The moments come from a fixed seed;
// VALE6_JOURNEY_KILLS=n makes n kills (30 by default).
TEST(Journey, AKillDuringAWriteLeavesTheOldJourneyOrTheNewWhole)
{
    const char* given = std::getenv("VALE6_JOURNEY_KILLS");
    const int kills = given && *given ? std::max(1, std::atoi(given)) : 30;
    std::string folder = makeWorkFolder("journey-kill");
    writeWorld(folder);
    // The first journey: the player in Brighton, its menu open.
    GameProcess g;
    ASSERT_TRUE(startGame(g, gamePath(), folder, 15000, keepJourney));
    pressKeysym(g, XK_Left);
    typeChar(g, 'q');
    ASSERT_EQ(waitForExit(g), 0);
    stopGame(g);

    // The test reads each journey as the game would, against the same world.
    loadMap((folder + "/mymap.map").c_str());
    auto whole = [](const std::string& text) {
        game = gameStartValues;
        forgetJourney();
        return readJourney(text);
    };
    std::mt19937 rng(2412);
    std::uniform_int_distribution<int> killDelayMs(0, 120);
    int changed = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        std::string before = slurp(folder + "/journey.txt");
        ASSERT_EQ(whole(before), "");
        g = GameProcess();
        ASSERT_TRUE(startGame(g, gamePath(), folder, 15000, keepJourney));
        // Rests queued at once: Enter rests and writes, F1 (a turn in place)
        // opens the town menu again.
        Display* display = (Display*)g.display;
        XSetInputFocus(display, g.window, RevertToParent, CurrentTime);
        for (int rest = 0; rest < 12; ++rest)
            for (KeySym key : {XK_Return, XK_F1}) {
                KeyCode code = XKeysymToKeycode(display, key);
                XTestFakeKeyEvent(display, code, True, CurrentTime);
                XTestFakeKeyEvent(display, code, False, CurrentTime);
            }
        XSync(display, False);
        // The experiment itself: the kill at a moment drawn from the seed.
        std::this_thread::sleep_for(std::chrono::milliseconds(killDelayMs(rng)));
        ASSERT_EQ(kill(g.pid, SIGKILL), 0);
        stopGame(g);

        std::string now = slurp(folder + "/journey.txt");
        EXPECT_EQ(whole(now), "") << now;
        changed += now != before;
        int temporaries = 0;
        for (const std::string& name : filesIn(folder))
            if (name != "mymap.map" && name != "journey.txt") {
                EXPECT_EQ(name.rfind("journey.txt.saving-", 0), 0u) << "unexpected file " << name;
                ++temporaries;
            }
        EXPECT_LE(temporaries, 1) << "temporary files pile up";
    }
    // Reported, not asserted: how many kills came after a write depends on
    // the machine's speed as much as on the seed.
    std::printf("%d kills, %d after a new journey was written\n", kills, changed);
    releaseMap();
}

}  // namespace
