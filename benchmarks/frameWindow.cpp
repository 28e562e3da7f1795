// Frames per second of the game's frame in a real window, beside a bare loop
// that only clears and swaps, in the same run and the same window; the time
// from the program's start to its first frame; and the memory allocations
// made while frames are drawn, counted by a malloc interposer.
//
// Run from the repository folder (./bench does), so that textures/ and
// mymap.map are found; whatever is missing is reported and drawn with the
// game's own fall-backs.
#include "editor/editor.h"
#include "render/render.h"
#include "rules/rules.h"
#include "shell/screen.h"
#include "shell/shell.h"
#include "world/world.h"

#include <FreeImage.h>
#include <GL/freeglut.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern const int buildEditMode = 0;

//------------------------------------------------------------------------------
// Allocation counting: every malloc-family call of the process goes through
// here while `counting` is set; the calls go on to glibc's allocator.
//------------------------------------------------------------------------------

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

static std::atomic<int> counting{0};
static std::atomic<long> allocations{0};

// Who called the allocator: the return address of each counted call, so that
// the frame's own code can be told apart from the graphics driver's.
enum { CALLERS_KEPT = 1 << 19 };
static void* callers[CALLERS_KEPT];

static void countAllocation(void* caller)
{
    if (!counting.load(std::memory_order_relaxed))
        return;
    long k = allocations.fetch_add(1, std::memory_order_relaxed);
    if (k < CALLERS_KEPT)
        callers[k] = caller;
}

extern "C" void* malloc(size_t n)
{
    countAllocation(__builtin_return_address(0));
    return __libc_malloc(n);
}

extern "C" void* calloc(size_t n, size_t size)
{
    countAllocation(__builtin_return_address(0));
    return __libc_calloc(n, size);
}

extern "C" void* realloc(void* p, size_t n)
{
    countAllocation(__builtin_return_address(0));
    return __libc_realloc(p, n);
}

extern "C" void free(void* p)
{
    __libc_free(p);
}

//------------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

static double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

static const double RUN_SECONDS = 10.0;

static void bareFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

// Frames per second of frame() over RUN_SECONDS, drawn as the main loop
// draws them: the window's events, then one frame, over and over.
static double framesPerSecond(void (*frame)())
{
    long frames = 0;
    Clock::time_point start = Clock::now();
    while (secondsSince(start) < RUN_SECONDS) {
        glutMainLoopEvent();
        frame();
        ++frames;
    }
    glFinish();
    return frames / secondsSince(start);
}

// Allocations made while drawing n frames of frame() back to back, printed
// by the library that asked for them.
static long allocationsOver(const char* name, void (*frame)(), int n)
{
    frame();   // anything made once, on first use, is not a per-frame cost
    glFinish();
    allocations = 0;
    counting = 1;
    for (int k = 0; k < n; ++k)
        frame();
    glFinish();
    counting = 0;
    long total = allocations.load();

    const char* objects[32];
    long counts[32];
    int kinds = 0;
    for (long k = 0; k < total && k < CALLERS_KEPT; ++k) {
        Dl_info info;
        const char* object = dladdr(callers[k], &info) && info.dli_fname ? info.dli_fname : "?";
        const char* slash = std::strrchr(object, '/');
        object = slash ? slash + 1 : object;
        int kind = 0;
        while (kind < kinds && std::strcmp(objects[kind], object) != 0)
            ++kind;
        if (kind == kinds && kinds < 32) {
            objects[kinds] = object;
            counts[kinds++] = 0;
        }
        if (kind < kinds)
            ++counts[kind];
    }
    std::printf("allocations, %-14s %6ld over %4d frames:", name, total, n);
    if (total > CALLERS_KEPT)
        std::printf(" (callers of the first %d)", (int)CALLERS_KEPT);
    for (int kind = 0; kind < kinds; ++kind)
        std::printf(" %s %ld;", objects[kind], counts[kind]);
    std::printf("\n");
    return total;
}

int main(int argc, char** argv)
{
    Clock::time_point programStart = Clock::now();

    // The game's own start-up sequence, up to its main loop, in its own
    // window (idle-window measures the fitted picture).
    const ScreenOptions ownWindow = {0, 0, 0};
    startUp(&argc, argv, ownWindow);
    double startupSeconds = secondsSince(programStart);
    onDisplay();
    glFinish();
    double firstFrameSeconds = secondsSince(programStart);

    std::printf("frame-window: %s, map %s\n", (const char*)glGetString(GL_RENDERER),
                getTile(game.playerX, game.playerY) ? "mymap.map" : "all unknown cells (no mymap.map?)");
    std::printf("start-up (glutInit to main loop)       %8.1f ms\n", startupSeconds * 1000);
    std::printf("program start to first finished frame  %8.1f ms\n", firstFrameSeconds * 1000);

    double gameFps = framesPerSecond(onDisplay);
    double bareFps = framesPerSecond(bareFrame);
    std::printf("onDisplay          %8.1f frames/s over %.0f s\n", gameFps, RUN_SECONDS);
    std::printf("clear and swap     %8.1f frames/s over %.0f s\n", bareFps, RUN_SECONDS);
    std::printf("ratio              %8.3f (onDisplay / bare loop)\n", gameFps / bareFps);

    // The frame's own code is the program itself (the core library is linked
    // into it); any count there, or in libstdc++ or libc on the frame's
    // behalf, would be an allocation per frame.
    const int n = 200;
    allocationsOver("onDisplay", onDisplay, n);
    allocationsOver("onDisplay", onDisplay, 2 * n);
    allocationsOver("clear and swap", bareFrame, n);
    allocationsOver("clear and swap", bareFrame, 2 * n);
    return 0;
}
