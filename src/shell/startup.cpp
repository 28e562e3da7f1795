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

void startUp(int* argc, char** argv)
{
    std::atexit(onExit);
    catchEndSignals();
    takeStartOptions(argc, argv);
    startWindowSystem(argc, argv);
    startImageDecoder();
    imageLibraryReady = 1;
    seedRandom(gameSeed());

    openWindow(game.windowWidth, game.windowHeight, "Vale-6");
    describeWindow(buildEditMode ? "vale6-editor" : "vale6");
    registerCallbacks({onDisplay, onKey, onSpecialKey, onPassiveMotion, onMotion, onMouse});

    loadStartUpImages();

    hideCursor();
    setFixedDrawingState();
    loadMap(mapFileName);
    // The journey needs the world: its place and its treasures are cells.
    resumeJourney();
}

int runGame(int argc, char** argv)
{
    startUp(&argc, argv);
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
