//------------------------------------------------------------------------------
// The map tool's work: checking a map file, and pictures of a map.
//------------------------------------------------------------------------------
#pragma once

#include "toolImage.h"
#include "world/walking.h"

#include <cstdio>
#include <string>
#include <vector>

struct PlaceCheck {
    int code;      // what the cell holds
    int holds;     // 1 when it holds what the game needs there
    int walk;      // steps of the shortest walk from the start; -1 when none
};

struct MapReport {
    long long fileBytes = -1;             // -1 when the file cannot be read
    std::string unreadable;               // why not, then
    long counts[256] = {};                // cells of every code
    long outsideCatalogue = 0;            // cells of codes 22..255
    PlaceCheck places[FIXED_PLACE_COUNT] = {};
    long reachableCells = 0;              // cells the start can walk to
    long shoreChanges = 0;                // cells the shore rule would change
    std::vector<int> shoreExamples;       // the first of them, as y * 1000 + x
    int problems = 0;                     // how many of the findings are faults
};

// Loads the file into the game's map, as the game does, and checks it: its
// size, the codes it holds, every fixed place, and the shores. A fault is a
// size other than 1,000,000 bytes, a code outside the catalogue, a fixed
// place that does not hold or cannot be walked to, or a shore the rule
// would change.
MapReport checkMapFile(const char* path);

void printMapReport(const MapReport& report, std::FILE* out);

// Colour of a code in the overview: the catalogue's colour, magenta for
// codes outside the catalogue.
Rgba overviewColour(int code);

// The whole map of the game's map store, one pixel per cell, north (high y)
// at the top, with the start, the named towns and the dragons marked.
Picture renderOverview();

// The 20 x 15 cells around (cx, cy) as the game draws them, (cx, cy) on view
// cell (10, 7), with the images of texturesFolder placed as the game's loader
// places them, codes outside the catalogue with the unknown-cell image, and
// the dragons on their cells. Every one of the catalogue's cell images must be
// readable: missing lists those that are not, each as "path: reason", and the
// picture is then empty, since a region drawn without them would not show
// the game.
Picture renderRegion(int cx, int cy, const std::string& texturesFolder, std::vector<std::string>& missing);
