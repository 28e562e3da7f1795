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

// Writes the 1,000,000 cells (game order, row 0 at the bottom) as a Tiled
// map at outPath: one tile layer, one embedded tileset of 256 tiles, and the
// fixed places as points. The tiles' images are the catalogue's images of
// texturesFolder, turned upright and written beside the map ("world.tmx"
// gets "world-tiles/"), so the map and its images move together. outPath is
// replaced only once the new file is complete. Returns 1, or 0 with one line
// in *error.
int exportTiledMap(const TileCode* cells, const char* outPath, const char* texturesFolder,
                   int encoding, std::string* error);

// Reads the Tiled map at path into cells (game order). layerName picks the
// tile layer when it is not null; flatten merges the visible tile layers
// instead, a cell of a higher layer covering the one below; otherwise the one
// tile layer that holds cells is used. The file must be a regular file of at
// most 64 MiB. Returns 1, or 0 with one line in *error naming the file and,
// where there is one, the cell in both the game's and Tiled's coordinates.
int importTiledMap(const char* path, const char* layerName, TileCode* cells, std::string* error,
                   int flatten = 0);

// The same for a map already in memory; path names it in errors and is where
// external tilesets are looked for.
int readTiledMap(const std::string& text, const char* path, const char* layerName,
                 TileCode* cells, std::string* error, int flatten = 0);

// Game cell (x, y) as an author finds it in both systems:
// "cell (20, 989), Tiled (20, 10)".
std::string tiledCellName(int x, int y);

// The commands `vale6-map export FILE OUT.tmx [--textures DIR] [--encoding E]`
// and `vale6-map import IN OUT.map [options]`, given the
// arguments after the command's name. Return the exit status: 0, 1 after an
// error line, or 2 for arguments they do not take.
int exportCommand(int argc, char** argv);
int importCommand(int argc, char** argv);
