// The end-to-end harness: a real vale6 or vale6-editor process, started in a
// working folder of its own on the test's virtual X server, driven with real
// X input events (XTest) and watched through its console and its window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct GameProcess {
    pid_t pid = -1;
    int outputFd = -1;           // read end of the program's standard output
    std::string output;          // everything read from it so far
    void* display = nullptr;     // the X connection (an Xlib Display*), kept
                                 // opaque so that tests need no X header
    unsigned long window = 0;    // the "Vale-6" window, once it is mapped
    int frameFd = -1;            // where the program's frame counter writes
    long frames = 0;             // frames the window has shown so far
    int exitStatus = -1;         // set once the process has ended
    // Set before startGame: how many frames an input function waits for (3,
    // see below). A game that draws only when something changes shows one
    // frame per input, or none: such a test sets 0 and waits for what it
    // needs to see itself.
    int framesPerInput = 3;
};

// The two programs as built, and the repository (for the shipped data).
const char* gamePath();
const char* editorPath();
std::string sourceDir();

// A new empty folder for one test's run: testFolder of testFolders.h, which
// removes it after the test unless the test failed.
std::string makeWorkFolder(const std::string& name);

// Copies the repository's textures/ into folder/textures.
void copyShippedTextures(const std::string& folder);

// Files: readBytes and writeBytes of testGame.h.

// Starts program in folder, with the arguments given, and waits until its
// window is on screen and has drawn (up to timeoutMs; with framesPerInput 0
// only until it is on screen). Returns false if no window came.
bool startGame(GameProcess& game, const char* program, const std::string& folder,
               int timeoutMs = 15000, const std::vector<std::string>& arguments = {});
// startGame in two steps, for programs that are to start together: the
// process, then the wait for its window.
bool spawnGame(GameProcess& game, const char* program, const std::string& folder,
               const std::vector<std::string>& arguments = {});
bool awaitWindow(GameProcess& game, int timeoutMs = 15000);

// Collects the program's output and asks holds() again and again until it is
// true or timeoutMs have passed; returns its last answer. Tests wait for what
// they need to see through these, never for a fixed time.
bool waitUntil(GameProcess& game, const std::function<bool()>& holds, int timeoutMs = 10000);
// Waits until the program's output contains text.
bool waitForOutput(GameProcess& game, const std::string& text, int timeoutMs = 10000);
// Waits until the window has shown count more frames, counted from the
// moment the X server has handled every request of this test so far. The
// program runs with the frame counter (frameCounter.cpp) preloaded, which
// counts a frame once the server has drawn it. False on timeout or when the
// program has ended.
bool waitForFrames(GameProcess& game, int count, int timeoutMs = 10000);

// The input functions below return once the program has drawn a frame that
// it began after the event reached it (unless the program ended), so that the
// next capture shows the event's effect.
//
// Keyboard: a character as typed (Shift is pressed for 'Q', 'M', 'S' and the
// like), or an X keysym such as XK_Return, XK_Up, XK_F1.
void typeChar(GameProcess& game, char c);
void pressKeysym(GameProcess& game, unsigned long keysym);

// Mouse, in window pixels from the top-left corner, as the window system counts.
void movePointer(GameProcess& game, int x, int y);
void pressButton(GameProcess& game, int button);    // 1 left, 2 middle, 3 right
void releaseButton(GameProcess& game, int button);

// The window's pixels as 0xRRGGBB, row 0 at the top, 640 x 480.
std::vector<uint32_t> captureWindow(GameProcess& game);
// The same for the window's top left width x height pixels.
std::vector<uint32_t> captureWindowArea(GameProcess& game, int width, int height);

// The window's size now, and its place and size changed as a window manager
// changes them (the program sees the change at once, without waiting).
void windowSize(GameProcess& game, int* width, int* height);
void placeWindow(GameProcess& game, int x, int y);
void resizeWindow(GameProcess& game, int width, int height);
// Puts the window above all others.
void raiseWindow(GameProcess& game);
// One pixel of a capture in the game's own coordinates: y counts up from the
// window's bottom edge.
uint32_t pixelAt(const std::vector<uint32_t>& capture, int x, int yUp);

// How many pixels of the pointer's image are not fully transparent, as the X
// server shows it where the pointer now is (-1 if the server cannot tell).
int visiblePointerPixels(GameProcess& game);

// Asks the window to close, as a window manager's close button does.
void closeWindow(GameProcess& game);

// Waits for the program to end; returns its exit status, or -1 on timeout
// (or if it was killed by a signal).
int waitForExit(GameProcess& game, int timeoutMs = 10000);

// Kills the program if it still runs and closes the display connection.
void stopGame(GameProcess& game);
