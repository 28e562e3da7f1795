// vale6 and vale6-editor as installed: prepare the player's folder, go there
// and run the game program of the same name from the private program folder.
// The build gives VALE6_PROGRAM (the name), VALE6_VERSION and the places of
// the program and data folders relative to this program's own folder, so
// that an installation moved as a whole keeps working.
#include "launcher.h"
#include "world/programFolder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

static int fail(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", VALE6_PROGRAM, why.c_str());
    return 1;
}

static const int editor = std::strcmp(VALE6_PROGRAM, "vale6-editor") == 0;

static void printUsage(std::FILE* to)
{
    std::fprintf(to,
                 "Usage: %s [--help] [--version] [-display DISPLAY] [-geometry +X+Y] [-iconic] [-sync] [-gldebug] "
                 "[-direct | -indirect] [--new-game] [--scale N | --scale auto] [--fullscreen]\n",
                 VALE6_PROGRAM);
}

static void printHelp()
{
    printUsage(stdout);
    if (editor)
        std::printf("Starts the map editor of Vale-6: the game, with the mouse painting the\n"
                    "world's cells; S saves the world.\n");
    else
        std::printf("Starts Vale-6, a small top-down role-playing game: walk the world with the\n"
                    "arrow keys, fight slimes, visit towns and slay the two dragons.\n");
    std::printf("\n"
                "The game runs in your own folder, $XDG_DATA_HOME/vale6, or ~/.local/share/vale6\n"
                "when XDG_DATA_HOME is not set. The first start puts a copy of the shipped world\n"
                "(mymap.map) and a link to the installed images (textures) there; the editor\n"
                "saves your world into that mymap.map. Delete or move it to go back to the\n"
                "shipped world. A folder that is not yours, that others may write in, or that\n"
                "is reached through another user's link, is not used. Without a folder of\n"
                "your own (no home, or one that cannot be written), vale6 plays the shipped\n"
                "world and vale6-editor does not start.\n"
                "\n"
                "Your journey (the day, where you are, what you carry, the dragons slain)\n"
                "is kept in journey.txt in the same folder at every end of the game and\n"
                "after each rest, purchase and fight, and the next start goes on from it.\n"
                "Death and victory end a journey.\n"
                "\n"
                "  -h, --help           show this text\n"
                "  --version            show the version\n"
                "  --new-game           start a new journey; the last one is kept until the\n"
                "                       new one is first saved\n"
                "  --scale N            a window of N times 640 x 480 (1 to 16); the picture\n"
                "                       fits any window size at whole multiples, centred\n"
                "  --scale auto         the largest whole multiple that fits the screen (the\n"
                "                       default)\n"
                "  --fullscreen         the whole screen\n"
                "The window system's options:\n"
                "  -display DISPLAY     the X display to open\n"
                "  -geometry +X+Y       where the window goes\n"
                "  -iconic              start with the window minimised\n"
                "  -sync                X requests one at a time (to find X errors)\n"
                "  -gldebug             report OpenGL errors after each frame\n"
                "  -direct, -indirect   ask for direct or indirect rendering\n");
}

// The options that freeglut takes from the command line itself, and whether
// each takes the next argument as its value. Anything else that looks like
// an option would be ignored by the window system and the game alike.
static const struct {
    const char* name;
    int takesValue;
} windowSystemOptions[] = {
    {"-display", 1}, {"-geometry", 1}, {"-direct", 0}, {"-indirect", 0},
    {"-iconic", 0},  {"-gldebug", 0},  {"-sync", 0},
    // The game's own: the window's size, checked by the game.
    {"--scale", 1},  {"--fullscreen", 0},
};

// What the command line asks for: run the game, or stop at once with this
// status (help, version, a mistake).
enum { RUN_GAME = -1 };

static int readOptions(int argc, char** argv)
{
    for (int k = 1; k < argc; ++k) {
        const char* option = argv[k];
        if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
            printHelp();
            return 0;
        }
        if (std::strcmp(option, "--version") == 0) {
            std::printf("%s %s\n", VALE6_PROGRAM, VALE6_VERSION);
            return 0;
        }
        if (option[0] != '-' || std::strcmp(option, "--new-game") == 0)
            continue;
        int known = 0;
        for (const auto& o : windowSystemOptions)
            if (std::strcmp(option, o.name) == 0) {
                known = 1;
                if (o.takesValue && ++k >= argc) {
                    std::fprintf(stderr, "%s: %s needs a value\n", VALE6_PROGRAM, option);
                    printUsage(stderr);
                    return 2;
                }
            }
        if (!known) {
            std::fprintf(stderr, "%s: unknown option %s\n", VALE6_PROGRAM, option);
            printUsage(stderr);
            return 2;
        }
    }
    return RUN_GAME;
}

// The user's home folder as the password database has it, for a session
// without HOME.
static const char* passwdHome()
{
    struct passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : nullptr;
}

int main(int argc, char** argv)
{
    // Before anything is made: a mistyped option makes nothing.
    int stop = readOptions(argc, argv);
    if (stop != RUN_GAME)
        return stop;

    std::string here = programFolder();
    if (here.empty())
        return fail("cannot find where it is installed (/proc/self/exe)");
    std::string dataPath = here + "/" VALE6_DATA_FROM_COMMANDS;
    char data[PATH_MAX];
    if (!realpath(dataPath.c_str(), data))
        return fail("the game's data is missing, " + dataPath + ": " + std::strerror(errno));
    std::string program = here + "/" VALE6_PROGRAMS_FROM_COMMANDS "/" VALE6_PROGRAM;

    std::string error;
    std::string folder = playerFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), passwdHome(), error);
    // A ready folder is the working folder already, as it was checked.
    int opened = -1;
    int state = folder.empty() ? FOLDER_UNUSABLE : preparePlayerFolder(folder, data, error, &opened);
    if (state == FOLDER_REFUSED || (state == FOLDER_UNUSABLE && editor))
        return fail(error);
    if (state == FOLDER_UNUSABLE) {
        // The game only reads the world, so it can still be played as
        // shipped; the editor would lose the author's work, and refuses.
        std::fprintf(stderr, "%s: %s; playing the shipped world from %s, where edits cannot be saved\n",
                     VALE6_PROGRAM, error.c_str(), data);
        folder = data;
    }
    if (state == FOLDER_UNUSABLE && chdir(folder.c_str()) != 0)
        return fail("cannot go into " + folder + ": " + std::strerror(errno));
    if (opened >= 0)
        close(opened);

    // The picture fitted to the screen, unless the player's own --scale,
    // which comes later, says otherwise.
    char scale[] = "--scale", automatic[] = "auto";
    std::vector<char*> arguments(argv, argv + argc + 1);
    arguments[0] = &program[0];
    // The journey lives beside the player's world; the shipped world's
    // folder is no one's to write in, so playing from it keeps none.
    static char keepJourney[] = "--journey";
    if (state == FOLDER_READY)
        arguments.insert(arguments.begin() + 1, keepJourney);
    arguments.insert(arguments.begin() + 1, {scale, automatic});
    execv(program.c_str(), arguments.data());
    return fail("cannot start " + program + ": " + std::strerror(errno));
}
