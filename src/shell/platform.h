//------------------------------------------------------------------------------
// The seam to the windowing system.
//
// The world, the rules and the editor never include a GL or GLUT header. The
// platform services they need reach them through this record: the game fills
// it with the GLUT calls (platformGlut.cpp, or platformWeb.cpp in the
// browser), the tests put fakes in.
//------------------------------------------------------------------------------
#pragma once

struct Platform {
    int (*elapsedMs)();          // msec since the windowing library started
    void (*withdrawArrowKeys)(); // unregisters the special-key callback for good
    // Called after a file was saved: on the desktop it is on disk already; the
    // browser copies it into its own storage, and reports there if it cannot.
    void (*keepSavedFile)(const char* path);
};

extern Platform platform;

// Tells the desktop what the window is, once, right after it was made: the
// class hint (the instance, "vale6" or "vale6-editor", of the class "Vale6"),
// the game's icon at a few sizes and the process id. Needs the image library.
void describeWindow(const char* instance);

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
