// The world view in a real window: which map cell lands in which view cell,
// what each code looks like, which way up an image stands, the daylight tint
// of cells and the untinted figures, and the editor's two cell boxes.
#include "glTestWindow.h"
#include "render/render.h"
#include "testGame.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Solid test images and the colour each shows at full daylight.
enum : uint32_t {
    UNKNOWN_COLOUR = 0xC040A0,
    FOREST_COLOUR = 0x20A040,
    PLAIN_COLOUR = 0xE0C080,
    TOWN_COLOUR = 0x4060E0,
    FIGURE_COLOUR = 0xFF8000,
    WHITE = 0xFFFFFF,
    BLACK = 0x000000,
};

static unsigned int unknownImage, forestImage, plainImage, townImage, whiteImage, figureImage,
    uprightImage;

// The colour in the middle of view cell (i, j).
static uint32_t cellColour(int i, int j)
{
    return readPixel(i * 32 + 16, j * 32 + 16);
}

class WorldView : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        openTestWindow();
        std::string folder = testFolder("view");
        unknownImage = solidTexture(folder, "unknown.png", UNKNOWN_COLOUR);
        forestImage = solidTexture(folder, "forest.png", FOREST_COLOUR);
        plainImage = solidTexture(folder, "plain.png", PLAIN_COLOUR);
        townImage = solidTexture(folder, "town.png", TOWN_COLOUR);
        whiteImage = solidTexture(folder, "white.png", WHITE);
        figureImage = solidTexture(folder, "figure.png", FIGURE_COLOUR);
        // Top row red, bottom row blue, left column green, the rest grey.
        std::vector<uint32_t> upright = solidImage(32, 32, 0xFF808080);
        for (int x = 0; x < 32; ++x) {
            upright[x] = 0xFFFF0000;
            upright[31 * 32 + x] = 0xFF0000FF;
        }
        for (int y = 1; y < 31; ++y)
            upright[y * 32] = 0xFF00FF00;
        EXPECT_TRUE(writeTestPng(folder + "/upright.png", 32, 32, upright, 24));
        uprightImage = loadTexture((folder + "/upright.png").c_str());
    }

    void SetUp() override
    {
        openTestWindow();
        resetGame();
        game.hour = 12;   // full daylight: images show their own colours
        game.tileTextures[TILE_UNKNOWN] = unknownImage;
        game.tileTextures[TILE_FOREST] = forestImage;
        game.tileTextures[TILE_PLAIN1] = plainImage;
        game.tileTextures[TILE_TOWN] = townImage;
        game.tileTypeCount = TILE_CATALOGUE_SIZE;
        usePixelProjection();
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(WorldView, ThePlayerAtTheStartSeesColumns500To519AndRows492To506)
{
    // A frame of forest around the view, plains at its corners, a town under
    // the player; everything else is 0.
    for (int x = 499; x <= 520; ++x)
        for (int y = 491; y <= 507; ++y)
            setTile(x, y, TILE_FOREST);
    setTile(500, 492, TILE_PLAIN1);
    setTile(519, 492, TILE_PLAIN1);
    setTile(500, 506, TILE_PLAIN1);
    setTile(519, 506, TILE_PLAIN1);
    setTile(510, 499, TILE_TOWN);
    drawWorldView(510, 499);

    EXPECT_EQ(cellColour(0, 0), PLAIN_COLOUR);
    EXPECT_EQ(cellColour(19, 0), PLAIN_COLOUR);
    EXPECT_EQ(cellColour(0, 14), PLAIN_COLOUR);
    EXPECT_EQ(cellColour(19, 14), PLAIN_COLOUR);
    EXPECT_EQ(cellColour(10, 7), TOWN_COLOUR);
    EXPECT_EQ(cellColour(1, 1), FOREST_COLOUR);
    // The cells cover the window edge to edge.
    EXPECT_EQ(readPixel(0, 0), PLAIN_COLOUR);
    EXPECT_EQ(readPixel(639, 479), PLAIN_COLOUR);
    EXPECT_EQ(readPixel(320, 224), TOWN_COLOUR);
    EXPECT_EQ(readPixel(351, 255), TOWN_COLOUR);
    EXPECT_EQ(readPixel(319, 224), FOREST_COLOUR);
    EXPECT_EQ(readPixel(352, 256), FOREST_COLOUR);
}

TEST_F(WorldView, PlacesOffTheMapAreBlack)
{
    for (int x = 0; x < 20; ++x)
        for (int y = 490; y < 510; ++y)
            setTile(x, y, TILE_FOREST);
    drawWorldView(3, 499);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(cellColour(i, 7), BLACK) << "view column " << i;
    EXPECT_EQ(cellColour(7, 7), FOREST_COLOUR);
}

// Code 0 is black; a code with no image of its own shows the unknown-cell image.
TEST_F(WorldView, EachCodeShowsItsImageOrTheUnknownCellImage)
{
    struct Case {
        int code;
        uint32_t colour;
    } cases[] = {
        {0, BLACK},
        {TILE_FOREST, FOREST_COLOUR},
        {TILE_WATER, UNKNOWN_COLOUR},   // its image failed to load: slot 1 holds 0
        {22, UNKNOWN_COLOUR},
        {29, UNKNOWN_COLOUR},
        {30, UNKNOWN_COLOUR},
        {200, UNKNOWN_COLOUR},
        {255, UNKNOWN_COLOUR},
    };
    game.tileTextures[22] = 0;   // slots past the catalogue stay empty
    int i = 0;
    for (const Case& c : cases) {
        setDaylightColour();
        drawCell(i, 3, c.code);
        EXPECT_EQ(cellColour(i, 3), c.colour) << "code " << c.code;
        ++i;
    }
    // A code beyond the table is never looked up there, whatever lies past it.
    game.tileTypeCount = (int)forestImage;
    setDaylightColour();
    drawCell(0, 5, 30);
    EXPECT_EQ(cellColour(0, 5), UNKNOWN_COLOUR);
}

// The file's top row lies along the cell's lower edge; left stays left.
TEST_F(WorldView, AnImageStandsWithItsTopRowAlongTheCellsLowerEdge)
{
    game.tileTextures[TILE_PLAIN2] = uprightImage;
    setDaylightColour();
    drawCell(4, 2, TILE_PLAIN2);
    int x0 = 4 * 32, y0 = 2 * 32;
    EXPECT_EQ(readPixel(x0 + 16, y0), 0xFF0000u);
    EXPECT_EQ(readPixel(x0 + 16, y0 + 31), 0x0000FFu);
    EXPECT_EQ(readPixel(x0, y0 + 16), 0x00FF00u);
    EXPECT_EQ(readPixel(x0 + 31, y0 + 16), 0x808080u);

    drawSprite(game.playerX, game.playerY, uprightImage);
    EXPECT_EQ(readPixel(320 + 16, 224), 0xFF0000u);
    EXPECT_EQ(readPixel(320, 224 + 16), 0x00FF00u);
}

// Every band of the day at its first minute, inside it, and at its last
// minute, so that moving a band's hours by one or changing its level fails.
// Where two bands meet on the same level (3:00, 7:00, 17:00, 20:00) the
// minute beside the edge tells them apart. Ramps: dawn 0.3 + 0.7 m / 240 and
// dusk 1.0 - 0.7 m / 180, m minutes into the band.
TEST(Daylight, EveryBandAtItsEdgesAndInside)
{
    struct Case {
        const char* band;
        int hour, minute;
        float level;
    } cases[] = {
        {"night", 0, 0, 0.3f},      {"night", 1, 30, 0.3f},     {"night", 2, 0, 0.3f},
        {"night", 2, 59, 0.3f},
        {"dawn", 3, 0, 0.3f},       {"dawn", 3, 1, 0.302917f},  {"dawn", 4, 0, 0.475f},
        {"dawn", 5, 0, 0.65f},      {"dawn", 6, 0, 0.825f},     {"dawn", 6, 59, 0.997083f},
        {"day", 7, 0, 1.0f},        {"day", 7, 1, 1.0f},        {"day", 12, 0, 1.0f},
        {"day", 16, 59, 1.0f},
        {"dusk", 17, 0, 1.0f},      {"dusk", 17, 1, 0.996111f}, {"dusk", 18, 0, 0.766667f},
        {"dusk", 18, 30, 0.65f},    {"dusk", 19, 0, 0.533333f}, {"dusk", 19, 59, 0.303889f},
        {"night", 20, 0, 0.3f},     {"night", 20, 1, 0.3f},     {"night", 21, 0, 0.3f},
        {"night", 23, 59, 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(daylightLevel(c.hour, c.minute), c.level, 5e-6)
            << c.band << " at " << c.hour << ":" << (c.minute < 10 ? "0" : "") << c.minute;
    // The ends of the bands are exact, so night and day are one colour each.
    EXPECT_EQ(daylightLevel(3, 0), 0.3f);
    EXPECT_EQ(daylightLevel(17, 0), 1.0f);
    EXPECT_EQ(daylightLevel(21, 0), 0.3f);
    // Neither 7:00 nor 20:00 jumps by more than one minute's step.
    EXPECT_LT(daylightLevel(7, 0) - daylightLevel(6, 59), 0.7 / 240 + 1e-6);
    EXPECT_LT(daylightLevel(19, 59) - daylightLevel(20, 0), 0.7 / 180 + 1e-6);
}

// Cells are multiplied by the daylight; figures drawn over them never are.
TEST_F(WorldView, CellsAreTintedByDaylightAndFiguresAreNot)
{
    game.tileTextures[TILE_FOREST] = whiteImage;
    for (int x = 500; x < 520; ++x)
        for (int y = 492; y < 507; ++y)
            setTile(x, y, TILE_FOREST);
    struct Case {
        int hour, minute;
        double level;
    } cases[] = {{18, 0, 0.7667}, {2, 0, 0.3}, {12, 0, 1.0}, {5, 0, 0.65}};
    for (const Case& c : cases) {
        game.hour = c.hour;
        game.minute = c.minute;
        drawWorldView(game.playerX, game.playerY);
        drawSprite(game.playerX + 1, game.playerY, whiteImage);
        drawSprite(game.playerX - 1, game.playerY, figureImage);
        int expected = (int)std::lround(c.level * 255);
        uint32_t ground = cellColour(3, 3);
        EXPECT_NEAR(redOf(ground), expected, 2) << c.hour << ":00";
        EXPECT_TRUE(nearColour(ground, (uint32_t)(expected * 0x010101)));
        EXPECT_EQ(cellColour(11, 7), WHITE) << c.hour << ":00";
        EXPECT_EQ(cellColour(9, 7), FIGURE_COLOUR) << c.hour << ":00";
    }
}

TEST_F(WorldView, FiguresStandOnTheirMapCellsAndBlendWithTheGround)
{
    setTile(512, 501, TILE_FOREST);
    std::string folder = testFolder("figure");
    // Left half opaque orange, right half fully clear.
    std::vector<uint32_t> half = solidImage(32, 32, 0x00000000);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            half[y * 32 + x] = 0xFF000000 | FIGURE_COLOUR;
    ASSERT_TRUE(writeTestPng(folder + "/half.png", 32, 32, half, 32));
    unsigned int halfImage = loadTexture((folder + "/half.png").c_str());
    drawWorldView(game.playerX, game.playerY);
    drawSprite(512, 501, halfImage);
    // A dragon 91 columns away lands outside the window and draws nothing there.
    drawSprite(game.playerX + 91, game.playerY, figureImage);
    EXPECT_EQ(readPixel(12 * 32 + 4, 9 * 32 + 16), FIGURE_COLOUR);
    EXPECT_EQ(readPixel(12 * 32 + 28, 9 * 32 + 16), FOREST_COLOUR);
    EXPECT_EQ(cellColour(19, 7), BLACK);
}

// Whether a one-pixel outline in `colour` runs around view cell (i, j): its
// lower and left sides on the cell's first pixel row and column, its right
// and top sides on pixel 31, one pixel inside the cell.
static ::testing::AssertionResult outlinedIn(int i, int j, uint32_t colour)
{
    int x0 = i * 32, y0 = j * 32;
    auto lit = [&](int x, int y) { return readPixel(x, y) == colour; };
    if (!lit(x0, y0 + 16) || !lit(x0 + 16, y0))
        return ::testing::AssertionFailure() << "no left or lower side";
    if (!lit(x0 + 31, y0 + 16) || lit(x0 + 32, y0 + 16) || lit(x0 + 30, y0 + 16))
        return ::testing::AssertionFailure() << "the right side is not on pixel 31";
    if (!lit(x0 + 16, y0 + 31) || lit(x0 + 16, y0 + 32) || lit(x0 + 16, y0 + 30))
        return ::testing::AssertionFailure() << "the top side is not on pixel 31";
    if (lit(x0 + 16, y0 + 16) || lit(x0 + 1, y0 + 16) || lit(x0 + 16, y0 + 1) ||
        (x0 > 0 && lit(x0 - 1, y0 + 16)) || (y0 > 0 && lit(x0 + 16, y0 - 1)))
        return ::testing::AssertionFailure() << "the box is not one pixel wide";
    return ::testing::AssertionSuccess();
}

TEST_F(WorldView, CellOutlinesRunOnePixelInsideTheRightAndTopSides)
{
    glColor3f(0.0f, 0.0f, 1.0f);
    drawCellOutline(5, 5);
    EXPECT_TRUE(outlinedIn(5, 5, 0x0000FF));
    // The box of the first column and row keeps all four sides in the window.
    drawCellOutline(0, 0);
    EXPECT_TRUE(outlinedIn(0, 0, 0x0000FF));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

static int pixelsOf(uint32_t colour)
{
    int count = 0;
    for (uint32_t p : readRegion(0, 0, 640, 480))
        count += p == colour;
    return count;
}

// -1 in the cursor's column means "no cursor"; its row is never looked at, and
// any other column, even one off the map, is a cursor like any other.
TEST_F(WorldView, TheCursorBoxNeedsOnlyAColumnAndTheHoverBoxNeedsTheEditor)
{
    const uint32_t red = 0xFF0000, yellow = 0xFFFF00;
    game.playerX = 5;
    game.playerY = 2;   // the view's lower left is map cell (-5, -5)
    struct Case {
        int x, y;
        bool drawn;
        int i, j;   // the view cell the box lands on, drawn or not
    } cases[] = {
        {-1, 5, false, 4, 10},
        {-1, -1, false, 4, 4},
        {3, -1, true, 8, 4},
        {-2, 5, true, 3, 10},
        {0, 0, true, 5, 5},
    };
    game.pointerCellX = 2;
    game.pointerCellY = 12;
    for (const Case& c : cases) {
        game.editCursorX = c.x;
        game.editCursorY = c.y;
        glClear(GL_COLOR_BUFFER_BIT);
        drawWorldView(game.playerX, game.playerY);
        if (c.drawn)
            EXPECT_TRUE(outlinedIn(c.i, c.j, red)) << "cursor (" << c.x << ", " << c.y << ")";
        else
            EXPECT_EQ(pixelsOf(red), 0) << "cursor (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(pixelsOf(yellow), 0) << "no hover box with the editor off";
    }

    game.editMode = 1;
    drawWorldView(game.playerX, game.playerY);
    EXPECT_TRUE(outlinedIn(2, 12, yellow));

    game.pointerCellX = -1;
    glClear(GL_COLOR_BUFFER_BIT);
    drawWorldView(game.playerX, game.playerY);
    EXPECT_EQ(pixelsOf(yellow), 0);
}
