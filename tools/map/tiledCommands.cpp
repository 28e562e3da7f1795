// The map tool's two Tiled commands, from their arguments to their exit
// status: export a map file as a Tiled map, and import one back.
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

// vale6-map import IN OUT.map [--fit-shores] [--layer NAME]
int importCommand(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const char* layer = nullptr;
    int fitShores = 0;
    for (int a = 2; a < argc; ++a) {
        if (std::strcmp(argv[a], "--fit-shores") == 0)
            fitShores = 1;
        else if (std::strcmp(argv[a], "--layer") == 0 && a + 1 < argc)
            layer = argv[++a];
        else
            return 2;
    }
    std::vector<TileCode> cells(MAP_CELLS);
    std::string error;
    if (!importTiledMap(argv[0], layer, cells.data(), &error))
        return failed(error);

    // Into the game's map store, so that the whole-map shore fit of the
    // editor's 's' and the game's own save do the rest.
    releaseMap();
    newMap();
    std::memcpy(mapTiles, cells.data(), MAP_CELLS);
    if (fitShores)
        fitMapShores();
    // The save says why on a line of its own when it fails, and leaves the
    // old file as it was.
    if (!saveMap(argv[1]))
        return failed(std::string(argv[1]) + ": the map was not saved");
    return 0;
}
