// The game program's own options. Run by hand the program takes none and
// plays as it always has; the installed commands and ./play pass these to
// keep the player's journey. They are taken out of the command line before
// the window system reads the rest.
//
//   --journey        resume the journey in journey.txt beside the map and
//                    keep it there
//   --journey=FILE   the same with another file
//   --new-game       with --journey: start afresh; FILE stays until the
//                    new journey's first write
//   --seed=N         the random generator's seed, to replay a game
#include "rules/rules.h"
#include "shell/platform.h"
#include "shell/shell.h"

#include <cstdlib>
#include <cstring>

static int seedGiven = 0;
static uint32_t seedValue = 0;

static const char* valueOf(const char* argument, const char* option)
{
    size_t length = std::strlen(option);
    return std::strncmp(argument, option, length) == 0 ? argument + length : nullptr;
}

void takeStartOptions(int* argc, char** argv)
{
    const char* journey = nullptr;
    int newGame = 0;
    int kept = 1;
    for (int k = 1; k < *argc; ++k) {
        const char* argument = argv[k];
        if (std::strcmp(argument, "--journey") == 0) {
            journey = journeyFileName;
        } else if (const char* file = valueOf(argument, "--journey=")) {
            journey = file;
        } else if (std::strcmp(argument, "--new-game") == 0) {
            newGame = 1;
        } else if (const char* seed = valueOf(argument, "--seed=")) {
            char* end = nullptr;
            unsigned long long value = std::strtoull(seed, &end, 10);
            seedGiven = *seed >= '0' && *seed <= '9' && *end == '\0';
            seedValue = (uint32_t)value;
        } else {
            argv[kept++] = argv[k];
        }
    }
    argv[kept] = nullptr;
    *argc = kept;
    useJourneyFile(journey, newGame);
}

uint32_t gameSeed()
{
    return seedGiven ? seedValue : startSeed();
}
