// Whole frames and their panels in a real window: the boxes and borders of
// every panel, the selection markers, the texts of the first frame and of the
// menus (compared with the same text drawn by the test at the expected place),
// the figures, and the editor's overlays.
#include "glTestWindow.h"
#include "render/render.h"
#include "rules/rules.h"
#include "testGame.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>

enum : uint32_t {
    GROUND = 0x3C8C3C,   // every map cell of these tests
    FIGURE = 0xFF8000,
    MONSTER = 0x8000FF,
    WATER = 0x2040C0,
    WHITE = 0xFFFFFF,
    BLACK = 0x000000,
};

static unsigned int groundImage, figureImage, monsterImage, waterImage;

class Frame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        openTestWindow();
        std::string folder = testFolder("frame");
        groundImage = solidTexture(folder, "ground.png", GROUND);
        figureImage = solidTexture(folder, "figure.png", FIGURE);
        monsterImage = solidTexture(folder, "monster.png", MONSTER);
        waterImage = solidTexture(folder, "water.png", WATER);
    }

    // The first frame of a game on a world of plains, the player drawn with
    // a figure image: the clock reads day 1, 7:00 and does not move (the fake
    // elapsed time stays 0).
    void SetUp() override
    {
        openTestWindow();
        resetGame();
        for (int x = 490; x < 530; ++x)
            for (int y = 480; y < 520; ++y)
                setTile(x, y, TILE_PLAIN1);
        game.tileTextures[TILE_PLAIN1] = groundImage;
        game.tileTextures[TILE_WATER] = waterImage;
        game.tileTextures[TILE_SLIME_RED] = monsterImage;
        game.tileTypeCount = TILE_CATALOGUE_SIZE;
        game.playerTexture = figureImage;
    }

    // Draws one frame; it stays in the back buffer to be read.
    static void showFrame()
    {
        long swaps = framesShown();
        onDisplay();
        EXPECT_EQ(framesShown(), swaps + 1) << "a frame ends with one buffer swap";
    }
};

// Whether the frame shows text drawn from raster position (x, y)
// in font and grey on white: the block around it must equal the same text
// drawn by the test on a white field of the same block. The block reaches 4
// pixels below the baseline and 16 (8 x 13) or 18 (9 x 15) above it.
static ::testing::AssertionResult showsText(int x, int y, void* font, const std::string& text,
                                            float grey = 0.0f, uint32_t field = WHITE)
{
    int charWidth = font == GLUT_BITMAP_9_BY_15 ? 9 : 8;
    int bx = x - 2, by = y - 4, w = (int)text.size() * charWidth + 4;
    int h = font == GLUT_BITMAP_9_BY_15 ? 22 : 20;
    if (bx + w > 640)
        w = 640 - bx;
    std::vector<uint32_t> shown = readRegion(bx, by, w, h);
    drawReferenceText(bx, by, w, h, x, y, font, text.c_str(), grey, field);
    std::vector<uint32_t> expected = readRegion(bx, by, w, h);
    int inked = 0;
    for (uint32_t p : expected)
        inked += p != field;
    if (inked == 0)
        return ::testing::AssertionFailure() << "the reference text drew nothing";
    for (size_t k = 0; k < shown.size(); ++k)
        if (shown[k] != expected[k])
            return ::testing::AssertionFailure()
                   << "\"" << text << "\" differs at (" << bx + (int)(k % w) << ", " << by + (int)(k / w)
                   << "): 0x" << std::hex << shown[k] << " instead of 0x" << expected[k];
    return ::testing::AssertionSuccess();
}

