// Playing the real game: walk into a town, rest at the inn, go shopping and
// quit, and die in a fight, with real key events, checking what the window
// shows after each step.
//
// The map is black but for the start cell and the town of Brighton beside
// it, so the only turns are a step onto the town and a turn in place there:
// no random encounter can spoil the run. The work folder has no images, so
// every cell of the map is drawn in one flat colour at every hour and the
// picture depends only on the game's state.
//
// Texts are checked against reference text drawn in a window of this test
// with the same bitmap fonts, before the game starts; menus by their
// selection markers.
#include "gameProcess.h"
#include "testGame.h"
#include "glTestWindow.h"
#include "rules/rules.h"

#include <GL/freeglut.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

typedef std::vector<uint32_t> Capture;

// A text band: from the text's start x to the panel's right edge, from a few
// pixels below the baseline (descenders) to 15 above it.
enum { BAND_BELOW = 4, BAND_HEIGHT = 20 };

struct Band {
    int x, baseline, width;
    void* font;
    float grey;   // 0 black, 0.5 for the two older messages
};

// Baselines of the message panel and the status panel, and the start of the
// time text.
static const Band newest = {30, 60, 600, GLUT_BITMAP_9_BY_15, 0.0f};
static const Band older = {30, 40, 600, GLUT_BITMAP_8_BY_13, 0.5f};
static const Band oldest = {30, 20, 600, GLUT_BITMAP_8_BY_13, 0.5f};
static const Band goldLine = {470, 460, 160, GLUT_BITMAP_8_BY_13, 0.0f};
static const Band hitpLine = {470, 440, 160, GLUT_BITMAP_8_BY_13, 0.0f};
static const Band atkLine = {470, 420, 160, GLUT_BITMAP_8_BY_13, 0.0f};
static const Band defLine = {470, 400, 160, GLUT_BITMAP_8_BY_13, 0.0f};
static const Band timeLine = {10, 460, 185, GLUT_BITMAP_8_BY_13, 0.0f};

// Menu lines: line k of a panel at (x, y) has its baseline at y + 20 (k + 1)
// and its text 30 pixels right of the panel's edge.
// The shop hangs from 80 pixels below the window's top, as tall as its lines.
enum { TOWN_X = 0, TOWN_Y = 280, SHOP_X = 200, SHOP_Y = 400 - (SHOP_LINE_COUNT + 2) * 20 };
static Band townMenuLine(int k)
{
    return {TOWN_X + 30, TOWN_Y + 20 * (k + 1), 115, GLUT_BITMAP_8_BY_13, 0.0f};
}
static Band shopMenuLine(int k)
{
    return {SHOP_X + 30, SHOP_Y + 20 * (k + 1), 310, GLUT_BITMAP_8_BY_13, 0.0f};
}

// Reference pictures of texts on white, drawn once before the game starts
// (the test's own window is then hidden, so that it never covers the game's).
static std::map<std::string, std::vector<uint32_t>> references;

static std::string key(const Band& b, const std::string& text)
{
    return std::to_string(b.x) + "/" + std::to_string(b.baseline) + "/" + text;
}

static void drawReference(const Band& b, const std::string& text)
{
    glClear(GL_COLOR_BUFFER_BIT);
    usePixelProjection();
    drawReferenceText(0, 0, 640, 480, b.x, b.baseline, b.font, text.c_str(), b.grey);
    references[key(b, text)] = readRegion(b.x, b.baseline - BAND_BELOW, b.width, BAND_HEIGHT);
}

