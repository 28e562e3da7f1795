// vale6-map import: a map that Tiled wrote, as the game's map file. The
// import never writes a world the game cannot be played in without being
// told to: the start must be walkable, the named towns towns, the dragons'
// cells walkable and every fixed place reachable on foot from the start;
// every code must be one of the catalogue's.
#include "mapTool.h"
#include "tiled.h"
#include "toolFiles.h"
#include "toolUsage.h"
#include "world/walking.h"

#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct ImportOptions {
    const char* in = nullptr;
    const char* out = nullptr;
    const char* layer = nullptr;
    int flatten = 0;
    int fitShores = 0;     // the editor's whole-map fit
    int refitShores = 0;   // every shore back to water first
    int force = 0;
    int anyCode = 0;
};

// 1 when the arguments are sound; else 0 after a line that names the wrong
// one, for the usage that follows.
int readOptions(int argc, char** argv, ImportOptions* o)
{
    const char* twice = nullptr;
    for (int a = 0; a < argc; ++a) {
        const char* arg = argv[a];
        if (std::strcmp(arg, "--fit-shores") == 0)
            o->fitShores = 1;
        else if (std::strcmp(arg, "--refit-shores") == 0)
            o->refitShores = 1;
        else if (std::strcmp(arg, "--flatten") == 0)
            o->flatten = 1;
        else if (std::strcmp(arg, "--force") == 0)
            o->force = 1;
        else if (std::strcmp(arg, "--any-code") == 0)
            o->anyCode = 1;
        else if (std::strcmp(arg, "--layer") == 0) {
            if (a + 1 == argc) {
                badArgument("vale6-map", "a layer's name must follow --layer");
                return 0;
            }
            o->layer = argv[++a];
        } else if (arg[0] == '-' && arg[1]) {
            badArgument("vale6-map", ("unknown option " + std::string(arg)).c_str());
            return 0;
        } else if (!o->in)
            o->in = arg;
        else if (!o->out)
            o->out = arg;
        else
            twice = arg;
    }
    if (twice) {
        badArgument("vale6-map", ("import takes one map to read and one to write, not also " + std::string(twice)).c_str());
        return 0;
    }
    if (!o->in || !o->out)
        return 0;
    if (o->fitShores && o->refitShores) {
        badArgument("vale6-map", "--fit-shores and --refit-shores do not go together");
        return 0;
    }
    if (o->flatten && o->layer) {
        badArgument("vale6-map", "--flatten and --layer do not go together");
        return 0;
    }
    return 1;
}

std::string codeName(int code)
{
    return code < TILE_CATALOGUE_SIZE ? std::string(tileCatalogue[code].name) + " (code " + std::to_string(code) + ")"
                                      : "code " + std::to_string(code);
}

// "the start", "the blue dragon", but "Brighton".
std::string placeName(const FixedPlace& place)
{
    return (place.name[0] >= 'a' && place.name[0] <= 'z' ? "the " : "") + std::string(place.name);
}

