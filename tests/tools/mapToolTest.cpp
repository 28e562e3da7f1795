// The map tool: check on a small crafted map whose answers are known, and
// the pictures it draws.
#include "art.h"
#include "mapTool.h"
#include "testGame.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

void paintLine(int x0, int y0, int x1, int y1, TileCode code)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            setTile(x, y, code);
}

// A fresh game on a map of open water.
void openSea()
{
    resetGame();
    for (int i = 0; i < MAP_CELLS; ++i)
        mapTiles[i] = TILE_WATER;
}

void saveCurrentMap(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(mapTiles, 1, MAP_CELLS, f), (size_t)MAP_CELLS);
    std::fclose(f);
}

// A sea with a road of plains east from the start and two branches south.
//   start (510, 499) plain and Brighton (509, 499) a town, as they should be;
//   Duckworth (525, 442) a town at the end of a branch: 15 + 57 = 72 steps;
//   Smallville (565, 471) at the end of the other branch: 55 + 28 = 83 steps,
//     but a plain, not a town;
//   Aleron (486, 461) a town alone in the sea, Camelot (427, 523) open sea;
//   the blue dragon's cell a mountain, the green dragon's a lone cell of
//     code 30, which no catalogue knows;
//   the shores fitted, then two of them spoilt; one code 0 cell in the sea.
std::string craftedMap()
{
    openSea();
    paintLine(509, 499, 565, 499, TILE_PLAIN1);
    paintLine(525, 499, 525, 442, TILE_PLAIN2);
    paintLine(565, 499, 565, 471, TILE_PLAIN1);
    setTile(509, 499, TILE_TOWN);
    setTile(525, 442, TILE_TOWN);
    setTile(486, 461, TILE_TOWN);
    setTile(601, 572, TILE_MOUNTAINS);
    setTile(413, 530, 30);
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x)
            setTile(x, y, TILE_SHORE_R);
    mapTiles[470 * MAP_SIDE + 524] = TILE_WATER;     // should be shore-r
    mapTiles[470 * MAP_SIDE + 526] = TILE_SHORE_T;   // should be shore-l
    mapTiles[0] = TILE_UNKNOWN;
    std::string path = testFolder("tools") + "/crafted.map";
    saveCurrentMap(path);
    return path;
}

int runMapTool(const std::string& arguments)
{
    std::string command = std::string(VALE6_MAP_TOOL) + " " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}   // namespace

TEST(MapCheck, FindsEveryFaultOfACraftedMap)
{
    std::string path = craftedMap();
    MapReport r = checkMapFile(path.c_str());

    EXPECT_EQ(r.fileBytes, MAP_CELLS);
    EXPECT_EQ(r.counts[TILE_UNKNOWN], 1);
    EXPECT_EQ(r.counts[TILE_TOWN], 3);
    EXPECT_EQ(r.counts[TILE_MOUNTAINS], 1);
    EXPECT_EQ(r.counts[30], 1);
    EXPECT_EQ(r.outsideCatalogue, 1);
    // The road: 57 cells east, 57 and 28 on the branches; Aleron besides.
    EXPECT_EQ(r.counts[TILE_PLAIN1] + r.counts[TILE_PLAIN2] + r.counts[TILE_TOWN], 57 + 57 + 28 + 1);

    struct Expected {
        int code, holds, walk;
    };
    const Expected expected[FIXED_PLACE_COUNT] = {
        {TILE_PLAIN1, 1, 0},   {TILE_TOWN, 1, 1},        {TILE_TOWN, 1, 72}, {TILE_TOWN, 1, -1},
        {TILE_PLAIN1, 0, 83},  {TILE_WATER, 0, -1},      {TILE_MOUNTAINS, 0, -1}, {30, 1, -1},
    };
    for (int k = 0; k < FIXED_PLACE_COUNT; ++k) {
        SCOPED_TRACE(fixedPlaces[k].name);
        EXPECT_EQ(r.places[k].code, expected[k].code);
        EXPECT_EQ(r.places[k].holds, expected[k].holds);
        EXPECT_EQ(r.places[k].walk, expected[k].walk);
    }
    EXPECT_EQ(r.reachableCells, 57 + 57 + 28);
    EXPECT_EQ(r.shoreChanges, 2);
    ASSERT_EQ(r.shoreExamples.size(), 2u);
    EXPECT_EQ(r.shoreExamples[0], 470 * MAP_SIDE + 524);
    EXPECT_EQ(r.shoreExamples[1], 470 * MAP_SIDE + 526);
    // Aleron, Smallville, Camelot, both dragons, code 30, the shores.
    EXPECT_EQ(r.problems, 7);
    // Checking leaves the loaded map as the file holds it.
    EXPECT_EQ(getTile(524, 470), TILE_WATER);
}

TEST(MapCheck, ExitStatusTellsWhetherTheMapIsSound)
{
    std::string crafted = craftedMap();
    EXPECT_EQ(runMapTool("check " + crafted), 1);
    EXPECT_EQ(runMapTool(std::string("check ") + VALE6_SOURCE_DIR + "/mymap.map"), 0);
    EXPECT_EQ(runMapTool("check /nonexistent/mymap.map"), 1);
    EXPECT_EQ(runMapTool("check"), 2);
    EXPECT_EQ(runMapTool("region " + crafted + " 10 north out.png"), 2);
}

TEST(MapCheck, AShortFileIsAFaultEvenWhenWhatItHoldsIsSound)
{
    resetGame();
    std::string path = testFolder("tools") + "/short.map";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite("\x0c\x0c\x0c", 1, 3, f);
    std::fclose(f);
    MapReport r = checkMapFile(path.c_str());
    EXPECT_EQ(r.fileBytes, 3);
    EXPECT_EQ(r.counts[TILE_PLAIN1], 3);
    EXPECT_EQ(r.counts[TILE_UNKNOWN], MAP_CELLS - 3);
    EXPECT_GE(r.problems, 1 + 8);   // the size, and every fixed place
}

