// Start-up and shut-down of the game.
//
// runGame brings everything up in one fixed order: the exit clean-up first,
// so that it runs however the program ends; then the windowing and image
// libraries, the seed, the window (no texture can exist before it), the
// callbacks, every image, the fixed drawing state and the map. The main
// loop then runs the game through the callbacks until something calls exit:
// the quit key, freeglut when the window is closed, or the frame after
// SIGTERM, SIGINT or SIGHUP.
#include "editor/editor.h"
#include "render/render.h"
#include "rules/rules.h"
#include "shell/platform.h"
#include "shell/screen.h"
#include "shell/shell.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>

// onExit may run before the image library was brought up (freeglut ends the
// program through exit when it cannot open a display).
static int imageLibraryReady = 0;

// Every image, in its order: the three single images, then the tile
// images in code order, each taking its slot even when it fails to load.
void loadStartUpImages()
{
    for (unsigned int& slot : game.tileTextures)
        slot = 0;
    game.tileTypeCount = 0;
    game.balloonTexture = loadTexture(singleImagePaths[IMAGE_BALLOON]);
    game.clockBackTexture = loadTexture(singleImagePaths[IMAGE_CLOCK_BACK]);
    game.playerTexture = loadTexture(singleImagePaths[IMAGE_PLAYER]);
    for (const TileFacts& tile : tileCatalogue)
        registerTileTexture(tile.image);
}

static const char* programName()
{
    return buildEditMode ? "vale6-editor" : "vale6";
}

void startUp(int* argc, char** argv, const ScreenOptions& options)
{
    std::atexit(onExit);
    catchEndSignals();
    takeStartOptions(argc, argv);
    startWindowSystem(argc, argv);
    startImageDecoder();
    imageLibraryReady = 1;
    seedRandom(gameSeed());

    // The game's own window is 640 x 480; a fitted picture may ask for more.
    int width = game.windowWidth, height = game.windowHeight;
    if (options.fitted)
        fittedWindowSize(options, &width, &height);
    openWindow(width, height, "Vale-6");
    describeWindow(programName());
    registerCallbacks({onDisplay, onKey, onSpecialKey, onPassiveMotion, onMotion, onMouse});

    loadStartUpImages();

    hideCursor();
    setFixedDrawingState();
    loadMap(mapFileName);
    // The journey needs the world: its place and its treasures are cells.
    resumeJourney();

    if (options.fitted) {
        game.fittedPicture = makePictureTarget();
        if (!game.fittedPicture)
            std::fprintf(stderr, "%s: the graphics driver cannot copy the picture; it is stretched to the window\n",
                         programName());
        startFittedPicture(options, {nextMinuteDueMs, readGamepad});
    }
    startRestingPage({nextMinuteDueMs, readGamepad});
}

int runGame(int argc, char** argv)
{
    ScreenOptions options;
    char problem[120];
    if (!readScreenOptions(&argc, argv, &options, problem)) {
        std::fprintf(stderr, "%s: %s\n", programName(), problem);
        return 2;
    }
    startUp(&argc, argv, options);
    runMainLoop();
    return 0;
}

void onExit()
{
    // Every orderly end keeps the journey first, while the map still exists.
    keepJourney();
    std::printf("Cleaning Up ...\n");
    if (imageLibraryReady) {
        stopImageDecoder();
        imageLibraryReady = 0;
    }
    releaseMap();
    std::printf("Done\n");
    std::fflush(stdout);
}