// Whether a panel from (x, y) to (x + w, y + h) is in the buffer being read:
// white inside, a black border 3 pixels wide over each edge, `outside`
// beyond it. Each edge is probed at its middle; pixels off the window are
// skipped, so a panel cut by the window's edge still passes.
static ::testing::AssertionResult showsPanel(int x, int y, int w, int h, uint32_t outside)
{
    struct Edge {
        int boundary, along, outward;   // outward is -1 (left, bottom) or +1
        bool vertical;
    } edges[] = {{y, x + w / 2, -1, false}, {y + h, x + w / 2, 1, false},
                 {x, y + h / 2, -1, true},  {x + w, y + h / 2, 1, true}};
    for (const Edge& e : edges) {
        // The pixels on either side of the boundary, and 3 further on.
        int justOut = e.outward > 0 ? e.boundary : e.boundary - 1;
        int justIn = e.outward > 0 ? e.boundary - 1 : e.boundary;
        struct {
            int at;
            uint32_t colour;
        } probes[] = {{justIn, BLACK}, {justOut, BLACK}, {justIn - 3 * e.outward, WHITE},
                      {justOut + 3 * e.outward, outside}};
        for (const auto& p : probes) {
            int px = e.vertical ? p.at : e.along, py = e.vertical ? e.along : p.at;
            if (px < 0 || px > 639 || py < 0 || py > 479)
                continue;
            uint32_t seen = readPixel(px, py);
            if (seen != p.colour)
                return ::testing::AssertionFailure() << "pixel (" << px << ", " << py << ") is 0x" << std::hex
                                                     << seen << ", not 0x" << p.colour;
        }
        // Three pixels across: the two beside the boundary and one of the
        // pixels next to them, whose centres lie on the line's edges.
        int black = 0, counted = 0;
        for (int at = justIn - e.outward; at != justOut + 2 * e.outward; at += e.outward) {
            int px = e.vertical ? at : e.along, py = e.vertical ? e.along : at;
            if (px < 0 || px > 639 || py < 0 || py > 479)
                break;
            ++counted;
            black += readPixel(px, py) == BLACK;
        }
        if (counted == 4 && black != 3)
            return ::testing::AssertionFailure() << "the border at " << e.boundary << " is " << black
                                                 << " pixels wide";
    }
    return ::testing::AssertionSuccess();
}

// Whether the selection marker of the menu panel at x stands on baseline b: a
// black triangle in the margin 10 to 20 pixels from the panel's edge.
static bool markerOn(int x, int b)
{
    return readPixel(x + 12, b + 5) == BLACK && readPixel(x + 11, b + 1) == BLACK &&
           readPixel(x + 18, b + 5) == BLACK && readPixel(x + 18, b + 1) == WHITE &&
           readPixel(x + 22, b + 5) == WHITE && readPixel(x + 8, b + 5) == WHITE;
}

TEST_F(Frame, TheFirstFrameShowsTheTimeTheStatusAndTheMessages)
{
    showFrame();
    EXPECT_TRUE(showsText(10, 460, GLUT_BITMAP_8_BY_13, "Day: 1  Time:  8:00 AM"));
    EXPECT_TRUE(showsText(470, 460, GLUT_BITMAP_8_BY_13, "Gold:  10"));
    EXPECT_TRUE(showsText(470, 440, GLUT_BITMAP_8_BY_13, "HitP:  10 / 10"));
    EXPECT_TRUE(showsText(470, 420, GLUT_BITMAP_8_BY_13, "Atk:   1"));
    EXPECT_TRUE(showsText(470, 400, GLUT_BITMAP_8_BY_13, "Def:   1"));
    EXPECT_TRUE(showsText(30, 60, GLUT_BITMAP_9_BY_15, "Welcome to Ember Vale !!"));
    EXPECT_TRUE(showsText(30, 40, GLUT_BITMAP_8_BY_13, "Save the realm from Dragonkind", 0.5f));
    EXPECT_TRUE(showsText(30, 20, GLUT_BITMAP_8_BY_13, "'Q' to Quit", 0.5f));
    // The player's figure on view cell (10, 7), the ground around it.
    EXPECT_EQ(readPixel(336, 240), FIGURE);
    EXPECT_EQ(readPixel(300, 240), GROUND);
}

