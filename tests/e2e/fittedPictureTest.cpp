// The fitted picture end to end: the real programs started with --scale or
// --fullscreen on a virtual screen of 2560 x 1600, their windows resized as a
// window manager resizes them, and what the screen then shows, pixel by
// pixel, against the game's one-to-one frame.
//
// The one-to-one frame comes from a second game at --scale 1 beside the one
// under test, in the same folder, started at the same moment: the two show
// the same world and differ at most in the clock's minute for a moment, so a
// comparison is repeated until both show the same minute (or the deadline
// passes).
#include "gameProcess.h"
#include "glTestWindow.h"
#include "testGame.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint32_t> Capture;

const int frameW = 640, frameH = 480;
const int screenW = 2560, screenH = 1600;   // tests/e2e/CMakeLists.txt

long nowMs()
{
    using namespace std::chrono;
    return (long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A window size and the box the whole frame must fill in it, from the
// window's top left: whole multiples centred, the odd pixel of a margin to
// the right and below; below one to one the frame's own shape, shrunk.
struct Fit {
    int width, height;
    int left, top, pictureW, pictureH;
};

const Fit windowSizes[] = {
    {640, 480, 0, 0, 640, 480},        // one to one, no margin
    {1280, 960, 0, 0, 1280, 960},      // 2x, exactly
    {1300, 1000, 10, 20, 1280, 960},   // 2x, margins all round
    {1920, 1080, 320, 60, 1280, 960},  // 2x: 3x would be 1440 high
    {800, 600, 80, 60, 640, 480},      // still 1x
    {500, 400, 0, 12, 500, 375},       // shrunk, the width decides
};

std::string describe(const Fit& fit)
{
    std::ostringstream text;
    text << fit.width << " x " << fit.height;
    return text.str();
}

// The frame pixel that window pixel (x, y) must show, on one axis: the one
// under the centre of the window's pixel. Where that centre falls within a
// hair of a frame pixel's edge (only when shrunk), the pixel on the other
// side is as right.
void sourcesOf(int x, int left, int picture, int frame, int* first, int* second)
{
    double at = (x + 0.5 - left) * frame / picture;
    *first = *second = (int)std::floor(at);
    double fraction = at - std::floor(at);
    if (fraction < 0.01 && *first > 0)
        *second = *first - 1;
    else if (fraction > 0.99 && *first < frame - 1)
        *second = *first + 1;
}

// Whether the window shows exactly the frame in the box and black around it;
// why not, if not.
bool showsFrame(const Capture& window, const Fit& fit, const Capture& frame, std::string* why)
{
    for (int y = 0; y < fit.height; ++y)
        for (int x = 0; x < fit.width; ++x) {
            uint32_t got = window[(size_t)y * fit.width + x];
            bool inside = x >= fit.left && x < fit.left + fit.pictureW && y >= fit.top && y < fit.top + fit.pictureH;
            if (!inside) {
                if (got != 0x000000) {
                    *why = "margin pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is not black";
                    return false;
                }
                continue;
            }
            int x0, x1, y0, y1;
            sourcesOf(x, fit.left, fit.pictureW, frameW, &x0, &x1);
            sourcesOf(y, fit.top, fit.pictureH, frameH, &y0, &y1);
            bool same = false;
            for (int sy : {y0, y1})
                for (int sx : {x0, x1})
                    same = same || got == frame[(size_t)sy * frameW + sx];
            if (!same) {
                std::ostringstream text;
                text << "window pixel (" << x << ", " << y << ") is " << std::hex << got << ", frame pixel (" << std::dec
                     << x0 << ", " << y0 << ") " << std::hex << frame[(size_t)y0 * frameW + x0];
                *why = text.str();
                return false;
            }
        }
    return true;
}

// Keeps the two pictures of a failed comparison in the test's folder, which
// is kept when the test fails.
void keepPictures(const std::string& folder, const std::string& name, const Capture& window, const Fit& fit,
                  const Capture& frame)
{
    auto opaque = [](Capture c) {
        for (uint32_t& p : c)
            p |= 0xFF000000u;
        return c;
    };
    writeTestPng(folder + "/" + name + "-window.png", fit.width, fit.height, opaque(window), 24);
    writeTestPng(folder + "/" + name + "-frame.png", frameW, frameH, opaque(frame), 24);
}

struct Pair {
    std::string folder;
    GameProcess reference;   // --scale 1, at the right edge of the screen
    GameProcess fitted;      // the game under test, at the top left
    bool overlapping = false;   // the fitted one may cover the reference
};

// Compares until both games show the same minute; a failure names the last
// difference and keeps both pictures.
void expectFits(Pair& pair, const Fit& fit, const std::string& name)
{
    int width = 0, height = 0;
    long deadline = nowMs() + 15000;
    Capture window, frame;
    std::string why = "the window is not " + describe(fit);
    bool fits = false;
    int attempts = 0;
    while (!fits && nowMs() < deadline) {
        windowSize(pair.fitted, &width, &height);
        if (width != fit.width || height != fit.height) {
            why = "the window is " + std::to_string(width) + " x " + std::to_string(height) + ", not " +
                  describe(fit);
            waitForFrames(pair.fitted, 1, 1000);
            continue;
        }
        if (pair.overlapping) {
            raiseWindow(pair.reference);
            waitForFrames(pair.reference, 1, 2000);
        }
        frame = captureWindow(pair.reference);
        if (pair.overlapping) {
            raiseWindow(pair.fitted);
            waitForFrames(pair.fitted, 1, 2000);
        }
        window = captureWindowArea(pair.fitted, fit.width, fit.height);
        fits = showsFrame(window, fit, frame, &why);
        // The next minute of one game, then of the other: right after the
        // one that is behind has turned its minute, both show the same.
        if (!fits && !pair.overlapping)
            waitForFrames(++attempts % 2 ? pair.reference : pair.fitted, 1, 2000);
    }
    EXPECT_TRUE(fits) << name << " at " << describe(fit) << ": " << why;
    if (!fits && !window.empty())
        keepPictures(pair.folder, name, window, fit, frame);
}

class FittedPicture : public ::testing::Test {
protected:
    Pair pair;

    void SetUp() override
    {
        pair.folder = makeWorkFolder("fitted");
        copyShippedTextures(pair.folder);
        writeBytes(pair.folder + "/mymap.map", readBytes(sourceDir() + "/mymap.map"));
    }

    // Starts the game under test and the reference together, so that their
    // clocks run from the same moment.
    void startFitted(const std::vector<std::string>& arguments, const char* program = gamePath())
    {
        pair.fitted.framesPerInput = 0;
        pair.reference.framesPerInput = 0;
        ASSERT_TRUE(spawnGame(pair.reference, gamePath(), pair.folder, {"--scale", "1"}));
        ASSERT_TRUE(spawnGame(pair.fitted, program, pair.folder, arguments));
        ASSERT_TRUE(awaitWindow(pair.reference));
        ASSERT_TRUE(awaitWindow(pair.fitted));
        placeWindow(pair.reference, screenW - frameW, 0);
    }

    void TearDown() override
    {
        stopGame(pair.fitted);
        stopGame(pair.reference);
    }
};

TEST_F(FittedPicture, EveryWindowSizeShowsTheWholeFrameAtTheLargestFit)
{
    startFitted({"--scale", "1"});
    for (const Fit& fit : windowSizes) {
        resizeWindow(pair.fitted, fit.width, fit.height);
        expectFits(pair, fit, "size-" + std::to_string(fit.width) + "x" + std::to_string(fit.height));
    }
}

TEST_F(FittedPicture, ScaleTwoOpensTwiceTheFrame)
{
    startFitted({"--scale", "2"});
    expectFits(pair, {1280, 960, 0, 0, 1280, 960}, "scale-2");
}

TEST_F(FittedPicture, ScaleAutoOpensTheLargestWholeMultipleOfTheScreen)
{
    // 2560 / 640 = 4 across, but 1600 / 480 = 3 down.
    startFitted({"--scale=auto"});
    expectFits(pair, {1920, 1440, 0, 0, 1920, 1440}, "scale-auto");
}

TEST_F(FittedPicture, FullscreenCoversTheScreenWithTheFrameCentred)
{
    startFitted({"--fullscreen"});
    pair.overlapping = true;
    expectFits(pair, {screenW, screenH, 320, 80, 1920, 1440}, "fullscreen");
}

// In the editor, a click at a cell of the picture at twice the size, with
// margins, paints exactly that cell: the pointer goes back through the fit.
// A middle click picks the brush up first, through the same way.
TEST_F(FittedPicture, EditorClicksLandOnTheCellUnderTheMouse)
{
    const int playerX = 510, playerY = 499;   // where every game starts
    const int side = 1000;
    std::vector<uint8_t> map((size_t)side * side, 1);   // open water
    auto cell = [&](int viewI, int viewJ) -> uint8_t& {
        return map[(size_t)(playerY - 7 + viewJ) * side + (playerX - 10 + viewI)];
    };
    cell(10, 7) = 12;   // the player's plain
    cell(5, 5) = 16;    // the brush to pick up
    writeBytes(pair.folder + "/mymap.map", map);

    startFitted({"--scale", "1"}, editorPath());
    const Fit fit = {1300, 1000, 10, 20, 1280, 960};
    resizeWindow(pair.fitted, fit.width, fit.height);
    ASSERT_TRUE(waitUntil(pair.fitted, [&] {
        int w = 0, h = 0;
        windowSize(pair.fitted, &w, &h);
        return w == fit.width && h == fit.height;
    }));

    // Window pixel of frame pixel (fx, fy), frame rows from the top, and the
    // frame pixel of view cell (i, j) at (dx, dy) from its lower left corner.
    auto windowAt = [&](int fx, int fy, int* x, int* y) {
        *x = fit.left + 2 * fx;
        *y = fit.top + 2 * fy;
    };
    struct Click {
        int i, j, dx, dy, button;
    };
    const Click clicks[] = {
        {5, 5, 16, 16, 2},    // pick up the brush at the centre of its cell
        {3, 4, 16, 16, 1},    // a cell's centre
        {0, 0, 0, 0, 1},      // the frame's lowest, leftmost pixel
        {19, 13, 31, 1, 1},   // a cell's right edge
        {12, 2, 0, 30, 1},    // a cell's left edge, near its top
    };
    for (const Click& click : clicks) {
        int fx = click.i * 32 + click.dx, fy = frameH - 1 - (click.j * 32 + click.dy);
        int x, y;
        windowAt(fx, fy, &x, &y);
        // Both window pixels of the frame pixel's row lie in the same cell.
        movePointer(pair.fitted, x + 1, y + 1);
        pressButton(pair.fitted, click.button);
        releaseButton(pair.fitted, click.button);
    }
    typeChar(pair.fitted, 'S');

    std::vector<uint8_t> expected = map;
    auto expectedCell = [&](int i, int j) -> uint8_t& {
        return expected[(size_t)(playerY - 7 + j) * side + (playerX - 10 + i)];
    };
    for (const Click& click : clicks)
        if (click.button == 1)
            expectedCell(click.i, click.j) = 16;
    bool saved = waitUntil(pair.fitted, [&] { return readBytes(pair.folder + "/mymap.map") == expected; }, 10000);
    EXPECT_TRUE(saved) << "the saved map is not the map with exactly the four clicked cells painted";
}

}   // namespace

namespace {

// A resting game draws nothing for up to a second at a time, but an end
// signal still ends it in order, as in the game's own window.
TEST(RestingGame, AnEndSignalEndsItInOrderBetweenFrames)
{
    std::string folder = makeWorkFolder("fitted-signal");
    copyShippedTextures(folder);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        GameProcess game;
        game.framesPerInput = 0;
        ASSERT_TRUE(startGame(game, gamePath(), folder, 15000, {"--scale", "1"}));
        kill(game.pid, signal);
        EXPECT_EQ(waitForExit(game, 5000), 0) << "signal " << signal;
        EXPECT_EQ(game.output, "Cleaning Up ...\nDone\n") << "signal " << signal;
        stopGame(game);
    }
}

}   // namespace
