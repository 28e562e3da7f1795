// Reading and writing cells on and off the map.
#include "testGame.h"

#include <gtest/gtest.h>

// Exercises getTile and setTile on the one global map, reaching into mapTiles directly to plant a
// cell or to see what was stored. Each test first puts that shared map in a known state, with
// releaseMap for none or resetGame for a fresh one, so the tests can run in any order.
TEST(TileMap, BeforeTheFirstMapEveryReadIsZeroAndWritesAreIgnored)
{
    releaseMap();
    EXPECT_EQ(mapTiles, nullptr);
    EXPECT_EQ(mapWidth, 0);
    EXPECT_EQ(getTile(0, 0), 0);
    setTile(0, 0, TILE_FOREST);   // must not touch memory that does not exist
    setTile(0, 0, TILE_SHORE_R);
    EXPECT_EQ(getTile(0, 0), 0);
    releaseMap();                 // releasing nothing does nothing
}

TEST(TileMap, NewMapIsAThousandByAThousandZeroCells)
{
    resetGame();
    EXPECT_EQ(mapWidth, 1000);
    EXPECT_EQ(mapHeight, 1000);
    for (int k = 0; k < MAP_CELLS; ++k)
        ASSERT_EQ(mapTiles[k], 0) << "cell " << k;
}

TEST(TileMap, CellXYIsAtIndexYTimesWidthPlusX)
{
    resetGame();
    setTile(3, 2, TILE_TOWN);
    EXPECT_EQ(mapTiles[2 * 1000 + 3], TILE_TOWN);
    setTile(999, 999, 200);
    EXPECT_EQ(mapTiles[MAP_CELLS - 1], 200);
    EXPECT_EQ(getTile(999, 999), 200);
}

TEST(TileMap, EveryPlaceOffTheMapReadsZeroAndIsNeverWritten)
{
    resetGame();
    // Forest everywhere makes a stray read show as nonzero and a stray write as a changed cell.
    for (int k = 0; k < MAP_CELLS; ++k)
        mapTiles[k] = TILE_FOREST;
    // Unchecked, (1000, 0) would land on index 1000, which is cell (0, 1), so a test of the index
    // alone would not do.
    const int off[][2] = {{-1, 0}, {0, -1}, {1000, 0}, {0, 1000}, {-1, -1}, {1000, 1000},
                          {-2147483647 - 1, 5}, {5, 2147483647}};
    for (auto& p : off) {
        EXPECT_EQ(getTile(p[0], p[1]), 0) << p[0] << "," << p[1];
        for (int code : {0, 1, 2, 9, 10, 21, 255})
            setTile(p[0], p[1], (TileCode)code);
    }
    for (int k = 0; k < MAP_CELLS; ++k)
        ASSERT_EQ(mapTiles[k], TILE_FOREST) << "cell " << k;
}

TEST(TileMap, CodesOtherThanShoresAreWrittenOverAnything)
{
    resetGame();
    setTile(10, 10, TILE_FOREST);   // land beside (11, 10)
    for (int before : {0, 1, 5, 10, 11, 200}) {
        for (int code : {0, 1, 10, 11, 16, 21, 22, 128, 255}) {
            // Planted directly, because setTile would put the shore code 5 through the shore rule.
            mapTiles[10 * 1000 + 11] = (TileCode)before;
            setTile(11, 10, (TileCode)code);
            EXPECT_EQ(getTile(11, 10), code) << "over " << before;
        }
    }
}

TEST(TileMap, ShoreCodesGoThroughTheShoreRule)
{
    resetGame();
    setTile(10, 10, TILE_FOREST);
    for (int code = 2; code <= 9; ++code) {
        mapTiles[10 * 1000 + 11] = TILE_WATER;
        setTile(11, 10, (TileCode)code);
        // The land at (10, 10) lies to the left, so codes 2 to 9 all end as the left shore: the
        // neighbours decide, not the code asked for.
        EXPECT_EQ(getTile(11, 10), TILE_SHORE_L) << "asked for " << code;
        mapTiles[10 * 1000 + 13] = TILE_WATER;   // no land beside it
        setTile(13, 10, (TileCode)code);
        EXPECT_EQ(getTile(13, 10), TILE_WATER) << "asked for " << code;
    }
}