// Whether the band of the capture shows exactly text, as the game draws it.
// Columns from skipFrom to skipTo (character positions) are not compared.
static bool shows(const Capture& c, const Band& b, const std::string& text, int skipFrom = -1,
                  int skipTo = -1)
{
    auto found = references.find(key(b, text));
    if (found == references.end()) {
        ADD_FAILURE() << "no reference drawn for \"" << text << "\"";
        return false;
    }
    const int charWidth = b.font == GLUT_BITMAP_9_BY_15 ? 9 : 8;
    for (int j = 0; j < BAND_HEIGHT; ++j)
        for (int i = 0; i < b.width; ++i) {
            int column = i / charWidth;
            if (column >= skipFrom && column <= skipTo)
                continue;
            uint32_t want = found->second[(size_t)j * b.width + i];
            if (!nearColour(pixelAt(c, b.x + i, b.baseline - BAND_BELOW + j), want))
                return false;
        }
    return true;
}

// A menu's selection marker is a black triangle on the baseline of the
// selected line, 10 to 20 pixels right of the panel's edge; the same spot on
// the other lines of the panel is white.
static bool markerAt(const Capture& c, int panelX, int panelY, int line)
{
    return pixelAt(c, panelX + 13, panelY + (line + 1) * 20 + 5) == 0x000000;
}
static bool blankAt(const Capture& c, int panelX, int panelY, int line)
{
    return pixelAt(c, panelX + 13, panelY + (line + 1) * 20 + 5) == 0xFFFFFF;
}

static bool sameBox(const Capture& a, const Capture& b, int x, int y, int w, int h)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (pixelAt(a, x + i, y + j) != pixelAt(b, x + i, y + j))
                return false;
    return true;
}

// The input functions return once a frame that shows the event's effect is
// on screen.
static Capture look(GameProcess& g)
{
    return captureWindow(g);
}

static const char* const brighton = "You have arrived at Brighton";
static const char* const poor = "You don't have enough gold";

static const char* const killed = "You have been killed, press 'Q' to quit";

// Once per process: the test's window is hidden afterwards, and a hidden
// window's pixels cannot be read back.
static void drawAllReferences()
{
    static bool drawn = false;
    if (drawn)
        return;
    drawn = true;
    openTestWindow();
    drawReference(newest, killed);
    drawReference(newest, "Welcome to Ember Vale !!");
    drawReference(older, "Save the realm from Dragonkind");
    drawReference(oldest, "'Q' to Quit");
    drawReference(newest, brighton);
    drawReference(older, "Welcome to Ember Vale !!");
    drawReference(oldest, "Save the realm from Dragonkind");
    drawReference(older, brighton);
    drawReference(oldest, "Welcome to Ember Vale !!");
    drawReference(newest, poor);
    drawReference(oldest, brighton);
    drawReference(goldLine, "Gold:  10");
    drawReference(goldLine, "Gold:  0");
    drawReference(hitpLine, "HitP:  10 / 10");
    drawReference(atkLine, "Atk:   1");
    drawReference(atkLine, "Atk:   2");
    drawReference(defLine, "Def:   1");
    drawReference(timeLine, "Day: 1  Time:  8:00 AM");
    drawReference(timeLine, "Day: 1  Time:  8:00 PM");
    for (int k = 0; k <= TOWN_TOP_LINE; ++k)
        drawReference(townMenuLine(k), townMenuLines[k]);
    for (int k = 0; k < SHOP_LINE_COUNT; ++k)
        drawReference(shopMenuLine(k), shopLines[k].label);
    glutHideWindow();
    for (int k = 0; k < 10; ++k)
        glutMainLoopEvent();
}

