//------------------------------------------------------------------------------
// Game rules: the clock, the routing of keys, the overland turn, combat, and
// the town with its inn and shop. No GL or GLUT header: the platform services
// come through shell/platform.h.
//------------------------------------------------------------------------------
#pragma once

#include <string>

//------------------------------------------------------------------------------
// clock.cpp — one game minute per real second
//------------------------------------------------------------------------------

// Called at the start of every frame: reads the elapsed time and adds at most
// one game minute, carrying into the hour and the day.
void advanceClock();

// The elapsed-time reading at which the next frame would add a minute: now
// (the last reading) while a surplus waits in the accumulator, otherwise the
// first millisecond at which the accumulator reaches a whole second. A game
// that draws only when something changes draws its next frame then.
int nextMinuteDueMs();

//------------------------------------------------------------------------------
// input.cpp — the keyboard callbacks
//------------------------------------------------------------------------------

// Enter acts on the open menu (combat, else shop, else town); 'Q' and 'q'
// end the program with exit(0); 'k' sets monsterHp to 0; 'M', 'S', '[', ']'
// and 's' are editor commands while editMode is on. Case matters; every other
// key does nothing. The mouse position is not used.
void onKey(unsigned char key, int x, int y);

// With a menu open (combat, else shop, else town) UP and DOWN move its
// selection without wrapping and every other key does nothing. With none open
// every special key takes one overland turn: the arrows with a step, the rest
// in place. Modifier keys on their own do nothing at all.
void onSpecialKey(int key, int x, int y);

// The menus' lines, from line 0 at the bottom of the panel upwards. The
// selection fields hold these numbers and are never reset when a menu opens.
enum { COMBAT_DEFEND = 0, COMBAT_ATTACK = 1, COMBAT_TOP_LINE = 1 };
enum { TOWN_EXIT = 0, TOWN_BUY = 1, TOWN_REST = 2, TOWN_TOP_LINE = 2 };
// A new shop line raises SHOP_TOP_LINE; the panel, the start selection and
// the count follow.
enum { SHOP_EXIT = 0, SHOP_TOP_LINE = 7, SHOP_LINE_COUNT = SHOP_TOP_LINE + 1 };

extern const char* const combatMenuLines[COMBAT_TOP_LINE + 1];   // "Defend", "Attack"
extern const char* const townMenuLines[TOWN_TOP_LINE + 1];       // "Exit", "Buy", "Rest"

//------------------------------------------------------------------------------
// gamepad.cpp — a gamepad as the keys it stands for
//------------------------------------------------------------------------------

// How the pad is read: the stick (or a d-pad that the pad reports on the
// stick's axes) pushed past half way holds an arrow key, which repeats as a
// held key does; button 0 is Enter, once per press; buttons 6 and 7 (Back
// and Start) held together for a second quit, as 'q' does.
enum {
    PAD_AXIS_PUSHED = 500,      // of the window system's 1000
    PAD_REPEAT_DELAY_MS = 400,  // from the first step to the first repeat
    PAD_REPEAT_MS = 150,        // between repeats
    PAD_ENTER_BUTTON = 0,
    PAD_QUIT_BUTTONS = (1 << 6) | (1 << 7),
    PAD_QUIT_HOLD_MS = 1000,
};

// One reading of the pad: the buttons held (bit n for button n) and the
// stick's axes from -1000 to 1000, y negative upwards, as the window system
// polls them. Hands the keys that the reading stands for to onKey and
// onSpecialKey; the arrows only while the game is not over, when the
// keyboard's arrows are withdrawn too. Returns 1 if it handed on any key.
int readGamepad(unsigned int buttons, int x, int y);

//------------------------------------------------------------------------------
// overland.cpp
//------------------------------------------------------------------------------

// The chance of a random encounter on a cell at an hour: 0.1 from hour 4 to
// hour 9, 0.4 otherwise, and 0.1 more on forest. Towns and castles are never
// asked: no encounter starts there.
double encounterChance(int hour, int cellCode);

// One turn: dx, dy each -1, 0 or +1, at most one of them non-zero; (0, 0) is
// a turn in place. In order: the step (walkable cells only while
// terrainBlocks is on), the encounter roll (one draw on every turn), the town
// menu or a treasure, a dragon on the cell, the arrival line of a named town,
// and the pointer's map cell.
void takeOverlandTurn(int dx, int dy);

// K + floor(r * N) for one draw r: a whole number from K to K + N - 1.
int randomWhole(int base, int spread);

