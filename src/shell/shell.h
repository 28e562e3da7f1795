//------------------------------------------------------------------------------
// Program shell: the one record of game variables, the random generator,
// start-up and shut-down.
//------------------------------------------------------------------------------
#pragma once

#include <cstdint>

// The three single images that start-up loads before the tile images, in
// this order; the tile images are in the catalogue (world.h).
enum { IMAGE_BALLOON, IMAGE_CLOCK_BACK, IMAGE_PLAYER, SINGLE_IMAGE_COUNT };
extern const char* const singleImagePaths[SINGLE_IMAGE_COUNT];

// The window the game opens, in pixels: its picture is always this size.
enum { WINDOW_WIDTH = 640, WINDOW_HEIGHT = 480 };

// Every variable of the running game. One instance, `game`, holds the start
// values below before main runs and lives until exit; every subsystem reads
// and writes its fields directly. Flags are ints that hold 0 or 1. Map
// coordinates grow to the right (x) and upwards (y).
struct GameState {
    // Screen geometry: fixed for the whole run, written by nobody.
    int windowWidth;             // pixels
    int windowHeight;            // pixels
    int tileWidth;               // pixels of one drawn cell
    int tileHeight;              // pixels of one drawn cell
    int lineHeight;              // pixels of one text line in a panel

    // Clock: written by the game clock and by the inn's rest.
    int day;                     // grows without bound
    int hour;                    // 0..23
    int minute;                  // 0..59
    float secondAccumulator;     // real seconds not yet turned into a game minute
    int lastTickMs;              // elapsed-time reading of this frame, msec
    int previousTickMs;          // elapsed-time reading of the frame before, msec

    // Player: written by the overland turn, combat and the town.
    int playerX;                 // map column
    int playerY;                 // map row
    int playerMaxHp;
    int playerHp;
    int gold;
    int attack;
    int defense;

    // Dragons: their cells never change; combat counts the kills.
    int blueDragonX;
    int blueDragonY;
    int greenDragonX;
    int greenDragonY;
    int dragonsLeft;             // the game is won when this reaches 0
    int dragonSlain[2];          // 1 once the blue (0) or green (1) dragon fell,
                                 // for the journey; it still stands on its cell

    // Menus and game end: written by the overland turn, combat, the town and
    // input dispatch (the choices). Menu lines count from 0 at the bottom.
    int inTown;
    int townChoice;              // 2 Rest, 1 Buy, 0 Exit
    int inShop;                  // only ever set together with inTown
    int shopChoice;              // 7 HitP Potion ... 1 Mail, 0 Exit
    int inCombat;
    int combatChoice;            // 1 Attack, 0 Defend
    int gameOver;

    // Current fight: written by combat (and by the 'k' key).
    int monsterKind;             // TileCode of the slime's image; 0 for a dragon
    int monsterAttack;
    int monsterDefense;
    int monsterHp;               // may go below zero
    int defending;               // from a Defend until the next Attack

    // Build settings: fixed by the build, never written at run time.
    int editMode;                // 1 switches the map editor on
    int terrainBlocks;           // 1 lets only walkable cells be entered

    // Pointer and editor: written by pointer tracking and the editor.
    int editCursorX;             // map column of the editor's cursor; -1 for none
    int editCursorY;
    int brushTile;               // TileCode the editor paints with, 0..255
    float pointerX;              // mouse x in window pixels, origin lower left
    float pointerY;              // mouse y in window pixels, growing upwards
    int pointerCellX;            // view column under the mouse
    int pointerCellY;            // view row under the mouse
    int pointerWorldX;           // map column under the mouse
    int pointerWorldY;           // map row under the mouse

    // Message log: written only by pushMessage. Line 0 is the newest.
    char messageLines[3][100];

    // Textures: written at start-up. Slot k holds the image of TileCode k.
    unsigned int tileTextures[30];
    int tileTypeCount;           // codes registered so far; 22 after start-up
    unsigned int playerTexture;
    unsigned int balloonTexture;   // loaded, never drawn
    unsigned int clockBackTexture; // loaded, never drawn

