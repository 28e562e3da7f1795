// vale6-map import: a map that Tiled wrote, as the game's map file. The
// import never writes a world the game cannot be played in without being
// told to: the start must be walkable, the named towns towns, the dragons'
// cells walkable and every fixed place reachable on foot from the start;
// every code must be one of the catalogue's.
#include "mapTool.h"
#include "tiled.h"
#include "toolFiles.h"
#include "toolUsage.h"
#include "walking.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum { MOST_LINES = 5 };   // of the reasons for one refusal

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

// What the game needs of a fixed place to be played: ground to stand on at
// the start and the dragons, a town or a castle where a named town stands.
// Less than the map check asks, which also names the kind of ground.
bool placeServes(const FixedPlace& place, int code)
{
    int town = place.kind == PLACE_TOWN || place.kind == PLACE_CASTLE;
    return town ? isTownCell(code) : isWalkable(code);
}

// Every reason why the game's map store does not hold a playable world.
std::vector<std::string> worldFaults()
{
    std::vector<std::string> faults;
    const FixedPlace& start = fixedPlaces[0];
    int served[FIXED_PLACE_COUNT];
    for (int k = 0; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        int code = getTile(p.x, p.y);
        served[k] = placeServes(p, code);
        int town = p.kind == PLACE_TOWN || p.kind == PLACE_CASTLE;
        if (!served[k])
            faults.push_back(placeName(p) + " at " + tiledCellName(p.x, p.y) + " is " + codeName(code) + ", " +
                             (town ? "not a town or a castle" : "which cannot be walked on"));
    }
    if (!served[0])
        return faults;   // nothing is reachable from a start that cannot be stood on
    std::vector<int> walk = walkDistances(mapTiles, start.x, start.y);
    for (int k = 1; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        if (served[k] && walk[p.y * MAP_SIDE + p.x] < 0)
            faults.push_back(placeName(p) + " at " + tiledCellName(p.x, p.y) +
                             " cannot be reached on foot from the start");
    }
    return faults;
}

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

}   // namespace

// vale6-map import IN OUT.map [--fit-shores | --refit-shores] [--layer NAME | --flatten] [--force] [--any-code]
int importCommand(int argc, char** argv)
{
    ImportOptions o;
    if (!readOptions(argc, argv, &o))
        return 2;
    std::vector<TileCode> cells(MAP_CELLS);
    std::string error;
    if (!importTiledMap(o.in, o.layer, cells.data(), &error, o.flatten)) {
        std::fprintf(stderr, "vale6-map: %s\n", error.c_str());
        return 1;
    }
    const std::string in = o.in;

    if (!o.anyCode) {
        long first = -1, count = 0;
        for (int y = MAP_SIDE - 1; y >= 0; --y)
            for (int x = 0; x < MAP_SIDE; ++x)
                if (cells[y * MAP_SIDE + x] >= TILE_CATALOGUE_SIZE) {
                    if (first < 0)
                        first = (long)y * MAP_SIDE + x;
                    ++count;
                }
        if (first >= 0) {
            int x = (int)(first % MAP_SIDE), y = (int)(first / MAP_SIDE);
            std::fprintf(stderr,
                         "vale6-map: %s: %s holds code %d, outside the catalogue of codes 0 to %d%s; --any-code "
                         "keeps such codes\n",
                         in.c_str(), tiledCellName(x, y).c_str(), cells[first], TILE_CATALOGUE_SIZE - 1,
                         count > 1 ? (" (and " + std::to_string(count - 1) + " more cell" + (count > 2 ? "s" : "") + ")").c_str()
                                   : "");
            return 1;
        }
    }

    // Into the game's map store, so that the game's own shore fits, the walk
    // and the game's own save do the rest.
    releaseMap();
    newMap();
    std::memcpy(mapTiles, cells.data(), MAP_CELLS);
    std::vector<std::string> warnings;
    if (o.fitShores)
        fitMapShores();
    else if (o.refitShores)
        refitMapShores();
    else {
        refitMapShores();
        long count;
        long first = firstDifference(cells.data(), mapTiles, &count);
        if (first >= 0)
            warnings.push_back("--refit-shores would change " + std::to_string(count) + " cell" +
                               (count == 1 ? "" : "s") + " of the coasts, the first " +
                               tiledCellName((int)(first % MAP_SIDE), (int)(first / MAP_SIDE)));
        std::memcpy(mapTiles, cells.data(), MAP_CELLS);
    }

    std::vector<std::string> faults = worldFaults();
    const char* kind = o.force ? "warning: " : "";
    for (size_t k = 0; k < faults.size() && k < MOST_LINES; ++k)
        std::fprintf(stderr, "vale6-map: %s%s: %s\n", kind, in.c_str(), faults[k].c_str());
    if (faults.size() > MOST_LINES)
        std::fprintf(stderr, "vale6-map: %s%s: and %d more\n", kind, in.c_str(), (int)faults.size() - MOST_LINES);
    if (!faults.empty() && !o.force) {
        std::fprintf(stderr, "vale6-map: %s was left as it was; --force writes such a map anyway\n", o.out);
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
    return 0;
}
