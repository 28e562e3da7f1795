// The map editor end to end: the real vale6-editor on a virtual X server,
// driven with real mouse and key events, and the map file it saves.
#include "gameProcess.h"
#include "testGame.h"

#include <X11/keysym.h>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

const int playerX = 510, playerY = 499;   // where every game starts
const int mapSide = 1000;

// Window pixel, from the top left, at the centre of the view cell that shows
// map cell (x, y): the player stands on view cell (10, 7).
int windowX(int mapX) { return (mapX - playerX + 10) * 32 + 16; }
int windowY(int mapY) { return 480 - ((mapY - playerY + 7) * 32 + 16); }

struct Map {
    std::vector<uint8_t> cells = std::vector<uint8_t>(mapSide * mapSide, 1);   // all water
    uint8_t& at(int x, int y) { return cells[(size_t)y * mapSide + x]; }
};

// A map of open water with the player on a plain and one forest cell.
Map startingMap()
{
    Map map;
    map.at(playerX, playerY) = 12;
    map.at(505, 502) = 11;
    return map;
}

void pointAt(GameProcess& game, int mapX, int mapY)
{
    movePointer(game, windowX(mapX), windowY(mapY));
}

void clickAt(GameProcess& game, int button, int mapX, int mapY)
{
    pointAt(game, mapX, mapY);
    pressButton(game, button);
    releaseButton(game, button);
}

// The save replaces the file in one step; wait until the new one is there.
bool waitForFileChange(const std::string& path, time_t notBefore, long notIno, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && (long)st.st_ino != notIno && st.st_mtime >= notBefore)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

long inodeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_ino : -1;
}

// Whether a box outline in colour runs along the top and right sides of the
// view cell that shows map cell (x, y). A line on a pixel boundary may light
// the pixel on either side of it, so each side may lie one pixel inward.
bool boxedAt(const std::vector<uint32_t>& picture, int mapX, int mapY, uint32_t colour)
{
    int x0 = (mapX - playerX + 10) * 32, y0 = (mapY - playerY + 7) * 32;
    auto lit = [&](int x, int y) { return pixelAt(picture, x, y) == colour; };
    bool right = lit(x0 + 31, y0 + 16) || lit(x0 + 30, y0 + 16);
    bool top = lit(x0 + 16, y0 + 31) || lit(x0 + 16, y0 + 30);
    return right && top && !lit(x0 + 16, y0 + 16);
}

struct Mismatch {
    int count = 0;
    std::string first;
};

Mismatch compareMaps(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want)
{
    Mismatch m;
    for (size_t k = 0; k < want.size() && k < got.size(); ++k)
        if (got[k] != want[k] && m.count++ == 0)
            m.first = "cell (" + std::to_string(k % mapSide) + ", " + std::to_string(k / mapSide) + ") holds " +
                      std::to_string(got[k]) + ", expected " + std::to_string(want[k]);
    return m;
}

}   // namespace

TEST(EditorEndToEnd, PaintPickStepFitShoresAndSave)
{
    std::string folder = makeWorkFolder("editor");
    copyShippedTextures(folder);
    std::string mapPath = folder + "/mymap.map";
    Map map = startingMap();
    writeBytes(mapPath, map.cells);
    long oldInode = inodeOf(mapPath);
    time_t started = time(nullptr);

    GameProcess game;
    ASSERT_TRUE(startGame(game, editorPath(), folder)) << game.output;

    // Middle button on the forest cell takes up its code as the brush.
    clickAt(game, 2, 505, 502);

    // A left press paints, the drag paints every cell it passes through, the
    // release paints nothing more.
    pointAt(game, 500, 497);
    pressButton(game, 1);
    pointAt(game, 501, 497);
    pointAt(game, 502, 497);
    releaseButton(game, 1);
    // A drag with the right button paints too, one cell per motion event; its
    // press only moves the cursor.
    pointAt(game, 507, 504);
    pressButton(game, 3);
    pointAt(game, 509, 504);
    releaseButton(game, 3);

    // A right click moves the cursor only; the steps act on its cell:
    // forest 11 up to 13, then down to 12.
    clickAt(game, 3, 500, 497);
    typeChar(game, ']');
    typeChar(game, ']');
    typeChar(game, '[');

    // The red cursor box stays on the cursor's cell; the yellow hover box
    // follows the mouse.
    pointAt(game, 515, 500);
    std::vector<uint32_t> picture = captureWindow(game);
    EXPECT_TRUE(boxedAt(picture, 500, 497, 0xFF0000)) << "no red cursor box";
    EXPECT_TRUE(boxedAt(picture, 515, 500, 0xFFFF00)) << "no yellow hover box";
    EXPECT_FALSE(boxedAt(picture, 509, 504, 0xFF0000)) << "the cursor box stayed at the drag's press";

    // Fit the shores of the whole map, then save.
    typeChar(game, 's');
    typeChar(game, 'S');
    ASSERT_TRUE(waitForFileChange(mapPath, started, oldInode, 10000)) << "no map was saved";

    Map expected = startingMap();
    expected.at(500, 497) = 12;
    expected.at(501, 497) = 11;
    expected.at(502, 497) = 11;
    expected.at(509, 504) = 11;
    // Shores around every land cell: the piece names the side of the land.
    for (int x = 500; x <= 502; ++x) {
        expected.at(x, 496) = 4;   // land above
        expected.at(x, 498) = 5;   // land below
    }
    expected.at(499, 497) = 2;
    expected.at(503, 497) = 3;
    for (auto [x, y] : {std::pair<int, int>{505, 502}, {509, 504}, {playerX, playerY}}) {
        expected.at(x - 1, y) = 2;
        expected.at(x + 1, y) = 3;
        expected.at(x, y - 1) = 4;
        expected.at(x, y + 1) = 5;
    }

    std::vector<uint8_t> saved = readBytes(mapPath);
    ASSERT_EQ(saved.size(), (size_t)mapSide * mapSide);
    Mismatch m = compareMaps(saved, expected.cells);
    EXPECT_EQ(m.count, 0) << m.first;

    typeChar(game, 'q');
    EXPECT_EQ(waitForExit(game), 0);
    stopGame(game);
}

// The game without the editor: the same mouse and keys change nothing and
// write no file.
TEST(EditorEndToEnd, TheGameItselfIgnoresTheEditorCommands)
{
    std::string folder = makeWorkFolder("no-editor");
    copyShippedTextures(folder);
    std::string mapPath = folder + "/mymap.map";
    Map map = startingMap();
    writeBytes(mapPath, map.cells);
    long oldInode = inodeOf(mapPath);

    GameProcess game;
    ASSERT_TRUE(startGame(game, gamePath(), folder)) << game.output;
    clickAt(game, 2, 505, 502);
    pointAt(game, 500, 497);
    pressButton(game, 1);
    pointAt(game, 502, 497);
    releaseButton(game, 1);
    for (char key : {']', '[', 's', 'M', 'S'})
        typeChar(game, key);
    typeChar(game, 'q');
    EXPECT_EQ(waitForExit(game), 0);
    stopGame(game);

    EXPECT_EQ(inodeOf(mapPath), oldInode);
    std::vector<uint8_t> after = readBytes(mapPath);
    Mismatch m = compareMaps(after, map.cells);
    EXPECT_EQ(after.size(), map.cells.size());
    EXPECT_EQ(m.count, 0) << m.first;
}
