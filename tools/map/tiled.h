//------------------------------------------------------------------------------
// The world in Tiled: a map file written as a Tiled map (TMX), and a map that
// Tiled wrote (TMX or Tiled JSON) read back into the cells of a map file.
//
// Tiled's row 0 is the top row and the game's row 0 the bottom one, so game
// cell (x, y) is Tiled cell (x, 999 - y). Every tile of the exported tileset
// is one code: gid = code + 1.
//------------------------------------------------------------------------------
#pragma once

#include "world/world.h"

#include <string>
#include <vector>

// How the exported layer's cells are written, as Tiled names its layer formats.
enum TiledEncoding {
    TILED_CSV,
    TILED_XML,          // one <tile> element a cell, the old format
    TILED_BASE64,
    TILED_BASE64_ZLIB,
    TILED_BASE64_GZIP,
    TILED_BASE64_ZSTD,
};

// The encoding named "csv", "xml", "base64", "zlib", "gzip" or "zstd"; -1 for
// any other name.
int tiledEncodingNamed(const char* name);

// The kit beside every exported map, shared by all maps of its folder: the
// tileset, its images (the catalogue's, turned upright: the game's files
// hold them upside down), and the coast rules that Tiled's AutoMap finds
// through rules.txt.
#define TILED_KIT_TILESET "vale6.tsx"
#define TILED_KIT_IMAGES "vale6-tiles"
#define TILED_KIT_RULES "vale6-rules/shores.tmx"
// The object layer of an exported map with a point for each fixed place.
#define TILED_PLACES_LAYER "fixed places"
enum { TILED_TILE_PIXELS = CELL_PIXELS };

// How an export treats an existing map at its target.
enum { EXPORT_KEEP = 0, EXPORT_REPLACE = 1 };

// Writes the 1,000,000 cells (game order, row 0 at the bottom) as a Tiled
// map at outPath: one tile layer on the kit's tileset and the fixed places
// as points, each saying what its cell must hold. The kit is written beside
// the file the map really lands in (outPath a link: beside its target).
// Every image of texturesFolder is read as the game reads it and must be
// 32 x 32. An existing map is replaced only with EXPORT_REPLACE; anything
// else in outPath's place is never replaced (in-process callers replace by
// default). Either the map and its whole
// kit are written, or nothing new is left behind. Returns 1, or 0 with one
// line in *error.
int exportTiledMap(const TileCode* cells, const char* outPath, const char* texturesFolder,
                   int encoding, std::string* error, int replace = EXPORT_REPLACE);

// The kit's parts, as text. kitCodes lists the catalogue's codes, the codes
// cells hold (cells may be null) and the tile ids of an old kit tileset, so
// that the maps already sharing it keep their tiles.
// kitTilesetText writes the tileset anew, or into oldTileset when there is
// one: the tool's properties and image set on every code's tile, and all
// else that an author added (tiles, properties, Wang sets) kept as it is.
// kitTilesetProblem says why a tileset text cannot be kept so ("" when it
// can): malformed XML, or no <tileset> element.
std::vector<int> kitCodes(const TileCode* cells, const std::string& oldTileset);
std::string kitTilesetText(const std::vector<int>& codes, const std::string& oldTileset = "");
std::string kitTilesetProblem(const std::string& text);
std::string kitShoreRulesText(const std::vector<int>& codes);

// Reads the Tiled map at path into cells (game order). layerName picks the
// tile layer when it is not null; flatten merges the visible tile layers
// instead, a cell of a higher layer covering the one below; otherwise the one
// tile layer that holds cells is used. The file must be a regular file of at
// most 64 MiB. Returns 1, or 0 with one line in *error naming the file and,
// where there is one, the cell in both the game's and Tiled's coordinates.
// *notes, when given, gets what the author should hear of a map that is
// read: points of the "fixed places" layer moved or renamed, which change
// nothing.
int importTiledMap(const char* path, const char* layerName, TileCode* cells, std::string* error,
                   int flatten = 0, std::vector<std::string>* notes = nullptr);

// The same for a map already in memory; path names it in errors and is where
// external tilesets are looked for.
int readTiledMap(const std::string& text, const char* path, const char* layerName,
                 TileCode* cells, std::string* error, int flatten = 0, std::vector<std::string>* notes = nullptr);

// Game cell (x, y) as an author finds it in both systems:
// "cell (20, 989), Tiled (20, 10)".
std::string tiledCellName(int x, int y);

// The commands `vale6-map export FILE OUT.tmx [--textures DIR] [--encoding E]
// [--force]`, `vale6-map new OUT.tmx [--textures DIR] [--force]` and
// `vale6-map import IN OUT.map [options]` (tiledImportCommand.cpp), given the
// arguments after the command's name. Return the exit status: 0, 1 after an
// error line, or 2 for arguments they do not take (after a line naming the
// argument, where there is one).
int exportCommand(int argc, char** argv);
int newMapCommand(int argc, char** argv);
int importCommand(int argc, char** argv);

// Every reason why cells (game order) are no world the game can be played
// in, one line each, in the order of the fixed places: a place on a cell
// that does not serve it (the start and the dragons on ground that cannot be
// walked on, a named town or Camelot on anything but a town or a castle),
// or a place that cannot be reached on foot from the start, with the cells
// that cut it off. Empty for a playable world.
std::vector<std::string> worldFaults(const TileCode* cells);

// The cells of a new world: open water, with every fixed place on a cell
// that holds what it must.
std::vector<TileCode> newWorldCells();
