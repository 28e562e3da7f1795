// Combat: the draws of an encounter and of a round, in their order, the lines
// a round pushes, and the two ends of the game.
#include "drawScript.h"
#include "render/render.h"
#include "rules/rules.h"
#include "testGame.h"

#include <gtest/gtest.h>
#include <string>

// Steers the random draws of a fight into chosen ranges, runs an encounter or a combat round on
// the global game state, and checks hit points, flags, gold and messages. The ranges built below
// go to seedDraws, which seeds the game's own generator to produce them in that order;
// drawsTakenSince then counts the draws used, so an extra or missing draw fails even when the
// outcome looks right. Each case calls resetGame first and seeds just before the call under test.
// Message 0 is the newest; every push moves the older ones up by one.
static std::string line(int k)
{
    return game.messageLines[k];
}

// Draw ranges by what they decide.
static DrawRange floorOf(int times, int value)   // floor(times * r) == value
{
    // floorOf(4, 3) is the range from 0.75 up to 1, where 4 * r cuts off to 3. The value must lie
    // between 0 and times - 1, and the casts keep 3 / 4 from becoming 0 in integer division.
    return unitBetween((double)value / times, (double)(value + 1) / times);
}
// The player's hit test: a draw below 0.1 misses.
static const DrawRange below10 = unitBetween(0.0, 0.1);
static const DrawRange atLeast10 = unitBetween(0.1, 1.0);
// The monster's hit test, for its answer and its sneak attack alike: a draw below 0.25 misses.
static const DrawRange below25 = unitBetween(0.0, 0.25);
static const DrawRange atLeast25 = unitBetween(0.25, 1.0);
// The tie-break at equal attack and defense: the lower half lets the monster make its sneak
// attack.
static const DrawRange belowHalf = unitBetween(0.0, 0.5);
static const DrawRange atLeastHalf = unitBetween(0.5, 1.0);

TEST(Draws, ScriptedSeedGivesTheWantedDrawsThroughTheGameGenerator)
{
    uint32_t seed = seedDraws({exactly(16384), below10, exactly(0), atLeastHalf});
    // Declarators are evaluated from left to right, so a holds the first draw. As arguments of one
    // call the four draws would have no fixed order.
    int a = drawRandom(), b = drawRandom(), c = drawRandom(), d = drawRandom();
    EXPECT_EQ(a, 16384);
    // Draws run from 0 to 32767, so dividing by 32768 gives a fraction that stays below 1.
    EXPECT_LT(b / 32768.0, 0.1);
    EXPECT_EQ(c, 0);
    EXPECT_GE(d / 32768.0, 0.5);
    EXPECT_EQ(drawsOf(seed, 4), (std::vector<int>{a, b, c, d}));
    EXPECT_EQ(drawsTakenSince(seed), 4);
}

