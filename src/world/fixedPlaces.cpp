// The places the game fixes by their coordinates.
#include "world/world.h"

// Two tables and two tests of a cell code against a place's kind. Rows are found by position, so
// their order must follow the PLACE_ and DRAGON_ enums; a dragon's row holds its place's index,
// and moving that place moves the dragon.
const FixedPlace fixedPlaces[FIXED_PLACE_COUNT] = {
    {"start", 510, 499, PLACE_PLAIN, nullptr},
    {"Brighton", 509, 499, PLACE_TOWN, "You have arrived at Brighton"},
    {"Duckworth", 525, 442, PLACE_TOWN, "You have arrived at Duckworth"},
    {"Aleron", 486, 461, PLACE_TOWN, "You have arrived at Aleron"},
    {"Smallville", 565, 471, PLACE_TOWN, "You have arrived at Smallville"},
    {"Camelot", 427, 523, PLACE_CASTLE, "You have arrived at Camelot"},
    {"blue dragon", 601, 572, PLACE_WALKABLE, nullptr},
    {"green dragon", 413, 530, PLACE_WALKABLE, nullptr},
};

bool placeHolds(const FixedPlace& place, int code)
{
    switch (place.kind) {
    case PLACE_PLAIN: return code == TILE_PLAIN1 || code == TILE_PLAIN2;
    case PLACE_TOWN: return code == TILE_TOWN;
    case PLACE_CASTLE: return code == TILE_CASTLE;
    case PLACE_WALKABLE: return isWalkable(code);
    }
    // Reached only by a kind outside the enum, which no code satisfies.
    return false;
}

const Dragon dragons[DRAGON_COUNT] = {
    {PLACE_BLUE_DRAGON, TILE_DRAGON_BLUE, 500, 50, 50, "You have encountered the Great Blue Dragon"},
    {PLACE_GREEN_DRAGON, TILE_DRAGON_GREEN, 1000, 100, 100, "You have encountered the Great Green Dragon"},
};

bool placeServes(const FixedPlace& place, int code)
{
    // Towns and castles are interchangeable here: code 15 serves at Brighton, though placeHolds
    // accepts only 14 there.
    int town = place.kind == PLACE_TOWN || place.kind == PLACE_CASTLE;
    return town ? isTownCell(code) : isWalkable(code);
}
