// The world generator: repeatable, and every world it makes is one the game
// can be played in.
#include "testGame.h"
#include "worldGen.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

static std::vector<TileCode> currentMap()
{
    return std::vector<TileCode>(mapTiles, mapTiles + MAP_CELLS);
}

TEST(WorldGenerator, TheSameSeedGivesTheSameWorldAndAnotherSeedAnother)
{
    resetGame();
    generateWorld(77);
    std::vector<TileCode> first = currentMap();
    generateWorld(78);
    std::vector<TileCode> other = currentMap();
    generateWorld(77);
    EXPECT_TRUE(currentMap() == first);
    EXPECT_FALSE(other == first);
}

// The shipped map is the default seed's world, byte for byte.
TEST(WorldGenerator, ShippedMapIsTheDefaultSeedsWorld)
{
    resetGame();
    generateWorld(DEFAULT_WORLD_SEED);
    std::vector<unsigned char> shipped = readBytes(std::string(VALE6_SOURCE_DIR) + "/mymap.map");
    ASSERT_EQ(shipped.size(), (size_t)MAP_CELLS);
    EXPECT_TRUE(std::vector<unsigned char>(mapTiles, mapTiles + MAP_CELLS) == shipped);
}

TEST(WorldGenerator, EveryWorldIsPlayable)
{
    for (uint32_t seed : {(uint32_t)DEFAULT_WORLD_SEED, 0u, 1u, 4242u, 4294967295u}) {
        SCOPED_TRACE(seed);
        resetGame();
        generateWorld(seed);

        // Only water, fitted shores and the terrain codes; never code 0 and
        // never a figure's image as ground.
        long counts[256] = {};
        for (int i = 0; i < MAP_CELLS; ++i)
            ++counts[mapTiles[i]];
        for (int code = 0; code < 256; ++code)
            if (code < TILE_WATER || code > TILE_TREASURE) {
                EXPECT_EQ(counts[code], 0) << "code " << code;
            }
        EXPECT_GT(counts[TILE_WATER], 0);
        for (int code = TILE_SHORE_R; code <= TILE_TREASURE; ++code)
            EXPECT_GT(counts[code], 0) << "code " << code;

        std::vector<int> walk = walkDistances(mapTiles, fixedPlaces[PLACE_START].x, fixedPlaces[PLACE_START].y);
        for (const FixedPlace& p : fixedPlaces) {
            EXPECT_TRUE(placeHolds(p, getTile(p.x, p.y))) << p.name << " holds " << (int)getTile(p.x, p.y);
            EXPECT_GE(walk[p.y * MAP_SIDE + p.x], 0) << p.name << " cannot be walked to";
        }
        EXPECT_EQ(walk[499 * MAP_SIDE + 509], 1);   // Brighton is one step from the start

        // More towns and castles than the named ones, all within reach.
        int towns = 0, castles = 0;
        for (int i = 0; i < MAP_CELLS; ++i) {
            if (mapTiles[i] == TILE_TOWN || mapTiles[i] == TILE_CASTLE) {
                EXPECT_GE(walk[i], 0) << "settlement at (" << i % MAP_SIDE << ", " << i / MAP_SIDE << ")";
            }
            towns += mapTiles[i] == TILE_TOWN;
            castles += mapTiles[i] == TILE_CASTLE;
        }
        EXPECT_GE(towns, 4 + 10);
        EXPECT_GE(castles, 1 + 3);

        // The shore rule, run over the whole map, finds nothing to change.
        std::vector<TileCode> before = currentMap();
        for (int y = 0; y < MAP_SIDE; ++y)
            for (int x = 0; x < MAP_SIDE; ++x)
                setTile(x, y, TILE_SHORE_BL);
        EXPECT_TRUE(currentMap() == before);

        // The edge of the world is open sea.
        for (int k = 0; k < MAP_SIDE; ++k) {
            EXPECT_EQ(getTile(k, 0), TILE_WATER);
            EXPECT_EQ(getTile(0, k), TILE_WATER);
            EXPECT_EQ(getTile(k, MAP_SIDE - 1), TILE_WATER);
            EXPECT_EQ(getTile(MAP_SIDE - 1, k), TILE_WATER);
        }
    }
}

// The first steps are on open plains: no forest (more encounters), water or
// mountains within four cells of the start.
TEST(WorldGenerator, TheStartLiesInOpenPlains)
{
    for (uint32_t seed : {(uint32_t)DEFAULT_WORLD_SEED, 9u}) {
        resetGame();
        generateWorld(seed);
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                int code = getTile(510 + dx, 499 + dy);
                EXPECT_TRUE(code == TILE_PLAIN1 || code == TILE_PLAIN2 || code == TILE_TOWN ||
                            code == TILE_TREASURE)
                    << "seed " << seed << " (" << 510 + dx << ", " << 499 + dy << ") holds " << code;
            }
    }
}

// The program saves through the game's own safe replacement, and its exit
// status says whether the world is on disk; a failure is one line on stderr
// with the reason.
TEST(WorldGenerator, TheProgramSavesLikeTheGameAndFailsWithStatusOne)
{
    std::string folder = testFolder("worldtool");
    std::string saved = folder + "/world.map", nowhere = folder + "/no-such-folder/world.map";
    struct Case {
        std::string file;
        int status;
        std::string out, err;
    } cases[] = {
        {saved, 0, "Wrote the world of seed 6061 to " + saved + "\n", ""},
        {nowhere, 1, "", "vale6-world: cannot write " + nowhere + ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string out = folder + "/out", err = folder + "/err";
        std::string command = std::string(VALE6_WORLD_TOOL) + " 6061 '" + c.file + "' >'" + out + "' 2>'" + err + "'";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        std::vector<unsigned char> printed = readBytes(out), complained = readBytes(err);
        EXPECT_EQ(std::string(printed.begin(), printed.end()), c.out);
        EXPECT_EQ(std::string(complained.begin(), complained.end()), c.err);
    }
    EXPECT_TRUE(readBytes(saved) == readBytes(std::string(VALE6_SOURCE_DIR) + "/mymap.map"));
}
