// Shared set-up for the tests: a fresh game, a fresh map and a fake platform.
#pragma once

#include "shell/platform.h"
#include "shell/shell.h"
#include "world/world.h"

// The fake platform's clock, in msec, and how often the arrow keys were
// withdrawn. installFakePlatform resets both.
extern int fakeElapsedMs;
extern int fakeArrowKeysWithdrawn;

// Puts the fake elapsed time and the fake withdrawal in place of GLUT's.
void installFakePlatform();

// Puts every field of the game back to its start value, makes a fresh all-0
// map and installs the fake platform.
void resetGame();
