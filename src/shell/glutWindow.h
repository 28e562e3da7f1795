//------------------------------------------------------------------------------
// glutWindow.cpp — what both GLUT platforms do alike: freeglut on the desktop
// and emscripten's GLUT in the browser open the window, register the
// callbacks and swap the buffers with the same calls. Each platform's own
// file fills the Platform record with these two and its own keeping of files.
//------------------------------------------------------------------------------
#pragma once

int elapsedSinceStart();     // msec since glutInit
void unregisterArrowKeys();  // registers no special-key callback

// The frame callback, for a main loop of the platform's own (the browser's).
extern void (*registeredFrame)();

// All the game's callbacks as registered, for the desktop's fitted picture,
// which puts its own steps in front of them.
struct WindowCallbacks;
extern WindowCallbacks registeredCallbacks;
