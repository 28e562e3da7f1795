// The fitted picture's arithmetic: the options, the box the frame fills in a
// window, the pointer's way back, and when a resting game draws.
#include "rules/rules.h"
#include "shell/screen.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs readScreenOptions on words as if they had been typed after the program's name, and returns
// its result. The words are taken by value because the parser gets writable pointers into them.
int readOptions(std::vector<std::string> words, ScreenOptions* options, std::string* problem)
{
    words.insert(words.begin(), "vale6");
    std::vector<char*> argv;
    // The pointers are taken only after the name is inserted, since an insertion can move the
    // strings and leave earlier pointers dangling.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    // A C argument list ends in a null pointer that argc doesn't count.
    argv.push_back(nullptr);
    // Starts empty, so problem is a valid string even when the parser writes nothing.
    char text[120] = "";
    int argc = (int)words.size();
    int ok = readScreenOptions(&argc, argv.data(), options, text);
    *problem = text;
    return ok;
}

}   // namespace

// Either option alone turns the fitted picture on. A scale of 0 stands for auto, which is also
// what --fullscreen gives without a --scale.
TEST(ScreenOptions, ScaleAndFullscreenAskForTheFittedPicture)
{
    const struct {
        std::vector<std::string> words;
        int fitted, scale, fullscreen;
    } cases[] = {
        {{}, 0, 0, 0},
        {{"-display", ":1", "-iconic"}, 0, 0, 0},   // the window system's own
        {{"--scale", "auto"}, 1, 0, 0},
        {{"--scale", "3"}, 1, 3, 0},
        {{"--scale=2"}, 1, 2, 0},
        {{"--scale", "16"}, 1, 16, 0},
        {{"--fullscreen"}, 1, 0, 1},
        {{"--scale", "2", "--fullscreen"}, 1, 2, 1},
        {{"--scale", "2", "--scale", "auto"}, 1, 0, 0},   // the last one counts
    };
    for (const auto& c : cases) {
        // Filled with 7 so that a field the parser fails to set shows up, even in the row without
        // words.
        ScreenOptions options = {7, 7, 7};
        std::string problem;
        ASSERT_EQ(readOptions(c.words, &options, &problem), 1) << problem;
        EXPECT_EQ(options.fitted, c.fitted) << ::testing::PrintToString(c.words);
        EXPECT_EQ(options.scale, c.scale) << ::testing::PrintToString(c.words);
        EXPECT_EQ(options.fullscreen, c.fullscreen) << ::testing::PrintToString(c.words);
    }
}

