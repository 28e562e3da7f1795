// The browser platform: emscripten's GLUT on the page's canvas, frames on
// the browser's animation frames, the player's world in the browser's own
// storage. The page (site/) mounts that storage before the game starts and
// corrects the few places where emscripten's GLUT hands the callbacks other
// values than freeglut does.
#include "shell/glutWindow.h"
#include "rules/rules.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "world/world.h"
#include "world/worldCheck.h"

#include <GL/glut.h>
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <vector>

// The saved file is in the page's memory; the page copies it into the
// browser's storage, which finishes later and reports back if it fails.
static void keepInBrowserStorage(const char* path)
{
    EM_ASM({
        var path = UTF8ToString($0);
        if (path === Module.journeyFile)
            Module.keepJourney();
        else
            Module.keepWorld(path);
    }, path);
}

Platform platform = {elapsedSinceStart, unregisterArrowKeys, keepInBrowserStorage};

void startWindowSystem(int* argc, char** argv)
{
    glutInit(argc, argv);
}

// The page itself names the window and carries the icon.
void describeWindow(const char*)
{
}

// The page's address may fix the seed (?seed=N), so that a game can be
// replayed; otherwise the calendar time, as on the desktop.
uint32_t startSeed()
{
    double seed = EM_ASM_DOUBLE({
        var given = new URLSearchParams(location.search).get('seed');
        return given !== null && /^[0-9]+$/.test(given) ? Number(given) % 4294967296 : -1;
    });
    return seed >= 0 ? (uint32_t)seed : (uint32_t)std::time(nullptr);
}

// A frame on the browser's animation frame, and then a rest while nothing on
// the screen would change: the picture changes only with an input (the page
// wakes the loop after every callback it hands an event to, site/glutFixes.js),
// a message from the page (below), or the clock's next minute, which the rest
// ends in time for. A clock that is behind (after a long callback, or at the
// start) turns a minute in every frame until it has caught up.
static RestingGame resting = {nullptr, nullptr};

static void frameThenRest()
{
    registeredFrame();
    if (!resting.nextMinuteDueMs)
        return;
    int due = resting.nextMinuteDueMs();
    if (due == game.lastTickMs)
        return;   // a surplus of time waits: the next minute comes next frame
    int wait = (int)((unsigned)due - (unsigned)elapsedSinceStart());
    EM_ASM({ Module.restFor($0); }, wait > 0 ? wait : 0);
}

void startRestingPage(const RestingGame& restingGame)
{
    resting = restingGame;
}

static void wakeForAFrame()
{
    EM_ASM({ Module.wake(); });
}

// GLUT's idle callback would run frames on timers as well; the browser's
// animation frames are the one clock of the page, so it draws at most at
// the display's rate.
void runMainLoop()
{
    glutIdleFunc(nullptr);
    emscripten_set_main_loop(frameThenRest, 0, 1);
}

// The page fits the canvas to the browser's window (site/); the game's
// program takes no options there.
void fittedWindowSize(const ScreenOptions&, int*, int*)
{
}

void startFittedPicture(const ScreenOptions&, const RestingGame&)
{
}

extern "C" {

// "Open map…": the chosen file, written into the page's memory at path,
// becomes the map by the game's own rule for short and long files.
EMSCRIPTEN_KEEPALIVE void webOpenMap(const char* path)
{
    loadMap(path);
    wakeForAFrame();
}

// The cells of the map in memory, for "Download map" and for telling whether
// the world has edits that no save or opened file holds.
EMSCRIPTEN_KEEPALIVE const TileCode* webMapCells()
{
    return mapTiles;
}

// A world from a link (?map=URL), written into the page's memory at path:
// "" when the game can play it, else why not, as a line for the player.
EMSCRIPTEN_KEEPALIVE const char* webCheckWorld(const char* path)
{
    static char fault[200];
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::snprintf(fault, sizeof fault, "it could not be read");
        return fault;
    }
    // One byte more than a world, to tell a longer file from a world.
    std::vector<unsigned char> bytes(MAP_CELLS + 1);
    long size = (long)std::fread(bytes.data(), 1, bytes.size(), file);
    if (size == MAP_CELLS + 1) {
        std::fseek(file, 0, SEEK_END);
        size = std::ftell(file);
    }
    std::fclose(file);
    checkWorld(bytes.data(), size, fault, sizeof fault);
    return fault;
}

// The page goes away (closed, reloaded, or hidden, after which a browser may
// end it without a word): the journey is written first.
EMSCRIPTEN_KEEPALIVE void webKeepJourney()
{
    keepJourney();
}

// The browser's storage refused a saved file: the game's own line.
EMSCRIPTEN_KEEPALIVE void webReportNotKept(const char* path, const char* reason)
{
    reportNotSaved(path, reason);
    wakeForAFrame();
}
}
