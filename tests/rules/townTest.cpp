// The town menu, the inn and the shop.
#include "rules/rules.h"
#include "testGame.h"

#include <gtest/gtest.h>
#include <string>

// Twelve is added to the hour, which wraps at 24 and carries into the day: 18 + 12 = 30 gives hour
// 6 of day 2, while 11 + 12 = 23 and 0 + 12 = 12 stay in day 1.
TEST(Inn, RestHealsFullyAndLetsTwelveHoursPass)
{
    struct Case {
        int hour, wantHour, wantDay;
    };
    const Case cases[] = {{11, 23, 1}, {12, 0, 2}, {18, 6, 2}, {23, 11, 2}, {0, 12, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        resetGame();
        game.inTown = 1;
        game.townChoice = TOWN_REST;
        game.hour = c.hour;
        // Odd values for the minute and the fraction of a second, so that a rest which reset the
        // clock instead of shifting it would show.
        game.minute = 37;
        game.secondAccumulator = 0.75f;
        game.playerHp = 3;
        // Above the starting maximum of 10, so healing must go to the player's own maximum and not
        // to a fixed number.
        game.playerMaxHp = 14;
        chooseTownItem();
        EXPECT_EQ(game.inTown, 0);
        EXPECT_EQ(game.hour, c.wantHour);
        EXPECT_EQ(game.day, c.wantDay);
        EXPECT_EQ(game.minute, 37);
        EXPECT_EQ(game.secondAccumulator, 0.75f);
        EXPECT_EQ(game.playerHp, 14);
        EXPECT_EQ(game.gold, 10);   // the inn is free
        EXPECT_STREQ(game.messageLines[0], "Welcome to Ember Vale !!");
    }
}

TEST(Town, BuyOpensTheShopAboveTheMenuAndExitLeavesIt)
{
    resetGame();
    game.inTown = 1;
    game.townChoice = TOWN_BUY;
    // Opening the shop must leave its cursor where it was.
    game.shopChoice = 3;
    chooseTownItem();
    EXPECT_EQ(game.inTown, 1);
    EXPECT_EQ(game.inShop, 1);
    EXPECT_EQ(game.shopChoice, 3);

    // Exit goes through the same call as the goods. It clears inShop alone, so the town menu
    // underneath is open again with its cursor still on Buy.
    game.shopChoice = SHOP_EXIT;
    buyShopItem();
    EXPECT_EQ(game.inShop, 0);
    EXPECT_EQ(game.inTown, 1);
    EXPECT_EQ(game.townChoice, TOWN_BUY);

    game.townChoice = TOWN_EXIT;
    chooseTownItem();
    EXPECT_EQ(game.inTown, 0);
    EXPECT_EQ(game.inShop, 0);
    EXPECT_EQ(game.hour, 7);
    EXPECT_EQ(game.playerX, 510);
}

// Gold is tested before need, so a player who fails both hears about the gold. An item sets its
// value instead of adding to it: the club takes attack from 2 to 4 for 50 gold, and is refused at
// 4 or above. Nothing is given back for the old item.
TEST(Shop, PurchasesAndRefusals)
{
    struct Case {
        const char* what;
        int line, gold, attack, defense;
        int wantGold, wantAttack, wantDefense;
        const char* wantLine;   // null: a purchase pushes nothing
    };
    const char* poor = "You don't have enough gold";
    const char* needless = "You don't need this item";
    const Case cases[] = {
        {"stick for exactly its price", 6, 10, 1, 1, 0, 2, 1, nullptr},
        {"stick with 9 gold", 6, 9, 1, 1, 9, 1, 1, poor},
        {"gold is tested first", 6, 9, 10, 1, 9, 10, 1, poor},
        {"club after the sword", 5, 100, 10, 1, 100, 10, 1, needless},
        {"stick after the sword", 6, 100, 10, 1, 100, 10, 1, needless},
        {"club at attack 4", 5, 100, 4, 1, 100, 4, 1, needless},
        {"sword after the club", 4, 200, 4, 1, 0, 10, 1, nullptr},
        {"club from the stick", 5, 60, 2, 1, 10, 4, 1, nullptr},
        {"leather after mail", 2, 100, 1, 10, 100, 1, 10, needless},
        {"mail after leather costs the full price", 1, 250, 1, 4, 50, 1, 10, nullptr},
        {"mail with 199 gold", 1, 199, 1, 4, 199, 1, 4, poor},
        {"cloth", 3, 15, 1, 1, 5, 1, 2, nullptr},
        {"cloth over cloth", 3, 15, 1, 2, 15, 1, 2, needless},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGame();
        game.inTown = 1;
        game.inShop = 1;
        game.shopChoice = c.line;
        game.gold = c.gold;
        game.attack = c.attack;
        game.defense = c.defense;
        buyShopItem();
        EXPECT_EQ(game.gold, c.wantGold);
        EXPECT_EQ(game.attack, c.wantAttack);
        EXPECT_EQ(game.defense, c.wantDefense);
        EXPECT_EQ(game.playerMaxHp, 10);
        // A purchase is silent, so the top line must still be the welcome from the start of the
        // game; a refusal pushes its reason there.
        EXPECT_STREQ(game.messageLines[0], c.wantLine ? c.wantLine : "Welcome to Ember Vale !!");
        EXPECT_EQ(game.inShop, 1);   // only "Exit" closes the shop
        EXPECT_EQ(game.inTown, 1);
    }
}

// Each potion costs 200 gold and adds 2 to the maximum, with no upper bound met here: 10 + 2 + 2 =
// 14 and 450 - 400 = 50. The hit points stay at 4 until the rest, and the third potion fails
// because 50 is less than 200.
TEST(Shop, PotionRaisesTheMaximumAgainAndAgainAndRestFillsUpToIt)
{
    resetGame();
    game.inTown = 1;
    game.inShop = 1;
    game.shopChoice = 7;   // the potion
    game.gold = 450;
    game.playerHp = 4;
    buyShopItem();
    buyShopItem();
    EXPECT_EQ(game.playerMaxHp, 14);
    EXPECT_EQ(game.playerHp, 4);
    EXPECT_EQ(game.gold, 50);
    buyShopItem();
    EXPECT_EQ(game.playerMaxHp, 14);
    EXPECT_STREQ(game.messageLines[0], "You don't have enough gold");

    game.shopChoice = SHOP_EXIT;
    buyShopItem();
    game.townChoice = TOWN_REST;
    chooseTownItem();
    EXPECT_EQ(game.playerHp, 14);
}
