// The game clock: one game minute per real second, at most one per frame.
#include "rules/rules.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <vector>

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

// A game that draws only when nextMinuteDueMs says keeps the clock of a game
// that draws every millisecond: each minute comes at the same moment, through
// the start-up's catch-up and over an hour's carry. (Sums of many small steps
// round differently in single precision from few large ones, so a moment may
// differ by a millisecond or two; it never drifts.)
TEST(Clock, DrawingOnlyWhenTheMinuteIsDueKeepsTheSameClock)
{
    resetGame();
    GameState everyMs = game, resting = game;
    std::vector<int> everyMsMinutes, restingMinutes;   // when each minute came
    int restingNextMs = 2500;   // the first frame after a slow start-up
    int restingFrames = 0;
    for (int now = 2500; now <= 75500; ++now) {
        game = everyMs;
        int before = game.minute;
        frameAt(now);
        if (game.minute != before)
            everyMsMinutes.push_back(now);
        everyMs = game;

        game = resting;
        if (now == restingNextMs) {
            before = game.minute;
            frameAt(now);
            ++restingFrames;
            if (game.minute != before)
                restingMinutes.push_back(now);
            restingNextMs = nextMinuteDueMs();
            if (restingNextMs == now)
                restingNextMs = now + 1;   // a surplus is worked off a frame later
            ASSERT_GT(restingNextMs, now);
        }
        resting = game;
    }
    ASSERT_EQ(restingMinutes.size(), everyMsMinutes.size());
    for (size_t k = 0; k < restingMinutes.size(); ++k)
        EXPECT_NEAR(restingMinutes[k], everyMsMinutes[k], 2) << "minute " << k + 1;
    EXPECT_EQ(resting.hour, 8);   // 75 minutes from 7:00, two of them the start-up's
    EXPECT_EQ(resting.minute, 15);
    EXPECT_EQ(restingFrames, (int)restingMinutes.size()) << "every frame of the resting game adds a minute";
}

TEST(Clock, TheNextMinuteIsDueWhenTheAccumulatorReachesASecond)
{
    const struct {
        float accumulator;
        int lastTickMs;
        int dueMs;
    } cases[] = {
        {0.0f, 1000, 2000},
        {0.5f, 1000, 1500},
        {0.999f, 40, 41},
        {1.0f, 700, 700},     // a surplus waits: the minute is due now
        {3.25f, 700, 700},
        {0.25f, 2147483000, (int)(2147483000u + 750u)},   // across the reading's wrap
    };
    for (const auto& c : cases) {
        resetGame();
        game.secondAccumulator = c.accumulator;
        game.lastTickMs = c.lastTickMs;
        EXPECT_EQ(nextMinuteDueMs(), c.dueMs) << c.accumulator;
    }
}
