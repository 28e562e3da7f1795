// The overland turn: the step, the encounter roll, towns, treasure, dragons,
// named towns and the pointer, and the order of a turn's messages.
#include "drawScript.h"
#include "rules/rules.h"
#include "testGame.h"

#include <gtest/gtest.h>
#include <string>

static std::string line(int k)
{
    return game.messageLines[k];
}

// No encounter at hour 7 off forest (chance 0.1).
static const DrawRange noEncounter = unitBetween(0.5, 1.0);

TEST(Step, OnlyWalkableCellsCanBeEnteredWhileTerrainBlocks)
{
    struct Case {
        int code, terrainBlocks, wantMoved;
    };
    const Case cases[] = {
        {TILE_UNKNOWN, 1, 0}, {TILE_WATER, 1, 0}, {TILE_SHORE_BL, 1, 0}, {TILE_MOUNTAINS, 1, 0},
        {TILE_FOREST, 1, 1}, {TILE_PLAIN2, 1, 1}, {TILE_SLIME_BLUE, 1, 1}, {200, 1, 1},
        {TILE_WATER, 0, 1}, {TILE_MOUNTAINS, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        resetGame();
        game.terrainBlocks = c.terrainBlocks;
        mapTiles[500 * MAP_SIDE + 510] = (TileCode)c.code;   // above the start cell
        uint32_t seed = seedDraws({noEncounter});
        takeOverlandTurn(0, +1);
        EXPECT_EQ(game.playerX, 510);
        EXPECT_EQ(game.playerY, c.wantMoved ? 500 : 499);
        EXPECT_EQ(drawsTakenSince(seed), 1);   // a blocked step is a turn all the same
        // Before any mouse event the pointer is on view cell (0, 0): the
        // lower left cell of the view around the player.
        EXPECT_EQ(game.pointerWorldX, game.playerX - 10);
        EXPECT_EQ(game.pointerWorldY, game.playerY - 7);
    }
}

TEST(Step, OffTheMapEveryCellBlocksUnlessTerrainBlocksIsOff)
{
    resetGame();
    game.playerX = 0;
    game.playerY = 0;
    seedDraws({noEncounter, noEncounter});
    takeOverlandTurn(-1, 0);
    EXPECT_EQ(game.playerX, 0);
    game.terrainBlocks = 0;
    takeOverlandTurn(-1, 0);
    EXPECT_EQ(game.playerX, -1);
    EXPECT_EQ(game.inCombat, 0);
}

// The start cell painted with code, at hour, and a turn in place whose
// encounter roll draws exactly draw.
static void turnInPlace(int code, int hour, int draw)
{
    resetGame();
    game.hour = hour;
    mapTiles[499 * MAP_SIDE + 510] = (TileCode)code;
    seedDraws({exactly(draw)});
    takeOverlandTurn(0, 0);
}

TEST(Encounter, ChanceByHourAndForestWithTheHighestDrawThatStartsAFight)
{
    // For each chance: the last draw n (r = n / 32768) that still starts a
    // fight, and the next one, which does not. Only 0.5 is hit exactly.
    struct Case {
        int hour, code;
        int lastStarting;
    };
    const Case cases[] = {
        {4, TILE_PLAIN1, 3276},  {7, TILE_PLAIN1, 3276},  {9, TILE_PLAIN1, 3276},    // 0.1
        {3, TILE_PLAIN1, 13107}, {10, TILE_PLAIN1, 13107}, {0, TILE_PLAIN2, 13107},  // 0.4
        {23, TILE_TREASURE, 13107},
        {6, TILE_FOREST, 6553},                                                     // 0.2
        {12, TILE_FOREST, 16384}, {3, TILE_FOREST, 16384},                          // 0.5, equal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hour " << c.hour << " code " << c.code);
        turnInPlace(c.code, c.hour, c.lastStarting);
        EXPECT_EQ(game.inCombat, 1);
        turnInPlace(c.code, c.hour, c.lastStarting + 1);
        EXPECT_EQ(game.inCombat, 0);
    }
}

TEST(Encounter, NeverOnTownOrCastleNorWithTheGameOverOrAMenuOpen)
{
    for (int code : {TILE_TOWN, TILE_CASTLE}) {
        for (int hour : {0, 7, 23}) {
            turnInPlace(code, hour, 0);
            EXPECT_EQ(game.inCombat, 0);
            EXPECT_EQ(game.inTown, 1);
        }
    }
    resetGame();
    mapTiles[499 * MAP_SIDE + 510] = TILE_FOREST;
    game.gameOver = 1;
    uint32_t seed = seedDraws({exactly(0)});
    takeOverlandTurn(0, 0);
    EXPECT_EQ(game.inCombat, 0);
    EXPECT_EQ(drawsTakenSince(seed), 1);   // the roll is drawn all the same
}

TEST(Places, TownMenuOpensEvenOnABlockedStepAndTheArrivalRepeats)
{
    resetGame();
    mapTiles[499 * MAP_SIDE + 509] = TILE_TOWN;
    seedDraws({exactly(0), exactly(0)});
    takeOverlandTurn(-1, 0);
    EXPECT_EQ(game.playerX, 509);
    EXPECT_EQ(game.inTown, 1);
    EXPECT_EQ(game.inCombat, 0);
    EXPECT_EQ(line(0), "You have arrived at Brighton");

    game.inTown = 0;   // left with Exit
    takeOverlandTurn(-1, 0);   // into the black: blocked
    EXPECT_EQ(game.playerX, 509);
    EXPECT_EQ(game.inTown, 1);
    EXPECT_EQ(line(0), "You have arrived at Brighton");
    EXPECT_EQ(line(1), "You have arrived at Brighton");
}

TEST(Places, NamedTownsAreNamedByTheirCellsWhateverTheCode)
{
    for (const NamedTown& town : namedTowns) {
        resetGame();
        game.playerX = town.x;
        game.playerY = town.y;
        mapTiles[town.y * MAP_SIDE + town.x] = TILE_PLAIN1;
        seedDraws({noEncounter});
        takeOverlandTurn(0, 0);
        EXPECT_EQ(line(0), town.arrival);
        EXPECT_EQ(game.inTown, 0);
    }
    EXPECT_EQ(std::string(namedTowns[4].arrival), "You have arrived at Camelot");
}

TEST(Places, TreasureGivesTenToAHundredGoldOnce)
{
    struct Case {
        int draw, wantGold;
    };
    const Case cases[] = {{0, 10}, {3276, 10}, {3277, 20}, {6553, 20}, {29491, 90}, {29492, 100}, {32767, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        resetGame();
        mapTiles[499 * MAP_SIDE + 511] = TILE_TREASURE;
        uint32_t seed = seedDraws({noEncounter, exactly(c.draw)});
        takeOverlandTurn(+1, 0);
        EXPECT_EQ(game.gold, 10 + c.wantGold);
        EXPECT_EQ(line(0), "You have found " + std::to_string(c.wantGold) + " peices of gold");
        EXPECT_EQ(getTile(511, 499), TILE_PLAIN1);
        EXPECT_EQ(drawsTakenSince(seed), 2);
    }
    // The next turn there finds plain ground.
    seedDraws({noEncounter});
    takeOverlandTurn(0, 0);
    EXPECT_EQ(game.gold, 110);
}

// The next encounter's draws at the start values (attack = defense = 1): a
// green slime with 1 hit point whose sneak attack does damage 1 + k - 1.
static DrawRange sneakDamage(int k)
{
    return unitBetween(k / 4.0, (k + 1) / 4.0);
}
static const DrawRange rollsAFight = unitBetween(0.0, 0.1);
static const DrawRange kindAndHp = unitBetween(0.0, 0.3);
static const DrawRange sneaks = unitBetween(0.0, 0.5);
static const DrawRange sneakHits = unitBetween(0.25, 1.0);

TEST(Turn, SlimeTreasureAndDragonInOneTurnReportInThatOrder)
{
    resetGame();
    game.blueDragonX = 511;
    game.blueDragonY = 499;
    mapTiles[499 * MAP_SIDE + 511] = TILE_TREASURE;
    seedDraws({rollsAFight, kindAndHp, kindAndHp, sneaks, sneakDamage(2), sneakHits, unitBetween(0.0, 0.1)});
    takeOverlandTurn(+1, 0);
    EXPECT_EQ(line(2), "Monster's sneak attack hit for 2 damage");
    EXPECT_EQ(line(1), "You have found 10 peices of gold");
    EXPECT_EQ(line(0), "You have encountered the Great Blue Dragon");
    EXPECT_EQ(game.playerHp, 8);
    EXPECT_EQ(game.gold, 20);
    // The dragon has replaced the slime.
    EXPECT_EQ(game.inCombat, 1);
    EXPECT_EQ(game.monsterKind, 0);
    EXPECT_EQ(game.monsterHp, 500);
    EXPECT_EQ(game.monsterAttack, 50);
}

TEST(Turn, DragonLineComesBeforeTheArrivalAndASlainDragonFightsAgain)
{
    resetGame();
    game.greenDragonX = 509;
    game.greenDragonY = 499;
    mapTiles[499 * MAP_SIDE + 509] = TILE_FOREST;
    seedDraws({rollsAFight, kindAndHp, kindAndHp, sneaks, sneakDamage(0), sneakHits, noEncounter});
    takeOverlandTurn(-1, 0);
    EXPECT_EQ(line(2), "Monster's sneak attack missed");
    EXPECT_EQ(line(1), "You have encountered the Great Green Dragon");
    EXPECT_EQ(line(0), "You have arrived at Brighton");
    EXPECT_EQ(game.monsterHp, 1000);

    // Slain, the dragon still waits on its cell at full strength.
    game.inCombat = 0;
    game.monsterHp = -5;
    takeOverlandTurn(0, -1);   // blocked
    EXPECT_EQ(game.inCombat, 1);
    EXPECT_EQ(game.monsterHp, 1000);
    EXPECT_EQ(line(0), "You have arrived at Brighton");
    EXPECT_EQ(line(1), "You have encountered the Great Green Dragon");
}

TEST(Turn, DeathByASneakAttackStillTakesTheTreasureAndAnnouncesTheTown)
{
    resetGame();
    game.playerHp = 1;
    mapTiles[499 * MAP_SIDE + 509] = TILE_TREASURE;
    seedDraws({rollsAFight, kindAndHp, kindAndHp, sneaks, sneakDamage(1), sneakHits, unitBetween(0.9, 1.0)});
    takeOverlandTurn(-1, 0);
    EXPECT_EQ(game.playerHp, 0);
    EXPECT_EQ(game.gameOver, 1);
    EXPECT_EQ(game.inCombat, 0);
    EXPECT_EQ(fakeArrowKeysWithdrawn, 1);
    EXPECT_EQ(game.gold, 110);
    EXPECT_EQ(line(2), "You have been killed, press 'Q' to quit");
    EXPECT_EQ(line(1), "You have found 100 peices of gold");
    EXPECT_EQ(line(0), "You have arrived at Brighton");
}

TEST(Turn, DeathOnADragonsCellLeavesTheDragonFightOpen)
{
    resetGame();
    game.playerHp = 1;
    game.blueDragonX = 510;
    game.blueDragonY = 499;
    mapTiles[499 * MAP_SIDE + 510] = TILE_PLAIN1;
    // The turn's six draws, then the round's three: your blow (no match for
    // the dragon's defence 50, so no hit roll), its blow (49 or more, from a
    // draw that would hit if it were taken as the hit roll) and its hit roll,
    // a miss.
    uint32_t seed = seedDraws({rollsAFight, kindAndHp, kindAndHp, sneaks, sneakDamage(1), sneakHits,
                               anyDraw(), unitBetween(0.25, 1.0), unitBetween(0.0, 0.25)});
    takeOverlandTurn(0, 0);
    EXPECT_EQ(game.gameOver, 1);
    EXPECT_EQ(game.inCombat, 1);
    EXPECT_EQ(line(0), "You have encountered the Great Blue Dragon");
    EXPECT_EQ(line(1), "You have been killed, press 'Q' to quit");

    // Enter plays one round, which ends with the death again.
    onKey(13, 0, 0);
    EXPECT_EQ(game.inCombat, 0);
    EXPECT_EQ(game.playerHp, 0);
    EXPECT_EQ(line(0), "You have been killed, press 'Q' to quit");
    EXPECT_EQ(line(1), "Your attack missed  --  Monster's attack missed");
    EXPECT_EQ(drawsTakenSince(seed), 9);
}
