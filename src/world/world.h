//------------------------------------------------------------------------------
// World map: the 1000 x 1000 grid of cell codes and its file, the catalogue of
// cell codes with their classes, and the shore rule.
//------------------------------------------------------------------------------
#pragma once

#include <cstddef>

// A cell code. The codes below TILE_CATALOGUE_SIZE form the catalogue; the
// rest, up to 255, can be stored but have no name or image, and fall into the
// classes below by their value.
typedef unsigned char TileCode;

enum {
    TILE_UNKNOWN = 0,        // every cell of a fresh map; everything off the map
    TILE_WATER = 1,
    TILE_SHORE_R = 2,        // water with land to its right (x + 1)
    TILE_SHORE_L = 3,        // ... to its left (x - 1)
    TILE_SHORE_T = 4,        // ... above it (y + 1)
    TILE_SHORE_B = 5,        // ... below it (y - 1)
    TILE_SHORE_TR = 6,
    TILE_SHORE_TL = 7,
    TILE_SHORE_BR = 8,
    TILE_SHORE_BL = 9,
    TILE_MOUNTAINS = 10,
    TILE_FOREST = 11,
    TILE_PLAIN1 = 12,
    TILE_PLAIN2 = 13,
    TILE_TOWN = 14,
    TILE_CASTLE = 15,
    TILE_TREASURE = 16,
    TILE_DRAGON_BLUE = 17,   // 17..21 are images first of all; as map cells
    TILE_DRAGON_GREEN = 18,  // they are plain walkable ground
    TILE_SLIME_GREEN = 19,
    TILE_SLIME_RED = 20,
    TILE_SLIME_BLUE = 21,
};

enum {
    TILE_FIRST_LAND = 10,      // land for the shore rule: mountains and above
    TILE_FIRST_WALKABLE = 11,  // may be entered: forest and above
    TILE_CATALOGUE_SIZE = 22,  // codes with a name and an image
    TILE_TEXTURE_SLOTS = 30,   // slots of the texture table
};

// Every cell image is CELL_PIXELS a side, and the view draws each map cell
// at that size; the art tool, the map pictures and the Tiled kit use it too.
enum { CELL_PIXELS = 32 };

// What is known of every catalogued code; entry k is code k. This table is
// the one place that names a code's image, its short name and its overview
// colour: the game loads the images from it and the tools build their
// reports, pictures, exports and art from it.
struct TileFacts {
    const char* image;            // the file start-up loads, from the working folder
    const char* name;             // short name, as the tools show it ("shore-tr")
    int land;                     // 1 when isLand holds for the code
    int walkable;                 // 1 when isWalkable holds for the code
    unsigned char overview[3];    // red, green, blue of the cell in a map overview
};
extern const TileFacts tileCatalogue[TILE_CATALOGUE_SIZE];

// The file name of a code's image without its folder ("shore-tr.png"); codes
// outside the catalogue have the unknown-cell image, as the game draws them.
const char* tileImageFile(int code);

// The part of an image path after its last '/': the name inside textures/.
const char* imageFileName(const char* path);

// The classes the rules test, by value.
constexpr bool isLand(int code) { return code >= TILE_FIRST_LAND; }
constexpr bool isShoreCode(int code) { return code >= TILE_SHORE_R && code <= TILE_SHORE_BL; }
constexpr bool isWalkable(int code) { return code >= TILE_FIRST_WALKABLE; }
constexpr bool isTownCell(int code) { return code == TILE_TOWN || code == TILE_CASTLE; }

//------------------------------------------------------------------------------
// fixedPlaces.cpp — the cells the game fixes by their coordinates
//------------------------------------------------------------------------------

// What a fixed place must hold for the world to be playable there. The game
// itself looks only at the coordinates; the tools check and build the cells.
enum {
    PLACE_PLAIN,      // TILE_PLAIN1 or TILE_PLAIN2
    PLACE_TOWN,       // TILE_TOWN
    PLACE_CASTLE,     // TILE_CASTLE
    PLACE_WALKABLE,   // any walkable code
};

struct FixedPlace {
    const char* name;      // as the tools name it
    int x, y;              // the map cell
    int kind;              // PLACE_PLAIN ... PLACE_WALKABLE
    const char* arrival;   // the line a turn ending here pushes; null for none
};

// The player's start, the five named towns (Camelot is a castle) and the two
// dragons, in that order. The game's start values, the overland turn and the
// tools all read their coordinates from here.
enum {
    PLACE_START = 0,
    PLACE_FIRST_TOWN = 1,
    NAMED_TOWN_COUNT = 5,
    PLACE_BLUE_DRAGON = PLACE_FIRST_TOWN + NAMED_TOWN_COUNT,
    PLACE_GREEN_DRAGON,
    FIXED_PLACE_COUNT,
};
extern const FixedPlace fixedPlaces[FIXED_PLACE_COUNT];

// The two dragons of the realm, one row each, indexed by DRAGON_BLUE and
// DRAGON_GREEN: where each stands (a fixed place, which it never leaves,
// slain or not), the image that shows it, and what it fights with. The game's
// start values, the overland turn, combat, the frame and the map pictures all
// read them from here.
enum { DRAGON_BLUE = 0, DRAGON_GREEN = 1, DRAGON_COUNT = 2 };
struct Dragon {
    int place;               // PLACE_BLUE_DRAGON ...
    TileCode image;          // TILE_DRAGON_BLUE ...
    int hp;
    int attack;
    int defense;
    const char* encounter;   // the line pushed when it is met
};
extern const Dragon dragons[DRAGON_COUNT];