TEST(Play, WalkIntoBrightonRestBuyAndQuit)
{
    drawAllReferences();

    std::string folder = makeWorkFolder("play");
    std::vector<uint8_t> map(1000 * 1000, 0);
    map[499 * 1000 + 510] = 12;   // the start cell, plain ground
    map[499 * 1000 + 509] = 14;   // Brighton, a town, one cell to the left
    writeBytes(folder + "/mymap.map", map);

    GameProcess g;
    ASSERT_TRUE(startGame(g, gamePath(), folder));

    // The first picture: the three start lines, the player's values and the
    // clock at 8 AM (the minutes run with real time and are not compared).
    Capture start = look(g);
    EXPECT_TRUE(shows(start, newest, "Welcome to Ember Vale !!"));
    EXPECT_TRUE(shows(start, older, "Save the realm from Dragonkind"));
    EXPECT_TRUE(shows(start, oldest, "'Q' to Quit"));
    EXPECT_TRUE(shows(start, goldLine, "Gold:  10"));
    EXPECT_TRUE(shows(start, atkLine, "Atk:   1"));
    EXPECT_TRUE(shows(start, timeLine, "Day: 1  Time:  8:00 AM", 17, 18));

    // One step left onto the town: the arrival line and the town menu on Rest.
    pressKeysym(g, XK_Left);
    Capture arrived = look(g);
    EXPECT_TRUE(shows(arrived, newest, brighton));
    EXPECT_TRUE(shows(arrived, older, "Welcome to Ember Vale !!"));
    EXPECT_TRUE(shows(arrived, oldest, "Save the realm from Dragonkind"));
    for (int k = 0; k <= TOWN_TOP_LINE; ++k)
        EXPECT_TRUE(shows(arrived, townMenuLine(k), townMenuLines[k])) << k;
    EXPECT_TRUE(markerAt(arrived, TOWN_X, TOWN_Y, TOWN_REST));
    EXPECT_TRUE(blankAt(arrived, TOWN_X, TOWN_Y, TOWN_BUY));
    EXPECT_TRUE(blankAt(arrived, TOWN_X, TOWN_Y, TOWN_EXIT));

    // Rest: the menu closes, the map beneath it is black as at the start, and
    // twelve hours pass: 8 PM of day 1. Nothing is said.
    pressKeysym(g, XK_Return);
    Capture rested = look(g);
    EXPECT_TRUE(sameBox(rested, start, 0, 280, 150, 100));
    EXPECT_TRUE(shows(rested, timeLine, "Day: 1  Time:  8:00 PM", 17, 18));
    EXPECT_TRUE(shows(rested, newest, brighton));
    EXPECT_TRUE(shows(rested, hitpLine, "HitP:  10 / 10"));

    // A turn in place on the town opens its menu again, on Rest, and repeats
    // the arrival.
    pressKeysym(g, XK_F1);
    Capture again = look(g);
    EXPECT_TRUE(markerAt(again, TOWN_X, TOWN_Y, TOWN_REST));
    EXPECT_TRUE(shows(again, newest, brighton));
    EXPECT_TRUE(shows(again, older, brighton));
    EXPECT_TRUE(shows(again, oldest, "Welcome to Ember Vale !!"));

    // Buy: the shop opens above the town menu, on its top line, the potion.
    pressKeysym(g, XK_Down);
    pressKeysym(g, XK_Return);
    Capture shop = look(g);
    EXPECT_TRUE(markerAt(shop, TOWN_X, TOWN_Y, TOWN_BUY));
    EXPECT_TRUE(markerAt(shop, SHOP_X, SHOP_Y, SHOP_TOP_LINE));
    EXPECT_TRUE(blankAt(shop, SHOP_X, SHOP_Y, SHOP_TOP_LINE - 1));
    for (int k = 0; k < SHOP_LINE_COUNT; ++k)
        EXPECT_TRUE(shows(shop, shopMenuLine(k), shopLines[k].label)) << k;

    // The stick (line 6) for all 10 gold: gold 0, attack 2, and nothing said.
    for (int line = SHOP_TOP_LINE; line > 6; --line)
        pressKeysym(g, XK_Down);
    pressKeysym(g, XK_Return);
    Capture bought = look(g);
    EXPECT_TRUE(markerAt(bought, SHOP_X, SHOP_Y, 6));
    EXPECT_TRUE(shows(bought, goldLine, "Gold:  0"));
    EXPECT_TRUE(shows(bought, atkLine, "Atk:   2"));
    EXPECT_TRUE(shows(bought, hitpLine, "HitP:  10 / 10"));
    EXPECT_TRUE(shows(bought, defLine, "Def:   1"));
    EXPECT_TRUE(shows(bought, newest, brighton));

    // Again, with no gold left: refused, and the shop stays open.
    pressKeysym(g, XK_Return);
    Capture refused = look(g);
    EXPECT_TRUE(shows(refused, newest, poor));
    EXPECT_TRUE(shows(refused, older, brighton));
    EXPECT_TRUE(shows(refused, oldest, brighton));
    EXPECT_TRUE(markerAt(refused, SHOP_X, SHOP_Y, 6));
    EXPECT_TRUE(shows(refused, goldLine, "Gold:  0"));

    // 'q' ends the game in the middle of shopping, through the clean-up.
    typeChar(g, 'q');
    EXPECT_EQ(waitForExit(g), 0);
    const std::string end = "Cleaning Up ...\nDone\n";
    ASSERT_GE(g.output.size(), end.size());
    EXPECT_EQ(g.output.substr(g.output.size() - end.size()), end);
    stopGame(g);
}

