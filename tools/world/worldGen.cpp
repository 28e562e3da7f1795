// The world generator. A world is grown in layers, each drawn from noise
// seeded by the world's seed:
//   1. height: broad fractal noise, raised around the home continent (where
//      the game's fixed places lie) and sunk towards the map's edge, which is
//      always open sea; the sea level cuts continents and islands from it;
//   2. mountain ranges along the ridges of a second noise, and the highest
//      ground;
//   3. lakes in the hollows of a third noise, and rivers that run downhill
//      from the high ground to the sea, with a ford every so often;
//   4. forest where a moisture noise is high, and the two plains by a fourth;
//   5. the fixed places, a friendly clearing around the start, and passes or
//      fords cut wherever a fixed place could not be walked to;
//   6. more towns, castles and treasure, on ground the player can reach;
//   7. the shores, fitted by the game's own shore rule.
// Water cells with land on two opposite sides are filled in, since no shore
// piece can show them; that keeps every coast one the pieces can draw.
#include "worldGen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <queue>

namespace {

const int SIDE = MAP_SIDE;

uint32_t hashCell(int x, int y, uint32_t seed)
{
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    h *= 2654435761u;
    return h ^ (h >> 15);
}

double hashUnit(int x, int y, uint32_t seed)
{
    return (hashCell(x, y, seed) & 0xFFFFFF) / 16777216.0;
}

double valueNoise(double x, double y, uint32_t seed)
{
    int ix = (int)std::floor(x), iy = (int)std::floor(y);
    double tx = x - ix, ty = y - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    double a = hashUnit(ix, iy, seed), b = hashUnit(ix + 1, iy, seed);
    double c = hashUnit(ix, iy + 1, seed), d = hashUnit(ix + 1, iy + 1, seed);
    double low = a + (b - a) * tx, high = c + (d - c) * tx;
    return low + (high - low) * ty;
}

// Fractal noise in [0, 1): octaves of value noise, each twice as fine and
// half as strong as the one before, starting at a feature size of scale cells.
double fractal(int x, int y, double scale, int octaves, uint32_t seed)
{
    double sum = 0, weight = 1, total = 0, f = 1.0 / scale;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * valueNoise(x * f + o * 17.3, y * f - o * 9.1, seed + o * 101);
        total += weight;
        weight *= 0.5;
        f *= 2;
    }
    return sum / total;
}

struct Layers {
    std::vector<float> rough;    // the fractal noise alone, for mountains
    std::vector<float> height;   // with the home continent and the sunken edge
    std::vector<float> flow;     // steps to the sea, which rivers run down
    std::vector<TileCode> cells;
    uint32_t seed;
};

inline int at(int x, int y) { return y * SIDE + x; }
inline bool inside(int x, int y) { return x >= 0 && y >= 0 && x < SIDE && y < SIDE; }

const double SEA_LEVEL = 0.52;
const int HOME_X = 505, HOME_Y = 505;

TileCode cellAt(const Layers& w, int x, int y)
{
    return inside(x, y) ? w.cells[at(x, y)] : (TileCode)TILE_UNKNOWN;
}

// The plain that belongs at a cell when something else has to give way.
TileCode plainFor(const Layers& w, int x, int y)
{
    return fractal(x, y, 14, 3, w.seed + 17) > 0.56 ? TILE_PLAIN2 : TILE_PLAIN1;
}

void growHeight(Layers& w)
{
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            double e = fractal(x, y, 230, 6, w.seed + 1);
            w.rough[at(x, y)] = (float)e;
            // Islands: a finer noise lifts scattered peaks out of the sea.
            double isle = fractal(x, y, 45, 4, w.seed + 3);
            if (isle > 0.62)
                e += 0.9 * (isle - 0.62);
            double d = std::hypot(x - HOME_X, y - HOME_Y) / 250.0;
            if (d < 1)
                e += 0.2 * (1 - d * d);
            int border = std::min(std::min(x, y), std::min(SIDE - 1 - x, SIDE - 1 - y));
            if (border < 90)
                e -= 0.45 * (90 - border) / 90.0;
            if (border < 12)
                e = 0;   // a band of open sea all round
            w.height[at(x, y)] = (float)e;
        }
}

