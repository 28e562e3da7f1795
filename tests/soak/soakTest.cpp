// Long play with random input: the real callbacks, the real frame in a real
// window and the real textures, driven by a seeded stream of events that
// walks, fights, shops, rests, dies, wins, paints and saves, game after game.
// After every single event the promises the game makes about its state are
// checked, and at the end the counts prove that the stream really reached
// fights, towns, purchases, deaths and victories.
//
// VALE6_SOAK_EVENTS raises (or lowers) the number of events per build for a
// longer run by hand; VALE6_SOAK_SEED changes the seed.
#include "glTestWindow.h"
#include "soakWorld.h"
#include "world/walking.h"
#include "testGame.h"

#include "editor/editor.h"
#include "render/render.h"
#include "rules/rules.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "world/world.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum EventKind {
    EV_ARROW,
    EV_OTHER_SPECIAL,   // F-keys, Home, Page Up ...
    EV_MODIFIER,        // Shift, Ctrl ... on their own
    EV_ENTER,
    EV_KILL_KEY,        // 'k'
    EV_OTHER_KEY,       // any other byte but the quit keys
    EV_STEP_KEY,        // '[' and ']'
    EV_SAVE,            // 'S'
    EV_FIT_SHORES,      // 's'
    EV_NEW_MAP,         // 'M'
    EV_MOVE_INSIDE,
    EV_MOVE_OUTSIDE,
    EV_BUTTON,
    EV_DRAG_MOTION,
    EV_KIND_COUNT
};

const char* const eventNames[EV_KIND_COUNT] = {
    "arrow keys", "other special keys", "modifier keys", "Enter", "'k'", "other keys",
    "'[' and ']'", "'S'", "'s'", "'M'", "moves inside", "moves outside", "button events",
    "drag motions",
};

struct SoakCounts {
    long events[EV_KIND_COUNT] = {};
    long totalEvents = 0;
    long frames = 0;
    long games = 0;
    long championGames = 0;
    long fights = 0;
    long dragonFights = 0;
    long deaths = 0;
    long victories = 0;
    long townVisits = 0;
    long shopVisits = 0;
    long purchases = 0;
    long refusals = 0;
    long rests = 0;
    long treasures = 0;
    long arrivals = 0;
    long savesChecked = 0;
    long clockWraps = 0;
};

// What one test program shares: the working folder with textures/, the
// world file, and the texture names that start-up loading produced.
struct SoakSetup {
    std::string folder;
    std::string worldPath;
    GameState textures;   // only the texture fields are used
    // Guides to the goals of a walk: the two dragons, then the named towns.
    std::vector<int> guides[2 + NAMED_TOWN_COUNT];
    int goalX[2 + NAMED_TOWN_COUNT], goalY[2 + NAMED_TOWN_COUNT];
    bool ready = false;
};

SoakSetup setup;

void restoreTextures()
{
    std::memcpy(game.tileTextures, setup.textures.tileTextures, sizeof game.tileTextures);
    game.tileTypeCount = setup.textures.tileTypeCount;
    game.playerTexture = setup.textures.playerTexture;
    game.balloonTexture = setup.textures.balloonTexture;
    game.clockBackTexture = setup.textures.clockBackTexture;
}

void prepareSoak()
{
    if (setup.ready)
        return;
    openTestWindow();
    setup.folder = sharedTestFolder("soak");   // both builds' tests work in it
    ASSERT_EQ(chdir(setup.folder.c_str()), 0);
    ASSERT_EQ(symlink(VALE6_SOURCE_DIR "/textures", "textures"), 0);

    // The shipped world when there is one, else one of our own.
    setup.worldPath = setup.folder + "/world.map";
    std::string shipped = VALE6_SOURCE_DIR "/mymap.map";
    if (access(shipped.c_str(), R_OK) == 0)
        setup.worldPath = shipped;
    else
        ASSERT_TRUE(writeSoakWorld(setup.worldPath, 20240607u));

    resetGame();
    loadMap(setup.worldPath.c_str());
    int start = game.playerY * MAP_SIDE + game.playerX;
    for (int g = 0; g < 2 + NAMED_TOWN_COUNT; ++g) {
        setup.goalX[g] = g == 0 ? game.blueDragonX : g == 1 ? game.greenDragonX : namedTowns[g - 2].x;
        setup.goalY[g] = g == 0 ? game.blueDragonY : g == 1 ? game.greenDragonY : namedTowns[g - 2].y;
        setup.guides[g] = walkDistances(mapTiles, setup.goalX[g], setup.goalY[g]);
        std::printf("Goal (%d, %d): %d steps from the start\n", setup.goalX[g], setup.goalY[g],
                    setup.guides[g][start]);
    }
    loadStartUpImages();
    ASSERT_EQ(game.tileTypeCount, TILE_CATALOGUE_SIZE);
    ASSERT_NE(game.playerTexture, 0u);
    for (int code = 0; code < TILE_CATALOGUE_SIZE; ++code)
        ASSERT_NE(game.tileTextures[code], 0u) << "the image of code " << code << " did not load";
    setup.textures = game;
    setup.ready = true;
}