// Whether the combat menu is open: its marker on one of its two lines and
// the white panel on the other (the black map would pass for a marker).
static bool fighting(const Capture& c)
{
    enum { COMBAT_X = 0, COMBAT_Y = 300 };
    return (markerAt(c, COMBAT_X, COMBAT_Y, COMBAT_DEFEND) && blankAt(c, COMBAT_X, COMBAT_Y, COMBAT_ATTACK)) ||
           (markerAt(c, COMBAT_X, COMBAT_Y, COMBAT_ATTACK) && blankAt(c, COMBAT_X, COMBAT_Y, COMBAT_DEFEND));
}

// Dead, the player stays where he fell: the arrow keys are withdrawn, so they
// neither step nor take a turn. A forest cell with plain ground on its four
// sides, all else black: turns in place there until a slime comes, then
// Defend until it has killed the player. A step, had one been taken, would
// shift the lit cross under the player.
TEST(Play, AfterDeathTheArrowKeysDoNothing)
{
    drawAllReferences();

    std::string folder = makeWorkFolder("death");
    std::vector<uint8_t> map(1000 * 1000, 0);
    map[499 * 1000 + 510] = 11;   // forest: a fight one turn in five
    for (int cell : {499 * 1000 + 509, 499 * 1000 + 511, 498 * 1000 + 510, 500 * 1000 + 510})
        map[cell] = 12;
    writeBytes(folder + "/mymap.map", map);

    GameProcess g;
    ASSERT_TRUE(startGame(g, gamePath(), folder));
    Capture c = look(g);
    for (int turn = 0; turn < 200 && !fighting(c) && !shows(c, newest, killed); ++turn) {
        pressKeysym(g, XK_F1);
        c = look(g);
    }
    ASSERT_TRUE(fighting(c) || shows(c, newest, killed)) << "no slime in 200 turns";
    if (fighting(c))
        pressKeysym(g, XK_Down);   // Defend: the slime is never hurt
    for (int round = 0; round < 500 && !shows(c, newest, killed); ++round) {
        pressKeysym(g, XK_Return);
        c = look(g);
    }
    ASSERT_TRUE(shows(c, newest, killed)) << "still alive after 500 rounds";
    EXPECT_FALSE(fighting(c));

    Capture dead = look(g);
    for (unsigned long arrow : {XK_Left, XK_Right, XK_Up, XK_Down, XK_Left, XK_F1})
        pressKeysym(g, arrow);
    Capture after = look(g);
    // Everything but the clock, whose minutes run on.
    EXPECT_TRUE(sameBox(after, dead, 0, 0, 640, 440)) << "the arrow keys still act";
    EXPECT_TRUE(shows(after, newest, killed));

    typeChar(g, 'q');
    EXPECT_EQ(waitForExit(g), 0);
    stopGame(g);
}
