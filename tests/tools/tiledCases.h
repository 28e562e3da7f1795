//------------------------------------------------------------------------------
// Tiled maps made from nothing for the importer's tests and its measurements:
// small worlds that the game can be played in, the texts of both formats
// around them, and the heaviest inputs the importer must take or refuse
// within its bounds (deep nesting, countless layers or elements, the largest
// maps it reads).
//------------------------------------------------------------------------------
#pragma once

#include "world/world.h"

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<TileCode> Cells;

// Open water with one island of plain that holds every fixed place (the
// towns as towns, Camelot as a castle), so that each is reachable on foot
// from the start; its coasts are not fitted.
Cells playableWorld();

// Tiled's gids of cells (game order) in Tiled's order, top row first, for
// the tileset of codeTileset(firstGid): gid = code + firstGid.
std::vector<uint32_t> gidsOf(const Cells& cells, uint32_t firstGid = 1);

std::string csvOf(const std::vector<uint32_t>& gids);

// Little-endian bytes of gids, and base64 of bytes (with its '=' padding).
std::string bytesOf(const std::vector<uint32_t>& gids);
std::string base64Of(const std::string& bytes);

// zlib, gzip (one member) or zstd streams of bytes; the zstd frame asks for a
// window of 2^windowLog bytes (the importer allows a layer 4 MiB).
std::string zlibOf(const std::string& bytes, bool gzip);
std::string zstdOf(const std::string& bytes, int windowLog = 20);

// TMX: a tileset of 256 tiles each with its code as property "code"; a map of
// 1000 x 1000 cells around body; a tile layer of CSV data.
std::string codeTileset(int firstGid = 1);
std::string tmxMap(const std::string& body, const std::string& extraAttributes = "");
std::string csvLayer(const std::string& name, const std::vector<uint32_t>& gids,
                     const std::string& extraAttributes = "");

// Tiled JSON: the same tileset, and a map of the given layers (a JSON list's
// contents).
std::string jsonCodeTileset(int firstGid = 1);
std::string jsonMap(const std::string& layers, const std::string& tilesets = "");

// The heaviest inputs: what each is, the file it is written to, and what
// the import does with it, for the tests' table and for
// scripts/tiled-import-limits.sh. Each of them is either refused by one of
// the importer's bounds or, where it is legal, read within them.
struct HeavyInput {
    const char* name;
    const char* file;
    std::string (*make)();  // the file's text; null for a sparse file of sparseBytes
    long sparseBytes;
    const char* options;    // the import's options beside IN and OUT
    int exitStatus;
    const char* says;       // part of the stderr line, "" for none
};
extern const HeavyInput heavyInputs[];
extern const int heavyInputCount;
