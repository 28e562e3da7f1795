// The town menu with its inn and its shop. Neither draws a random number.
#include "render/messageLog.h"
#include "rules/rules.h"
#include "shell/shell.h"

static const ShopLine shopRows[] = {
    {"Exit", 0, SHOP_CLOSES, 0},
    {"Mail          Def:  10     Gold: 200", 200, SHOP_SETS_DEFENSE, 10},
    {"Leather       Def:   4     Gold:  50", 50, SHOP_SETS_DEFENSE, 4},
    {"Cloth         Def:   2     Gold:  10", 10, SHOP_SETS_DEFENSE, 2},
    {"Sword         Atk:  10     Gold: 200", 200, SHOP_SETS_ATTACK, 10},
    {"Club          Atk:   4     Gold:  50", 50, SHOP_SETS_ATTACK, 4},
    {"Stick         Atk:   2     Gold:  10", 10, SHOP_SETS_ATTACK, 2},
    {"HitP Potion   HitP:  2     Gold: 200", 200, SHOP_ADDS_MAX_HP, 2},
};
static_assert(sizeof shopRows / sizeof shopRows[0] == SHOP_LINE_COUNT,
              "one row for every line of the shop: SHOP_TOP_LINE is the top row's number");
const ShopLine (&shopLines)[SHOP_LINE_COUNT] = shopRows;

// The inn is free: full hit points, and twelve hours pass. The minute and
// the clock's fraction of a minute stay as they are.
static void restAtInn()
{
    game.playerHp = game.playerMaxHp;
    game.hour += 12;
    if (game.hour >= 24) {
        game.hour -= 24;
        game.day += 1;
    }
}

void chooseTownItem()
{
    game.inTown = 0;
    switch (game.townChoice) {
    case TOWN_REST:
        restAtInn();
        keepJourney();
        break;
    case TOWN_BUY:
        // The shop opens above the town menu, which stays open beneath it.
        game.inTown = 1;
        game.inShop = 1;
        break;
    default:   // Exit: back on the map, still on the town cell
        break;
    }
}

// Weapons and armour replace the player's value, so an item no better than
// what the player has is not needed. The potion is always welcome.
static int isNeeded(const ShopLine& item)
{
    switch (item.effect) {
    case SHOP_SETS_DEFENSE:
        return game.defense < item.amount;
    case SHOP_SETS_ATTACK:
        return game.attack < item.amount;
    default:
        return 1;
    }
}

void buyShopItem()
{
    int line = game.shopChoice;
    if (line < 0 || line >= SHOP_LINE_COUNT)
        return;
    const ShopLine& item = shopLines[line];
    if (item.effect == SHOP_CLOSES) {
        game.inShop = 0;   // the town menu beneath shows again
        return;
    }
    if (game.gold < item.price) {
        pushMessage("You don't have enough gold");
        return;
    }
    if (!isNeeded(item)) {
        pushMessage("You don't need this item");
        return;
    }
    switch (item.effect) {
    case SHOP_SETS_DEFENSE:
        game.defense = item.amount;
        break;
    case SHOP_SETS_ATTACK:
        game.attack = item.amount;
        break;
    case SHOP_ADDS_MAX_HP:
        game.playerMaxHp += item.amount;
        break;
    }
    game.gold -= item.price;
    keepJourney();
}
