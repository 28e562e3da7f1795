// vale6 and vale6-editor as installed: prepare the player's folder, go there
// and run the game program of the same name from the private program folder.
// The build gives VALE6_PROGRAM (the name), VALE6_VERSION and the places of
// the program and data folders relative to this program's own folder, so
// that an installation moved as a whole keeps working.
#include "launcher.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

static int fail(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", VALE6_PROGRAM, why.c_str());
    return 1;
}

static void printHelp()
{
    const int editor = std::strcmp(VALE6_PROGRAM, "vale6-editor") == 0;
    std::printf("Usage: %s [X OPTIONS]\n", VALE6_PROGRAM);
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
                "shipped world.\n"
                "\n"
                "Options such as -display and -geometry go to the window system.\n"
                "  --help     show this text\n"
                "  --version  show the version\n");
}

int main(int argc, char** argv)
{
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--help") == 0) {
            printHelp();
            return 0;
        }
        if (std::strcmp(argv[k], "--version") == 0) {
            std::printf("%s %s\n", VALE6_PROGRAM, VALE6_VERSION);
            return 0;
        }
    }

    std::string here = programFolder();
    if (here.empty())
        return fail("cannot find where it is installed (/proc/self/exe)");
    std::string dataPath = here + "/" VALE6_DATA_FROM_COMMANDS;
    char data[PATH_MAX];
    if (!realpath(dataPath.c_str(), data))
        return fail("the game's data is missing, " + dataPath + ": " + std::strerror(errno));
    std::string program = here + "/" VALE6_PROGRAMS_FROM_COMMANDS "/" VALE6_PROGRAM;

    std::string error;
    std::string folder = playerFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), error);
    if (folder.empty() || !preparePlayerFolder(folder, data, error))
        return fail(error);
    if (chdir(folder.c_str()) != 0)
        return fail("cannot go into " + folder + ": " + std::strerror(errno));

    std::vector<char*> arguments(argv, argv + argc + 1);
    arguments[0] = &program[0];
    execv(program.c_str(), arguments.data());
    return fail("cannot start " + program + ": " + std::strerror(errno));
}
