// The frames a program has finished: every call of glutSwapBuffers, counted
// by frameCounter.cpp, which stands in front of freeglut's.
#pragma once

// How many frames the program has finished since it started.
long framesShown();

// 1 keeps finished frames in the back buffer (no swap), for the tests that
// read a frame's pixels in their own window; 0, the default, swaps.
extern int holdFrames;