bool isFlag(int v)
{
    return v == 0 || v == 1;
}

// Every promise about the state that holds between two callbacks. Returns
// what is broken, or an empty string.
std::string brokenInvariant(int editMode, bool pointerSynced)
{
    char why[200];
    auto broken = [&](const char* what) {
        std::snprintf(why, sizeof why, "%s (day %d %d:%02d, hp %d/%d, combat %d town %d shop %d over %d)",
                      what, game.day, game.hour, game.minute, game.playerHp, game.playerMaxHp,
                      game.inCombat, game.inTown, game.inShop, game.gameOver);
        return std::string(why);
    };
    if (game.hour < 0 || game.hour > 23)
        return broken("hour out of 0..23");
    if (game.minute < 0 || game.minute > 59)
        return broken("minute out of 0..59");
    if (game.day < 1)
        return broken("day below 1");
    if (!(game.playerHp > 0 || (game.playerHp == 0 && game.gameOver)))
        return broken("hit points neither above 0 nor exactly 0 after the end");
    if (!isFlag(game.inCombat) || !isFlag(game.inTown) || !isFlag(game.inShop) || !isFlag(game.gameOver) ||
        !isFlag(game.defending))
        return broken("a flag holds neither 0 nor 1");
    if (game.inShop && !game.inTown)
        return broken("the shop is open without the town menu");
    if (game.inShop && game.inCombat)
        return broken("the shop is open during a fight");
    if (game.combatChoice < 0 || game.combatChoice > COMBAT_TOP_LINE)
        return broken("combat selection out of range");
    if (game.townChoice < 0 || game.townChoice > TOWN_TOP_LINE)
        return broken("town selection out of range");
    if (game.shopChoice < 0 || game.shopChoice > SHOP_TOP_LINE)
        return broken("shop selection out of range");
    if (game.brushTile < 0 || game.brushTile > 255)
        return broken("brush out of 0..255");
    if (!mapTiles || mapWidth != MAP_SIDE || mapHeight != MAP_SIDE)
        return broken("the map is not 1000 x 1000 cells");
    if (game.gold < 0)
        return broken("gold below 0");
    if (game.editMode != editMode || game.terrainBlocks != 1)
        return broken("a build setting changed");
    if (game.gameOver != (fakeArrowKeysWithdrawn > 0))
        return broken("the arrow keys and the end of the game disagree");
    if (game.inCombat && game.monsterKind != 0 &&
        (game.monsterKind < TILE_SLIME_GREEN || game.monsterKind > TILE_SLIME_BLUE))
        return broken("a monster with no slime's image");
    if (pointerSynced && (game.pointerWorldX != game.playerX + game.pointerCellX - 10 ||
                          game.pointerWorldY != game.playerY + game.pointerCellY - 7))
        return broken("the pointer's map cell lags behind the player");
    for (const auto& line : game.messageLines)
        if (std::memchr(line, 0, sizeof line) == nullptr)
            return broken("a message line without its end");
    return std::string();
}

const uint32_t CLEAR_COLOUR = 0x80FF80;

// Drives one build for `target` events.
class SoakRun {
public:
    SoakRun(int editMode, uint32_t seed, SoakCounts& counts)
        : editMode(editMode), rng(seed), c(counts)
    {
        seedRandom(seed);
    }

