// Pointer tracking: window pixels (y down, as the window system sends them)
// to the pointer's pixel position (y up), its view cell and its map cell.
#include "testGame.h"

#include "editor/editor.h"

#include <gtest/gtest.h>

struct PointerCase {
    const char* name;
    int x, y;                  // the motion event, window pixels from the top left
    int playerX, playerY;
    float pointerX, pointerY;
    int cellX, cellY;
    int worldX, worldY;
};

// The player stands on view cell (10, 7): map cell = player + view cell - (10, 7).
static const PointerCase pointerCases[] = {
    {"window centre",        320, 240, 510, 499, 320.0f, 240.0f, 10,  7, 510, 499},
    {"bottom left pixel",      0, 479, 510, 499,   0.0f,   1.0f,  0,  0, 500, 492},
    {"top right pixel",      639,   0, 510, 499, 639.0f, 480.0f, 19, 15, 519, 507},
    {"top left pixel",         0,   0,  40,  30,   0.0f, 480.0f,  0, 15,  30,  38},
    {"bottom right pixel",   639, 479,  40,  30, 639.0f,   1.0f, 19,  0,  49,  23},
    // Every view row takes in the top pixel row of the cell drawn below it.
    {"row 0, top of range",  100, 449, 510, 499, 100.0f,  31.0f,  3,  0, 503, 492},
    {"row 1 begins at 448",  100, 448, 510, 499, 100.0f,  32.0f,  3,  1, 503, 493},
    // Drags that leave the window: the divisions truncate toward zero.
    {"left of window, -20",  -20, 240, 510, 499, -20.0f, 240.0f,  0,  7, 500, 499},
    {"left of window, -40",  -40, 240, 510, 499, -40.0f, 240.0f, -1,  7, 499, 499},
    {"below window, 500",    320, 500, 510, 499, 320.0f, -20.0f, 10,  0, 510, 492},
    {"below window, 520",    320, 520, 510, 499, 320.0f, -40.0f, 10, -1, 510, 491},
    {"near the map corner",  16, 463,   3,   2,  16.0f,  17.0f,  0,  0,  -7,  -5},
};

static void expectPointer(const PointerCase& c)
{
    EXPECT_FLOAT_EQ(game.pointerX, c.pointerX) << c.name;
    EXPECT_FLOAT_EQ(game.pointerY, c.pointerY) << c.name;
    EXPECT_EQ(game.pointerCellX, c.cellX) << c.name;
    EXPECT_EQ(game.pointerCellY, c.cellY) << c.name;
    EXPECT_EQ(game.pointerWorldX, c.worldX) << c.name;
    EXPECT_EQ(game.pointerWorldY, c.worldY) << c.name;
}

// Both motion callbacks track the pointer the same way, with or without a
// button held and whether or not the editor is on.
TEST(PointerTracking, MotionEventsMapToPixelViewCellAndMapCell)
{
    void (*callbacks[])(int, int) = {onPassiveMotion, onMotion};
    for (auto callback : callbacks) {
        for (int editMode : {0, 1}) {
            for (const PointerCase& c : pointerCases) {
                resetGame();
                game.editMode = editMode;
                game.playerX = c.playerX;
                game.playerY = c.playerY;
                callback(c.x, c.y);
                expectPointer(c);
            }
        }
    }
}

TEST(PointerTracking, BeforeAnyMouseEventTheCellsAndThePixelDisagree)
{
    resetGame();
    EXPECT_FLOAT_EQ(game.pointerX, 320.0f);
    EXPECT_FLOAT_EQ(game.pointerY, 240.0f);
    EXPECT_EQ(game.pointerCellX, 0);
    EXPECT_EQ(game.pointerCellY, 0);
    EXPECT_EQ(game.pointerWorldX, 0);
    EXPECT_EQ(game.pointerWorldY, 0);

    // A turn before the mouse has moved names the view's lower left cell.
    updatePointerWorld();
    EXPECT_EQ(game.pointerWorldX, game.playerX - 10);
    EXPECT_EQ(game.pointerWorldY, game.playerY - 7);
    EXPECT_FLOAT_EQ(game.pointerX, 320.0f);
    EXPECT_FLOAT_EQ(game.pointerY, 240.0f);
}

TEST(PointerTracking, PlayerSteppingUnderAStillMouseMovesOnlyTheMapCell)
{
    struct Step { int dx, dy; };
    for (Step s : {Step{1, 0}, Step{-1, 0}, Step{0, 1}, Step{0, -1}, Step{0, 0}}) {
        resetGame();
        onPassiveMotion(100, 300);   // view cell (3, 5)
        int worldX = game.pointerWorldX, worldY = game.pointerWorldY;
        game.playerX += s.dx;
        game.playerY += s.dy;
        updatePointerWorld();
        EXPECT_FLOAT_EQ(game.pointerX, 100.0f);
        EXPECT_FLOAT_EQ(game.pointerY, 180.0f);
        EXPECT_EQ(game.pointerCellX, 3);
        EXPECT_EQ(game.pointerCellY, 5);
        EXPECT_EQ(game.pointerWorldX, worldX + s.dx);
        EXPECT_EQ(game.pointerWorldY, worldY + s.dy);
    }
}

// Passive motion never paints, even with the editor on and a brush in hand.
TEST(PointerTracking, PassiveMotionLeavesTheMapAlone)
{
    resetGame();
    game.editMode = 1;
    game.brushTile = TILE_FOREST;
    onPassiveMotion(320, 240);
    onPassiveMotion(0, 479);
    EXPECT_EQ(getTile(510, 499), 0);
    EXPECT_EQ(getTile(500, 492), 0);
}
