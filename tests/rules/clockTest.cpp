// The game clock: one game minute per real second, at most one per frame.
#include "rules/rules.h"
#include "testGame.h"

#include <gtest/gtest.h>

// One frame that reads the given elapsed time.
static void frameAt(int elapsedMs)
{
    fakeElapsedMs = elapsedMs;
    advanceClock();
}

TEST(Clock, StartupTimeIsWorkedOffOneMinuteAFrame)
{
    resetGame();
    frameAt(2500);   // the first frame counts everything since start-up
    EXPECT_EQ(game.minute, 1);
    EXPECT_NEAR(game.secondAccumulator, 1.5f, 1e-6);
    frameAt(2516);
    EXPECT_EQ(game.minute, 2);
    EXPECT_NEAR(game.secondAccumulator, 0.516f, 1e-6);
    frameAt(2532);
    EXPECT_EQ(game.minute, 2);
    EXPECT_NEAR(game.secondAccumulator, 0.532f, 1e-6);
    EXPECT_EQ(game.previousTickMs, 2516);
    EXPECT_EQ(game.lastTickMs, 2532);
}

TEST(Clock, ALongPauseAddsOneMinuteNowAndTheRestInLaterFrames)
{
    resetGame();
    frameAt(0);
    frameAt(5000);
    EXPECT_EQ(game.minute, 1);
    for (int k = 1; k <= 4; ++k) {
        frameAt(5000 + k);
        EXPECT_EQ(game.minute, 1 + k);
    }
    frameAt(5010);
    EXPECT_EQ(game.minute, 5);
}

TEST(Clock, SlowFramesEachAddOneMinuteAndTheSurplusGrows)
{
    resetGame();
    frameAt(0);
    for (int k = 1; k <= 3; ++k) {
        frameAt(2000 * k);
        EXPECT_EQ(game.minute, k);
        EXPECT_NEAR(game.secondAccumulator, 1.0f * k, 1e-5);
    }
}

TEST(Clock, CarriesIntoTheHourAndTheDayByOneStep)
{
    struct Case {
        int hour, minute, day;
        int wantHour, wantMinute, wantDay;
    };
    const Case cases[] = {
        {5, 59, 1, 6, 0, 1},
        {23, 59, 1, 0, 0, 2},
        {23, 59, 41, 0, 0, 42},
        {12, 30, 3, 12, 31, 3},
    };
    for (const Case& c : cases) {
        resetGame();
        game.hour = c.hour;
        game.minute = c.minute;
        game.day = c.day;
        frameAt(1000);
        EXPECT_EQ(game.hour, c.wantHour);
        EXPECT_EQ(game.minute, c.wantMinute);
        EXPECT_EQ(game.day, c.wantDay);
    }
}

TEST(Clock, KeepsRunningWhenTheElapsedTimeWraps)
{
    // The signed 32-bit reading wraps after about 24.8 days of play.
    resetGame();
    game.lastTickMs = 2147483000;
    game.secondAccumulator = 0.25f;
    frameAt((int)(2147483000u + 1500u));   // wrapped to a negative reading
    EXPECT_EQ(game.minute, 1);
    EXPECT_NEAR(game.secondAccumulator, 0.75f, 1e-6);
}

TEST(Clock, TimeStandsStillBetweenFramesWhateverElseHappens)
{
    resetGame();
    frameAt(999);
    EXPECT_EQ(game.minute, 0);
    frameAt(999);
    EXPECT_EQ(game.minute, 0);
    frameAt(1000);
    EXPECT_EQ(game.minute, 1);
    EXPECT_EQ(game.hour, 7);
    EXPECT_EQ(game.day, 1);
}