    void run(long target)
    {
        newGame();
        while (c.totalEvents < target && !::testing::Test::HasFatalFailure()) {
            step();
            if (eventsSinceFrame >= framePeriod)
                frame();
            if ((game.gameOver && ++eventsAfterEnd > afterEndBudget) || eventsThisGame > gameBudget)
                newGame();
        }
    }

private:
    int editMode;
    std::mt19937 rng;
    SoakCounts& c;

    int goal = -1;   // index into setup.guides; -1 wanders
    bool pointerSynced = false;
    bool dragging = false;
    int heldButton = 0;
    int mouseX = 320, mouseY = 240;
    uint32_t clockMs = 0;
    long eventsThisGame = 0, gameBudget = 0;
    long eventsAfterEnd = 0, afterEndBudget = 0;
    int eventsSinceFrame = 0, framePeriod = 16;
    std::string lastEvents[8];
    long lastEventsAt = 0;

    int below(int n) { return (int)(rng() % (unsigned)n); }
    bool chance(int perMillion) { return below(1000000) < perMillion; }

    // A fresh game as the test support restores it, with the build's editor
    // setting, the world file reloaded and the textures of start-up. One game
    // in four is played by a champion, strong enough to slay the dragons,
    // since the shop's best sword never gets through a dragon's hide.
    void newGame()
    {
        resetGame();
        restoreTextures();
        game.editMode = editMode;
        loadMap(setup.worldPath.c_str());
        c.games += 1;
        eventsThisGame = 0;
        gameBudget = 1500 + below(3000);
        eventsAfterEnd = 0;
        afterEndBudget = 20 + below(200);
        pointerSynced = false;
        dragging = false;
        mouseX = 320;
        mouseY = 240;

        // Now and then the elapsed-time reading is close to its wrap.
        clockMs = below(4) == 0 ? 0x7FFFFFFFu - (uint32_t)below(200000) : 0;
        fakeElapsedMs = (int)clockMs;
        game.lastTickMs = fakeElapsedMs;

        bool champion = below(4) == 0;
        if (champion) {
            c.championGames += 1;
            game.attack = game.defense = 150;
            game.playerMaxHp = game.playerHp = 1000;
        }
        // Where the walk heads: a dragon (always, for a champion), a named
        // town, or nowhere.
        int roll = below(5);
        goal = champion ? below(2) : roll == 0 ? -1 : roll <= 2 ? below(2) : 2 + below(NAMED_TOWN_COUNT);
    }

    // A frame every 4 to 12 events: software rendering takes a msec or two a
    // frame, and input comes in bursts between frames in the real game too.
    void frame()
    {
        eventsSinceFrame = 0;
        framePeriod = 4 + below(9);
        // Mostly a steady 60 frames a second; sometimes a stall of seconds,
        // sometimes of hours.
        int roll = below(1000);
        uint32_t ms = roll < 980 ? 10 + below(30) : roll < 998 ? 1000 + below(10000) : 3600000u;
        uint32_t before = clockMs;
        clockMs += ms;
        if ((int32_t)before > 0 && (int32_t)clockMs < 0)
            c.clockWraps += 1;
        fakeElapsedMs = (int)clockMs;

        onDisplay();
        c.frames += 1;
        GLenum error = glGetError();
        ASSERT_EQ(error, (GLenum)GL_NO_ERROR) << "after frame " << c.frames;
        check("frame");
        if (c.frames % 997 == 0)
            checkPicture();
        if (c.frames % 200 == 0)
            glutMainLoopEvent();   // let the window take its own X events
    }

    // The frame is whole: the status panel, drawn after the world, shows its
    // white field and black border; and the world view covers the window, so
    // the clear colour does not show through it, unless a cell holds one of
    // the figure images (codes 17..21), which are partly transparent.
    void checkPicture()
    {
        EXPECT_TRUE(nearColour(readPixel(620, 390), 0xFFFFFF)) << "frame " << c.frames;
        EXPECT_TRUE(nearColour(readPixel(440, 430), 0x000000)) << "frame " << c.frames;
        for (int j = 2; j < 12; ++j)
            for (int i = 0; i < 20; ++i) {
                int code = getTile(game.playerX - 10 + i, game.playerY - 7 + j);
                if (code >= TILE_DRAGON_BLUE && code <= TILE_SLIME_BLUE)
                    return;
            }
        std::vector<uint32_t> view = readRegion(0, 64, 640, 320);
        long clear = 0;
        for (uint32_t p : view)
            clear += nearColour(p, CLEAR_COLOUR, 1);
        EXPECT_LT(clear, (long)view.size() / 100) << "frame " << c.frames << " shows the clear colour";
    }