void layTerrain(Layers& w)
{
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            double e = w.height[at(x, y)], rough = w.rough[at(x, y)];
            TileCode code = TILE_WATER;
            if (e > SEA_LEVEL) {
                double ridge = 1 - std::fabs(2 * fractal(x, y, 110, 4, w.seed + 7) - 1);
                double moist = fractal(x, y, 70, 4, w.seed + 13);
                double hollow = fractal(x, y, 60, 3, w.seed + 11);
                // Fewer ranges in the middle lands around the start, where
                // the named towns lie.
                double home = std::hypot(x - HOME_X, y - HOME_Y) < 130 ? 0.03 : 0.0;
                if ((ridge > 0.93 + home && e > SEA_LEVEL + 0.04) || rough > 0.73 + home)
                    code = TILE_MOUNTAINS;
                else if (hollow < 0.2)
                    code = TILE_WATER;   // a lake
                else if (moist > 0.57 || (moist > 0.5 && hashUnit(x, y, w.seed + 19) < 0.25))
                    code = TILE_FOREST;
                else
                    code = plainFor(w, x, y);
            }
            w.cells[at(x, y)] = code;
        }
}

// The distance to the sea over the land, in steps between cells that share
// a side: what rivers run down, so that they find the sea.
void measureFlow(Layers& w)
{
    std::vector<int> open, next;
    for (int i = 0; i < MAP_CELLS; ++i) {
        w.flow[i] = -1;
        if (w.height[i] <= SEA_LEVEL) {
            w.flow[i] = 0;
            open.push_back(i);
        }
    }
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    for (int d = 1; !open.empty(); ++d) {
        next.clear();
        for (int i : open)
            for (int k = 0; k < 4; ++k) {
                int nx = i % SIDE + dx[k], ny = i / SIDE + dy[k];
                if (inside(nx, ny) && w.flow[at(nx, ny)] < 0) {
                    w.flow[at(nx, ny)] = (float)d;
                    next.push_back(at(nx, ny));
                }
            }
        open.swap(next);
    }
}

float flowAt(const Layers& w, int x, int y)
{
    return inside(x, y) ? w.flow[at(x, y)] : 0.0f;
}

// A river starts inland and heads down the distance to the sea, its heading
// swung from side to side by noise and turning a little at each step, so
// that it winds. It is two cells wide (each step carves a 2 x 2 block, which
// also keeps diagonal steps joined) and leaves a ford of dry ground every
// 45 steps. It ends where it meets other water, or after 1500 steps.
void runRivers(Layers& w)
{
    const double PI = 3.14159265358979323846;
    int made = 0;
    for (int attempt = 0; attempt < 4000 && made < 60; ++attempt) {
        int sx = 100 + (int)(hashUnit(attempt, 1, w.seed + 23) * 800);
        int sy = 100 + (int)(hashUnit(attempt, 2, w.seed + 23) * 800);
        if (w.cells[at(sx, sy)] == TILE_WATER || w.flow[at(sx, sy)] < 45)
            continue;
        ++made;
        double px = sx + 0.5, py = sy + 0.5, heading = 2 * PI * hashUnit(attempt, 3, w.seed + 23);
        std::vector<int> course;
        for (int step = 0; step < 1500; ++step) {
            int x = (int)px, y = (int)py;
            if (!inside(x, y))
                break;
            if (w.cells[at(x, y)] == TILE_WATER && std::find(course.begin(), course.end(), at(x, y)) == course.end())
                break;
            if (course.empty() || course.back() != at(x, y))
                course.push_back(at(x, y));
            double gx = flowAt(w, x - 1, y) - flowAt(w, x + 1, y), gy = flowAt(w, x, y - 1) - flowAt(w, x, y + 1);
            double want = (gx == 0 && gy == 0) ? heading : std::atan2(gy, gx);
            want += 1.6 * (fractal(x, y, 28, 2, w.seed + 5 + attempt) - 0.5) * PI;
            double turn = std::remainder(want - heading, 2 * PI);
            heading += std::max(-0.25, std::min(0.25, turn));
            px += std::cos(heading);
            py += std::sin(heading);
        }
        for (size_t k = 0; k < course.size(); ++k) {
            if (k % 45 < 4 && k > 10)
                continue;   // a ford
            int cx = course[k] % SIDE, cy = course[k] / SIDE;
            for (int by = 0; by < 2; ++by)
                for (int bx = 0; bx < 2; ++bx)
                    if (inside(cx + bx, cy + by))
                        w.cells[at(cx + bx, cy + by)] = TILE_WATER;
        }
    }
}

