//------------------------------------------------------------------------------
// Whether the bytes of a map file are a world that can be played.
//------------------------------------------------------------------------------
#pragma once

#include "world/world.h"

#include <cstddef>

// Checks a map file's bytes as the map tool's import checks a world: exactly
// 1,000,000 bytes, every cell a code of the catalogue, every fixed place
// serving the game (placeServes) and reachable on foot from the start.
// Returns 1 for a playable world; else 0, with the first fault written into
// fault as a line for the player ("Brighton at (509, 499) is forest, not a
// town or a castle"). The map in memory is left alone.
int checkWorld(const unsigned char* bytes, long size, char* fault, size_t faultSize);