// startRandomEncounter with the player's attack and defense: the kind, the
// hit points, the tie-break only when they are equal, and the sneak attack.
TEST(Encounter, DrawsKindHitPointsTieBreakAndSneakAttackInOrder)
{
    struct Case {
        const char* what;
        int attack, defense;
        std::initializer_list<DrawRange> draws;
        int wantKind, wantMonsterHp, wantPlayerHp, wantDraws;
        const char* wantLine;   // null: nothing pushed
    };
    // The monster's hit points are attack + floor(3 * attack * r): with attack 4 and a floor of 11
    // that is 15. Sneak damage is attack + floor(4 * r) - defense: 4 + 2 - 1 = 5, which takes the
    // player from 10 to 5. The hit test is drawn even when the damage is 0, so that case still
    // counts five draws.
    const Case cases[] = {
        {"equal, tie-break against", 1, 1, {floorOf(3, 0), floorOf(3, 0), atLeastHalf},
         TILE_SLIME_GREEN, 1, 10, 3, nullptr},
        {"equal, sneak hits for 3", 1, 1, {floorOf(3, 1), floorOf(3, 2), belowHalf, floorOf(4, 3), atLeast25},
         TILE_SLIME_RED, 3, 7, 5, "Monster's sneak attack hit for 3 damage"},
        {"equal, sneak of 0 damage misses", 1, 1, {floorOf(3, 2), floorOf(3, 1), belowHalf, floorOf(4, 0), atLeast25},
         TILE_SLIME_BLUE, 2, 10, 5, "Monster's sneak attack missed"},
        {"equal, sneak fails its hit test", 1, 1, {floorOf(3, 0), floorOf(3, 0), belowHalf, floorOf(4, 3), below25},
         TILE_SLIME_GREEN, 1, 10, 5, "Monster's sneak attack missed"},
        {"stronger: no tie-break", 4, 1, {floorOf(3, 1), floorOf(12, 11), floorOf(4, 2), atLeast25},
         TILE_SLIME_RED, 15, 5, 4, "Monster's sneak attack hit for 5 damage"},
        {"weaker: neither tie-break nor sneak", 1, 4, {floorOf(3, 2), floorOf(3, 1)},
         TILE_SLIME_BLUE, 2, 10, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGame();
        game.attack = c.attack;
        game.defense = c.defense;
        game.combatChoice = COMBAT_DEFEND;
        game.defending = 1;
        // Seeded after the reset and directly before the encounter, so that the count below covers
        // the encounter alone.
        uint32_t seed = seedDraws(c.draws);
        startRandomEncounter();
        EXPECT_EQ(game.inCombat, 1);
        EXPECT_EQ(game.monsterKind, c.wantKind);
        EXPECT_EQ(game.monsterAttack, c.attack);
        EXPECT_EQ(game.monsterDefense, c.defense);
        EXPECT_EQ(game.monsterHp, c.wantMonsterHp);
        EXPECT_EQ(game.playerHp, c.wantPlayerHp);
        // When no line is expected, the welcome line must still be the newest, which shows that
        // nothing was pushed.
        EXPECT_EQ(line(0), c.wantLine ? c.wantLine : "Welcome to Ember Vale !!");
        EXPECT_EQ(game.combatChoice, COMBAT_DEFEND);   // a new fight keeps both
        EXPECT_EQ(game.defending, 1);
        EXPECT_EQ(drawsTakenSince(seed), c.wantDraws);
    }
}

TEST(Encounter, SneakAttackThatKillsClosesTheFightAndEndsTheGame)
{
    resetGame();
    // Fewer hit points than the 3 damage to come: the player's count stops at 0 and does not go to
    // -1.
    game.playerHp = 2;
    // The kind and the hit points do not matter here, but their two draws must still be listed to
    // put the tie-break third.
    seedDraws({anyDraw(), anyDraw(), belowHalf, floorOf(4, 3), atLeast25});
    startRandomEncounter();
    EXPECT_EQ(game.playerHp, 0);
    EXPECT_EQ(game.inCombat, 0);
    EXPECT_EQ(game.gameOver, 1);
    EXPECT_EQ(fakeArrowKeysWithdrawn, 1);
    EXPECT_EQ(line(0), "You have been killed, press 'Q' to quit");
    EXPECT_EQ(line(1), "Monster's sneak attack hit for 3 damage");
}

// A fight against a slime with attack 1, defense 1 and 3 hit points, unless
// the case says otherwise.
static void slimeFight(int monsterHp)
{
    // The fields are set directly, without startRandomEncounter, so no draw is used up before the
    // round. The combat choice stays as resetGame left it, and tests that do not set it rely on
    // that being Attack.
    game.inCombat = 1;
    game.monsterKind = TILE_SLIME_GREEN;
    game.monsterAttack = 1;
    game.monsterDefense = 1;
    game.monsterHp = monsterHp;
}

TEST(Round, PlayerActionAndMonsterAnswerMakeOneLineWithTheirDraws)
{
    struct Case {
        const char* what;
        // The state before the round. An attack made while defending skips the player's hit test,
        // and the round then ends the defending state.
        int choice, defending, attack;
        std::initializer_list<DrawRange> draws;
        int wantMonsterHp, wantPlayerHp, wantDefending, wantDraws;
        const char* wantLine;
    };
    // Damage is attack + floor(4 * r) - defense for both sides, so with 1 against 1 it equals the
    // floor. The player draws a hit test only for an attack that does damage and does not follow a
    // Defend; the monster draws both of its numbers every time, even for 0 damage. That gives 2 +
    // 2 draws in the first case, 1 + 2 after a Defend, and 0 + 2 when defending.
    const Case cases[] = {
        {"attack hits after its hit test", COMBAT_ATTACK, 0, 1,
         {floorOf(4, 2), atLeast10, floorOf(4, 0), atLeast25},
         1, 10, 0, 4, "Your attack hit for 2 damage  --  Monster's attack missed"},
        {"attack fails its hit test", COMBAT_ATTACK, 0, 1,
         {floorOf(4, 3), below10, floorOf(4, 2), atLeast25},
         3, 8, 0, 4, "Your attack missed  --  Monster's attack hit for 2 damage"},
        {"after a Defend the attack hits with one draw", COMBAT_ATTACK, 1, 1,
         {floorOf(4, 1), floorOf(4, 3), atLeast25},
         2, 7, 0, 3, "Your attack hit for 1 damage  --  Monster's attack hit for 3 damage"},
        {"no damage misses with one draw and ends defending", COMBAT_ATTACK, 1, 1,
         {floorOf(4, 0), floorOf(4, 1), below25},
         3, 10, 0, 3, "Your attack missed  --  Monster's attack missed"},
        {"defend draws nothing and does not lessen the answer", COMBAT_DEFEND, 0, 1,
         {floorOf(4, 3), atLeast25},
         3, 7, 1, 2, "You are defending  --  Monster's attack hit for 3 damage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGame();
        slimeFight(3);
        game.combatChoice = c.choice;
        game.defending = c.defending;
        game.attack = c.attack;
        uint32_t seed = seedDraws(c.draws);
        resolveCombatRound();
        EXPECT_EQ(line(0), c.wantLine);
        EXPECT_EQ(line(1), "Welcome to Ember Vale !!");   // one push only
        EXPECT_EQ(game.monsterHp, c.wantMonsterHp);
        EXPECT_EQ(game.playerHp, c.wantPlayerHp);
        EXPECT_EQ(game.defending, c.wantDefending);
        EXPECT_EQ(game.inCombat, 1);
        EXPECT_EQ(drawsTakenSince(seed), c.wantDraws);
    }
}

TEST(Round, MonsterAtExactlyZeroStillAnswersAndFallsToTheNextHit)
{
    resetGame();
    slimeFight(2);
    game.gold = 10;
    // Four draws for the first round and three for the second, where the slain monster no longer
    // answers and the last draw sets its reward.
    seedDraws({floorOf(4, 2), atLeast10, floorOf(4, 0), atLeast25,
               floorOf(4, 1), atLeast10, floorOf(9, 4)});
    resolveCombatRound();
    EXPECT_EQ(game.monsterHp, 0);
    // A monster falls only below zero: 2 - 2 = 0 leaves it in the fight, and the next hit for 1
    // takes it to -1.
    EXPECT_EQ(game.inCombat, 1);
    EXPECT_EQ(line(0), "Your attack hit for 2 damage  --  Monster's attack missed");

    resolveCombatRound();
    EXPECT_EQ(game.monsterHp, -1);
    EXPECT_EQ(game.inCombat, 0);
    EXPECT_EQ(game.gold, 15);
    EXPECT_EQ(game.combatChoice, COMBAT_ATTACK);   // the next fight opens on Attack
    EXPECT_EQ(line(0), "Your attack hit for 1 damage  --  Monster slain, left 5 gold");
}

TEST(Round, KKeyLeavesTheMonsterStandingAtZero)
{
    resetGame();
    slimeFight(3);
    // Defending keeps the player from striking, so the round shows that 0 hit points alone do not
    // end the fight.
    game.combatChoice = COMBAT_DEFEND;
    onKey('k', 0, 0);
    EXPECT_EQ(game.monsterHp, 0);
    EXPECT_EQ(game.inCombat, 1);
    seedDraws({floorOf(4, 0), atLeast25});
    resolveCombatRound();
    EXPECT_EQ(game.inCombat, 1);
    EXPECT_EQ(line(0), "You are defending  --  Monster's attack missed");
}

TEST(Round, SlimeRewardIsOneToNineGold)
{
    const struct {
        DrawRange reward;
        // The reward is floor(9 * r) + 1. The highest draw, 32767, gives 9 * 32767 / 32768, just
        // under 9, so the floor is 8 and the reward 9.
        int wantGold;
    } cases[] = {{exactly(0), 1}, {floorOf(9, 4), 5}, {exactly(32767), 9}};
    for (const auto& c : cases) {
        resetGame();
        // Starting at 0 lets a single hit for 1 slay the slime, so the reward is always the third
        // draw.
        slimeFight(0);
        uint32_t seed = seedDraws({floorOf(4, 1), atLeast10, c.reward});
        resolveCombatRound();
        EXPECT_EQ(game.gold, 10 + c.wantGold);
        EXPECT_EQ(line(0), "Your attack hit for 1 damage  --  Monster slain, left "
                               + std::to_string(c.wantGold) + " gold");
        EXPECT_EQ(drawsTakenSince(seed), 3);
    }
}

TEST(Round, PlayerKilledInARoundPushesTheDeathLineLast)
{
    resetGame();
    slimeFight(3);
    // The damage is exactly 3. Unlike a monster, the player dies on reaching 0.
    game.playerHp = 3;
    game.combatChoice = COMBAT_DEFEND;
    seedDraws({floorOf(4, 3), atLeast25});
    resolveCombatRound();
    EXPECT_EQ(game.playerHp, 0);
    EXPECT_EQ(game.gameOver, 1);
    EXPECT_EQ(game.inCombat, 0);
    EXPECT_EQ(fakeArrowKeysWithdrawn, 1);
    EXPECT_EQ(line(0), "You have been killed, press 'Q' to quit");
    EXPECT_EQ(line(1), "You are defending  --  Monster's attack hit for 3 damage");
}

TEST(Dragons, FightStartsAtFullStrengthWithoutADraw)
{
    const struct {
        int dragon, hp, attack, defense;
        const char* line;
    } cases[] = {
        {DRAGON_BLUE, 500, 50, 50, "You have encountered the Great Blue Dragon"},
        {DRAGON_GREEN, 1000, 100, 100, "You have encountered the Great Green Dragon"},
    };
    for (const auto& c : cases) {
        resetGame();
        // The content of the draw is irrelevant; the seed only marks the point from which zero
        // draws are counted.
        uint32_t seed = seedDraws({anyDraw()});
        startDragonFight(c.dragon);
        EXPECT_EQ(game.inCombat, 1);
        // A dragon has no slime kind. Its strength is fixed and does not follow the player's
        // attack and defense.
        EXPECT_EQ(game.monsterKind, 0);
        EXPECT_EQ(game.monsterHp, c.hp);
        EXPECT_EQ(game.monsterAttack, c.attack);
        EXPECT_EQ(game.monsterDefense, c.defense);
        EXPECT_EQ(line(0), c.line);
        EXPECT_EQ(drawsTakenSince(seed), 0);
    }
}

TEST(Dragons, BestWeaponAlwaysMissesAndTheBlueDragonHitsForAtLeastForty)
{
    resetGame();
    game.attack = 10;
    game.defense = 10;
    game.playerHp = 100;
    startDragonFight(DRAGON_BLUE);
    // The player's best is 10 + 3 - 50 = -37, no damage, so the attack misses without a hit test
    // and takes one draw. The dragon's lowest is 50 + 0 - 10 = 40, and its two draws make three in
    // all.
    uint32_t seed = seedDraws({floorOf(4, 3), floorOf(4, 0), atLeast25});
    resolveCombatRound();
    EXPECT_EQ(line(0), "Your attack missed  --  Monster's attack hit for 40 damage");
    EXPECT_EQ(game.monsterHp, 500);
    EXPECT_EQ(game.playerHp, 60);
    EXPECT_EQ(drawsTakenSince(seed), 3);
}

TEST(Dragons, SlayingADragonPaysAndOnlyTheLastOneWinsTheGame)
{
    // With two dragons left the game goes on after the kill; with one left the same kill wins it.
    for (int left : {2, 1}) {
        SCOPED_TRACE(left);
        resetGame();
        game.dragonsLeft = left;
        startDragonFight(DRAGON_BLUE);
        game.attack = 600;   // 600 + 0 - 50 = 550 damage, more than 500
        uint32_t seed = seedDraws({floorOf(4, 0), atLeast10});
        resolveCombatRound();
        EXPECT_EQ(game.dragonsLeft, left - 1);
        EXPECT_EQ(game.inCombat, 0);
        // A monster's hit points are not stopped at 0: 500 - 550 = -50.
        EXPECT_EQ(game.monsterHp, -50);
        EXPECT_EQ(game.gold, 10010);
        EXPECT_EQ(line(0), "Your attack hit for 550 damage  --  Monster slain, left 10000 gold");
        EXPECT_EQ(drawsTakenSince(seed), 2);   // a dragon's reward is not drawn
        // The victory line is pushed before the round's own line and so ends up at 1. The death
        // line is the other way round: it comes after the round's line and stands at 0.
        if (left == 1) {
            EXPECT_EQ(game.gameOver, 1);
            EXPECT_EQ(fakeArrowKeysWithdrawn, 1);
            EXPECT_EQ(line(1), "You have rid the realm of Dragonkind, Congradulations!!, press 'Q' to quit");
        } else {
            EXPECT_EQ(game.gameOver, 0);
            EXPECT_EQ(fakeArrowKeysWithdrawn, 0);
            EXPECT_EQ(line(1), "You have encountered the Great Blue Dragon");
        }
    }
}
