#include "testGame.h"

#include <gtest/gtest.h>
#include <string>

TEST(Catalogue, ClassesByValue)
{
    // Land starts at mountains, walking at forest: the two differ by one.
    EXPECT_FALSE(isLand(TILE_SHORE_BL));
    EXPECT_TRUE(isLand(TILE_MOUNTAINS));
    EXPECT_FALSE(isWalkable(TILE_MOUNTAINS));
    EXPECT_TRUE(isWalkable(TILE_FOREST));
    EXPECT_TRUE(isWalkable(25));
    EXPECT_TRUE(isLand(200));
}

// Every saved world, the shipped mymap.map among them, stores each cell as
// its code's byte, and Tiled maps carry the same numbers as their tiles'
// `code`: the bytes below are what those files mean, so a code that moved,
// or a class that took in another byte, would change every stored world.
TEST(Catalogue, TheBytesOfStoredWorldsKeepTheirMeaning)
{
    struct Case {
        int code, byte, shore, land, walkable, town;
    };
    const Case cases[] = {
        {TILE_UNKNOWN, 0, 0, 0, 0, 0},    {TILE_WATER, 1, 0, 0, 0, 0},      {TILE_SHORE_R, 2, 1, 0, 0, 0},
        {TILE_SHORE_L, 3, 1, 0, 0, 0},    {TILE_SHORE_T, 4, 1, 0, 0, 0},    {TILE_SHORE_B, 5, 1, 0, 0, 0},
        {TILE_SHORE_TR, 6, 1, 0, 0, 0},   {TILE_SHORE_TL, 7, 1, 0, 0, 0},   {TILE_SHORE_BR, 8, 1, 0, 0, 0},
        {TILE_SHORE_BL, 9, 1, 0, 0, 0},   {TILE_MOUNTAINS, 10, 0, 1, 0, 0}, {TILE_FOREST, 11, 0, 1, 1, 0},
        {TILE_PLAIN1, 12, 0, 1, 1, 0},    {TILE_PLAIN2, 13, 0, 1, 1, 0},    {TILE_TOWN, 14, 0, 1, 1, 1},
        {TILE_CASTLE, 15, 0, 1, 1, 1},    {TILE_TREASURE, 16, 0, 1, 1, 0},  {TILE_DRAGON_BLUE, 17, 0, 1, 1, 0},
        {TILE_DRAGON_GREEN, 18, 0, 1, 1, 0}, {TILE_SLIME_GREEN, 19, 0, 1, 1, 0}, {TILE_SLIME_RED, 20, 0, 1, 1, 0},
        {TILE_SLIME_BLUE, 21, 0, 1, 1, 0},
        // Bytes past the catalogue are stored and kept as they are; they are
        // walkable land of no kind.
        {22, 22, 0, 1, 1, 0},             {200, 200, 0, 1, 1, 0},           {255, 255, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(c.code, c.byte);
        EXPECT_EQ(isShoreCode(c.code), c.shore == 1);
        EXPECT_EQ(isLand(c.code), c.land == 1);
        EXPECT_EQ(isWalkable(c.code), c.walkable == 1);
        EXPECT_EQ(isTownCell(c.code), c.town == 1);
    }
}

TEST(Catalogue, ImagesInCodeOrder)
{
    EXPECT_EQ(std::string(tileCatalogue[TILE_UNKNOWN].image), "textures/tileunkn.png");
    EXPECT_EQ(std::string(tileCatalogue[TILE_SHORE_TR].image), "textures/shore-tr.png");
    EXPECT_EQ(std::string(tileCatalogue[TILE_MOUNTAINS].image), "textures/mtns1.png");
    EXPECT_EQ(std::string(tileCatalogue[TILE_CASTLE].image), "textures/castle.png");
    EXPECT_EQ(std::string(tileCatalogue[TILE_SLIME_BLUE].image), "textures/slimeb.png");
}
