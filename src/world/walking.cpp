// Walking distances, by a breadth-first search: every step costs the same,
// so the first visit of a cell is by a shortest walk.
#include "world/walking.h"

std::vector<int> walkDistances(const TileCode* cells, int x, int y)
{
    std::vector<int> dist(MAP_CELLS, -1);
    auto walkable = [cells](int cx, int cy) {
        return cx >= 0 && cx < MAP_SIDE && cy >= 0 && cy < MAP_SIDE && isWalkable(cells[cy * MAP_SIDE + cx]);
    };
    if (!cells || !walkable(x, y))
        return dist;
    // Every cell joins the queue once, so a plain array read from the front
    // serves as the queue.
    std::vector<int> queue;
    queue.reserve(MAP_CELLS);
    dist[y * MAP_SIDE + x] = 0;
    queue.push_back(y * MAP_SIDE + x);
    static const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (size_t next = 0; next < queue.size(); ++next) {
        int at = queue[next], cx = at % MAP_SIDE, cy = at / MAP_SIDE;
        for (const auto& d : around) {
            int nx = cx + d[0], ny = cy + d[1];
            if (!walkable(nx, ny) || dist[ny * MAP_SIDE + nx] >= 0)
                continue;
            dist[ny * MAP_SIDE + nx] = dist[at] + 1;
            queue.push_back(ny * MAP_SIDE + nx);
        }
    }
    return dist;
}