// The cells that cut the walkable land around (x, y) off from the start's
// land, which walk reaches, and how few of them would have to be walkable
// land to join the two: where one cell is enough, every such cell (a ring of
// shore pieces around an island, say); else the cells of the shortest way
// across what cannot be walked on.
std::string cutOffBy(const TileCode* cells, const std::vector<int>& walk, int x, int y)
{
    auto neighbours = [](int at, int* out) {
        int cx = at % MAP_SIDE, cy = at / MAP_SIDE, n = 0;
        if (cx > 0)
            out[n++] = at - 1;
        if (cx < MAP_SIDE - 1)
            out[n++] = at + 1;
        if (cy > 0)
            out[n++] = at - MAP_SIDE;
        if (cy < MAP_SIDE - 1)
            out[n++] = at + MAP_SIDE;
        return n;
    };
    auto besideStart = [&](int at) {
        int next[4], n = neighbours(at, next);
        for (int k = 0; k < n; ++k)
            if (walk[next[k]] >= 0)
                return true;
        return false;
    };
    // The place's own walkable land, then outwards across the cells that
    // cannot be walked on, a step at a time, until one is beside the start's.
    std::vector<int> from(MAP_CELLS, -2);   // -2 unseen, -1 the place's land or the ring's first step
    std::vector<int> land = {y * MAP_SIDE + x}, ring, between;
    from[land[0]] = -1;
    while (!land.empty()) {
        int at = land.back(), next[4];
        land.pop_back();
        for (int k = 0, n = neighbours(at, next); k < n; ++k) {
            int i = next[k];
            if (from[i] != -2)
                continue;
            from[i] = -1;
            (isWalkable(cells[i]) ? land : ring).push_back(i);
        }
    }
    for (int i : ring)
        if (besideStart(i))
            between.push_back(i);
    int reached = -1;
    for (size_t head = 0; between.empty() && reached < 0 && head < ring.size(); ++head) {
        int next[4];
        for (int k = 0, n = neighbours(ring[head], next); k < n && reached < 0; ++k) {
            int i = next[k];
            if (from[i] != -2 || isWalkable(cells[i]))
                continue;
            from[i] = ring[head];
            ring.push_back(i);
            if (besideStart(i))
                reached = i;
        }
    }
    std::vector<int> way;   // from the place's side to the start's
    for (int at = reached; at >= 0; at = from[at])
        way.insert(way.begin(), at);
    auto name = [&](int i) { return tiledCellName(i % MAP_SIDE, i / MAP_SIDE) + " " + codeName(cells[i]); };
    if (between.empty() && way.empty())
        return "";
    if (between.empty()) {
        std::string text = "; walkable land on " + std::to_string(way.size()) + " cells would join it, ";
        if (way.size() <= 3) {
            for (size_t k = 0; k < way.size(); ++k)
                text += (k ? ", " : "") + name(way[k]);
            return text;
        }
        return text + "from " + name(way.front()) + " to " + name(way.back());
    }
    std::sort(between.begin(), between.end(), [](int a, int b) {
        return a / MAP_SIDE != b / MAP_SIDE ? a / MAP_SIDE > b / MAP_SIDE : a < b;   // Tiled's order
    });
    std::string text = "; walkable land on any of " + std::to_string(between.size()) +
                       (between.size() == 1 ? " cell" : " cells") + " would join it: ";
    for (size_t k = 0; k < between.size() && k < 3; ++k)
        text += (k ? ", " : "") + name(between[k]);
    if (between.size() > 3)
        text += " and " + std::to_string(between.size() - 3) + " more";
    return text;
}

}   // namespace

std::vector<std::string> worldFaults(const TileCode* cells)
{
    std::vector<std::string> faults;
    const FixedPlace& start = fixedPlaces[0];
    int served[FIXED_PLACE_COUNT];
    for (int k = 0; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        int code = cells[p.y * MAP_SIDE + p.x];
        served[k] = placeServes(p, code);
        int town = p.kind == PLACE_TOWN || p.kind == PLACE_CASTLE;
        if (!served[k])
            faults.push_back(placeName(p) + " at " + tiledCellName(p.x, p.y) + " is " + codeName(code) + ", " +
                             (town ? "not a town or a castle" : "which cannot be walked on"));
    }
    if (!served[0])
        return faults;   // nothing is reachable from a start that cannot be stood on
    std::vector<int> walk = walkDistances(cells, start.x, start.y);
    for (int k = 1; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        if (served[k] && walk[p.y * MAP_SIDE + p.x] < 0)
            faults.push_back(placeName(p) + " at " + tiledCellName(p.x, p.y) +
                             " cannot be reached on foot from the start" + cutOffBy(cells, walk, p.x, p.y));
    }
    return faults;
}

namespace {

// The first cell, in Tiled's order (top row first), at which a and b differ;
// -1 when they do not.
long firstDifference(const TileCode* a, const TileCode* b, long* count)
{
    long first = -1;
    *count = 0;
    for (int y = MAP_SIDE - 1; y >= 0; --y)
        for (int x = 0; x < MAP_SIDE; ++x)
            if (a[y * MAP_SIDE + x] != b[y * MAP_SIDE + x]) {
                if (first < 0)
                    first = (long)y * MAP_SIDE + x;
                ++*count;
            }
    return first;
}

// How many of the cells that were empty (erased in Tiled, or unknown) a fit
// of the coasts turned into shore, and the first of them in Tiled's order.
long emptyBecameShore(const TileCode* before, const TileCode* after, long* first)
{
    long count = 0;
    *first = -1;
    for (int y = MAP_SIDE - 1; y >= 0; --y)
        for (int x = 0; x < MAP_SIDE; ++x) {
            long i = (long)y * MAP_SIDE + x;
            if (before[i] == TILE_UNKNOWN && isShoreCode(after[i])) {
                if (*first < 0)
                    *first = i;
                ++count;
            }
        }
    return count;
}

std::string cellCount(long count)
{
    return std::to_string(count) + (count == 1 ? " cell" : " cells");
}

std::string cellAt(long i)
{
    return tiledCellName((int)(i % MAP_SIDE), (int)(i / MAP_SIDE));
}

}   // namespace

