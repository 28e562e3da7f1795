//------------------------------------------------------------------------------
// The world generator: a whole world from a seed, into the game's map.
//------------------------------------------------------------------------------
#pragma once

#include "world/walking.h"

#include <cstdint>

// The seed of the shipped "mymap.map".
enum : uint32_t { DEFAULT_WORLD_SEED = 6061 };

// Builds the whole world from seed into the game's map (releasing the cells
// it held). The same seed always gives the same map. Only codes 1..16 are
// written, the shores are fitted by setTile, and every fixed place holds and
// can be walked to from the start.
void generateWorld(uint32_t seed);
