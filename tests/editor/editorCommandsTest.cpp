// The editor's mouse and key commands, driven through the callbacks that the
// windowing library calls: onMouse, onMotion and the editor keys.
#include "testGame.h"

#include "editor/editor.h"
#include "rules/rules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// A key as the windowing library delivers it; the mouse position it passes
// along plays no part.
static void pressKey(unsigned char key)
{
    onKey(key, 123, 45);
}

// Moves the mouse, no button held, to the centre of the view cell that shows
// map cell (mapX, mapY) around the player.
static void pointAt(int mapX, int mapY)
{
    int i = mapX - game.playerX + 10;
    int j = mapY - game.playerY + 7;
    onPassiveMotion(i * 32 + 16, 480 - (j * 32 + 16));
}

// The same with a button held: a drag.
static void dragTo(int mapX, int mapY)
{
    int i = mapX - game.playerX + 10;
    int j = mapY - game.playerY + 7;
    onMotion(i * 32 + 16, 480 - (j * 32 + 16));
}

static void click(int button, int mapX, int mapY)
{
    pointAt(mapX, mapY);
    onMouse(button, MOUSE_DOWN, 0, 0);
    onMouse(button, MOUSE_UP, 0, 0);
}

static std::vector<TileCode> snapshot()
{
    return std::vector<TileCode>(mapTiles, mapTiles + MAP_CELLS);
}

static void poke(int x, int y, int code)
{
    mapTiles[y * mapWidth + x] = (TileCode)code;   // raw write: shore codes too
}

static void startEditor()
{
    resetGame();
    game.editMode = 1;
    game.tileTypeCount = 22;   // as after start-up
}