// Whether a cell holding code is what the place needs.
bool placeHolds(const FixedPlace& place, int code);

// Whether code serves the game at the place: ground to stand on at the start
// and the dragons, a town or a castle where a named town stands. Less than
// placeHolds asks, which also names the kind of ground; a world whose places
// all serve can be played.
bool placeServes(const FixedPlace& place, int code);

// The five named towns of the table, as an array of their own for the turn
// that announces an arrival. A town is named only at its cell: a turn that
// ends there pushes its arrival line, whatever the cell's code.
typedef FixedPlace NamedTown;
struct NamedTownList {
    const NamedTown* begin() const { return fixedPlaces + PLACE_FIRST_TOWN; }
    const NamedTown* end() const { return begin() + NAMED_TOWN_COUNT; }
    const NamedTown& operator[](int k) const { return begin()[k]; }
};
inline constexpr NamedTownList namedTowns = {};

//------------------------------------------------------------------------------
// tileMap.cpp — the cells. Cell (x, y) is at index y * mapWidth + x, row 0
// (the bottom row) first. Every place off the map reads 0 and is never written.
//------------------------------------------------------------------------------

enum { MAP_SIDE = 1000, MAP_CELLS = MAP_SIDE * MAP_SIDE };

extern TileCode* mapTiles;   // null until the first newMap
extern int mapWidth;         // 1000 whenever cells exist, else 0
extern int mapHeight;

// Makes a fresh map of 1000 x 1000 cells, all TILE_UNKNOWN. Does not release
// the cells it replaces: every caller releases them first.
void newMap();

// Frees the cells; does nothing when there are none.
void releaseMap();

// The code at (x, y); 0 for every place off the map. Runs for every drawn
// cell of every frame and five times for each shore-rule run on one cell, so
// it stays a bounds test and an index, inlined.
inline TileCode getTile(int x, int y)
{
    if (x < 0 || x >= mapWidth || y < 0 || y >= mapHeight)
        return 0;
    return mapTiles[y * mapWidth + x];
}

// Writes code at (x, y). A shore code (2..9) hands the cell to the shore rule
// instead, which writes the piece that fits its neighbours, or nothing.
// Places off the map are never written.
void setTile(int x, int y, TileCode code);

//------------------------------------------------------------------------------
// mapFile.cpp — "mymap.map": exactly 1,000,000 raw bytes, one code per cell in
// memory order, no header.
//------------------------------------------------------------------------------

// The world's file in the working folder: start-up loads it, the editor's
// 'S' saves it, and the world generator writes it by default.
inline constexpr char mapFileName[] = "mymap.map";

// Replaces the map with a fresh one and fills it from the file: the cells the
// file covers take its bytes, the rest stay 0, bytes past 1,000,000 are
// ignored. A file that cannot be opened, or that is no regular file (a
// folder, a FIFO, a device, a socket, a dangling link or a loop of links),
// leaves the all-0 map.
void loadMap(const char* path);

// Writes the whole map to path and returns 1, or 0 when it was not saved.
// The new map goes to a temporary file beside the target, is synced, renamed
// over the target and the folder synced, so that the target always holds
// either the old map or the new one, also after a crash or a power cut. A
// symbolic link is saved through: the link stays and the file it leads to
// gets the map (a dangling link's target is created). A target that is no
// regular file is never replaced. On any failure the old file is left as it
// was and one console line says that the map was not saved, and why.
int saveMap(const char* path);

// The console line of a save that failed: "The map was not saved to %s: %s"
// with the path and the reason. Returns 0, saveMap's result for a failure.
int reportNotSaved(const char* path, const char* reason);

// What saveMap does with the map, for any bytes: replaces the file at path
// through a synced temporary file, a rename and a synced folder, following
// symbolic links and never replacing anything but a regular file. Returns
// nullptr once the bytes are on disk, else the reason why not; the old file
// is then left as it was. Prints nothing.
const char* replaceFileSafely(const char* path, const void* bytes, size_t size);

//------------------------------------------------------------------------------
// regularFile.cpp
//------------------------------------------------------------------------------

// Opens path for reading if it is a regular file, following symbolic links,
// and returns the descriptor; -1 (with errno set) for anything else, without
// blocking on a FIFO and without opening a device at all.
int openRegularFile(const char* path);

//------------------------------------------------------------------------------
// shoreRule.cpp
//------------------------------------------------------------------------------

// The piece for every combination of land beside a water cell, indexed by
// left * 8 + right * 4 + below * 2 + above; 0 where no land lies beside it.
extern const TileCode shorePieces[16];

// Fits the shore piece of water cell (x, y) to its four neighbours; land and
// places off the map are left alone. Reached through setTile.
void fitShore(int x, int y);

// The shore rule on every cell of the map: the same cells as fitShore run on
// each of them in turn, in one pass over the rows (the editor's 's').
void fitMapShores();

// The coasts drawn from the land alone: every shore cell turns back into
// water, then the whole-map fit runs. Sand left standing in open water goes
// and a piece that no longer fits its land is replaced, which fitMapShores
// never does, since it only writes shore pieces where the rule finds land.
void refitMapShores();