TEST_F(Frame, TheThreeAlwaysPanelsHaveTheirBoxesAndNoMenuIsOpen)
{
    showFrame();
    EXPECT_TRUE(showsPanel(0, 450, 200, 28, GROUND)) << "time panel";
    EXPECT_TRUE(showsPanel(440, 380, 200, 120, GROUND)) << "status panel";
    EXPECT_TRUE(showsPanel(0, 0, 640, 100, GROUND)) << "message panel";
    // The status panel's top border lies above the window.
    EXPECT_EQ(readPixel(540, 479), WHITE);
    for (int line = 0; line < 4; ++line)
        EXPECT_FALSE(markerOn(440, 400 + 20 * line)) << "the status panel has no marker";
    for (int line = 0; line < 3; ++line)
        EXPECT_FALSE(markerOn(0, 20 + 20 * line)) << "the message panel has no marker";
    EXPECT_EQ(readPixel(75, 340), GROUND) << "no combat or town menu";
    EXPECT_EQ(readPixel(400, 300), GROUND) << "no shop menu";
}

TEST_F(Frame, TheCombatMenuHasItsLabelsAndItsMarkerOnTheChosenLine)
{
    game.inCombat = 1;
    game.inTown = 1;   // a fight in town shows the combat menu only
    game.monsterKind = TILE_SLIME_RED;
    for (int choice : {1, 0}) {
        game.combatChoice = choice;
        showFrame();
        EXPECT_TRUE(showsPanel(0, 300, 150, 80, GROUND));
        EXPECT_EQ(markerOn(0, 340), choice == 1) << "choice " << choice;
        EXPECT_EQ(markerOn(0, 320), choice == 0) << "choice " << choice;
        EXPECT_TRUE(showsText(30, 340, GLUT_BITMAP_8_BY_13, "Attack"));
        EXPECT_TRUE(showsText(30, 320, GLUT_BITMAP_8_BY_13, "Defend"));
        EXPECT_EQ(readPixel(75, 281), GROUND) << "no town menu below the combat menu";
    }
}

TEST_F(Frame, TownAndShopShowTogetherUnderTheStatusPanel)
{
    game.inTown = 1;
    game.inShop = 1;
    game.townChoice = 1;
    game.shopChoice = SHOP_TOP_LINE;
    // The shop's top border stays 80 pixels below the window's top; the
    // panel grows down with the table's lines.
    const int shopBottom = 400 - (SHOP_LINE_COUNT + 2) * 20;
    const int topLine = shopBottom + 20 * (SHOP_TOP_LINE + 1);
    showFrame();
    EXPECT_TRUE(showsPanel(0, 280, 150, 100, GROUND)) << "town menu";
    EXPECT_TRUE(showsText(30, 340, GLUT_BITMAP_8_BY_13, "Rest"));
    EXPECT_TRUE(showsText(30, 320, GLUT_BITMAP_8_BY_13, "Buy"));
    EXPECT_TRUE(showsText(30, 300, GLUT_BITMAP_8_BY_13, "Exit"));
    EXPECT_TRUE(markerOn(0, 320));
    EXPECT_FALSE(markerOn(0, 340));
    for (int line = 0; line < SHOP_LINE_COUNT; ++line)
        EXPECT_TRUE(showsText(230, shopBottom + 20 + 20 * line, GLUT_BITMAP_8_BY_13, shopLines[line].label)) << "line " << line;
    EXPECT_TRUE(markerOn(200, topLine));
    EXPECT_FALSE(markerOn(200, shopBottom + 20));
    // The shop's box, its top right corner covered by the status panel.
    EXPECT_EQ(readPixel(400, shopBottom), BLACK);
    EXPECT_EQ(readPixel(202, 300), WHITE);
    EXPECT_EQ(readPixel(300, 400), BLACK);
    EXPECT_EQ(readPixel(590, 400), WHITE) << "the status panel covers the shop's top border";
    EXPECT_EQ(readPixel(600, 300), BLACK);

    game.townChoice = 0;
    game.shopChoice = 0;
    showFrame();
    EXPECT_TRUE(markerOn(0, 300));
    EXPECT_TRUE(markerOn(200, shopBottom + 20));
    EXPECT_FALSE(markerOn(200, topLine));
}

