// Checking a map file.
#include "mapTool.h"
#include "toolFiles.h"

#include <algorithm>

// Works in the global mapTiles, which holds the file's cells once this returns. Findings add up in
// problems, and only a failed read ends the check early, so a file of the wrong size still gets
// its codes, places and shores examined.
MapReport checkMapFile(const char* path)
{
    MapReport r;
    long long size = 0;
    r.unreadable = readMapFile(path, &size);
    // fileBytes keeps its initial -1 here, which is how printMapReport and the check command
    // recognise an unread file.
    if (!r.unreadable.empty()) {
        r.problems = 1;
        return r;
    }
    r.fileBytes = size;
    if (r.fileBytes != MAP_CELLS)
        ++r.problems;

    for (int i = 0; i < MAP_CELLS; ++i)
        ++r.counts[mapTiles[i]];
    for (int code = TILE_CATALOGUE_SIZE; code < 256; ++code)
        r.outsideCatalogue += r.counts[code];
    // One problem however many cells are affected; the same holds for the shores below.
    if (r.outsideCatalogue)
        ++r.problems;

    const FixedPlace& start = fixedPlaces[PLACE_START];
    // One entry per cell, indexed y * MAP_SIDE + x; a negative distance means no walk from the
    // start gets there.
    std::vector<int> dist = walkDistances(mapTiles, start.x, start.y);
    for (int d : dist)
        r.reachableCells += d >= 0;
    for (int k = 0; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        PlaceCheck& c = r.places[k];
        c.code = getTile(p.x, p.y);
        c.holds = placeHolds(p, c.code);
        c.walk = dist[p.y * MAP_SIDE + p.x];
        // A place that fails both tests counts once, though the report prints two PROBLEM marks on
        // its line.
        if (!c.holds || c.walk < 0)
            ++r.problems;
    }

    // The map as loaded is kept aside, the whole map fitted and compared with
    // it in memory order, and then put back as the file holds it.
    std::vector<TileCode> loaded(mapTiles, mapTiles + MAP_CELLS);
    // Rewrites mapTiles in place, so the codes and walks above had to be taken first.
    fitMapShores();
    for (int k = 0; k < MAP_CELLS; ++k)
        if (mapTiles[k] != loaded[k]) {
            // Only the first ten cells are kept as examples; shoreChanges goes on counting.
            if (r.shoreExamples.size() < 10)
                r.shoreExamples.push_back(k);
            ++r.shoreChanges;
        }
    // Without this, code that uses mapTiles after the check would see the fitted shores instead of
    // the file's own.
    std::copy(loaded.begin(), loaded.end(), mapTiles);
    if (r.shoreChanges)
        ++r.problems;
    return r;
}

// Indexed by FixedPlace::kind, so the order must follow that enum's values.
static const char* const kindNames[] = {"a plain", "a town", "a castle", "walkable ground"};

void printMapReport(const MapReport& r, std::FILE* out)
{
    if (r.fileBytes < 0) {
        std::fprintf(out, "PROBLEM: the file cannot be read: %s\n", r.unreadable.c_str());
        return;
    }
    std::fprintf(out, "size: %lld bytes%s\n", r.fileBytes,
                 r.fileBytes == MAP_CELLS ? "" : "  PROBLEM: a map is exactly 1000000 bytes");
    std::fprintf(out, "codes:\n");
    for (int code = 0; code < 256; ++code) {
        if (!r.counts[code])
            continue;
        // The test also keeps the index inside tileCatalogue, which has no entry for higher codes.
        if (code < TILE_CATALOGUE_SIZE)
            std::fprintf(out, "  %3d %-13s %8ld\n", code, tileCatalogue[code].name, r.counts[code]);
        else
            std::fprintf(out, "  %3d %-13s %8ld  PROBLEM: not in the catalogue\n", code, "?", r.counts[code]);
    }
    // The notes here and below are information only and do not raise the problem count.
    if (r.counts[TILE_UNKNOWN])
        std::fprintf(out, "note: %ld unknown cells (code 0) show black in the game\n", r.counts[TILE_UNKNOWN]);
    long figures = 0;
    for (int code = TILE_DRAGON_BLUE; code <= TILE_SLIME_BLUE; ++code)
        figures += r.counts[code];
    if (figures)
        std::fprintf(out, "note: %ld cells hold a figure's image (codes 17..21); they are plain ground\n", figures);
    std::fprintf(out, "reachable from the start: %ld cells\n", r.reachableCells);
    std::fprintf(out, "fixed places:\n");
    for (int k = 0; k < FIXED_PLACE_COUNT; ++k) {
        const FixedPlace& p = fixedPlaces[k];
        const PlaceCheck& c = r.places[k];
        std::fprintf(out, "  %-12s (%d, %d) code %3d", p.name, p.x, p.y, c.code);
        if (c.walk >= 0)
            std::fprintf(out, "  walk %d", c.walk);
        else
            std::fprintf(out, "  PROBLEM: cannot be walked to from the start");
        if (!c.holds)
            std::fprintf(out, "  PROBLEM: should be %s", kindNames[p.kind]);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "shore cells the shore rule would change: %ld", r.shoreChanges);
    // Splits the index back into a cell: 989020 gives (20, 989).
    for (size_t k = 0; k < r.shoreExamples.size(); ++k)
        std::fprintf(out, "%s(%d, %d)", k ? " " : "  e.g. ", r.shoreExamples[k] % MAP_SIDE,
                     r.shoreExamples[k] / MAP_SIDE);
    std::fprintf(out, "%s\n", r.shoreChanges ? "  PROBLEM" : "");
    std::fprintf(out, "%d problem%s\n", r.problems, r.problems == 1 ? "" : "s");
}
