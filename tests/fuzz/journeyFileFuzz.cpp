// Fuzz target: any bytes as the journey's file, read against a small world.
// A journey that is refused changes nothing. One that is accepted leaves a
// game the rules can play (every value in its range, the player on a cell
// that can be entered) and is written back as a journey that reads the same.
#include "fuzzGame.h"
#include "rules/rules.h"
#include "shell/shell.h"
#include "world/world.h"

#include <cstdint>
#include <cstring>
#include <string>

static void check(bool ok, const char* what)
{
    fuzzCheck(ok, "journeyFileFuzz", what);
}

// Plain ground around the start, a town, two treasures and mountains. Made
// once; a journey changes no cell but the treasures it took, which each run
// puts back.
static void makeWorld()
{
    static int made = 0;
    if (made) {
        setTile(512, 499, TILE_TREASURE);
        setTile(513, 499, TILE_TREASURE);
        return;
    }
    made = 1;
    releaseMap();
    newMap();
    for (int x = 500; x < 520; ++x)
        for (int y = 495; y < 505; ++y)
            setTile(x, y, TILE_PLAIN1);
    setTile(509, 499, TILE_TOWN);
    setTile(512, 499, TILE_TREASURE);
    setTile(513, 499, TILE_TREASURE);
    setTile(511, 500, TILE_MOUNTAINS);
    setTile(dragonX(DRAGON_BLUE), dragonY(DRAGON_BLUE), TILE_PLAIN2);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    makeWorld();
    game = gameStartValues;
    forgetJourney();
    std::string text((const char*)data, size);
    std::string why = readJourney(text);
    if (!why.empty()) {
        check(std::memcmp(&game, &gameStartValues, sizeof game) == 0, "a refused journey changed the game");
        check(getTile(512, 499) == TILE_TREASURE && getTile(513, 499) == TILE_TREASURE,
              "a refused journey took a treasure");
        check(why.find('\n') == std::string::npos, "the reason is more than one line");
        return 0;
    }
    check(game.day >= 1, "a day before the first");
    check(game.hour >= 0 && game.hour < 24 && game.minute >= 0 && game.minute < 60, "no time of the day");
    check(game.playerX >= 0 && game.playerX < MAP_SIDE && game.playerY >= 0 && game.playerY < MAP_SIDE,
          "the player off the map");
    check(isWalkable(getTile(game.playerX, game.playerY)), "the player on a cell that cannot be entered");
    check(game.playerHp >= 1 && game.playerHp <= game.playerMaxHp, "hit points out of range");
    check(game.gold >= 0 && game.attack >= 0 && game.defense >= 0, "negative values");
    check(game.dragonsLeft >= 1 && game.dragonsLeft <= DRAGON_COUNT, "the dragons' count out of range");
    check(!game.inShop || game.inTown, "the shop open outside a town");
    check(game.townChoice >= 0 && game.townChoice <= TOWN_TOP_LINE, "the town menu's line out of range");
    check(game.shopChoice >= 0 && game.shopChoice < SHOP_LINE_COUNT, "the shop's line out of range");
    check(game.combatChoice >= 0 && game.combatChoice <= COMBAT_TOP_LINE, "the combat menu's line out of range");
    check(!game.inCombat || game.monsterHp >= 0, "a slain monster still fighting");
    check(!game.inCombat || game.monsterKind == 0
              || (game.monsterKind >= TILE_SLIME_GREEN && game.monsterKind <= TILE_SLIME_BLUE),
          "a monster of no kind");
    for (const char* line : game.messageLines)
        check(std::memchr(line, 0, sizeof game.messageLines[0]) != nullptr, "a message line without its end");

    // What the game writes of it reads back to the same journey.
    std::string written = journeyText();
    GameState resumed = game;
    makeWorld();
    game = gameStartValues;
    check(readJourney(written).empty(), "the game's own journey is refused");
    check(journeyText() == written, "the journey written back differs");
    check(game.day == resumed.day && game.gold == resumed.gold && game.playerX == resumed.playerX,
          "the journey read back differs");
    return 0;
}
