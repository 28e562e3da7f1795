//------------------------------------------------------------------------------
// platformX11.cpp — what the desktop asks of X11 beside freeglut, for the
// fitted picture. Each needs the window's graphics context.
//------------------------------------------------------------------------------
#pragma once

// The screen's refresh rate in frames a second, 60 where it cannot be known.
int screenRefreshHz();

// Whether a window manager runs that can take the window to the full screen.
int windowManagerRuns();

// Without one: moves the window to the screen's corner and makes it the
// screen's size.
void coverScreen();
