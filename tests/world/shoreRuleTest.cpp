// The shore rule: which piece a water cell takes from its four neighbours.
#include "testGame.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>

struct Neighbours {
    int left, right, below, above;
    int expected;   // -1: no write, the cell keeps its code
};

// All sixteen combinations of land (1) and water (0) around a water cell.
static const Neighbours allCombinations[] = {
    {0, 0, 0, 0, -1},           {0, 0, 0, 1, TILE_SHORE_T},  {0, 0, 1, 0, TILE_SHORE_B},
    {0, 0, 1, 1, TILE_SHORE_B}, {0, 1, 0, 0, TILE_SHORE_R},  {0, 1, 0, 1, TILE_SHORE_TR},
    {0, 1, 1, 0, TILE_SHORE_BR}, {0, 1, 1, 1, TILE_SHORE_BR}, {1, 0, 0, 0, TILE_SHORE_L},
    {1, 0, 0, 1, TILE_SHORE_TL}, {1, 0, 1, 0, TILE_SHORE_BL}, {1, 0, 1, 1, TILE_SHORE_BL},
    {1, 1, 0, 0, TILE_SHORE_L},  {1, 1, 0, 1, TILE_SHORE_TL}, {1, 1, 1, 0, TILE_SHORE_BL},
    {1, 1, 1, 1, TILE_SHORE_BL},
};

TEST(ShoreRule, AllSixteenNeighbourCombinations)
{
    resetGame();
    const int x = 50, y = 60;
    for (const Neighbours& n : allCombinations) {
        // Mountains and code 200 are land too; water and unknown are water.
        for (int land : {(int)TILE_FOREST, (int)TILE_MOUNTAINS, 200}) {
            for (int cell : {TILE_UNKNOWN, TILE_WATER, TILE_SHORE_BL}) {
                setTile(x - 1, y, (TileCode)(n.left ? land : TILE_WATER));
                setTile(x + 1, y, (TileCode)(n.right ? land : TILE_UNKNOWN));
                setTile(x, y - 1, (TileCode)(n.below ? land : TILE_WATER));
                setTile(x, y + 1, (TileCode)(n.above ? land : TILE_UNKNOWN));
                mapTiles[y * mapWidth + x] = (TileCode)cell;   // shore codes cannot be set
                // The code asked for selects the rule, never the outcome.
                setTile(x, y, TILE_SHORE_BL);
                int expected = n.expected < 0 ? cell : n.expected;
                EXPECT_EQ(getTile(x, y), expected) << "L" << n.left << " R" << n.right << " B" << n.below
                                                   << " A" << n.above << " land " << land << " cell " << cell;
            }
        }
    }
}

TEST(ShoreRule, LandIsNeverTurnedIntoShore)
{
    resetGame();
    setTile(4, 5, TILE_FOREST);
    for (int land : {(int)TILE_MOUNTAINS, (int)TILE_FOREST, (int)TILE_TOWN, 22, 255}) {
        setTile(5, 5, (TileCode)land);
        for (int code = 2; code <= 9; ++code) {
            setTile(5, 5, (TileCode)code);
            EXPECT_EQ(getTile(5, 5), land);
        }
    }
}

TEST(ShoreRule, PlacesOffTheMapAreNeverWrittenAndReadAsWater)
{
    resetGame();
    setTile(0, 5, TILE_FOREST);
    setTile(-1, 5, TILE_SHORE_R);   // beside land, but off the map
    setTile(1000, 5, TILE_SHORE_R);
    setTile(5, -1, TILE_SHORE_R);
    EXPECT_EQ(getTile(-1, 5), 0);

    // (0, 7): its left neighbour (-1, 7) is off the map and counts as water.
    setTile(1, 7, TILE_FOREST);
    setTile(0, 7, TILE_WATER);
    setTile(0, 7, TILE_SHORE_L);
    EXPECT_EQ(getTile(0, 7), TILE_SHORE_R);
    // Corner (999, 999) with land below: the off-map neighbours are water.
    setTile(999, 998, TILE_MOUNTAINS);
    setTile(999, 999, TILE_SHORE_T);
    EXPECT_EQ(getTile(999, 999), TILE_SHORE_B);
}

static void fitWholeMap()
{
    for (int x = 0; x < mapWidth; ++x)
        for (int y = 0; y < mapHeight; ++y)
            setTile(x, y, TILE_SHORE_R);
}

TEST(ShoreRule, FittingTheWholeMapAroundOneForestCell)
{
    resetGame();
    setTile(5, 5, TILE_FOREST);
    fitWholeMap();
    EXPECT_EQ(getTile(4, 5), TILE_SHORE_R);
    EXPECT_EQ(getTile(6, 5), TILE_SHORE_L);
    EXPECT_EQ(getTile(5, 4), TILE_SHORE_T);
    EXPECT_EQ(getTile(5, 6), TILE_SHORE_B);
    for (int dx : {-1, 1})
        for (int dy : {-1, 1})
            EXPECT_EQ(getTile(5 + dx, 5 + dy), 0);
    int changed = 0;
    for (int k = 0; k < MAP_CELLS; ++k)
        changed += mapTiles[k] != 0;
    EXPECT_EQ(changed, 5);

    std::vector<TileCode> once(mapTiles, mapTiles + MAP_CELLS);
    fitWholeMap();
    EXPECT_TRUE(std::equal(once.begin(), once.end(), mapTiles));
}