// vale6-map import IN OUT.map [--fit-shores | --refit-shores] [--layer NAME | --flatten] [--force] [--any-code]
int importCommand(int argc, char** argv)
{
    ImportOptions o;
    if (!readOptions(argc, argv, &o))
        return 2;
    // OUT over IN, or through a link to it, would put the binary world in
    // place of the author's Tiled map.
    if (sameFile(o.in, o.out)) {
        std::fprintf(stderr, "vale6-map: %s: is the Tiled map being read (%s); give another file to write\n", o.out,
                     o.in);
        return 1;
    }
    std::vector<TileCode> read(MAP_CELLS);
    std::string error;
    std::vector<std::string> warnings;
    if (!importTiledMap(o.in, o.layer, read.data(), &error, o.flatten, &warnings)) {
        std::fprintf(stderr, "vale6-map: %s\n", error.c_str());
        return 1;
    }
    const std::string in = o.in;

    if (!o.anyCode) {
        long first = -1, count = 0;
        for (int y = MAP_SIDE - 1; y >= 0; --y)
            for (int x = 0; x < MAP_SIDE; ++x)
                if (read[y * MAP_SIDE + x] >= TILE_CATALOGUE_SIZE) {
                    if (first < 0)
                        first = (long)y * MAP_SIDE + x;
                    ++count;
                }
        if (first >= 0) {
            std::fprintf(stderr,
                         "vale6-map: %s: %s holds code %d, outside the catalogue of codes 0 to %d%s; --any-code "
                         "keeps such codes\n",
                         in.c_str(), cellAt(first).c_str(), read[first], TILE_CATALOGUE_SIZE - 1,
                         count > 1 ? (" (and " + std::to_string(count - 1) + " more cell" + (count > 2 ? "s" : "") + ")").c_str()
                                   : "");
            return 1;
        }
    }

    // Into the game's map store, so that the game's own shore fits, the walk
    // and the game's own save do the rest.
    releaseMap();
    newMap();
    std::memcpy(mapTiles, read.data(), MAP_CELLS);
    long first, changed = 0;
    if (o.fitShores || o.refitShores) {
        if (o.fitShores)
            fitMapShores();
        else
            refitMapShores();
        firstDifference(read.data(), mapTiles, &changed);
        long shore = emptyBecameShore(read.data(), mapTiles, &first);
        if (shore)
            warnings.push_back(cellCount(shore) + " left empty (erased, or unknown) beside land became shore, " +
                               "the first " +
                               cellAt(first) + "; paint them with land where land is meant");
    } else {
        refitMapShores();
        long count;
        first = firstDifference(read.data(), mapTiles, &count);
        if (first >= 0)
            warnings.push_back("--refit-shores would change " + cellCount(count) + " of the coasts, the first " +
                               cellAt(first));
        long shore = emptyBecameShore(read.data(), mapTiles, &first);
        if (shore)
            warnings.push_back(cellCount(shore) + " left empty (erased, or unknown) beside land " +
                               (shore == 1 ? "stays an unknown cell" : "stay unknown cells") +
                               ", which cannot be walked on (a coast fit would make them shore), the first " +
                               cellAt(first));
        std::memcpy(mapTiles, read.data(), MAP_CELLS);
    }

    std::vector<std::string> faults = worldFaults(mapTiles);
    const char* kind = o.force ? "warning: " : "";
    for (const std::string& fault : faults)
        std::fprintf(stderr, "vale6-map: %s%s: %s\n", kind, in.c_str(), fault.c_str());
    if (!faults.empty() && !o.force) {
        std::fprintf(stderr, "vale6-map: %s %s; --force writes such a map anyway\n", o.out,
                     access(o.out, F_OK) == 0 ? "was left as it was" : "was not written");
        return 1;
    }
    // Through the game's safe replacement: a failure leaves the old file as
    // it was.
    std::string why = writeMapFile(o.out);
    if (!why.empty()) {
        std::fprintf(stderr, "vale6-map: %s: cannot write the map: %s\n", o.out, why.c_str());
        return 1;
    }
    for (const std::string& w : warnings)
        std::fprintf(stderr, "vale6-map: warning: %s: %s\n", in.c_str(), w.c_str());
    if (o.fitShores || o.refitShores)
        std::printf("vale6-map: wrote %s; the coast fit changed %s\n", o.out, cellCount(changed).c_str());
    else
        std::printf("vale6-map: wrote %s; the coasts as drawn\n", o.out);
    return 0;
}