// Fills water cells that have land on two opposite sides, or on three sides
// or more, until none is left: no shore piece shows land on opposite sides.
void fillNarrowWater(Layers& w)
{
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x) {
                if (w.cells[at(x, y)] != TILE_WATER)
                    continue;
                bool l = isLand(cellAt(w, x - 1, y)), r = isLand(cellAt(w, x + 1, y));
                bool b = isLand(cellAt(w, x, y - 1)), a = isLand(cellAt(w, x, y + 1));
                if ((l && r) || (a && b)) {
                    w.cells[at(x, y)] = plainFor(w, x, y);
                    changed = true;
                }
            }
    }
}

// Turns water, mountains and forest within radius of a cell into plains.
void clearAround(Layers& w, int cx, int cy, int radius)
{
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (!inside(x, y) || (x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius)
                continue;
            TileCode c = w.cells[at(x, y)];
            if (c <= TILE_FOREST)
                w.cells[at(x, y)] = plainFor(w, x, y);
        }
}

void setFixedPlaces(Layers& w)
{
    // Open plains all round the start, so that the first steps are safe ones.
    clearAround(w, fixedPlaces[PLACE_START].x, fixedPlaces[PLACE_START].y, 14);
    // Fields round every named place, so that none stands in deep forest.
    for (const FixedPlace& p : fixedPlaces)
        clearAround(w, p.x, p.y, 3);
    for (const FixedPlace& p : fixedPlaces) {
        TileCode& c = w.cells[at(p.x, p.y)];
        switch (p.kind) {
        case PLACE_PLAIN: c = TILE_PLAIN1; break;
        case PLACE_TOWN: c = TILE_TOWN; break;
        case PLACE_CASTLE: c = TILE_CASTLE; break;
        case PLACE_WALKABLE: c = TILE_PLAIN2; break;
        }
    }
}

// Cuts a way to every fixed place that cannot be walked to: the cheapest
// path from the start, where crossing mountains costs more than walking and
// crossing water more still, becomes plain ground (a pass, a ford).
void openWays(Layers& w)
{
    std::vector<int> reach;
    std::vector<int> cost(MAP_CELLS, -1), from(MAP_CELLS, -1);
    auto stepCost = [&](int i) {
        TileCode c = w.cells[i];
        return isWalkable(c) ? 1 : c == TILE_MOUNTAINS ? 8 : 16;
    };
    int start = at(fixedPlaces[PLACE_START].x, fixedPlaces[PLACE_START].y);
    typedef std::pair<int, int> Entry;   // cost so far, cell
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    cost[start] = 0;
    open.push(Entry(0, start));
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    while (!open.empty()) {
        Entry e = open.top();
        open.pop();
        if (e.first != cost[e.second])
            continue;
        int x = e.second % SIDE, y = e.second / SIDE;
        for (int k = 0; k < 4; ++k) {
            int nx = x + dx[k], ny = y + dy[k];
            // The outermost ring stays sea: no way runs along the map's edge.
            if (nx < 1 || ny < 1 || nx >= SIDE - 1 || ny >= SIDE - 1)
                continue;
            int n = at(nx, ny), c = e.first + stepCost(n);
            if (cost[n] < 0 || c < cost[n]) {
                cost[n] = c;
                from[n] = e.second;
                open.push(Entry(c, n));
            }
        }
    }
    for (const FixedPlace& p : fixedPlaces)
        for (int i = at(p.x, p.y); i >= 0; i = from[i])
            if (!isWalkable(w.cells[i]))
                w.cells[i] = plainFor(w, i % SIDE, i / SIDE);
}

