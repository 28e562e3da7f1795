// Start-up and shut-down of the game.
#include "shell/shell.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

int runGame(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::atexit(onExit);
    seedRandom((uint32_t)std::time(nullptr));
    loadMap("mymap.map");
    return 0;
}

void onExit()
{
    std::printf("Cleaning Up ...\n");
    releaseMap();
    std::printf("Done\n");
}