// The overview puts the top row of the world (y = 999) at the top of the
// picture, one pixel per cell, and rings the fixed places.
TEST(MapPictures, OverviewIsUprightWithOnePixelPerCell)
{
    openSea();
    setTile(0, 999, TILE_FOREST);
    setTile(999, 0, TILE_TOWN);
    setTile(300, 200, 77);
    Picture p = renderOverview();
    ASSERT_EQ(p.width, MAP_SIDE);
    ASSERT_EQ(p.height, MAP_SIDE);
    auto same = [](Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    EXPECT_TRUE(same(pixelOf(p, 0, 0), overviewColour(TILE_FOREST)));
    EXPECT_TRUE(same(pixelOf(p, 999, 999), overviewColour(TILE_TOWN)));
    EXPECT_TRUE(same(pixelOf(p, 300, 799), overviewColour(77)));
    EXPECT_TRUE(same(pixelOf(p, 1, 1), overviewColour(TILE_WATER)));
    // A ring around the start, the start cell itself left showing.
    EXPECT_FALSE(same(pixelOf(p, 510 + 4, 999 - 499), overviewColour(TILE_WATER)));
    EXPECT_TRUE(same(pixelOf(p, 510, 999 - 499), overviewColour(TILE_WATER)));
}

// Every town, castle and treasure is marked so that one cell shows: towns
// with a small ring and castles with a small square in their cell colour,
// both leaving the cell showing, treasures with a black frame; a named town
// gets its large magenta ring instead of the small one.
TEST(MapPictures, OverviewMarksTownsCastlesAndTreasures)
{
    openSea();
    setTile(100, 100, TILE_TOWN);
    setTile(200, 200, TILE_CASTLE);
    setTile(300, 300, TILE_TREASURE);
    setTile(525, 442, TILE_TOWN);   // Duckworth
    Picture p = renderOverview();
    const Rgba town = overviewColour(TILE_TOWN), castle = overviewColour(TILE_CASTLE),
               treasure = overviewColour(TILE_TREASURE), water = overviewColour(TILE_WATER),
               black = {0, 0, 0, 255}, magenta = {255, 60, 200, 255};
    struct Expected {
        const char* what;
        int x, y;   // picture pixel
        Rgba colour;
    };
    const Expected expected[] = {
        {"town cell", 100, 899, town},          {"town ring", 103, 899, town},
        {"town ring, diagonal", 102, 897, town}, {"town rim", 104, 899, black},
        {"inside the town ring", 101, 899, water}, {"outside the town rim", 106, 899, water},
        {"castle cell", 200, 799, castle},      {"inside the square", 201, 800, water},
        {"castle square", 203, 797, castle},    {"castle square corner", 197, 802, castle},
        {"castle rim", 196, 799, black},        {"outside the castle rim", 205, 799, water},
        {"treasure cell", 300, 699, treasure},  {"treasure frame", 301, 700, black},
        {"outside the frame", 302, 699, water},
        {"named town's ring", 528, 557, magenta}, {"named town's cell", 525, 557, town},
        {"inside the named town's ring", 527, 557, water},
    };
    for (const Expected& e : expected) {
        Rgba c = pixelOf(p, e.x, e.y);
        EXPECT_TRUE(c.r == e.colour.r && c.g == e.colour.g && c.b == e.colour.b)
            << e.what << " at (" << e.x << ", " << e.y << ") is " << (int)c.r << "," << (int)c.g << "," << (int)c.b;
    }
}

// The region picture draws cells as the game does: code 0 black, codes
// without an image as the unknown-cell image, and images upright.
TEST(MapPictures, RegionDrawsCellsAsTheGameShowsThem)
{
    resetGame();
    std::string textures = testFolder("tools");
    ASSERT_EQ(writeAllArt(textures), "");
    // The view around (100, 100) has (100, 100) on view cell (10, 7), whose
    // top-left pixel is (320, 224) counted from the picture's top.
    setTile(100, 100, TILE_WATER);
    setTile(100, 101, TILE_FOREST);   // land above the water cell
    setTile(100, 100, TILE_SHORE_R);  // fitted: shore-t
    ASSERT_EQ(getTile(100, 100), TILE_SHORE_T);
    setTile(101, 100, 200);
    std::vector<std::string> missing;
    Picture p = renderRegion(100, 100, textures, missing);
    EXPECT_TRUE(missing.empty());
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);

    Picture shore = paintArtImage(artImages[7]);   // shore-t, upright
    Picture unknown = paintArtImage(artImages[3]);
    ASSERT_STREQ(artImages[7].file, "shore-t.png");
    ASSERT_STREQ(artImages[3].file, "tileunkn.png");
    int mismatched = 0;
    for (int y = 0; y < ART_SIDE; ++y)
        for (int x = 0; x < ART_SIDE; ++x) {
            Rgba a = pixelOf(p, 320 + x, 224 + y), b = pixelOf(shore, x, y);
            Rgba c = pixelOf(p, 352 + x, 224 + y), d = pixelOf(unknown, x, y);
            mismatched += a.r != b.r || a.g != b.g || a.b != b.b || c.r != d.r || c.g != d.g || c.b != d.b;
        }
    EXPECT_EQ(mismatched, 0);
    Rgba black = pixelOf(p, 5, 5);   // map cell (90, 107): code 0
    EXPECT_EQ(black.r + black.g + black.b, 0);
}