// A temporary working folder for the commands that write "mymap.map"
// (removed after the test by testFolder, unless it failed).
struct InTempFolder {
    std::string previous, folder;
    InTempFolder()
    {
        char here[4096];
        previous = getcwd(here, sizeof here) ? here : ".";
        folder = testFolder("editor");
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~InTempFolder() { EXPECT_EQ(chdir(previous.c_str()), 0); }
};

static bool fileExists(const char* path)
{
    return access(path, F_OK) == 0;
}

//------------------------------------------------------------------------------
// Mouse
//------------------------------------------------------------------------------

TEST(EditorMouse, PressPaintsDragPaintsEveryEventReleaseOnlyMovesTheCursor)
{
    startEditor();
    game.brushTile = TILE_FOREST;

    pointAt(505, 500);
    onMouse(MOUSE_LEFT, MOUSE_DOWN, 1, 1);   // the event's own position plays no part
    EXPECT_EQ(getTile(505, 500), TILE_FOREST);
    EXPECT_EQ(game.editCursorX, 505);
    EXPECT_EQ(game.editCursorY, 500);

    // Each motion event paints the one cell under the pointer; the skipped
    // cell (507, 500) stays, and the cursor does not follow the drag.
    dragTo(506, 500);
    dragTo(508, 500);
    EXPECT_EQ(getTile(506, 500), TILE_FOREST);
    EXPECT_EQ(getTile(507, 500), 0);
    EXPECT_EQ(getTile(508, 500), TILE_FOREST);
    EXPECT_EQ(game.editCursorX, 505);

    // The release lands where the drag ended, without painting anything new.
    game.brushTile = TILE_TOWN;
    onMouse(MOUSE_LEFT, MOUSE_UP, 0, 0);
    EXPECT_EQ(game.editCursorX, 508);
    EXPECT_EQ(game.editCursorY, 500);
    EXPECT_EQ(getTile(508, 500), TILE_FOREST);
}

TEST(EditorMouse, OnlyTheLeftPressPaintsAndOnlyTheMiddlePressPicks)
{
    const int buttons[] = {MOUSE_LEFT, MOUSE_MIDDLE, MOUSE_RIGHT, 3, 4, 7};
    for (int button : buttons) {
        for (int state : {MOUSE_DOWN, MOUSE_UP}) {
            startEditor();
            game.brushTile = TILE_TOWN;
            poke(512, 501, TILE_FOREST);
            std::vector<TileCode> before = snapshot();
            pointAt(512, 501);
            onMouse(button, state, 0, 0);

            bool paints = button == MOUSE_LEFT && state == MOUSE_DOWN;
            bool picks = button == MOUSE_MIDDLE && state == MOUSE_DOWN;
            EXPECT_EQ(game.editCursorX, 512) << button << "/" << state;
            EXPECT_EQ(game.editCursorY, 501) << button << "/" << state;
            EXPECT_EQ(getTile(512, 501), paints ? TILE_TOWN : TILE_FOREST) << button << "/" << state;
            EXPECT_EQ(game.brushTile, picks ? TILE_FOREST : TILE_TOWN) << button << "/" << state;
            if (!paints) {
                EXPECT_TRUE(snapshot() == before) << button << "/" << state;
            }
        }
    }
}

TEST(EditorMouse, PickedCodeIsPaintedElsewhere)
{
    startEditor();
    poke(500, 495, 200);   // a code without a name is picked like any other
    click(MOUSE_MIDDLE, 500, 495);
    EXPECT_EQ(game.brushTile, 200);
    click(MOUSE_LEFT, 515, 505);
    EXPECT_EQ(getTile(515, 505), 200);

    // Off the map there is nothing to pick but 0.
    game.playerX = 3;
    game.playerY = 2;
    click(MOUSE_MIDDLE, -2, 1);
    EXPECT_EQ(game.brushTile, 0);
    EXPECT_EQ(game.editCursorX, -2);
}

// What painting a cell writes, by brush and by what lies around the cell.
struct PaintCase {
    const char* name;
    int brush;
    int cell;            // code of the painted cell before
    int left, right;     // codes of its neighbours (below and above stay water)
    int expected;
};

static const PaintCase paintCases[] = {
    {"forest on water",               TILE_FOREST,  TILE_WATER,     1,  1, TILE_FOREST},
    {"unknown over a town",           TILE_UNKNOWN, TILE_TOWN,      1,  1, TILE_UNKNOWN},
    {"water over a shore",            TILE_WATER,   TILE_SHORE_BL, 11,  1, TILE_WATER},
    {"code 200 on plain",             200,          TILE_PLAIN1,    1,  1, 200},
    {"shore on mountains",            TILE_SHORE_B, TILE_MOUNTAINS, 11, 11, TILE_MOUNTAINS},
    {"shore on lone water",           TILE_SHORE_R, TILE_WATER,     1,  1, TILE_WATER},
    {"shore on unknown, lone",        TILE_SHORE_T, TILE_UNKNOWN,   0,  0, TILE_UNKNOWN},
    {"shore fitted to land left",     TILE_SHORE_R, TILE_WATER,    11,  1, TILE_SHORE_L},
    {"shore fitted to land right",    TILE_SHORE_BL, TILE_UNKNOWN,  0, 10, TILE_SHORE_R},
};

TEST(EditorMouse, PaintingByClickAndByDragFollowsTheShoreRule)
{
    for (int byDrag : {0, 1}) {
        for (const PaintCase& c : paintCases) {
            startEditor();
            const int x = 520, y = 500;
            poke(x - 1, y, c.left);
            poke(x + 1, y, c.right);
            poke(x, y - 1, TILE_WATER);
            poke(x, y + 1, TILE_WATER);
            poke(x, y, c.cell);
            game.brushTile = c.brush;
            if (byDrag)
                dragTo(x, y);
            else
                click(MOUSE_LEFT, x, y);
            EXPECT_EQ(getTile(x, y), c.expected) << c.name << (byDrag ? " (drag)" : " (click)");
            EXPECT_EQ(getTile(x - 1, y), c.left) << c.name;
            EXPECT_EQ(getTile(x + 1, y), c.right) << c.name;
        }
    }
}

// Near the map's corner the view shows places off the map; painting them,
// by click or by drag, changes no cell anywhere.
TEST(EditorMouse, PlacesOffTheMapAreNeverPainted)
{
    startEditor();
    game.playerX = 3;
    game.playerY = 2;
    poke(0, 0, TILE_FOREST);
    std::vector<TileCode> before = snapshot();
    for (int brush : {(int)TILE_TOWN, (int)TILE_SHORE_R, 0}) {
        game.brushTile = brush;
        click(MOUSE_LEFT, -1, 0);
        click(MOUSE_LEFT, 0, -1);
        dragTo(-7, -5);
        onMotion(-200, 700);   // a drag far outside the window
    }
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(game.editCursorX, 0);
    EXPECT_EQ(game.editCursorY, -1);
}

//------------------------------------------------------------------------------
// Stepping a cell through the codes
//------------------------------------------------------------------------------

struct StepCase {
    const char* name;
    int cell;            // code under the cursor
    int left;            // code of its left neighbour; the other three are water
    const char* keys;
    int expectedCell;
    int expectedBrush;
};

static const StepCase stepCases[] = {
    {"up wraps 21 to 0",                 TILE_SLIME_BLUE, 1, "]",   TILE_UNKNOWN,   0},
    {"down wraps 0 to 21",               TILE_UNKNOWN,    1, "[",   TILE_SLIME_BLUE, 21},
    {"up from forest",                   TILE_FOREST,     1, "]",   TILE_PLAIN1,    12},
    {"down from mountains asks shore",   TILE_MOUNTAINS,  1, "[",   TILE_MOUNTAINS,  9},
    {"up from shore 9 to mountains",     TILE_SHORE_BL,   1, "]",   TILE_MOUNTAINS, 10},
    {"down from water to unknown",       TILE_WATER,      1, "[",   TILE_UNKNOWN,    0},
    {"up from lone water is stuck",      TILE_WATER,      1, "]]]", TILE_WATER,      2},
    {"up from water beside land fits",   TILE_WATER,     11, "]",   TILE_SHORE_L,    2},
    {"fitted shore stays fitted, up",    TILE_WATER,     11, "]]]", TILE_SHORE_L,    4},
    {"fitted shore stays fitted, down",  TILE_WATER,     11, "][[", TILE_SHORE_L,    2},
    // Codes past the catalogue step back into it.
    {"up from 200",                      200,             1, "]",   200,             3},
    {"down from 200",                    200,             1, "[",   TILE_WATER,      1},
    {"up from 255",                      255,             1, "]",   TILE_TOWN,      14},
};

TEST(EditorKeys, StepUpAndDownThroughTheCatalogue)
{
    for (const StepCase& c : stepCases) {
        startEditor();
        const int x = 505, y = 497;
        poke(x - 1, y, c.left);
        poke(x + 1, y, TILE_WATER);
        poke(x, y - 1, TILE_WATER);
        poke(x, y + 1, TILE_WATER);
        poke(x, y, c.cell);
        click(MOUSE_RIGHT, x, y);   // the cursor, and nothing else
        for (const char* k = c.keys; *k; ++k)
            pressKey((unsigned char)*k);
        EXPECT_EQ(getTile(x, y), c.expectedCell) << c.name;
        EXPECT_EQ(game.brushTile, c.expectedBrush) << c.name;
        EXPECT_EQ(getTile(x - 1, y), c.left) << c.name;
    }
}

// Until the first button event the cursor lies off the map at (-1, -1): the
// steps start from code 0 there and only change the brush.
TEST(EditorKeys, StepsBeforeTheFirstClickOnlySetTheBrush)
{
    startEditor();
    poke(0, 0, TILE_FOREST);
    std::vector<TileCode> before = snapshot();
    pressKey(']');
    EXPECT_EQ(game.brushTile, 1);
    pressKey('[');
    EXPECT_EQ(game.brushTile, 21);
    EXPECT_EQ(game.editCursorX, -1);
    EXPECT_EQ(game.editCursorY, -1);
    EXPECT_TRUE(snapshot() == before);
}

// The step uses the catalogue's size as start-up left it.
TEST(EditorKeys, StepWrapsAtTheRegisteredCount)
{
    startEditor();
    game.tileTypeCount = 12;
    poke(500, 500, TILE_FOREST);
    click(MOUSE_RIGHT, 500, 500);
    pressKey(']');
    EXPECT_EQ(getTile(500, 500), 0);
    pressKey('[');
    EXPECT_EQ(getTile(500, 500), TILE_FOREST);
}

//------------------------------------------------------------------------------
// Shores, new map and save
//------------------------------------------------------------------------------

TEST(EditorKeys, FittingShoresAroundOneForestCell)
{
    startEditor();
    poke(5, 5, TILE_FOREST);
    pressKey('s');
    std::vector<TileCode> expected(MAP_CELLS, 0);
    expected[5 * 1000 + 5] = TILE_FOREST;
    expected[5 * 1000 + 4] = TILE_SHORE_R;
    expected[5 * 1000 + 6] = TILE_SHORE_L;
    expected[4 * 1000 + 5] = TILE_SHORE_T;
    expected[6 * 1000 + 5] = TILE_SHORE_B;
    EXPECT_TRUE(snapshot() == expected);   // the diagonals and all the rest stay 0

    pressKey('s');
    EXPECT_TRUE(snapshot() == expected);
}

// The map's edges and corners: the places beyond count as water and are
// never written; an old shore without land keeps its code.
TEST(EditorKeys, FittingShoresAtTheMapEdges)
{
    startEditor();
    poke(0, 0, TILE_MOUNTAINS);
    poke(999, 999, TILE_FOREST);
    poke(999, 500, 200);
    poke(400, 400, TILE_SHORE_BL);
    poke(600, 600, TILE_WATER);
    pressKey('s');
    EXPECT_EQ(getTile(1, 0), TILE_SHORE_L);
    EXPECT_EQ(getTile(0, 1), TILE_SHORE_B);
    EXPECT_EQ(getTile(998, 999), TILE_SHORE_R);
    EXPECT_EQ(getTile(999, 998), TILE_SHORE_T);
    EXPECT_EQ(getTile(998, 500), TILE_SHORE_R);
    EXPECT_EQ(getTile(999, 499), TILE_SHORE_T);
    EXPECT_EQ(getTile(999, 501), TILE_SHORE_B);
    EXPECT_EQ(getTile(400, 400), TILE_SHORE_BL);
    EXPECT_EQ(getTile(600, 600), TILE_WATER);
    EXPECT_EQ(getTile(0, 0), TILE_MOUNTAINS);
    EXPECT_EQ(getTile(999, 999), TILE_FOREST);
}

TEST(EditorKeys, NewMapThenSaveWritesOneMillionZeroBytes)
{
    InTempFolder temp;
    startEditor();
    for (int k = 0; k < MAP_CELLS; k += 997)
        mapTiles[k] = (TileCode)(k % 251 + 1);
    game.brushTile = TILE_CASTLE;
    click(MOUSE_RIGHT, 511, 498);

    pressKey('m');   // lower case is no command
    EXPECT_EQ(getTile(0, 0), 1);
    pressKey('M');
    ASSERT_NE(mapTiles, nullptr);
    EXPECT_EQ(mapWidth, 1000);
    EXPECT_EQ(mapHeight, 1000);
    EXPECT_TRUE(snapshot() == std::vector<TileCode>(MAP_CELLS, 0));
    // Player, dragons, cursor and brush outlive the map.
    EXPECT_EQ(game.playerX, 510);
    EXPECT_EQ(game.playerY, 499);
    EXPECT_EQ(game.blueDragonX, 601);
    EXPECT_EQ(game.editCursorX, 511);
    EXPECT_EQ(game.editCursorY, 498);
    EXPECT_EQ(game.brushTile, TILE_CASTLE);

    pressKey('s');   // no land, nothing to fit
    EXPECT_TRUE(snapshot() == std::vector<TileCode>(MAP_CELLS, 0));
    // Code 0 is not walkable: the player cannot leave its cell.
    onSpecialKey(KEY_RIGHT, 0, 0);
    EXPECT_EQ(game.playerX, 510);

    EXPECT_FALSE(fileExists("mymap.map"));
    pressKey('S');
    EXPECT_TRUE(readBytes("mymap.map") == std::vector<TileCode>(MAP_CELLS, 0));
}

TEST(EditorKeys, SaveWritesThePaintedMapByteForByte)
{
    InTempFolder temp;
    startEditor();
    struct Stroke { int brush, x; };
    for (Stroke s : {Stroke{TILE_FOREST, 500}, Stroke{200, 503}, Stroke{255, 519}}) {
        game.brushTile = s.brush;
        click(MOUSE_LEFT, s.x, 495);
    }
    poke(999, 999, 42);
    pressKey('S');
    std::vector<TileCode> saved = readBytes("mymap.map");
    ASSERT_EQ(saved.size(), (size_t)MAP_CELLS);
    EXPECT_TRUE(saved == snapshot());
    EXPECT_EQ(saved[495 * 1000 + 500], TILE_FOREST);
    EXPECT_EQ(saved[495 * 1000 + 503], 200);
    EXPECT_EQ(saved[495 * 1000 + 519], 255);
    EXPECT_EQ(saved[MAP_CELLS - 1], 42);

    // The saved file is what the game loads next time.
    std::vector<TileCode> painted = snapshot();
    resetGame();
    loadMap("mymap.map");
    EXPECT_TRUE(snapshot() == painted);
}

//------------------------------------------------------------------------------
// The editor switched off
//------------------------------------------------------------------------------

TEST(EditorOff, NoCommandChangesAnythingAndNothingIsWritten)
{
    InTempFolder temp;
    resetGame();
    game.tileTypeCount = 22;
    game.brushTile = TILE_TOWN;
    poke(505, 500, TILE_FOREST);
    std::vector<TileCode> before = snapshot();

    pointAt(505, 500);
    for (int button : {MOUSE_LEFT, MOUSE_MIDDLE, MOUSE_RIGHT})
        for (int state : {MOUSE_DOWN, MOUSE_UP})
            onMouse(button, state, 0, 0);
    dragTo(506, 500);
    dragTo(505, 501);
    for (unsigned char key : {'M', 'S', '[', ']', 's'})
        pressKey(key);

    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(game.editCursorX, -1);
    EXPECT_EQ(game.editCursorY, -1);
    EXPECT_EQ(game.brushTile, TILE_TOWN);
    EXPECT_FALSE(fileExists("mymap.map"));
    // The pointer is tracked all the same.
    EXPECT_EQ(game.pointerWorldX, 505);
    EXPECT_EQ(game.pointerWorldY, 501);
}

//------------------------------------------------------------------------------
// The editor in every game state
//------------------------------------------------------------------------------

// The keyboard callback routes the editor keys before it looks at any menu,
// and the mouse callbacks never look at the game state at all.
TEST(EditorKeys, CommandsWorkWithMenusOpenInAFightAndAfterTheGameEnds)
{
    struct Mode { const char* name; int inTown, inShop, inCombat, gameOver; };
    const Mode modes[] = {
        {"town", 1, 0, 0, 0}, {"shop", 1, 1, 0, 0}, {"fight", 0, 0, 1, 0}, {"over", 0, 0, 0, 1},
    };
    for (const Mode& m : modes) {
        InTempFolder temp;
        startEditor();
        game.inTown = m.inTown;
        game.inShop = m.inShop;
        game.inCombat = m.inCombat;
        game.gameOver = m.gameOver;
        poke(500, 500, TILE_FOREST);
        click(MOUSE_MIDDLE, 500, 500);
        click(MOUSE_LEFT, 502, 500);
        pressKey(']');
        pressKey('s');
        pressKey('S');
        EXPECT_EQ(getTile(502, 500), TILE_PLAIN1) << m.name;
        EXPECT_EQ(getTile(501, 500), TILE_SHORE_L) << m.name;   // land on both sides: left wins
        EXPECT_EQ(readBytes("mymap.map").size(), (size_t)MAP_CELLS) << m.name;
        pressKey('M');
        EXPECT_EQ(getTile(500, 500), 0) << m.name;
        // None of the editor keys touched a menu or the fight.
        EXPECT_EQ(game.townChoice, 2) << m.name;
        EXPECT_EQ(game.shopChoice, SHOP_TOP_LINE) << m.name;
        EXPECT_EQ(game.combatChoice, 1) << m.name;
        EXPECT_EQ(game.inCombat, m.inCombat) << m.name;
    }
}

// An overland turn recomputes the map cell under a mouse that stands still;
// a key that only moves a menu's selection leaves the pointer as it was.
TEST(EditorPointer, TurnsMoveTheMapCellMenuKeysDoNot)
{
    startEditor();
    game.terrainBlocks = 0;
    pointAt(505, 503);
    float pointerX = game.pointerX, pointerY = game.pointerY;
    int cellX = game.pointerCellX, cellY = game.pointerCellY;

    onSpecialKey(KEY_RIGHT, 0, 0);
    EXPECT_EQ(game.playerX, 511);
    EXPECT_EQ(game.pointerWorldX, 506);
    EXPECT_EQ(game.pointerWorldY, 503);
    EXPECT_EQ(game.pointerCellX, cellX);
    EXPECT_EQ(game.pointerCellY, cellY);
    EXPECT_FLOAT_EQ(game.pointerX, pointerX);
    EXPECT_FLOAT_EQ(game.pointerY, pointerY);

    // The turn may have started a fight; with a menu open the arrows only
    // move its selection, and all six pointer fields stay as they were.
    game.inTown = 1;
    game.inCombat = 0;
    game.pointerWorldX = -77;   // a turn would overwrite these two
    game.pointerWorldY = -66;
    onSpecialKey(KEY_DOWN, 0, 0);
    onSpecialKey(KEY_LEFT, 0, 0);
    onSpecialKey(KEY_F1, 0, 0);
    EXPECT_EQ(game.townChoice, 1);
    EXPECT_EQ(game.pointerWorldX, -77);
    EXPECT_EQ(game.pointerWorldY, -66);
    EXPECT_EQ(game.pointerCellX, cellX);
    EXPECT_EQ(game.pointerCellY, cellY);
    EXPECT_FLOAT_EQ(game.pointerX, pointerX);
    EXPECT_FLOAT_EQ(game.pointerY, pointerY);

    // The editor then acts where the pointer now stands.
    game.inTown = 0;
    game.inCombat = 0;
    game.brushTile = TILE_TOWN;
    onSpecialKey(KEY_UP, 0, 0);
    onMouse(MOUSE_LEFT, MOUSE_DOWN, 0, 0);
    EXPECT_EQ(game.playerY, 500);
    EXPECT_EQ(getTile(506, 504), TILE_TOWN);
}
