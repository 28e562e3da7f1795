// Fixed places and walking distances.
#include "places.h"

#include <deque>

// Lists the cells the game fixes by coordinates, tests whether a tile code suits the kind of such
// a place, and measures walks by flooding outward from one cell. The table and the test read no
// map, but the walk does, so a map must be loaded first or every distance comes back as -1.
const FixedPlace fixedPlaces[FIXED_PLACE_COUNT] = {
    {"start", 510, 499, PLACE_PLAIN},
    {"Brighton", 509, 499, PLACE_TOWN},
    {"Duckworth", 525, 442, PLACE_TOWN},
    {"Aleron", 486, 461, PLACE_TOWN},
    {"Smallville", 565, 471, PLACE_TOWN},
    {"Camelot", 427, 523, PLACE_CASTLE},
    {"blue dragon", 601, 572, PLACE_WALKABLE},
    {"green dragon", 413, 530, PLACE_WALKABLE},
};

bool placeHolds(const FixedPlace& place, int code)
{
    switch (place.kind) {
    case PLACE_PLAIN: return code == TILE_PLAIN1 || code == TILE_PLAIN2;
    case PLACE_TOWN: return code == TILE_TOWN;
    case PLACE_CASTLE: return code == TILE_CASTLE;
    case PLACE_WALKABLE: return isWalkable(code);
    }
    return false;
}

// Breadth-first search; every step costs the same, so the first visit is the
// shortest walk.
std::vector<int> walkDistances(int x, int y)
{
    std::vector<int> dist(MAP_CELLS, -1);
    if (!mapTiles || !isWalkable(getTile(x, y)))
        return dist;
    std::deque<int> open;
    dist[y * MAP_SIDE + x] = 0;
    open.push_back(y * MAP_SIDE + x);
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    while (!open.empty()) {
        int at = open.front();
        open.pop_front();
        int cx = at % MAP_SIDE, cy = at / MAP_SIDE;
        for (int k = 0; k < 4; ++k) {
            int nx = cx + dx[k], ny = cy + dy[k];
            // A distance of 0 or more doubles as the visited mark. It is set when a cell is
            // queued, not when it is taken out, so no cell is queued twice.
            if (!isWalkable(getTile(nx, ny)) || dist[ny * MAP_SIDE + nx] >= 0)
                continue;
            dist[ny * MAP_SIDE + nx] = dist[at] + 1;
            open.push_back(ny * MAP_SIDE + nx);
        }
    }
    return dist;
}
