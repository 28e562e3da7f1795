// vale6-world: builds the game's world from a seed and saves it.
//
//   vale6-world [SEED] [FILE]      default seed 6061, default file mymap.map
#include "worldGen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern const int buildEditMode = 0;

int main(int argc, char** argv)
{
    if (argc > 3) {
        std::fprintf(stderr, "usage: vale6-world [SEED] [FILE]\n");
        return 2;
    }
    uint32_t seed = DEFAULT_WORLD_SEED;
    if (argc >= 2) {
        char* end = nullptr;
        errno = 0;
        unsigned long v = std::strtoul(argv[1], &end, 10);
        if (errno || end == argv[1] || *end || v > 0xFFFFFFFFul || argv[1][0] == '-') {
            std::fprintf(stderr, "vale6-world: the seed must be a whole number from 0 to 4294967295\n");
            return 2;
        }
        seed = (uint32_t)v;
    }
    const char* path = argc == 3 ? argv[2] : "mymap.map";
    generateWorld(seed);

    // The game's own save: synced, atomic, and on failure one line saying why.
    if (!saveMap(path))
        return 1;
    std::printf("Wrote the world of seed %u to %s\n", (unsigned)seed, path);
    return 0;
}
