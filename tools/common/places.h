//------------------------------------------------------------------------------
// What the tools share about a world: the places the game fixes by their
// coordinates, and walking distances over the map.
//------------------------------------------------------------------------------
#pragma once

#include "world/world.h"

#include <vector>

// What a fixed place must hold.
enum PlaceKind {
    PLACE_PLAIN,      // TILE_PLAIN1 or TILE_PLAIN2
    PLACE_TOWN,       // TILE_TOWN
    PLACE_CASTLE,     // TILE_CASTLE
    PLACE_WALKABLE,   // any walkable code
};

struct FixedPlace {
    const char* name;
    int x, y;
    PlaceKind kind;
};

// The player's start cell, the five named towns (Camelot is a castle) and the
// dragons' cells, all of which the game fixes by their coordinates. Entry 0
// is the start.
enum { FIXED_PLACE_COUNT = 8 };
extern const FixedPlace fixedPlaces[FIXED_PLACE_COUNT];

bool placeHolds(const FixedPlace& place, int code);

// The shortest walk from (x, y) to every cell, in steps between walkable
// cells (code 11 and above) that share a side; -1 where no walk leads, and
// everywhere when (x, y) itself cannot be stood on. Reads the game's map.
std::vector<int> walkDistances(int x, int y);
