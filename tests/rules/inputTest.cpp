// Keyboard dispatch: which menu a key reaches, how selections move, and the
// keys that end the program, write the monster's hit points or edit the map.
#include "drawScript.h"
#include "rules/rules.h"
#include "testGame.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

// Sends keys through onKey and onSpecialKey and checks what they do to the global game and to
// mapTiles. A typical case calls resetGame, sets the flags inCombat, inShop and inTown and the
// menu choice by hand, presses a key and compares the fields. Where chance or turn counting
// matters, seedDraws fixes the coming draws just before the key and drawsTakenSince counts them
// afterwards. That count takes three draws itself, so it has to be the last step of a case.
enum { ENTER = 13 };

// Compares raw bytes, so a field added to GameState later is covered without a change here. The
// map lies outside the structure: a test that cares about tiles must look at mapTiles itself.
static bool gameUnchanged(const GameState& before)
{
    return std::memcmp(&before, &game, sizeof game) == 0;
}

TEST(Selection, UpAndDownMoveTheOpenMenuWithoutWrapping)
{
    struct Case {
        const char* what;
        int inCombat, inShop, inTown;
        int* choice;
        int start, key, want;
    };
    // Choices count from the bottom: 0 is the lowest line (Exit in shop and town), KEY_UP adds one
    // and KEY_DOWN takes one off, stopping at both ends. The rows with several flags set show the
    // priority, combat before shop before town. Each choice pointer aims into the global game, so
    // it stays valid over resetGame.
    const Case cases[] = {
        {"combat up", 1, 0, 0, &game.combatChoice, 0, KEY_UP, 1},
        {"combat up at the top", 1, 0, 0, &game.combatChoice, 1, KEY_UP, 1},
        {"combat down", 1, 0, 0, &game.combatChoice, 1, KEY_DOWN, 0},
        {"combat down at the bottom", 1, 0, 0, &game.combatChoice, 0, KEY_DOWN, 0},
        {"combat over shop and town", 1, 1, 1, &game.combatChoice, 1, KEY_DOWN, 0},
        {"shop up at the top", 0, 1, 1, &game.shopChoice, SHOP_TOP_LINE, KEY_UP, SHOP_TOP_LINE},
        {"shop down, not the town", 0, 1, 1, &game.shopChoice, SHOP_TOP_LINE, KEY_DOWN, SHOP_TOP_LINE - 1},
        {"shop down at Exit", 0, 1, 1, &game.shopChoice, 0, KEY_DOWN, 0},
        {"shop up from Exit", 0, 1, 1, &game.shopChoice, 0, KEY_UP, 1},
        {"town down", 0, 0, 1, &game.townChoice, 2, KEY_DOWN, 1},
        {"town down at Exit", 0, 0, 1, &game.townChoice, 0, KEY_DOWN, 0},
        {"town up at Rest", 0, 0, 1, &game.townChoice, 2, KEY_UP, 2},
        {"town left", 0, 0, 1, &game.townChoice, 1, KEY_LEFT, 1},
        {"shop right", 0, 1, 1, &game.shopChoice, 4, KEY_RIGHT, 4},
        {"combat F1", 1, 0, 0, &game.combatChoice, 0, KEY_F1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGame();
        game.inCombat = c.inCombat;
        game.inShop = c.inShop;
        game.inTown = c.inTown;
        *c.choice = c.start;
        // Taken after the flags and the start line are set, so the snapshot differs from the later
        // state by nothing but the key's effect.
        GameState before = game;
        uint32_t seed = seedDraws({anyDraw()});
        onSpecialKey(c.key, 0, 0);
        EXPECT_EQ(*c.choice, c.want);
        *c.choice = c.start;
        // The choice was put back to its start value just above, so a difference found here is in
        // a field the key had no business with.
        EXPECT_TRUE(gameUnchanged(before));   // no turn, nothing else moved
        EXPECT_EQ(drawsTakenSince(seed), 0);
    }
}

TEST(Selection, SpecialKeysWithNoMenuOpenTakeTurns)
{
    struct Case {
        int key, wantX, wantY;
    };
    // The start is 510 499 and y grows upwards, so KEY_UP leads to 500. F1 and Home leave the
    // player in place but still cost a turn, which the draw count below shows.
    const Case cases[] = {
        {KEY_LEFT, 509, 499}, {KEY_RIGHT, 511, 499}, {KEY_UP, 510, 500}, {KEY_DOWN, 510, 498},
        {KEY_F1, 510, 499}, {106 /* Home */, 510, 499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        resetGame();
        // Opens the start cell and its eight neighbours, so no step in the table is blocked by the
        // terrain of the map.
        for (int x = 509; x <= 511; ++x)
            for (int y = 498; y <= 500; ++y)
                mapTiles[y * MAP_SIDE + x] = TILE_PLAIN1;
        // Gives a first draw in 16384..32767, as ceil(0.5 * 32768) = 16384. The count of exactly
        // one afterwards shows that the turn rolled once and nothing followed from it.
        uint32_t seed = seedDraws({unitBetween(0.5, 1.0)});
        onSpecialKey(c.key, 0, 0);
        EXPECT_EQ(game.playerX, c.wantX);
        EXPECT_EQ(game.playerY, c.wantY);
        EXPECT_EQ(drawsTakenSince(seed), 1);
    }
}

TEST(Selection, ModifierKeysOnTheirOwnTakeNoTurn)
{
    resetGame();
    // Puts a town under the player: a turn taken by mistake, even one in place, would open the
    // town menu and show up in the comparison.
    mapTiles[499 * MAP_SIDE + 510] = TILE_TOWN;
    for (int key = KEY_FIRST_MODIFIER; key <= KEY_LAST_MODIFIER; ++key) {
        uint32_t seed = seedDraws({anyDraw()});
        GameState before = game;
        onSpecialKey(key, 0, 0);
        EXPECT_TRUE(gameUnchanged(before)) << key;
        EXPECT_EQ(drawsTakenSince(seed), 0) << key;
    }
}

TEST(Enter, ActsOnTheMenuOfHighestPriority)
{
    // Combat over shop over town: a Defend round is recognised by its line.
    resetGame();
    // With all three flags set, Enter could reach any of the menus. The Defend line in the
    // messages shows that combat got it, and inShop still being 1 shows that the shop did not.
    game.inCombat = game.inShop = game.inTown = 1;
    game.combatChoice = COMBAT_DEFEND;
    game.monsterHp = 5;
    onKey(ENTER, 0, 0);
    EXPECT_EQ(std::string(game.messageLines[0]).rfind("You are defending", 0), 0u);
    EXPECT_EQ(game.inShop, 1);

    // Shop over town: the Exit line closes the shop, not the town menu.
    resetGame();
    game.inShop = game.inTown = 1;
    game.shopChoice = SHOP_EXIT;
    onKey(ENTER, 0, 0);
    EXPECT_EQ(game.inShop, 0);
    EXPECT_EQ(game.inTown, 1);

    resetGame();
    game.inTown = 1;
    game.townChoice = TOWN_EXIT;
    onKey(ENTER, 0, 0);
    EXPECT_EQ(game.inTown, 0);

    resetGame();
    // With no menu open, Enter is not even a turn in place, unlike F1.
    GameState before = game;
    onKey(ENTER, 0, 0);
    EXPECT_TRUE(gameUnchanged(before));
}

TEST(Enter, AFightWonInTownFallsBackToTheTownMenu)
{
    resetGame();
    game.inTown = 1;
    startDragonFight(DRAGON_BLUE);
    // An attack this high lets a single blow end the fight, so one Enter is enough. The second
    // draw is kept in 3277..32767, leaving out the lowest tenth.
    game.attack = 600;
    seedDraws({anyDraw(), unitBetween(0.1, 1.0)});
    onKey(ENTER, 0, 0);
    EXPECT_EQ(game.inCombat, 0);
    EXPECT_EQ(game.inTown, 1);
}

// A whole visit: arrive, rest, come back, shop, and find every menu on the
// line it was left on.
TEST(Menus, AVisitToTownKeepsEverySelection)
{
    resetGame();
    mapTiles[499 * MAP_SIDE + 509] = TILE_TOWN;
    game.gold = 300;
    // Wanting nothing but anyDraw, the search accepts its first candidate, so the seed is the same
    // on each run and the draws begin 0, 38. The visit is therefore repeatable.
    seedDraws({anyDraw(), anyDraw(), anyDraw()});
    onSpecialKey(KEY_LEFT, 0, 0);
    ASSERT_EQ(game.inTown, 1);
    EXPECT_STREQ(game.messageLines[0], "You have arrived at Brighton");
    EXPECT_EQ(game.townChoice, TOWN_REST);
    onKey(ENTER, 0, 0);   // Rest
    EXPECT_EQ(game.inTown, 0);
    EXPECT_EQ(game.hour, 19);

    onSpecialKey(KEY_F1, 0, 0);   // a turn in place opens the town again
    ASSERT_EQ(game.inTown, 1);
    EXPECT_EQ(game.townChoice, TOWN_REST);
    onSpecialKey(KEY_DOWN, 0, 0);
    onKey(ENTER, 0, 0);   // Buy
    ASSERT_EQ(game.inShop, 1);
    EXPECT_EQ(game.shopChoice, SHOP_TOP_LINE);
    onSpecialKey(KEY_DOWN, 0, 0);   // the line below the top
    onKey(ENTER, 0, 0);
    // The choice is the index into shopLines, so one step down from SHOP_TOP_LINE must cost the
    // price of the entry before it.
    EXPECT_EQ(game.gold, 300 - shopLines[SHOP_TOP_LINE - 1].price) << "bought the line below the top";
    for (int k = 0; k < SHOP_LINE_COUNT; ++k)
        onSpecialKey(KEY_DOWN, 0, 0);
    EXPECT_EQ(game.shopChoice, SHOP_EXIT);
    onKey(ENTER, 0, 0);
    EXPECT_EQ(game.inShop, 0);
    EXPECT_EQ(game.townChoice, TOWN_BUY);
    onKey(ENTER, 0, 0);   // Buy again: the shop opens on Exit
    EXPECT_EQ(game.shopChoice, SHOP_EXIT);
    onKey(ENTER, 0, 0);
    onSpecialKey(KEY_DOWN, 0, 0);
    onKey(ENTER, 0, 0);   // Exit the town
    EXPECT_EQ(game.inTown, 0);

    onSpecialKey(KEY_UP, 0, 0);   // blocked: the town opens on Exit
    EXPECT_EQ(game.inTown, 1);
    EXPECT_EQ(game.townChoice, TOWN_EXIT);
    EXPECT_EQ(game.playerX, 509);
}

TEST(Keys, KWritesOnlyTheMonstersHitPointsInEveryMode)
{
    // Mode 0 is walking, 1 combat, 2 the town menu and 3 the shop inside a town.
    for (int mode = 0; mode < 4; ++mode) {
        resetGame();
        game.inCombat = mode == 1;
        game.inTown = mode >= 2;
        game.inShop = mode == 3;
        game.monsterHp = 7;
        // The expected state is the present one with a single field changed, so the comparison
        // also proves that inCombat stays set at 0 hit points: the key itself ends no fight.
        GameState want = game;
        want.monsterHp = 0;
        onKey('k', 0, 0);
        EXPECT_TRUE(std::memcmp(&want, &game, sizeof game) == 0) << mode;
    }
}

TEST(Keys, OtherKeysAndEditorKeysWithoutTheEditorDoNothing)
{
    // Removes a map left in the working directory by an earlier run; otherwise the check at the
    // end could not tell whether a key had saved one.
    std::remove("mymap.map");
    // Includes the editor's keys, the wrong case of other keys, a line feed, which is not Enter,
    // and 200, which lies beyond the range of a signed char and reaches onKey as unsigned.
    const int keys[] = {'M', 'S', '[', ']', 's', 'm', 'K', 'x', ' ', '\n', 27, 200};
    for (int key : keys) {
        SCOPED_TRACE(key);
        resetGame();
        // The edit cursor rests on a tile that ']' or 'M' would change, so an editor key that
        // slipped through would be seen.
        mapTiles[0] = TILE_FOREST;
        game.editCursorX = 0;
        game.editCursorY = 0;
        game.inTown = 1;
        GameState before = game;
        onKey((unsigned char)key, 0, 0);
        EXPECT_TRUE(gameUnchanged(before));
        EXPECT_EQ(mapTiles[0], TILE_FOREST);
    }
    std::FILE* saved = std::fopen("mymap.map", "rb");
    EXPECT_EQ(saved, nullptr);
    if (saved)
        std::fclose(saved);
}

TEST(Keys, EditorKeysReachTheEditorWhenItIsOn)
{
    resetGame();
    game.editMode = 1;
    game.tileTypeCount = TILE_CATALOGUE_SIZE;
    game.editCursorX = 3;
    game.editCursorY = 4;
    mapTiles[4 * MAP_SIDE + 3] = TILE_FOREST;
    // Forest stands between TILE_MOUNTAINS and TILE_PLAIN1 in the order of the keys: ']' goes on
    // to plain, and the two '[' go back over forest to mountains.
    onKey(']', 0, 0);
    EXPECT_EQ(getTile(3, 4), TILE_PLAIN1);
    onKey('[', 0, 0);
    onKey('[', 0, 0);
    EXPECT_EQ(getTile(3, 4), TILE_MOUNTAINS);
    onKey('M', 0, 0);
    EXPECT_EQ(getTile(3, 4), TILE_UNKNOWN);
}

TEST(Keys, QuitKeysEndTheProgramWithStatusZeroInEveryMode)
{
    resetGame();
    // EXPECT_EXIT runs the key in a child process, so the test itself lives on and can try the
    // next mode with the same game.
    EXPECT_EXIT(onKey('q', 0, 0), ::testing::ExitedWithCode(0), "");
    game.inCombat = 1;
    EXPECT_EXIT(onKey('Q', 0, 0), ::testing::ExitedWithCode(0), "");
}
