// The check of a world that comes from elsewhere (a link in the browser),
// before the game plays it.
#include "world/worldCheck.h"
#include "world/walking.h"

#include <cstdio>

// "the start", "the blue dragon", but "Brighton".
static const char* articleFor(const FixedPlace& place)
{
    return place.name[0] >= 'a' && place.name[0] <= 'z' ? "the " : "";
}

// The order of the tests matters: the size comes first because the later steps index all MAP_CELLS
// bytes, and the codes come before the places because a code is used as an index into
// tileCatalogue.
int checkWorld(const unsigned char* bytes, long size, char* fault, size_t faultSize)
{
    if (size != MAP_CELLS) {
        std::snprintf(fault, faultSize, "it has %ld bytes, and a world has exactly %d", size, MAP_CELLS);
        return 0;
    }
    // foreign++ is 0 only at the first bad cell, so first keeps the lowest index while the count
    // runs on. With a side of 1000, index 499509 is reported as (509, 499).
    long foreign = 0, first = -1;
    for (long k = 0; k < MAP_CELLS; ++k)
        if (bytes[k] >= TILE_CATALOGUE_SIZE && foreign++ == 0)
            first = k;
    if (foreign) {
        std::snprintf(fault, faultSize, "%ld of its cells hold no kind of ground, the first at (%ld, %ld) code %d",
                      foreign, first % MAP_SIDE, first / MAP_SIDE, bytes[first]);
        return 0;
    }
    for (const FixedPlace& p : fixedPlaces) {
        int code = bytes[p.y * MAP_SIDE + p.x];
        if (placeServes(p, code))
            continue;
        // Only picks the wording; placeServes has already refused the cell.
        int town = p.kind == PLACE_TOWN || p.kind == PLACE_CASTLE;
        std::snprintf(fault, faultSize, "%s%s at (%d, %d) is %s, %s", articleFor(p), p.name, p.x, p.y,
                      tileCatalogue[code].name, town ? "not a town or a castle" : "which cannot be walked on");
        return 0;
    }
    // One walk from the start serves every place; a negative distance marks a cell it never
    // reached.
    const FixedPlace& start = fixedPlaces[PLACE_START];
    std::vector<int> walk = walkDistances(bytes, start.x, start.y);
    for (const FixedPlace& p : fixedPlaces)
        if (walk[p.y * MAP_SIDE + p.x] < 0) {
            std::snprintf(fault, faultSize, "%s%s at (%d, %d) cannot be reached on foot from the start",
                          articleFor(p), p.name, p.x, p.y);
            return 0;
        }
    // snprintf accepts a size of 0, but this direct write needs room for one byte.
    if (faultSize)
        fault[0] = '\0';
    return 1;
}
