// vale6-map: looks at a map file.
//
//   vale6-map check FILE               size, codes, fixed places, shores;
//                                      exit status 1 when it finds a fault
//   vale6-map render FILE OUT.png      the whole map, one pixel per cell
//   vale6-map region FILE X Y OUT.png  the game's view around cell (X, Y),
//                                      drawn with the images in textures/;
//                                      exit status 1 when one is missing
//   vale6-map export FILE OUT.tmx      the map as a Tiled map, with its kit
//   vale6-map new OUT.tmx              a new world of water and its fixed places
//   vale6-map import IN OUT.map        a map that Tiled wrote, as a map file
#include "mapTool.h"
#include "tiled.h"
#include "toolUsage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern const int buildEditMode = 0;

static int usage(int asked = 0)
{
    return printUsage("usage: vale6-map check FILE               size, codes, fixed places and shores; exit 1 on a fault\n"
                      "       vale6-map render FILE OUT.png      the whole map, one pixel per cell, places marked\n"
                      "       vale6-map region FILE X Y OUT.png  the game's view around cell (X, Y), with textures/\n"
                      "       vale6-map export FILE OUT.tmx      the map as a Tiled map, with its tileset, images\n"
                      "                                          and coast rules beside it\n"
                      "                 [--textures DIR] [--encoding csv|xml|base64|zlib|gzip|zstd] [--force]\n"
                      "       vale6-map new OUT.tmx              a new world: open water, the fixed places on land\n"
                      "                 [--textures DIR] [--force]\n"
                      "       vale6-map import IN OUT.map        a map Tiled wrote (.tmx, .tmj) as a map file\n"
                      "                 [--fit-shores] [--layer NAME]\n",
                      asked);
}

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

static bool canRead(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f)
        std::fclose(f);
    else
        std::fprintf(stderr, "vale6-map: cannot open %s\n", path);
    return f != nullptr;
}

static int save(const Picture& p, const char* path)
{
    if (writePicture(p, path))
        return 0;
    std::fprintf(stderr, "vale6-map: cannot write %s\n", path);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc == 2 && isHelpOption(argv[1]))
        return usage(1);
    if (argc == 3 && std::strcmp(argv[1], "check") == 0) {
        MapReport report = checkMapFile(argv[2]);
        if (report.fileBytes < 0) {
            std::fprintf(stderr, "vale6-map: cannot open %s\n", argv[2]);
            return 1;
        }
        printMapReport(report, stdout);
        return report.problems ? 1 : 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "render") == 0) {
        if (!canRead(argv[2]))
            return 1;
        loadMap(argv[2]);
        return save(renderOverview(), argv[3]);
    }
    if (argc == 6 && std::strcmp(argv[1], "region") == 0) {
        int x, y;
        if (!readCoordinate(argv[3], &x) || !readCoordinate(argv[4], &y))
            return usage();
        if (!canRead(argv[2]))
            return 1;
        loadMap(argv[2]);
        std::vector<std::string> missing;
        Picture region = renderRegion(x, y, "textures", missing);
        for (size_t k = 0; k < missing.size() && k < 3; ++k)
            std::fprintf(stderr, "vale6-map: cannot read %s\n", missing[k].c_str());
        if (missing.size() > 3)
            std::fprintf(stderr, "vale6-map: ... and %d more of the cell images\n", (int)missing.size() - 3);
        if (!missing.empty()) {
            std::fprintf(stderr, "vale6-map: region draws with the cell images in textures/ of the working "
                                 "folder (vale6-art makes them)\n");
            return 1;
        }
        return save(region, argv[5]);
    }
    int tiled = 2;
    if (argc >= 3 && std::strcmp(argv[1], "export") == 0)
        tiled = exportCommand(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "new") == 0)
        tiled = newMapCommand(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "import") == 0)
        tiled = importCommand(argc - 2, argv + 2);
    return tiled == 2 ? usage() : tiled;
}