    // The fitted picture (--scale, --fullscreen): set at start-up; the
    // window's size is written by the window system's reshape.
    int fittedPicture;           // 1 shows the frame at the largest fit, centred
    int shownWidth;              // the window's pixels across
    int shownHeight;             // the window's pixels down

    // Gamepad: written by its callback only.
    int padKey;                  // the special key the pad holds, 0 for none
    int padRepeatMs;             // elapsed time of that key's next repeat
    unsigned int padButtons;     // the buttons held at the poll before
    int padQuitSinceMs;          // since when the quit buttons are held; -1
};

// The start values of a new game, and the running game.
extern const GameState gameStartValues;
extern GameState game;

//------------------------------------------------------------------------------
// The view: the map cells the window shows around a centre cell, the player's
// in the game. View cell (i, j), counted from the lower left, shows map cell
// (viewLeft(cx) + i, viewBottom(cy) + j): with 20 x 15 cells of 32 pixels,
// ten columns left of the centre and nine right of it, seven rows below and
// seven above. The world view, the pointer and the map tool's region picture
// all place the map through these.
//------------------------------------------------------------------------------

inline int viewColumns() { return game.windowWidth / game.tileWidth; }
inline int viewRows() { return game.windowHeight / game.tileHeight; }
inline int viewLeft(int centreX) { return centreX - viewColumns() / 2; }
inline int viewBottom(int centreY) { return centreY - viewRows() / 2; }

// The cell of dragon d (DRAGON_BLUE, DRAGON_GREEN) as the record holds it.
inline int dragonX(int d) { return d == 0 ? game.blueDragonX : game.greenDragonX; }
inline int dragonY(int d) { return d == 0 ? game.blueDragonY : game.greenDragonY; }

// The value `editMode` starts with. Each program defines it next to its
// entry point: 0 for vale6, 1 for vale6-editor.
extern const int buildEditMode;

//------------------------------------------------------------------------------
// random.cpp — the game's own 32-bit linear congruential generator
//------------------------------------------------------------------------------

// Seeds the generator. main calls it once, with the calendar time in seconds.
void seedRandom(uint32_t seed);

// One draw: a whole number from 0 to 32767.
int drawRandom();

// One draw as a double in [0, 1), in steps of 1/32768. All chance in the game
// comes from here.
double unitRandom();

//------------------------------------------------------------------------------
// startup.cpp — main's start-up sequence and the exit clean-up
//------------------------------------------------------------------------------

// Brings the whole game up, up to the main loop: the exit clean-up, the
// windowing and image libraries, the seed, the window and its callbacks, the
// images, the fixed drawing state and the map; and the fitted picture when
// the options ask for it.
struct ScreenOptions;
void startUp(int* argc, char** argv, const ScreenOptions& options);

// Loads every image into its field and the texture table; needs the
// window's graphics context and the image library.
void loadStartUpImages();

// Takes the fitted picture's options out of the command line (shell/screen.h;
// a mistaken one ends the program with status 2 before anything starts),
// then startUp and the main loop; returns only if the windowing library's
// main loop does.
int runGame(int argc, char** argv);

// Registered with atexit: shuts the image library down and releases the map.
// Prints "Cleaning Up ...\n" and "Done\n" whichever way the program ends.
void onExit();

//------------------------------------------------------------------------------
// startOptions.cpp — the program's own options: the journey's file, a new
// game, a fixed seed
//------------------------------------------------------------------------------

// Takes --journey, --journey=FILE, --new-game and --seed=N out of the command line,
// leaving the rest, in order, for the window system.
void takeStartOptions(int* argc, char** argv);

// The seed the game starts with: the one given with --seed, else the
// platform's (the calendar time).
uint32_t gameSeed();

//------------------------------------------------------------------------------
// endSignals.cpp — SIGTERM, SIGINT and SIGHUP end the game in order
//------------------------------------------------------------------------------

// Makes the three signals only note that the program is to end. Start-up
// calls it right after registering the exit clean-up.
void catchEndSignals();

// Ends the program through exit(0), which runs the clean-up, if one of the
// signals came. Every frame calls it first.
void endOnRequest();
