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
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(isShoreCode(code), code >= 2 && code <= 9) << code;
        EXPECT_EQ(isTownCell(code), code == 14 || code == 15) << code;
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
