// The platform without a window: the tests of the world, the rules and the
// editor run on it. Time stands still, nothing is shown and nothing waits;
// a test puts its own clock and withdrawal in (tests/support/testGame.h).
#include "shell/platform.h"

static int noTime()
{
    return 0;
}

static void nothing()
{
}

static void fileIsKept(const char*)
{
}

Platform platform = {noTime, nothing, fileIsKept};

void describeWindow(const char*)
{
}

void startWindowSystem(int*, char**)
{
}

uint32_t startSeed()
{
    return 0;
}

void openWindow(int, int, const char*)
{
}

void registerCallbacks(const WindowCallbacks&)
{
}

void hideCursor()
{
}

void runMainLoop()
{
}

void showFrame()
{
}

// No window, nothing to fit.
void fittedWindowSize(const ScreenOptions&, int*, int*)
{
}

// Only the browser's page rests outside the fitted picture.
void startRestingPage(const RestingGame&)
{
}

void startFittedPicture(const ScreenOptions&, const RestingGame&)
{
}
