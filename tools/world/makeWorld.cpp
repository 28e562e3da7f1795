// vale6-world: builds the game's world from a seed and saves it.
//
//   vale6-world [SEED] [FILE]      default seed 6061, default file mymap.map
#include "toolFiles.h"
#include "toolUsage.h"
#include "worldGen.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern const int buildEditMode = 0;

static const char usageText[] =
    "usage: vale6-world [SEED] [FILE]   builds the world from SEED (default 6061) into FILE (default mymap.map)\n"
    "       vale6-world --version\n";

// A whole number from 0 to 4294967295, digits only.
static bool readSeed(const char* text, uint32_t* seed)
{
    if (!std::isdigit((unsigned char)text[0]))
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text, &end, 10);
    if (errno || *end || v > 0xFFFFFFFFul)
        return false;
    *seed = (uint32_t)v;
    return true;
}

int main(int argc, char** argv)
{
    if (argc == 2 && isHelpOption(argv[1]))
        return printUsage(usageText, 1);
    if (argc == 2 && isVersionOption(argv[1]))
        return printVersion("vale6-world");
    if (argc > 3) {
        std::fprintf(stderr, "vale6-world: too many arguments\n");
        return printUsage(usageText, 0);
    }
    // Anything starting with '-' is an option, and there are none but --help;
    // "-5" is a seed out of range.
    for (int k = 1; k < argc; ++k)
        if (argv[k][0] == '-' && !(k == 1 && std::isdigit((unsigned char)argv[k][1]))) {
            std::fprintf(stderr, "vale6-world: unknown option %s\n", argv[k]);
            return printUsage(usageText, 0);
        }
    uint32_t seed = DEFAULT_WORLD_SEED;
    if (argc >= 2 && !readSeed(argv[1], &seed)) {
        std::fprintf(stderr, "vale6-world: the seed must be a whole number from 0 to 4294967295\n");
        return printUsage(usageText, 0);
    }
    const char* path = argc == 3 ? argv[2] : mapFileName;
    generateWorld(seed);

    // The game's own safe replacement: synced and atomic, the old file kept
    // whole when the new one cannot be written.
    std::string why = writeMapFile(path);
    if (!why.empty()) {
        std::fprintf(stderr, "vale6-world: cannot write %s: %s\n", path, why.c_str());
        return 1;
    }
    std::printf("Wrote the world of seed %u to %s\n", (unsigned)seed, path);
    return 0;
}
