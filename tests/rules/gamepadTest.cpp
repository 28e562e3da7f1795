// The gamepad through the callback the window system polls it with: states
// of the buttons and the stick at given times, and what the game does.
#include "rules/rules.h"
#include "testGame.h"

#include <gtest/gtest.h>

namespace {

const unsigned int enterButton = 1u << PAD_ENTER_BUTTON;

// One poll of the pad at an elapsed time.
int poll(int ms, unsigned int buttons, int x, int y)
{
    fakeElapsedMs = ms;
    return readGamepad(buttons, x, y);
}

// An open plain all round the start, so that every step is taken; the
// encounter rolls are what they are, so each case looks at the steps only.
void openLand()
{
    resetGame();
    game.terrainBlocks = 0;
}

}   // namespace

TEST(Gamepad, TheStickWalksOneCellAtOnceThenRepeatsAsAHeldKey)
{
    const struct {
        const char* what;
        int x, y;
        int dx, dy;
    } pushes[] = {
        {"left", -1000, 0, -1, 0},
        {"right", 800, 100, 1, 0},
        {"up (y is negative upwards)", 0, -1000, 0, 1},
        {"down", -200, 900, 0, -1},
        {"a diagonal: the axis pushed further", 700, -600, 1, 0},
    };
    for (const auto& push : pushes) {
        openLand();
        const int startX = game.playerX, startY = game.playerY;
        EXPECT_EQ(poll(1000, 0, push.x, push.y), 1) << push.what;
        EXPECT_EQ(game.playerX - startX, push.dx) << push.what;
        EXPECT_EQ(game.playerY - startY, push.dy) << push.what;
        if (game.inCombat || game.inTown)
            continue;   // an encounter takes the arrows for its menu
        // Held: nothing more until the repeat delay, then one step a repeat.
        EXPECT_EQ(poll(1000 + PAD_REPEAT_DELAY_MS - 1, 0, push.x, push.y), 0) << push.what;
        EXPECT_EQ(game.playerX - startX, push.dx) << push.what;
        EXPECT_EQ(poll(1000 + PAD_REPEAT_DELAY_MS, 0, push.x, push.y), 1) << push.what;
        EXPECT_EQ(poll(1000 + PAD_REPEAT_DELAY_MS + PAD_REPEAT_MS - 1, 0, push.x, push.y), 0) << push.what;
        if (game.inCombat || game.inTown)
            continue;
        EXPECT_EQ(game.playerX - startX, 2 * push.dx) << push.what;
        EXPECT_EQ(game.playerY - startY, 2 * push.dy) << push.what;
    }
}

TEST(Gamepad, AStickNotPushedHalfWayOrLetGoWalksNot)
{
    openLand();
    const int startX = game.playerX, startY = game.playerY;
    EXPECT_EQ(poll(100, 0, PAD_AXIS_PUSHED, -PAD_AXIS_PUSHED), 0);
    EXPECT_EQ(poll(900, 0, 0, 0), 0);
    EXPECT_EQ(game.playerX, startX);
    EXPECT_EQ(game.playerY, startY);
    // Let go and pushed again: a fresh first step at once.
    EXPECT_EQ(poll(1000, 0, -1000, 0), 1);
    EXPECT_EQ(poll(1020, 0, 0, 0), 0);
    EXPECT_EQ(poll(1040, 0, -1000, 0), 1);
    EXPECT_EQ(game.playerX, startX - 2);
}

TEST(Gamepad, UpAndDownMoveAMenuAndButtonZeroIsEnterOncePerPress)
{
    resetGame();
    game.inTown = 1;
    game.townChoice = TOWN_REST;
    poll(100, 0, 0, 1000);   // down
    EXPECT_EQ(game.townChoice, TOWN_BUY);
    poll(120, 0, 0, 0);
    poll(140, 0, 0, 1000);
    EXPECT_EQ(game.townChoice, TOWN_EXIT);
    // Button 0 chooses Exit; held, it chooses nothing more.
    EXPECT_EQ(poll(200, enterButton, 0, 0), 1);
    EXPECT_EQ(game.inTown, 0);
    game.inTown = 1;
    game.townChoice = TOWN_BUY;
    EXPECT_EQ(poll(2000, enterButton, 0, 0), 0);
    EXPECT_EQ(game.inShop, 0);
    poll(2020, 0, 0, 0);
    poll(2040, enterButton, 0, 0);
    EXPECT_EQ(game.inShop, 1);
}

TEST(Gamepad, AfterTheGameIsOverTheStickDoesNothing)
{
    openLand();
    game.gameOver = 1;
    const int startX = game.playerX;
    EXPECT_EQ(poll(100, 0, 1000, 0), 0);
    EXPECT_EQ(poll(1000, 0, 1000, 0), 0);
    EXPECT_EQ(game.playerX, startX);
}

TEST(Gamepad, QuittingNeedsBothButtonsHeldForASecond)
{
    EXPECT_EXIT(
        {
            resetGame();
            poll(100, PAD_QUIT_BUTTONS, 0, 0);
            poll(100 + PAD_QUIT_HOLD_MS - 1, PAD_QUIT_BUTTONS, 0, 0);
            std::fprintf(stderr, "still running\n");
            poll(100 + PAD_QUIT_HOLD_MS, PAD_QUIT_BUTTONS, 0, 0);
            std::fprintf(stderr, "not ended\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "still running\n$");
    // One of the two, or both let go in between, never quits.
    EXPECT_EXIT(
        {
            resetGame();
            poll(0, 1u << 6, 0, 0);
            poll(5000, 1u << 6, 0, 0);
            poll(5020, 1u << 7, 0, 0);
            poll(9000, 1u << 7, 0, 0);
            poll(9020, PAD_QUIT_BUTTONS, 0, 0);
            poll(9520, 0, 0, 0);
            poll(9540, PAD_QUIT_BUTTONS, 0, 0);
            poll(9540 + PAD_QUIT_HOLD_MS - 1, PAD_QUIT_BUTTONS, 0, 0);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}
