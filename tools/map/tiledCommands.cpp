// The map tool's Tiled export, from its arguments to its exit status (the
// import back is tiledImportCommand.cpp).
#include "tiled.h"
#include "toolFiles.h"

#include <cstdio>
#include <cstring>
#include <vector>

static int failed(const std::string& error)
{
    std::fprintf(stderr, "vale6-map: %s\n", error.c_str());
    return 1;
}

// vale6-map export FILE OUT.tmx [--textures DIR] [--encoding E]
int exportCommand(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::string defaultTextures = defaultTextureFolder();
    const char* textures = defaultTextures.c_str();
    int encoding = TILED_CSV;
    for (int a = 2; a < argc; a += 2) {
        if (a + 1 >= argc)
            return 2;
        if (std::strcmp(argv[a], "--textures") == 0)
            textures = argv[a + 1];
        else if (std::strcmp(argv[a], "--encoding") == 0 && tiledEncodingNamed(argv[a + 1]) >= 0)
            encoding = tiledEncodingNamed(argv[a + 1]);
        else
            return 2;
    }
    std::FILE* f = std::fopen(argv[0], "rb");
    if (!f)
        return failed(std::string(argv[0]) + ": cannot open the map");
    std::fclose(f);
    loadMap(argv[0]);   // as the game loads it, short files and all
    std::string error;
    return exportTiledMap(mapTiles, argv[1], textures, encoding, &error) ? 0 : failed(error);
}