// The parser takes its own words out of argv and closes the gaps: nine words go in, the four that
// belong to --scale and --fullscreen leave, and argc comes back as 5.
TEST(ScreenOptions, TheWindowSystemKeepsItsOwnOptionsInOrder)
{
    std::vector<std::string> words = {"vale6", "-display", ":1", "--scale", "2", "-iconic", "--fullscreen",
                                      "--scale=auto", "word"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int argc = (int)words.size();
    ScreenOptions options;
    char problem[120] = "";
    ASSERT_EQ(readScreenOptions(&argc, argv.data(), &options, problem), 1) << problem;
    std::vector<std::string> left(argv.begin(), argv.begin() + argc);
    EXPECT_EQ(left, (std::vector<std::string>{"vale6", "-display", ":1", "-iconic", "word"}));
    // The closing null has to move down with the words, or a later reader would run on into
    // leftovers.
    EXPECT_EQ(argv[argc], nullptr);
}

// Only plain digits from 1 to 16 or the exact word auto pass. Signs, fractions and capitals are
// refused, and a number too long for an int must be refused too, not wrapped into range.
TEST(ScreenOptions, AScaleThatIsNoWholeNumberOrAutoIsRefused)
{
    const std::vector<std::string> wrong[] = {
        {"--scale"}, {"--scale", "0"}, {"--scale", "17"}, {"--scale", "-2"}, {"--scale", "2.5"},
        {"--scale", "two"}, {"--scale="}, {"--scale", "+3"}, {"--scale", "Auto"}, {"--scale", "99999999999999999999"},
    };
    for (const auto& words : wrong) {
        ScreenOptions options;
        std::string problem;
        EXPECT_EQ(readOptions(words, &options, &problem), 0) << ::testing::PrintToString(words);
        // The message has to name the option and the word it would have accepted.
        EXPECT_NE(problem.find("--scale"), std::string::npos) << problem;
        EXPECT_NE(problem.find("auto"), std::string::npos) << problem;
    }
}

// The multiple is the smaller of width / 640 and height / 480, rounded down, and half the spare
// room goes before the picture: 1279 across gives 1x and a left edge of (1279 - 640) / 2 = 319.
// Below 1x the tighter side sets the size: 500 across gives a height of 500 * 480 / 640 = 375 and
// a top of 25 / 2 = 12.
TEST(FitPicture, TheLargestWholeMultipleCentredOrShrunkBelowOne)
{
    const struct {
        int width, height;
        PictureBox box;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {641, 481, {0, 0, 640, 480}},          // the odd pixel to the right and below
        {1280, 960, {0, 0, 1280, 960}},
        {1279, 960, {319, 240, 640, 480}},     // one pixel short of 2x across
        {1300, 1000, {10, 20, 1280, 960}},
        {1920, 1080, {320, 60, 1280, 960}},
        {2560, 1600, {320, 80, 1920, 1440}},
        {3840, 2160, {640, 120, 2560, 1920}},  // 4K at 4x
        {500, 400, {0, 12, 500, 375}},         // shrunk: the width decides
        {640, 300, {120, 0, 400, 300}},        // shrunk: the height decides
        {1, 1, {0, 0, 1, 1}},                  // never less than a pixel
    };
    for (const auto& c : cases) {
        PictureBox box = fitPicture(c.width, c.height, 640, 480);
        EXPECT_EQ(box.left, c.box.left) << c.width << " x " << c.height;
        EXPECT_EQ(box.top, c.box.top) << c.width << " x " << c.height;
        EXPECT_EQ(box.width, c.box.width) << c.width << " x " << c.height;
        EXPECT_EQ(box.height, c.box.height) << c.width << " x " << c.height;
    }
}

// The tighter direction decides: 1920 / 640 = 3 but 1080 / 480 = 2.25, so 2. The result never
// drops to 0, which would leave no picture size at all.
TEST(FitPicture, TheScreenTakesTheLargestWholeMultipleThatFitsBothWays)
{
    EXPECT_EQ(wholeScaleFitting(1920, 1080, 640, 480), 2);
    EXPECT_EQ(wholeScaleFitting(2560, 1600, 640, 480), 3);
    EXPECT_EQ(wholeScaleFitting(3840, 2160, 640, 480), 4);
    EXPECT_EQ(wholeScaleFitting(1024, 768, 640, 480), 1);
    EXPECT_EQ(wholeScaleFitting(800, 400, 640, 480), 1);   // not even one: the frame's own size
}

TEST(FitPicture, AtOneToOneTheWindowPositionIsTheFramePosition)
{
    PictureBox box = fitPicture(640, 480, 640, 480);
    // Positions outside the frame are included because they must come through unclamped, negative
    // ones too.
    for (int x : {-41, -40, -20, -1, 0, 1, 319, 639, 640, 700})
        for (int y : {-20, 0, 479, 500}) {
            int fx = 0, fy = 0;
            windowToFrame(box, 640, 480, x, y, &fx, &fy);
            EXPECT_EQ(fx, x);
            EXPECT_EQ(fy, y);
        }
}

// The box's corner is subtracted and the rest scaled to frame pixels, rounding down even below
// zero: at 2x, one pixel before the box is -0.5 and must give -1, as 0 would count the margin as
// part of the frame. When shrunk, a window pixel spans 1.28 frame pixels, and its middle gives the
// expected values: 499.5 * 1.28 = 639.36, so 639, where its left edge would give 638.
TEST(FitPicture, ThePointerGoesBackThroughTheBox)
{
    const struct {
        int windowW, windowH, x, y, frameX, frameY;
    } cases[] = {
        {1300, 1000, 10, 20, 0, 0},       // the box's first pixel
        {1300, 1000, 11, 21, 0, 0},       // the same frame pixel at 2x
        {1300, 1000, 12, 22, 1, 1},
        {1300, 1000, 1289, 979, 639, 479},  // the box's last pixel
        {1300, 1000, 1290, 980, 640, 480},  // beyond it, as beyond a window
        {1300, 1000, 9, 19, -1, -1},      // in the margin: before the frame
        {1300, 1000, 0, 0, -5, -10},
        {1920, 1080, 320 + 3 * 0 + 5, 60 + 7, 2, 3},
        {2560, 1600, 320 + 3 * 100 + 2, 80 + 3 * 50, 100, 50},
        {500, 400, 0, 12, 0, 0},          // shrunk: 640 frame pixels in 500
        {500, 400, 499, 386, 639, 479},
        {500, 400, 250, 198, 320, 238},
    };
    for (const auto& c : cases) {
        PictureBox box = fitPicture(c.windowW, c.windowH, 640, 480);
        int fx = 0, fy = 0;
        windowToFrame(box, 640, 480, c.x, c.y, &fx, &fy);
        EXPECT_EQ(fx, c.frameX) << c.windowW << " x " << c.windowH << " at (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(fy, c.frameY) << c.windowW << " x " << c.windowH << " at (" << c.x << ", " << c.y << ")";
    }
}

// A wanted frame is due one refresh after the last, 5000 + 16. Otherwise the game waits for the
// clock's next minute, which comes when the accumulator reaches 1: 0.2 leaves 0.8 seconds, so
// 5800. That time is never taken earlier than the refresh: 0.999 leaves 1 ms, but the frame still
// waits until 5016.
TEST(RestingGame, AFrameComesForAnInputAtOnceOrWithTheClocksNextMinute)
{
    const struct {
        const char* what;
        float accumulator;
        int lastTickMs, lastFrameMs, wanted, dueMs;
    } cases[] = {
        {"an input, long after the last frame", 0.2f, 5000, 5000, 1, 5016},
        {"nothing wanted: the next minute", 0.2f, 5000, 5000, 0, 5800},
        {"the minute before the refresh allows", 0.999f, 5000, 5000, 0, 5016},
        {"catching up: one minute a refresh", 4.5f, 5000, 5000, 0, 5016},
        {"across the reading's wrap", 0.5f, 2147483000, 2147483000, 0, (int)(2147483000u + 500u)},
    };
    for (const auto& c : cases) {
        resetGame();
        // nextMinuteDueMs takes no arguments and reads the running game, so the accumulator and
        // last tick must be set before the call.
        game.secondAccumulator = c.accumulator;
        game.lastTickMs = c.lastTickMs;
        EXPECT_EQ(nextFrameDueMs(c.lastFrameMs, 16, c.wanted, nextMinuteDueMs()), c.dueMs) << c.what;
    }
}
