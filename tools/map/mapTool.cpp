// vale6-map: looks at a map file.
//
//   vale6-map check FILE               size, codes, fixed places, shores;
//                                      exit status 1 when it finds a fault
//   vale6-map render FILE OUT.png      the whole map, one pixel per cell
//   vale6-map region FILE X Y OUT.png  the game's view around cell (X, Y),
//                                      drawn with the cell images;
//                                      exit status 1 when one is missing
//   vale6-map export FILE OUT.tmx      the map as a Tiled map, with its kit
//   vale6-map new OUT.tmx              a new world of water and its fixed places
//   vale6-map import IN OUT.map        a map that Tiled wrote, as a map file
//
// Every failure is one line on stderr that names the file and the reason,
// and exit status 1; a picture is written whole or not at all.
#include "mapTool.h"
#include "tiled.h"
#include "toolFiles.h"
#include "toolUsage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern const int buildEditMode = 0;

static bool readCoordinate(const char* text, int* value)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < -1000000 || v > 1000000)
        return false;
    *value = (int)v;
    return true;
}

static int failed(const char* path, const char* what, const std::string& why)
{
    std::fprintf(stderr, "vale6-map: %s: %s: %s\n", path, what, why.c_str());
    return 1;
}

static int loadForPicture(const char* path)
{
    std::string why = readMapFile(path);
    return why.empty() ? 0 : failed(path, "cannot read the map", why);
}

static int save(const Picture& p, const char* path)
{
    std::string why = writePicture(p, path);
    return why.empty() ? 0 : failed(path, "cannot write the picture", why);
}

// vale6-map check FILE
static int checkCommand(int argc, char** argv)
{
    if (argc != 1)
        return 2;
    MapReport report = checkMapFile(argv[0]);
    if (report.fileBytes < 0)
        return failed(argv[0], "cannot read the map", report.unreadable);
    printMapReport(report, stdout);
    return report.problems ? 1 : 0;
}

// vale6-map render FILE OUT.png
static int renderCommand(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    if (int status = loadForPicture(argv[0]))
        return status;
    return save(renderOverview(), argv[1]);
}

// vale6-map region FILE X Y OUT.png [--textures DIR]
static int regionCommand(int argc, char** argv)
{
    int x, y;
    if ((argc != 4 && argc != 6) || (argc == 6 && std::strcmp(argv[4], "--textures") != 0))
        return 2;
    if (!readCoordinate(argv[1], &x) || !readCoordinate(argv[2], &y))
        return 2;
    std::string textures = argc == 6 ? argv[5] : defaultTextureFolder();
    if (int status = loadForPicture(argv[0]))
        return status;
    if (!isFolder(textures))
        return failed(textures.c_str(), "no folder of cell images",
                      "give one with --textures DIR (vale6-art draws them)");
    std::vector<std::string> missing;
    Picture region = renderRegion(x, y, textures, missing);
    for (size_t k = 0; k < missing.size() && k < 3; ++k)
        std::fprintf(stderr, "vale6-map: cannot read the cell image %s\n", missing[k].c_str());
    if (missing.size() > 3)
        std::fprintf(stderr, "vale6-map: ... and %d more of the cell images in %s\n", (int)missing.size() - 3,
                     textures.c_str());
    if (!missing.empty())
        return 1;
    return save(region, argv[3]);
}

struct Subcommand {
    const char* name;
    const char* line;      // after "vale6-map "
    const char* options;   // a second line, or null
    // Runs the command on the arguments after its name; returns the exit
    // status, or 2 for arguments that do not fit its usage.
    int (*run)(int argc, char** argv);
};

static const Subcommand subcommands[] = {
    {"check", "check FILE               size, codes, fixed places and shores; exit 1 on a fault\n", nullptr, checkCommand},
    {"render", "render FILE OUT.png      the whole map, one pixel per cell, places marked\n", nullptr, renderCommand},
    {"region", "region FILE X Y OUT.png  the game's view around cell (X, Y), with its cell images\n",
     "[--textures DIR]  the cell images (default textures/, else the installed ones)\n", regionCommand},
    {"export", "export FILE OUT.tmx      the map as a Tiled map, its tileset, images and coast rules beside it\n",
     "[--textures DIR] [--encoding csv|xml|base64|zlib|gzip|zstd] [--force]\n"
     "                 [--any-code]\n", exportCommand},
    {"new", "new OUT.tmx              a new world: open water, each fixed place on an island, the kit beside it\n",
     "[--textures DIR] [--force]\n", newMapCommand},
    {"import", "import IN OUT.map        a map Tiled wrote (.tmx, .tmj) as a map file\n",
     "[--fit-shores | --refit-shores] [--layer NAME | --flatten]\n"
     "                 [--force] [--any-code]\n", importCommand},
};

// The usage of one subcommand, or of all of them when sub is null.
static int usage(const Subcommand* sub, int asked)
{
    std::string text;
    for (const Subcommand& s : subcommands) {
        if (sub && sub != &s)
            continue;
        text += std::string(text.empty() ? "usage: " : "       ") + "vale6-map " + s.line;
        if (s.options)
            text += std::string("                 ") + s.options;
    }
    return printUsage(text.c_str(), asked);
}

static const Subcommand* subcommandNamed(const char* name)
{
    for (const Subcommand& s : subcommands)
        if (std::strcmp(s.name, name) == 0)
            return &s;
    return nullptr;
}

int main(int argc, char** argv)
{
    if (argc == 2 && isHelpOption(argv[1]))
        return usage(nullptr, 1);
    if (argc == 2 && isVersionOption(argv[1]))
        return printVersion("vale6-map");
    const Subcommand* sub = argc >= 2 ? subcommandNamed(argv[1]) : nullptr;
    if (!sub)
        return usage(nullptr, 0);
    for (int a = 2; a < argc; ++a)
        if (isHelpOption(argv[a]))
            return usage(sub, 1);
    int status = sub->run(argc - 2, argv + 2);
    return status == 2 ? usage(sub, 0) : status;
}