TEST_F(Frame, MenuPanelsAreSizedByTheirLinesAndMarkAnyLine)
{
    usePixelProjection();
    glClear(GL_COLOR_BUFFER_BIT);   // light green
    const uint32_t clear = readPixel(320, 460);
    drawMenuPanel(0, 300, 150, 2, 1);
    EXPECT_TRUE(showsPanel(0, 300, 150, 80, clear));
    EXPECT_TRUE(markerOn(0, 340));
    EXPECT_FALSE(markerOn(0, 320));
    // The marker's corners: (10, 350), (20, 345), (10, 340).
    EXPECT_EQ(readPixel(10, 349), BLACK);
    EXPECT_EQ(readPixel(18, 345), BLACK);
    EXPECT_EQ(readPixel(18, 344), BLACK);
    EXPECT_EQ(readPixel(18, 346), WHITE);
    EXPECT_EQ(readPixel(10, 340), BLACK);
    EXPECT_EQ(readPixel(10, 352), WHITE);
    EXPECT_EQ(readPixel(21, 345), WHITE);

    // No marker at all for -1; a marker one line above the top text line,
    // still inside the box, for a selection equal to the line count.
    drawMenuPanel(300, 100, 200, 3, -1);
    drawMenuPanel(300, 300, 200, 3, 3);
    for (int line = 0; line < 4; ++line)
        EXPECT_FALSE(markerOn(300, 120 + 20 * line)) << "line " << line;
    EXPECT_TRUE(markerOn(300, 380));
    EXPECT_TRUE(showsPanel(300, 300, 200, 100, clear));
}

// A fighting slime stands on the first walkable neighbour, tried left,
// right, below, above; a dragon fight (monsterKind 0) draws no extra figure.
TEST_F(Frame, TheMonsterStandsOnTheFirstWalkableNeighbour)
{
    game.inCombat = 1;
    game.monsterKind = TILE_SLIME_RED;
    setTile(509, 499, TILE_WATER);
    showFrame();
    EXPECT_EQ(readPixel(9 * 32 + 16, 7 * 32 + 16), WATER);
    EXPECT_EQ(readPixel(11 * 32 + 16, 7 * 32 + 16), MONSTER);

    // With every neighbour 10 or below there is nowhere to stand.
    setTile(511, 499, TILE_MOUNTAINS);
    setTile(510, 498, TILE_WATER);
    setTile(510, 500, 0);
    game.tileTextures[TILE_MOUNTAINS] = groundImage;
    showFrame();
    for (auto cell : {std::pair<int, int>{9, 7}, {11, 7}, {10, 6}, {10, 8}})
        EXPECT_NE(readPixel(cell.first * 32 + 16, cell.second * 32 + 16), MONSTER);

    setTile(510, 500, TILE_PLAIN1);
    game.monsterKind = 0;
    showFrame();
    EXPECT_EQ(readPixel(10 * 32 + 16, 8 * 32 + 16), GROUND);
}

TEST_F(Frame, DragonsStandAtTheirFixedCells)
{
    game.tileTextures[TILE_DRAGON_BLUE] = monsterImage;
    game.tileTextures[TILE_DRAGON_GREEN] = waterImage;
    game.playerX = game.blueDragonX + 2;
    game.playerY = game.blueDragonY - 1;
    for (int x = game.playerX - 10; x < game.playerX + 10; ++x)
        for (int y = game.playerY - 7; y < game.playerY + 8; ++y)
            setTile(x, y, TILE_PLAIN1);
    showFrame();
    EXPECT_EQ(readPixel(8 * 32 + 16, 8 * 32 + 16), MONSTER);
    // On the green dragon's own cell the player's figure covers the dragon.
    game.playerX = game.greenDragonX;
    game.playerY = game.greenDragonY;
    showFrame();
    EXPECT_EQ(readPixel(10 * 32 + 16, 7 * 32 + 16), FIGURE);
}