    void check(const char* what)
    {
        lastEvents[lastEventsAt++ % 8] = what;
        std::string broken = brokenInvariant(editMode, pointerSynced);
        if (broken.empty())
            return;
        std::string recent;
        for (long k = lastEventsAt - 8; k < lastEventsAt; ++k)
            if (k >= 0)
                recent += std::string(" ") + lastEvents[k % 8] + ";";
        FAIL() << broken << " after event " << c.totalEvents << " of game " << c.games
               << "; last events:" << recent;
    }

    // One callback, counted and checked, with the outcomes it brought.
    template <typename Callback>
    void deliver(EventKind kind, const char* what, Callback callback)
    {
        GameState before = game;
        callback();
        c.events[kind] += 1;
        c.totalEvents += 1;
        eventsThisGame += 1;
        eventsSinceFrame += 1;
        countOutcomes(before, kind);
        check(what);
    }

    void countOutcomes(const GameState& before, EventKind kind)
    {
        if (!before.inCombat && game.inCombat) {
            c.fights += 1;
            c.dragonFights += game.monsterKind == 0;
        }
        if (!before.gameOver && game.gameOver) {
            if (game.dragonsLeft <= 0)
                c.victories += 1;
            else
                c.deaths += 1;
        }
        c.townVisits += !before.inTown && game.inTown && !before.inShop;
        c.shopVisits += !before.inShop && game.inShop;
        bool menuOpen = before.inCombat || before.inShop || before.inTown;
        if (kind == EV_ENTER && before.inShop && !before.inCombat && before.shopChoice != SHOP_EXIT)
            (game.gold < before.gold ? c.purchases : c.refusals) += 1;
        if (kind == EV_ENTER && before.inTown && !before.inShop && !before.inCombat &&
            before.townChoice == TOWN_REST)
            c.rests += 1;
        bool turn = (kind == EV_ARROW || kind == EV_OTHER_SPECIAL) && !menuOpen;
        if (turn) {
            pointerSynced = true;
            // Within a turn only a treasure pays gold.
            c.treasures += game.gold > before.gold;
            for (const NamedTown& town : namedTowns)
                c.arrivals += game.playerX == town.x && game.playerY == town.y;
        }
        if (kind == EV_MOVE_INSIDE || kind == EV_MOVE_OUTSIDE || kind == EV_DRAG_MOTION)
            pointerSynced = true;
    }

    bool arrowsWithdrawn() const { return fakeArrowKeysWithdrawn > 0; }

    // Seven times in ten the arrow that brings the goal one step nearer,
    // else (and without a goal or a way) any arrow.
    int steeredArrow()
    {
        int anyArrow = KEY_LEFT + below(4);
        if (goal < 0 || below(10) < 3)
            return anyArrow;
        const std::vector<int>& steps = setup.guides[goal];
        if (game.playerX < 0 || game.playerX >= MAP_SIDE || game.playerY < 0 || game.playerY >= MAP_SIDE)
            return anyArrow;
        int here = steps[game.playerY * MAP_SIDE + game.playerX];
        if (here <= 0)
            return anyArrow;
        static const int arrows[4][3] = {{KEY_LEFT, -1, 0}, {KEY_RIGHT, 1, 0}, {KEY_DOWN, 0, -1}, {KEY_UP, 0, 1}};
        for (const auto& a : arrows) {
            int x = game.playerX + a[1], y = game.playerY + a[2];
            if (x >= 0 && x < MAP_SIDE && y >= 0 && y < MAP_SIDE && steps[y * MAP_SIDE + x] == here - 1)
                return a[0];
        }
        return anyArrow;
    }

    void special(EventKind kind, const char* what, int key)
    {
        // Once the game has withdrawn the special-key callback, the windowing
        // library calls it no more.
        if (arrowsWithdrawn()) {
            key_(EV_ENTER, "Enter", 13);
            return;
        }
        deliver(kind, what, [&] { onSpecialKey(key, mouseX, mouseY); });
    }

