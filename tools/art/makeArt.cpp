// vale6-art: draws every image of the game into a folder (default "textures").
//
//   vale6-art [FOLDER]                 writes the images
//   vale6-art --preview OUT.png        writes an enlarged sheet of them, upright,
//                                      by day and under the night tint
//   vale6-art --icons FOLDER           writes the game's icon at every size
//                                      as FOLDER/vale6-SIZE.png
#include "art.h"
#include "toolUsage.h"

#include <cstdio>
#include <cstring>
#include <string>

extern const int buildEditMode = 0;

static const char usageText[] =
    "usage: vale6-art [FOLDER]            draws every image of the game into FOLDER (default textures)\n"
    "       vale6-art --preview OUT.png   an enlarged sheet of them, by day and under the night tint\n"
    "       vale6-art --icons FOLDER      the game's icon at every size, as FOLDER/vale6-SIZE.png\n"
    "       vale6-art --version\n";

// One line on stderr: the file and the reason.
static int cannotWrite(const std::string& what)
{
    std::fprintf(stderr, "vale6-art: cannot write %s\n", what.c_str());
    return 1;
}

int main(int argc, char** argv)
{
    if (argc == 2 && isHelpOption(argv[1]))
        return printUsage(usageText, 1);
    if (argc == 2 && isVersionOption(argv[1]))
        return printVersion("vale6-art");
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0) {
        std::string why = writePicture(artPreviewSheet(), argv[2]);
        return why.empty() ? 0 : cannotWrite(argv[2] + (": " + why));
    }
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) {
        std::string why = writeIcons(argv[2]);
        return why.empty() ? 0 : cannotWrite(why);
    }
    if (argc == 2 && argv[1][0] == '-') {
        if (std::strcmp(argv[1], "--preview") == 0)
            std::fprintf(stderr, "vale6-art: --preview needs the file to write\n");
        else if (std::strcmp(argv[1], "--icons") == 0)
            std::fprintf(stderr, "vale6-art: --icons needs the folder to write into\n");
        else
            std::fprintf(stderr, "vale6-art: unknown option %s\n", argv[1]);
        return printUsage(usageText, 0);
    }
    if (argc > 2) {
        std::fprintf(stderr, "vale6-art: too many arguments\n");
        return printUsage(usageText, 0);
    }
    std::string folder = argc == 2 ? argv[1] : "textures";
    std::string why = writeAllArt(folder);
    if (!why.empty())
        return cannotWrite(why);
    std::printf("Wrote %d images into %s\n", (int)ART_IMAGE_COUNT, folder.c_str());
    return 0;
}