bool nearFixedPlace(int x, int y, int distance)
{
    for (const FixedPlace& p : fixedPlaces)
        if (std::abs(p.x - x) <= distance && std::abs(p.y - y) <= distance)
            return true;
    return false;
}

// Towns and castles at least 40 cells apart, on plains the player can reach;
// treasure scattered wider, a few of it close to the start.
void placeFinds(Layers& w)
{
    std::vector<int> walk = walkDistances(w.cells.data(), fixedPlaces[PLACE_START].x, fixedPlaces[PLACE_START].y);
    std::vector<std::pair<int, int>> settlements;
    for (const FixedPlace& p : fixedPlaces)
        if (p.kind == PLACE_TOWN || p.kind == PLACE_CASTLE)
            settlements.push_back({p.x, p.y});
    int towns = 0, castles = 0;
    for (int k = 0; k < 20000 && (towns < 24 || castles < 9); ++k) {
        int x = (int)(hashUnit(k, 3, w.seed + 31) * SIDE), y = (int)(hashUnit(k, 4, w.seed + 31) * SIDE);
        TileCode c = w.cells[at(x, y)];
        if (walk[at(x, y)] < 0 || (c != TILE_PLAIN1 && c != TILE_PLAIN2) || nearFixedPlace(x, y, 3))
            continue;
        bool crowded = false;
        for (const auto& s : settlements)
            crowded = crowded || std::hypot(s.first - x, s.second - y) < 40;
        if (crowded)
            continue;
        bool castle = castles < 9 && (towns >= 24 || k % 3 == 0);
        w.cells[at(x, y)] = castle ? TILE_CASTLE : TILE_TOWN;
        (castle ? castles : towns)++;
        settlements.push_back({x, y});
    }
    int treasures = 0;
    for (int k = 0; k < 40000 && treasures < 600; ++k) {
        int x, y;
        if (k < 40) {
            // The first few lie within a short walk of the start.
            x = fixedPlaces[PLACE_START].x - 14 + (int)(hashUnit(k, 5, w.seed + 37) * 29);
            y = fixedPlaces[PLACE_START].y - 14 + (int)(hashUnit(k, 6, w.seed + 37) * 29);
        } else {
            x = (int)(hashUnit(k, 5, w.seed + 37) * SIDE);
            y = (int)(hashUnit(k, 6, w.seed + 37) * SIDE);
        }
        TileCode c = w.cells[at(x, y)];
        if (k < 40 && treasures >= 4)
            continue;
        if (walk[at(x, y)] >= 0 && (c == TILE_PLAIN1 || c == TILE_PLAIN2 || c == TILE_FOREST) && !nearFixedPlace(x, y, 1)) {
            w.cells[at(x, y)] = TILE_TREASURE;
            ++treasures;
        }
    }
}

}   // namespace

void generateWorld(uint32_t seed)
{
    Layers w;
    w.seed = seed * 7919u + 1;
    w.rough.assign(MAP_CELLS, 0.0f);
    w.height.assign(MAP_CELLS, 0.0f);
    w.flow.assign(MAP_CELLS, 0.0f);
    w.cells.assign(MAP_CELLS, TILE_WATER);
    growHeight(w);
    layTerrain(w);
    measureFlow(w);
    runRivers(w);
    fillNarrowWater(w);
    setFixedPlaces(w);
    openWays(w);
    fillNarrowWater(w);
    placeFinds(w);

    releaseMap();
    newMap();
    std::copy(w.cells.begin(), w.cells.end(), mapTiles);
    fitMapShores();   // the rule picks each piece, or leaves open water
}
