// The tests' one frame counter. It stands in front of freeglut's
// glutSwapBuffers, the last call of every frame the game draws, and counts.
//
// Linked into a test program (the drawing tests and the soak, through
// vale6gltest), it also holds the frames back when told to: the buffers are
// not swapped, so a finished frame stays in the back buffer to be read (the
// software renderer's front buffer cannot be).
//
// Built as the shared library vale6framecounter and preloaded into the real
// programs (the end-to-end harness, scripts/memcheck.sh), it passes each
// frame on to freeglut, waits until the X server has handled it, and then
// rewrites the count in the file that VALE6_FRAME_FILE names: one
// right-aligned line of 20 digits, so that a reader never sees digits of an
// older, longer count. Whoever reads the file therefore knows that every
// frame it counts is on screen.
#include "frameCounter.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

int holdFrames = 0;
static long frames = 0;

long framesShown()
{
    return frames;
}

// The count for the file, once VALE6_FRAME_FILE is known; -1 without one.
static void reportFrames()
{
    static int out = -2;
    if (out == -2) {
        const char* path = std::getenv("VALE6_FRAME_FILE");
        out = path && *path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    }
    if (out < 0)
        return;
    char line[24];
    int n = std::snprintf(line, sizeof line, "%20ld\n", frames);
    if (pwrite(out, line, (size_t)n, 0) != n) {
        close(out);
        out = -1;
    }
}

extern "C" void glutSwapBuffers()
{
    if (!holdFrames) {
        static void (*real)() = (void (*)())dlsym(RTLD_NEXT, "glutSwapBuffers");
        if (real)
            real();
        // The swap is a request on the program's own connection; after the
        // round trip the server has drawn it.
        if (Display* display = glXGetCurrentDisplay())
            XSync(display, False);
    }
    ++frames;
    reportFrames();
}
