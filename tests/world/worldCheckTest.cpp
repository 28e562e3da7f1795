// The check of a world from elsewhere: the size, the codes, the fixed places
// and the walk between them, each fault named by its first instance.
#include "world/worldCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A small playable world: plain everywhere, the towns and the castle where
// the fixed places need them.
std::vector<unsigned char> playableWorld()
{
    std::vector<unsigned char> cells(MAP_CELLS, TILE_PLAIN1);
    for (const FixedPlace& p : fixedPlaces)
        if (p.kind == PLACE_TOWN || p.kind == PLACE_CASTLE)
            cells[p.y * MAP_SIDE + p.x] = p.kind == PLACE_TOWN ? TILE_TOWN : TILE_CASTLE;
    return cells;
}

void setCell(std::vector<unsigned char>& cells, int x, int y, int code)
{
    cells[y * MAP_SIDE + x] = (unsigned char)code;
}

// The check's answer: "" for a playable world, else its line.
std::string faultOf(const std::vector<unsigned char>& cells, long size)
{
    char fault[200] = "unchanged";
    int playable = checkWorld(cells.data(), size, fault, sizeof fault);
    EXPECT_EQ(playable, fault[0] == '\0') << fault;
    return fault;
}

// A ring of mountains around (x, y), one cell away.
void wallIn(std::vector<unsigned char>& cells, int x, int y)
{
    for (int d = -1; d <= 1; ++d) {
        setCell(cells, x + d, y - 1, TILE_MOUNTAINS);
        setCell(cells, x + d, y + 1, TILE_MOUNTAINS);
        setCell(cells, x - 1, y + d, TILE_MOUNTAINS);
        setCell(cells, x + 1, y + d, TILE_MOUNTAINS);
    }
}

}   // namespace

TEST(WorldCheck, APlayableWorldPassesWithAnyCatalogueCodeAwayFromThePlaces)
{
    std::vector<unsigned char> cells = playableWorld();
    EXPECT_EQ(faultOf(cells, MAP_CELLS), "");
    // The highest catalogued code, and water at the far corners, change nothing.
    setCell(cells, 0, 0, TILE_CATALOGUE_SIZE - 1);
    setCell(cells, 999, 999, TILE_WATER);
    EXPECT_EQ(faultOf(cells, MAP_CELLS), "");
    // The dragons' cells serve as any ground one can walk on.
    const FixedPlace& blue = fixedPlaces[PLACE_BLUE_DRAGON];
    setCell(cells, blue.x, blue.y, TILE_FOREST);
    EXPECT_EQ(faultOf(cells, MAP_CELLS), "");
}

TEST(WorldCheck, AFileOfAnotherSizeIsRefusedBeforeItsCells)
{
    std::vector<unsigned char> cells = playableWorld();
    cells.push_back(TILE_PLAIN1);
    for (long size : {0L, 1L, (long)MAP_CELLS - 1, (long)MAP_CELLS + 1})
        EXPECT_EQ(faultOf(cells, size), "it has " + std::to_string(size) + " bytes, and a world has exactly 1000000");
}

TEST(WorldCheck, EachFaultOfTheCellsIsNamedByItsFirstInstance)
{
    // The cases name the places by the table's coordinates.
    ASSERT_EQ(fixedPlaces[PLACE_START].x, 510);
    ASSERT_STREQ(fixedPlaces[PLACE_FIRST_TOWN + 4].name, "Camelot");
    struct Case {
        const char* what;
        void (*spoil)(std::vector<unsigned char>&);
        std::string fault;
    } cases[] = {
        {"codes outside the catalogue, counted, the first in the map's order",
         [](std::vector<unsigned char>& c) { setCell(c, 7, 3, 22); setCell(c, 2, 900, 255); },
         "2 of its cells hold no kind of ground, the first at (7, 3) code 22"},
        {"the start on water",
         [](std::vector<unsigned char>& c) { setCell(c, 510, 499, TILE_WATER); },
         "the start at (510, 499) is water, which cannot be walked on"},
        {"a named town that is no town",
         [](std::vector<unsigned char>& c) { setCell(c, 509, 499, TILE_FOREST); },
         "Brighton at (509, 499) is forest, not a town or a castle"},
        {"a castle serves where a town stands, a town where the castle stands",
         [](std::vector<unsigned char>& c) { setCell(c, 509, 499, TILE_CASTLE); setCell(c, 427, 523, TILE_TOWN); },
         ""},
        {"a dragon on mountains",
         [](std::vector<unsigned char>& c) { setCell(c, 413, 530, TILE_MOUNTAINS); },
         "the green dragon at (413, 530) is mountains, which cannot be walked on"},
        {"a town walled in by mountains",
         [](std::vector<unsigned char>& c) { wallIn(c, 525, 442); },
         "Duckworth at (525, 442) cannot be reached on foot from the start"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> cells = playableWorld();
        c.spoil(cells);
        EXPECT_EQ(faultOf(cells, MAP_CELLS), c.fault) << c.what;
    }
}