//------------------------------------------------------------------------------
// combat.cpp
//------------------------------------------------------------------------------

// The dragons themselves, their places and fighting values, are the table
// `dragons` (world.h).
enum { DRAGON_REWARD = 10000 };

// Sets up a slime with the player's own attack and defense and plays its
// sneak attack. Draws, in order: kind, hit points, the tie-break when attack
// equals defense, then the sneak attack's damage and hit test.
void startRandomEncounter();

// A dragon of the table (DRAGON_BLUE, DRAGON_GREEN) at full strength; replaces a slime that the
// same turn has set up. Draws nothing.
void startDragonFight(int dragon);

// DRAGON_BLUE or DRAGON_GREEN for the dragon whose cell (x, y) is, else -1.
// A dragon fight starts on that cell and the player cannot leave it while
// it lasts, so the player's cell tells which dragon is fought.
int dragonAt(int x, int y);

// Enter in a fight: the player's Attack or Defend, then the monster's answer
// unless it was slain (hit points below zero, not at zero), pushed as one line.
void resolveCombatRound();

// Hit points 0, the game over, the fight closed, the death line pushed and
// the arrow keys withdrawn for the rest of the run.
void killPlayer();

//------------------------------------------------------------------------------
// town.cpp
//------------------------------------------------------------------------------

// What a line of the shop does when bought.
enum {
    SHOP_CLOSES = 0,       // the "Exit" line
    SHOP_SETS_DEFENSE,     // armour: defense becomes amount
    SHOP_SETS_ATTACK,      // weapons: attack becomes amount
    SHOP_ADDS_MAX_HP,      // the potion: playerMaxHp grows by amount
};

struct ShopLine {
    const char* label;   // the menu line as drawn
    int price;           // gold
    int effect;          // SHOP_CLOSES ...
    int amount;
};
// Indexed by shopChoice: 0 "Exit", 1 Mail ... 7 HitP Potion.
extern const ShopLine (&shopLines)[SHOP_LINE_COUNT];

// Enter on the town menu: the menu closes; Rest heals fully and lets twelve
// hours pass, Buy opens the shop above the town menu, Exit does nothing more.
void chooseTownItem();

// Enter on the shop: "Exit" falls back to the town menu; any other line is
// refused for too little gold first, then as not needed (weapons and armour
// only), and is otherwise bought. The shop stays open.
void buyShopItem();

//------------------------------------------------------------------------------
// journey.cpp — the player's journey, kept in a small text file a person can
// read, so that a game ended in order (or cut short by a crash) goes on where
// it stood at its last write
//------------------------------------------------------------------------------

enum { JOURNEY_VERSION = 1 };

// The journey's file in the working folder, beside the map, where the
// installed commands and ./play keep it.
inline constexpr char journeyFileName[] = "journey.txt";

// The journey's file; nullptr or "" (the start value) keeps no journey at
// all: the game starts as always and writes nothing but the map. newGame 1
// starts a new game without reading the file, which stays as it is until the
// journey's first write replaces it.
void useJourneyFile(const char* path, int newGame);

// At start-up, once the map is loaded: the journey in the file goes on, if
// there is one and no new game was asked for. One that cannot go on (it
// cannot be read, holds impossible values or no longer fits the world) is
// set aside under its name with ".unusable" added, one console line names
// it and says why, and a new game starts. From here on the journey is kept.
void resumeJourney();

// Writes the running journey into its file through the map's safe
// replacement, so that the file holds the previous journey or this one,
// whenever the program is stopped. Called at every orderly end and after
// rests, purchases and fights. Does nothing while no journey is kept or once
// it has ended. A failure is one console line.
void keepJourney();

// Death and victory: the journey is over and its file removed, so that the
// next start is a new game; nothing is written after this.
void endJourney();

// The overland turn took the treasure at (x, y). The map changes only in
// memory, so the journey remembers the cell to take it away again.
void noteTreasureTaken(int x, int y);

// Forgets the treasures taken and stops keeping the journey: the state of a
// program that has just started.
void forgetJourney();

// The running journey as the file's text.
std::string journeyText();

// Reads a journey's text against the loaded map. On success the game record
// takes the journey's values, its treasures are taken off the map again, and
// the result is ""; otherwise nothing changes and the result is the reason,
// in a few words. A treasure on a cell that holds none any more (the world
// saved from the editor after it was taken) is simply gone already.
std::string readJourney(const std::string& text);