    void key_(EventKind kind, const char* what, unsigned char key)
    {
        deliver(kind, what, [&] { onKey(key, mouseX, mouseY); });
    }

    void otherSpecial()
    {
        static const int keys[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 104, 105, 106, 107, 108, 109};
        special(EV_OTHER_SPECIAL, "other special key", keys[below((int)(sizeof keys / sizeof *keys))]);
    }

    void otherKey()
    {
        unsigned char key;
        do
            key = (unsigned char)below(256);
        while (key == 'Q' || key == 'q' || key == 'S' || key == 's' || key == 'M');
        key_(EV_OTHER_KEY, "other key", key);
    }

    void moveMouse(bool inside)
    {
        if (inside) {
            mouseX = below(640);
            mouseY = below(480);
        } else {
            // X delivers 16-bit coordinates; during a grab they reach far out.
            mouseX = below(4) == 0 ? below(65536) - 32768 : below(1040) - 200;
            mouseY = below(4) == 0 ? below(65536) - 32768 : below(880) - 200;
        }
        EventKind kind = inside ? EV_MOVE_INSIDE : EV_MOVE_OUTSIDE;
        deliver(kind, "move", [&] { onPassiveMotion(mouseX, mouseY); });
    }

    void button()
    {
        int b = below(10) < 8 ? below(3) : 3 + below(2);   // 3, 4: the wheel
        deliver(EV_BUTTON, "button down", [&] { onMouse(b, MOUSE_DOWN, mouseX, mouseY); });
        if (below(10) < 9)
            deliver(EV_BUTTON, "button up", [&] { onMouse(b, MOUSE_UP, mouseX, mouseY); });
    }

    // Press, a few motions cell by cell (sometimes off the window), release.
    void drag()
    {
        heldButton = below(3);
        deliver(EV_BUTTON, "drag press", [&] { onMouse(heldButton, MOUSE_DOWN, mouseX, mouseY); });
        for (int n = 2 + below(10); n > 0; --n) {
            mouseX += below(81) - 40;
            mouseY += below(81) - 40;
            deliver(EV_DRAG_MOTION, "drag motion", [&] { onMotion(mouseX, mouseY); });
        }
        deliver(EV_BUTTON, "drag release", [&] { onMouse(heldButton, MOUSE_UP, mouseX, mouseY); });
    }

    void save()
    {
        key_(EV_SAVE, "'S'", 'S');
        if (!editMode)
            return;
        // The file holds exactly the map in memory.
        FILE* file = std::fopen("mymap.map", "rb");
        ASSERT_NE(file, nullptr) << "'S' wrote no mymap.map";
        std::vector<unsigned char> bytes(MAP_CELLS + 1);
        size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        ASSERT_EQ(got, (size_t)MAP_CELLS);
        ASSERT_EQ(std::memcmp(bytes.data(), mapTiles, MAP_CELLS), 0) << "the saved map differs";
        c.savesChecked += 1;
    }

    void step()
    {
        // The rare and costly keys first: a save writes a million bytes, a
        // shore fit walks a million cells, a new map ends all walking.
        if (chance(300)) {
            save();
            return;
        }
        if (chance(200)) {
            key_(EV_FIT_SHORES, "'s'", 's');
            return;
        }
        if (chance(60)) {
            key_(EV_NEW_MAP, "'M'", 'M');
            return;
        }
        int roll = below(100);
        if (game.inCombat || game.inShop || game.inTown) {
            if (roll < 34)
                key_(EV_ENTER, "Enter", 13);
            else if (roll < 50)
                special(EV_ARROW, "UP", KEY_UP);
            else if (roll < 70)
                special(EV_ARROW, "DOWN", KEY_DOWN);
            else if (roll < 73)
                special(EV_ARROW, "LEFT/RIGHT", below(2) ? KEY_LEFT : KEY_RIGHT);
            else if (roll < 75)
                otherSpecial();
            else if (roll < 79)
                key_(EV_KILL_KEY, "'k'", 'k');
            else if (roll < 83)
                otherKey();
            else if (roll < 91)
                moveMouse(below(5) != 0);
            else if (roll < 96)
                button();
            else if (roll < 98)
                key_(EV_STEP_KEY, "'['/']'", below(2) ? '[' : ']');
            else
                drag();
            return;
        }
        if (roll < 52)
            special(EV_ARROW, "arrow", steeredArrow());
        else if (roll < 55)
            otherSpecial();
        else if (roll < 57)
            special(EV_MODIFIER, "modifier", KEY_FIRST_MODIFIER + below(KEY_LAST_MODIFIER - KEY_FIRST_MODIFIER + 1));
        else if (roll < 60)
            key_(EV_ENTER, "Enter", 13);
        else if (roll < 62)
            key_(EV_KILL_KEY, "'k'", 'k');
        else if (roll < 67)
            otherKey();
        else if (roll < 79)
            moveMouse(below(6) != 0);
        else if (roll < 87)
            button();
        else if (roll < 92)
            drag();
        else
            key_(EV_STEP_KEY, "'['/']'", below(2) ? '[' : ']');
    }
};

