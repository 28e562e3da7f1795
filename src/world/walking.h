//------------------------------------------------------------------------------
// Walking over a world: how many steps the player needs to every cell.
//------------------------------------------------------------------------------
#pragma once

#include "world/world.h"

#include <vector>

// The shortest walk from (x, y) to every cell of the 1000 x 1000 cells (in
// the map's order, y * 1000 + x), in steps between walkable cells (code 11
// and above) that share a side, as the overland turn moves; -1 where no walk
// leads, and everywhere when (x, y) itself cannot be stood on. The walk is
// the same both ways, so this is also the number of steps from every cell
// to (x, y).
std::vector<int> walkDistances(const TileCode* cells, int x, int y);
