// The message log: three lines, newest first, scrolled by every push.
#include "render/render.h"
#include "testGame.h"

#include <gtest/gtest.h>
#include <string>

TEST(MessageLog, APushScrollsTheOldestLineOut)
{
    resetGame();
    // The two older lines expected below come from resetGame, so this test also depends on the
    // opening messages.
    pushMessage("You have arrived at Camelot");
    EXPECT_STREQ(game.messageLines[0], "You have arrived at Camelot");
    EXPECT_STREQ(game.messageLines[1], "Welcome to Ember Vale !!");
    EXPECT_STREQ(game.messageLines[2], "Save the realm from Dragonkind");
    pushMessage("b");
    // A repeated text takes a line of its own; it is not merged with the one before. Even an empty
    // text, pushed further down, scrolls the log.
    pushMessage("b");
    EXPECT_STREQ(game.messageLines[0], "b");
    EXPECT_STREQ(game.messageLines[1], "b");
    EXPECT_STREQ(game.messageLines[2], "You have arrived at Camelot");
    pushMessage("");
    EXPECT_STREQ(game.messageLines[0], "");
    EXPECT_STREQ(game.messageLines[1], "b");
}

TEST(MessageLog, LinesHoldNinetyNineCharactersAndLongerTextsAreCut)
{
    resetGame();
    std::string exact(99, 'x');
    pushMessage(exact.c_str());
    EXPECT_EQ(std::string(game.messageLines[0]), exact);
    // Of these 103 characters the first 99 stay, so no z survives. The line below must still hold
    // its 99 x's, which shows that the long text did not spill into its neighbour.
    std::string longer = std::string(99, 'y') + "zzzz";
    pushMessage(longer.c_str());
    EXPECT_EQ(std::string(game.messageLines[0]), std::string(99, 'y'));
    EXPECT_EQ(std::string(game.messageLines[1]), exact);
    // The pushed text is copied: the caller's buffer may change afterwards.
    char buffer[8] = "first";
    pushMessage(buffer);
    buffer[0] = 'F';
    EXPECT_STREQ(game.messageLines[0], "first");
}
