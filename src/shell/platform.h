//------------------------------------------------------------------------------
// The seam to the windowing system: everything start-up, the frame, the rules
// and the editor ask of it. No file of the game but a platform's own calls
// the windowing library; each platform is one file, chosen by the build:
// platformGlut.cpp on the desktop (freeglut, with platformX11.cpp for what
// freeglut cannot tell the desktop), platformWeb.cpp in the browser
// (emscripten's GLUT), platformNull.cpp for the tests without a window. The
// GLUT calls both GLUT platforms make alike are in glutWindow.cpp.
//
// The world, the rules and the editor never include a GL or GLUT header.
//------------------------------------------------------------------------------
#pragma once

#include <cstdint>

// What the rules and the editor use while the game runs; a record, so that a
// test can put fakes in (tests/support/testGame.h).
struct Platform {
    int (*elapsedMs)();          // msec since the windowing library started
    void (*withdrawArrowKeys)(); // unregisters the special-key callback for good
    // Called after a file was saved: on the desktop it is on disk already; the
    // browser copies it into its own storage, and reports there if it cannot.
    void (*keepSavedFile)(const char* path);
};

extern Platform platform;

//------------------------------------------------------------------------------
// Start-up, in the order runGame calls them
//------------------------------------------------------------------------------

// Brings the windowing library up, handing it the command line, which it may
// take its own options from. Closing the window later ends the program
// through exit, which runs the exit clean-up.
void startWindowSystem(int* argc, char** argv);

// The seed of the game's random generator: the calendar time in seconds.
uint32_t startSeed();

// Opens the one window, width x height pixels, with its title: RGBA, double
// buffered, with a depth buffer. Its graphics context is current from here
// on; no texture can exist before.
void openWindow(int width, int height, const char* title);

// Tells the desktop what the window is, once, right after it was made: the
// class hint (the instance, "vale6" or "vale6-editor", of the class "Vale6"),
// the game's icon at a few sizes and the process id. Needs the image library.
void describeWindow(const char* instance);

// The functions the windowing library calls. The frame is both the display
// and the idle function, so frames are drawn one after another.
struct WindowCallbacks {
    void (*frame)();
    void (*key)(unsigned char key, int x, int y);
    void (*specialKey)(int key, int x, int y);
    void (*passiveMotion)(int x, int y);
    void (*motion)(int x, int y);
    void (*mouse)(int button, int state, int x, int y);
};

// Registers them in this order: display, idle, keyboard, special keys,
// passive motion, motion, mouse button.
void registerCallbacks(const WindowCallbacks& callbacks);

// The window shows no mouse cursor from here on.
void hideCursor();

// Runs frames and input until something calls exit; returns only if the
// windowing library's main loop does.
void runMainLoop();

//------------------------------------------------------------------------------
// The frame
//------------------------------------------------------------------------------

// Shows the frame just drawn: the back buffer becomes the window's picture.
void showFrame();

//------------------------------------------------------------------------------
// The fitted picture and the resting game (--scale, --fullscreen; the
// desktop's, the browser fits its canvas itself)
//------------------------------------------------------------------------------

// The window's size for the options, asked before the window is made: N
// times the frame, or for "auto" the largest whole multiple that fits the
// screen.
struct ScreenOptions;
void fittedWindowSize(const ScreenOptions& options, int* width, int* height);

// What the resting main loop asks of the game: when the clock's next minute
// is due (nextMinuteDueMs), and the gamepad's reading as keys (readGamepad,
// 1 when it handed on a key).
struct RestingGame {
    int (*nextMinuteDueMs)();
    int (*readGamepad)(unsigned int buttons, int x, int y);
};

// Once the window and its callbacks are in place: the callbacks behind
// steps that map the pointer through the fitted box (fitPicture) and ask
// for a frame; frames only when something changed, never more often than
// the screen refreshes; the window's size kept in shownWidth and
// shownHeight; the gamepad; the full screen if asked for.
void startFittedPicture(const ScreenOptions& options, const RestingGame& game);

// The browser's page always rests between changes, its canvas fitted by the
// page itself: what its main loop asks of the game, handed over once at
// start. The desktop rests only in the fitted picture and takes nothing here.
void startRestingPage(const RestingGame& restingGame);

// Codes the windowing library hands to the input callbacks. They are the
// values GLUT uses (checked where the GLUT platform is built), named here so
// that the rules and the editor need no GLUT header.
enum {
    KEY_LEFT = 100,
    KEY_UP = 101,
    KEY_RIGHT = 102,
    KEY_DOWN = 103,
    KEY_F1 = 1,
    // Modifier keys on their own: the windowing library reports them as
    // special keys, though they are only ever pressed together with another.
    KEY_FIRST_MODIFIER = 0x70,   // left Shift
    KEY_LAST_MODIFIER = 0x77,    // right Super
};
enum {
    MOUSE_LEFT = 0,
    MOUSE_MIDDLE = 1,
    MOUSE_RIGHT = 2,
    MOUSE_DOWN = 0,
    MOUSE_UP = 1,
};
