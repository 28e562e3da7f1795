//------------------------------------------------------------------------------
// Game rules: the clock, the routing of keys, the overland turn, combat, and
// the town with its inn and shop. No GL or GLUT header: the platform services
// come through shell/platform.h.
//------------------------------------------------------------------------------
#pragma once

//------------------------------------------------------------------------------
// clock.cpp — one game minute per real second
//------------------------------------------------------------------------------

// Called at the start of every frame: reads the elapsed time and adds at most
// one game minute, carrying into the hour and the day.
void advanceClock();

//------------------------------------------------------------------------------
// input.cpp — the keyboard callbacks
//------------------------------------------------------------------------------

void onKey(unsigned char key, int x, int y);
void onSpecialKey(int key, int x, int y);

//------------------------------------------------------------------------------
// overland.cpp
//------------------------------------------------------------------------------

// One turn: dx, dy each -1, 0 or +1, at most one of them non-zero.
void takeOverlandTurn(int dx, int dy);

//------------------------------------------------------------------------------
// combat.cpp
//------------------------------------------------------------------------------

enum { DRAGON_BLUE = 0, DRAGON_GREEN = 1 };

void startRandomEncounter();
void startDragonFight(int dragon);
void resolveCombatRound();
void killPlayer();

//------------------------------------------------------------------------------
// town.cpp
//------------------------------------------------------------------------------

void chooseTownItem();
void buyShopItem();
