// The overland turn. Every arrow key with no menu open is one turn: a step
// onto a walkable cell, the roll for a random encounter, what the cell holds,
// the dragons, the named towns, and the pointer. Each step runs whatever the
// steps before it did, so a turn can start a fight, take a treasure and
// announce a town all at once. Messages come out in the order of the steps.
#include "editor/editor.h"
#include "render/messageLog.h"
#include "rules/rules.h"
#include "shell/shell.h"
#include "world/world.h"

#include <cstdio>

int randomWhole(int base, int spread)
{
    // Both factors are non-negative, so the cast is the floor.
    return base + (int)(unitRandom() * spread);
}

double encounterChance(int hour, int cellCode)
{
    double chance = (hour >= 4 && hour <= 9) ? 0.1 : 0.4;
    if (cellCode == TILE_FOREST)
        chance += 0.1;
    return chance;
}

// Treasure is 10, 20, ... 100 pieces of gold, and the cell becomes plain
// ground so that it is found only once.
static void takeTreasure(int x, int y)
{
    int found = 10 * randomWhole(1, 10);
    char text[100];
    std::snprintf(text, sizeof text, "You have found %d peices of gold", found);
    pushMessage(text);
    game.gold += found;
    setTile(x, y, TILE_PLAIN1);
    noteTreasureTaken(x, y);
}

void takeOverlandTurn(int dx, int dy)
{
    // 1. The step. Off the map every cell reads 0 and so blocks it.
    int targetX = game.playerX + dx;
    int targetY = game.playerY + dy;
    if (!game.terrainBlocks || isWalkable(getTile(targetX, targetY))) {
        game.playerX = targetX;
        game.playerY = targetY;
    }
    int cell = getTile(game.playerX, game.playerY);

    // 2. The encounter roll. The draw is made on every turn, so that the same
    // seed and the same keys always give the same game. The comparison is in
    // single precision: a draw equal to the chance starts a fight.
    double r = unitRandom();
    if (!game.gameOver && !game.inTown && !game.inCombat && !isTownCell(cell)
        && (float)r <= (float)encounterChance(game.hour, cell))
        startRandomEncounter();

    // 3. The place.
    if (isTownCell(cell))
        game.inTown = 1;
    else if (cell == TILE_TREASURE)
        takeTreasure(game.playerX, game.playerY);

    // 4. The dragons, whatever this turn has set up already: a slime rolled
    // on a dragon's cell gives way to the dragon.
    int dragon = dragonAt(game.playerX, game.playerY);
    if (dragon >= 0)
        startDragonFight(dragon);

    // 5. The arrival, by coordinates only.
    for (const NamedTown& town : namedTowns)
        if (game.playerX == town.x && game.playerY == town.y)
            pushMessage(town.arrival);

    // 6. The map cell under the mouse moves with the player.
    updatePointerWorld();
}