// The hour is shown 1 to 12 and the suffix turns to PM at hour 11.
TEST_F(Frame, TheTimeTextForEveryKindOfHour)
{
    struct Case {
        int day, hour, minute;
        const char* text;
    } cases[] = {
        {1, 0, 5, "Day: 1  Time:  1:05 AM"},   {1, 10, 59, "Day: 1  Time: 11:59 AM"},
        {1, 11, 0, "Day: 1  Time: 12:00 PM"},  {2, 12, 30, "Day: 2  Time:  1:30 PM"},
        {37, 23, 30, "Day: 37  Time: 12:30 PM"},
    };
    for (const Case& c : cases) {
        game.day = c.day;
        game.hour = c.hour;
        game.minute = c.minute;
        showFrame();
        EXPECT_TRUE(showsText(10, 460, GLUT_BITMAP_8_BY_13, c.text));
    }
}

TEST_F(Frame, TheStatusLinesFollowThePlayer)
{
    game.gold = 1234;
    game.playerHp = -3;
    game.playerMaxHp = 14;
    game.attack = 10;
    game.defense = 12;
    pushMessage("You have been killed, press 'Q' to quit");
    showFrame();
    EXPECT_TRUE(showsText(470, 460, GLUT_BITMAP_8_BY_13, "Gold:  1234"));
    EXPECT_TRUE(showsText(470, 440, GLUT_BITMAP_8_BY_13, "HitP:  -3 / 14"));
    EXPECT_TRUE(showsText(470, 420, GLUT_BITMAP_8_BY_13, "Atk:   10"));
    EXPECT_TRUE(showsText(470, 400, GLUT_BITMAP_8_BY_13, "Def:   12"));
    EXPECT_TRUE(showsText(30, 60, GLUT_BITMAP_9_BY_15, "You have been killed, press 'Q' to quit"));
    EXPECT_TRUE(showsText(30, 40, GLUT_BITMAP_8_BY_13, "Welcome to Ember Vale !!", 0.5f));
    EXPECT_TRUE(showsText(30, 20, GLUT_BITMAP_8_BY_13, "Save the realm from Dragonkind", 0.5f));
}

// The four editor overlays: cursor box, hover box, pointer arrow and the
// coordinates readout. Without the editor none of them is drawn.
TEST_F(Frame, EditorOverlaysOnlyWithTheEditorOn)
{
    const uint32_t arrow = 0xCC0000, red = 0xFF0000, yellow = 0xFFFF00;
    game.pointerX = 100.0f;
    game.pointerY = 200.0f;
    game.pointerCellX = 5;
    game.pointerCellY = 9;
    game.editCursorX = game.playerX - 10 + 14;
    game.editCursorY = game.playerY - 7 + 9;   // view cell (14, 9)
    game.editMode = 0;
    showFrame();
    EXPECT_EQ(readPixel(110, 190), GROUND) << "no arrow";
    EXPECT_EQ(readPixel(5 * 32 + 16, 9 * 32), GROUND) << "no hover box";
    EXPECT_EQ(readPixel(14 * 32 + 16, 9 * 32) == red || readPixel(14 * 32 + 16, 9 * 32 - 1) == red, true)
        << "the cursor box shows whenever the cursor is set";
    std::vector<uint32_t> readout = readRegion(398, 196, 84, 20);
    EXPECT_EQ(readout, std::vector<uint32_t>(readout.size(), GROUND)) << "no coordinates readout";

    game.editMode = 1;
    showFrame();
    EXPECT_EQ(readPixel(110, 190), arrow);
    EXPECT_EQ(readPixel(100, 199), 0xCCCCCCu) << "the arrow's grey outline at its tip";
    EXPECT_EQ(readPixel(5 * 32 + 16, 9 * 32) == yellow || readPixel(5 * 32 + 16, 9 * 32 - 1) == yellow, true);
    EXPECT_TRUE(showsText(400, 200, GLUT_BITMAP_8_BY_13, "(510, 499)", 1.0f, GROUND));
}
