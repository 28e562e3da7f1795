// The start of a game and the random generator that every chance comes from.
#include "rules/rules.h"
#include "testGame.h"

#include <cstring>
#include <gtest/gtest.h>

// Reads the constant start values and not the running game, so the result doesn't depend on what
// other tests did to game.
TEST(GameState, StartsANewGameAtDayOneOnTheStartCell)
{
    const GameState& s = gameStartValues;
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(s.hour, 7);
    EXPECT_EQ(s.minute, 0);
    EXPECT_EQ(s.playerX, 510);
    EXPECT_EQ(s.playerY, 499);
    EXPECT_EQ(s.playerHp, 10);
    EXPECT_EQ(s.playerMaxHp, 10);
    EXPECT_EQ(s.gold, 10);
    EXPECT_EQ(s.attack, 1);
    EXPECT_EQ(s.defense, 1);
    EXPECT_EQ(s.dragonsLeft, 2);
    EXPECT_EQ(s.townChoice, 2);
    EXPECT_EQ(s.shopChoice, SHOP_TOP_LINE) << "the shop's top line";
    EXPECT_EQ(s.combatChoice, 1);
    EXPECT_EQ(s.monsterKind, 19);
    EXPECT_EQ(s.editMode, 0);
    EXPECT_EQ(s.terrainBlocks, 1);
    EXPECT_EQ(s.editCursorX, -1);
    EXPECT_EQ(s.editCursorY, -1);
    EXPECT_STREQ(s.messageLines[0], "Welcome to Ember Vale !!");
    EXPECT_STREQ(s.messageLines[1], "Save the realm from Dragonkind");
    EXPECT_STREQ(s.messageLines[2], "'Q' to Quit");
    EXPECT_EQ(s.tileTypeCount, 0);
    for (unsigned int texture : s.tileTextures)
        EXPECT_EQ(texture, 0u);
}

// The position is the middle of a 640 x 480 frame, but the cells are not worked out from it: they
// stay at zero until something updates them.
TEST(GameState, PointerStartsAtTheWindowCentreWithCellsAtZero)
{
    EXPECT_FLOAT_EQ(gameStartValues.pointerX, 320.0f);
    EXPECT_FLOAT_EQ(gameStartValues.pointerY, 240.0f);
    EXPECT_EQ(gameStartValues.pointerCellX, 0);
    EXPECT_EQ(gameStartValues.pointerWorldY, 0);
}

// memcmp compares the whole struct, padding included, so a field added later is covered without a
// new line. A test that leaves game changed must not run earlier in the same process.
TEST(GameState, TheRunningGameStartsFromTheStartValues)
{
    // Nothing in this test program has touched `game` before this test.
    EXPECT_EQ(std::memcmp(&game, &gameStartValues, sizeof game), 0);
}