TEST(ShoreRule, FittingManyCellsGivesTheSameResultInAnyOrder)
{
    // A random 64 x 64 patch of land and water, fitted row by row and then in
    // a shuffled order, gives the same map, and a second pass changes nothing.
    std::mt19937 random(7);
    const int side = 64;
    std::vector<TileCode> patch(side * side);
    for (TileCode& c : patch)
        c = (TileCode)(random() % 3 == 0 ? TILE_FOREST + random() % 5 : random() % 10);

    auto lay = [&] {
        resetGame();
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                mapTiles[y * 1000 + x] = patch[y * side + x];
    };
    auto copyPatch = [&] {
        std::vector<TileCode> out(side * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                out[y * side + x] = getTile(x, y);
        return out;
    };

    lay();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            setTile(x, y, TILE_SHORE_T);
    std::vector<TileCode> inOrder = copyPatch();

    std::vector<int> order(side * side);
    for (int k = 0; k < side * side; ++k)
        order[k] = k;
    std::shuffle(order.begin(), order.end(), random);
    lay();
    for (int k : order)
        setTile(k % side, k / side, TILE_SHORE_BR);
    EXPECT_EQ(copyPatch(), inOrder);

    for (int k : order)
        setTile(k % side, k / side, TILE_SHORE_R);
    EXPECT_EQ(copyPatch(), inOrder);

    // Land stayed land and water stayed water.
    for (int k = 0; k < side * side; ++k)
        EXPECT_EQ(isLand(inOrder[k]), isLand(patch[k]));
}

TEST(ShoreRule, AShoreWhoseLandIsGoneKeepsItsCode)
{
    resetGame();
    setTile(20, 20, TILE_SHORE_BL);   // no land: nothing written, stays 0
    EXPECT_EQ(getTile(20, 20), 0);
    mapTiles[20 * 1000 + 20] = TILE_SHORE_BL;
    fitWholeMap();
    EXPECT_EQ(getTile(20, 20), TILE_SHORE_BL);
}

// The whole-map fit works a row at a time over land flags; on every map it
// must write exactly what the rule run cell by cell writes. Random maps of
// every code, sparse to dense land, put land along the edges and corners and
// every neighbour combination many times over.
TEST(ShoreRule, TheWholeMapFitMatchesTheRuleCellByCell)
{
    std::mt19937 random(2026);
    for (int landPercent : {2, 30, 50, 85, 100}) {
        SCOPED_TRACE(landPercent);
        resetGame();
        for (int k = 0; k < MAP_CELLS; ++k)
            mapTiles[k] = (TileCode)((int)(random() % 100) < landPercent ? TILE_FIRST_LAND + random() % 246
                                                                          : random() % TILE_FIRST_LAND);
        std::vector<TileCode> laid(mapTiles, mapTiles + MAP_CELLS);
        fitWholeMap();
        std::vector<TileCode> cellByCell(mapTiles, mapTiles + MAP_CELLS);
        std::copy(laid.begin(), laid.end(), mapTiles);
        fitMapShores();
        ASSERT_TRUE(std::equal(cellByCell.begin(), cellByCell.end(), mapTiles));
        if (landPercent < 100) {
            EXPECT_FALSE(cellByCell == laid);   // the rule had work to do
        }
    }
    releaseMap();
    fitMapShores();   // no cells: nothing to fit, nothing touched
    EXPECT_EQ(mapTiles, nullptr);
}

// The refit draws the coasts from the land alone: sand in open water goes back
// to water, a piece that no longer fits its land is replaced, unknown cells
// beside land become shore, and land is never touched.
TEST(ShoreRule, RefitDrawsTheCoastsFromTheLandAlone)
{
    resetGame();
    mapTiles[10 * 1000 + 10] = TILE_SHORE_T;   // open water all round: goes
    mapTiles[20 * 1000 + 20] = TILE_FOREST;
    mapTiles[20 * 1000 + 21] = TILE_SHORE_T;   // land to its left: becomes L
    mapTiles[21 * 1000 + 20] = TILE_WATER;     // land below it: becomes B
    mapTiles[30 * 1000 + 30] = TILE_MOUNTAINS;
    mapTiles[30 * 1000 + 31] = TILE_CASTLE;
    refitMapShores();
    EXPECT_EQ(getTile(10, 10), TILE_WATER);
    EXPECT_EQ(getTile(21, 20), TILE_SHORE_L);
    EXPECT_EQ(getTile(20, 21), TILE_SHORE_B);
    EXPECT_EQ(getTile(19, 20), TILE_SHORE_R);       // an unknown cell beside land
    EXPECT_EQ(getTile(20, 20), TILE_FOREST);
    EXPECT_EQ(getTile(30, 30), TILE_MOUNTAINS);
    EXPECT_EQ(getTile(31, 30), TILE_CASTLE);
    EXPECT_EQ(getTile(500, 500), TILE_UNKNOWN);     // far from land: untouched

    // On a map whose coasts already fit, the refit changes nothing.
    std::vector<TileCode> fitted(mapTiles, mapTiles + MAP_CELLS);
    refitMapShores();
    EXPECT_TRUE(std::equal(fitted.begin(), fitted.end(), mapTiles));
    releaseMap();
    refitMapShores();   // no cells: nothing to do
    EXPECT_EQ(mapTiles, nullptr);
}