long soakEvents()
{
    const char* text = std::getenv("VALE6_SOAK_EVENTS");
    long n = text ? std::atol(text) : 0;
    return n > 0 ? n : 100000;
}

uint32_t soakSeed(uint32_t fallback)
{
    const char* text = std::getenv("VALE6_SOAK_SEED");
    return text ? (uint32_t)std::strtoul(text, nullptr, 10) : fallback;
}

void report(const char* build, const SoakCounts& c)
{
    std::printf("Soak of the %s: %ld events in %ld games (%ld by a champion), %ld frames, %ld clock wraps\n",
                build, c.totalEvents, c.games, c.championGames, c.frames, c.clockWraps);
    std::printf("  events:");
    for (int k = 0; k < EV_KIND_COUNT; ++k)
        std::printf("%s %s %ld", k ? "," : "", eventNames[k], c.events[k]);
    std::printf("\n  outcomes: %ld fights (%ld with a dragon), %ld deaths, %ld victories, %ld town visits, "
                "%ld shop visits, %ld purchases, %ld refusals, %ld rests, %ld treasures, %ld arrivals, "
                "%ld saves checked\n",
                c.fights, c.dragonFights, c.deaths, c.victories, c.townVisits, c.shopVisits, c.purchases,
                c.refusals, c.rests, c.treasures, c.arrivals, c.savesChecked);
    std::fflush(stdout);
}

// The stream must have reached every part of the game, or the soak tested
// less than it claims. The floors of what grows with the run are set for
// 100,000 events and scale with a shorter run (the sanitizer build plays
// fewer).
void expectEverythingHappened(const SoakCounts& c, long target)
{
    auto floor = [&](long atFullLength) { return std::max(1L, atFullLength * std::min(target, 100000L) / 100000); };
    EXPECT_GE(c.totalEvents, target);
    EXPECT_GE(c.frames, floor(5000));
    EXPECT_GE(c.games, floor(10));
    EXPECT_GE(c.fights, floor(100));
    EXPECT_GE(c.dragonFights, 1);
    EXPECT_GE(c.deaths, 1);
    EXPECT_GE(c.victories, 1);
    EXPECT_GE(c.townVisits, floor(10));
    EXPECT_GE(c.shopVisits, 1);
    EXPECT_GE(c.purchases, 1);
    EXPECT_GE(c.refusals, 1);
    EXPECT_GE(c.rests, 1);
    EXPECT_GE(c.treasures, 1);
    EXPECT_GE(c.arrivals, 1);
    EXPECT_GE(c.clockWraps, 1);
    for (int k = 0; k < EV_KIND_COUNT; ++k)
        EXPECT_GE(c.events[k], 1) << eventNames[k];
}

TEST(Soak, GameBuildSurvivesLongRandomPlay)
{
    prepareSoak();
    ASSERT_FALSE(HasFatalFailure());
    SoakCounts counts;
    long target = soakEvents();
    SoakRun(0, soakSeed(7001), counts).run(target);
    report("game build", counts);
    expectEverythingHappened(counts, target);
}

TEST(Soak, EditorBuildSurvivesLongRandomPlay)
{
    prepareSoak();
    ASSERT_FALSE(HasFatalFailure());
    SoakCounts counts;
    long target = soakEvents();
    SoakRun(1, soakSeed(9001), counts).run(target);
    report("editor build", counts);
    expectEverythingHappened(counts, target);
    EXPECT_GE(counts.savesChecked, 1);
}

}  // namespace
