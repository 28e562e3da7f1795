// Combat. A fight sets the player against one monster until one of them
// falls; Enter plays a round: the player's action, then, if the monster still
// stands, its answer, reported as one line.
//
// The damage of every blow is the attacker's attack + floor(4 r) - the
// defender's defense, so the attacker adds 0 to 3. A separate draw h decides
// whether a blow with damage above 0 lands: the player's attack when h >= 0.1
// (or always, after a Defend), a monster's when h >= 0.25.
//
// Every draw is made at a fixed point of the rules, so that one seed and one
// sequence of keys always give the same fight.
#include "render/messageLog.h"
#include "rules/rules.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

static int blowDamage(int attackerAttack, int defenderDefense)
{
    return attackerAttack + randomWhole(0, 4) - defenderDefense;
}

void killPlayer()
{
    game.playerHp = 0;
    game.gameOver = 1;
    game.inCombat = 0;
    pushMessage("You have been killed, press 'Q' to quit");
    platform.withdrawArrowKeys();
    endJourney();
}

int dragonAt(int x, int y)
{
    for (int d = 0; d < DRAGON_COUNT; ++d)
        if (x == dragonX(d) && y == dragonY(d))
            return d;
    return -1;
}

// A slime copies the player's values, so it meets the player as an equal: its
// hit points lie between attack and 4 x attack - 1.
void startRandomEncounter()
{
    game.inCombat = 1;
    game.monsterKind = TILE_SLIME_GREEN + randomWhole(0, 3);
    game.monsterAttack = game.attack;
    game.monsterDefense = game.defense;
    game.monsterHp = randomWhole(game.attack, 3 * game.attack);

    // A stronger monster always strikes first, an equal one on a coin toss,
    // a weaker one never (and then nothing is drawn).
    int sneaks;
    if (game.monsterAttack > game.defense)
        sneaks = 1;
    else if (game.monsterAttack == game.defense)
        sneaks = unitRandom() < 0.5;
    else
        sneaks = 0;
    if (!sneaks)
        return;

    // Both draws are made whatever the damage.
    int damage = blowDamage(game.monsterAttack, game.defense);
    double h = unitRandom();
    if (h >= 0.25 && damage > 0) {
        game.playerHp -= damage;
        char text[100];
        std::snprintf(text, sizeof text, "Monster's sneak attack hit for %d damage", damage);
        pushMessage(text);
    } else {
        pushMessage("Monster's sneak attack missed");
    }
    if (game.playerHp <= 0)
        killPlayer();
}

void startDragonFight(int dragon)
{
    if (dragon < 0 || dragon >= DRAGON_COUNT)
        return;
    const Dragon& d = dragons[dragon];
    game.inCombat = 1;
    game.monsterKind = 0;   // 0 marks a dragon: its kill counts towards victory
    game.monsterHp = d.hp;
    game.monsterAttack = d.attack;
    game.monsterDefense = d.defense;
    pushMessage(d.encounter);
}

// The player's half of the round into first[]; a hit lowers monsterHp.
static void playerAction(char* first, size_t size)
{
    if (game.combatChoice != COMBAT_ATTACK) {
        game.defending = 1;
        std::snprintf(first, size, "You are defending");
        return;
    }
    int damage = blowDamage(game.attack, game.monsterDefense);
    int hit = 0;
    if (damage > 0)
        hit = game.defending ? 1 : unitRandom() >= 0.1;
    game.defending = 0;
    if (hit) {
        game.monsterHp -= damage;
        std::snprintf(first, size, "Your attack hit for %d damage", damage);
    } else {
        std::snprintf(first, size, "Your attack missed");
    }
}

// The monster is slain: a dragon pays 10000 and may end the game, a slime
// pays 1 to 9 gold. The fight closes.
static void monsterSlain(char* second, size_t size)
{
    int reward;
    if (game.monsterKind == 0) {
        int dragon = dragonAt(game.playerX, game.playerY);
        if (dragon >= 0)
            game.dragonSlain[dragon] = 1;
        game.dragonsLeft -= 1;
        if (game.dragonsLeft == 0) {
            game.gameOver = 1;
            pushMessage("You have rid the realm of Dragonkind, Congradulations!!, press 'Q' to quit");
            platform.withdrawArrowKeys();
            endJourney();
        }
        reward = DRAGON_REWARD;
    } else {
        reward = randomWhole(1, 9);
    }
    std::snprintf(second, size, "  --  Monster slain, left %d gold", reward);
    game.gold += reward;
    game.inCombat = 0;
}

// The monster's answer; Defend does not lessen it. Both draws are always made.
static void monsterAnswer(char* second, size_t size)
{
    int damage = blowDamage(game.monsterAttack, game.defense);
    double h = unitRandom();
    if (h >= 0.25 && damage > 0) {
        game.playerHp -= damage;
        std::snprintf(second, size, "  --  Monster's attack hit for %d damage", damage);
    } else {
        std::snprintf(second, size, "  --  Monster's attack missed");
    }
}

void resolveCombatRound()
{
    char first[100];
    char second[100];
    playerAction(first, sizeof first);
    // Slain only below zero: a monster at exactly 0 still answers.
    if (game.monsterHp < 0)
        monsterSlain(second, sizeof second);
    else
        monsterAnswer(second, sizeof second);

    // One line: the second text, which starts with its own separator, is
    // appended to the first within the first's buffer.
    size_t used = std::strlen(first);
    std::snprintf(first + used, sizeof first - used, "%s", second);
    pushMessage(first);

    if (game.playerHp <= 0)
        killPlayer();
    // A fight won is kept at once: a crash later costs no more than the walk.
    if (!game.inCombat)
        keepJourney();
}
