// The map tool's Tiled commands, from their arguments to their exit status:
// export a map file as a Tiled map and start a new world (the import back is
// tiledImportCommand.cpp).
#include "tiled.h"
#include "toolFiles.h"
#include "toolUsage.h"

#include <cstdio>
#include <cstring>
#include <vector>

static int failed(const std::string& error)
{
    std::fprintf(stderr, "vale6-map: %s\n", error.c_str());
    return 1;
}

// The options export and new share: --textures DIR, --force, and for export
// --encoding E.
struct ExportOptions {
    std::string textures = defaultTextureFolder();
    int encoding = TILED_CSV;
    int replace = EXPORT_KEEP;
};

// Reads the options from argv[first]; 0, or 2 after a line naming what is
// wrong.
static int readExportOptions(int argc, char** argv, int first, bool encodings, ExportOptions* options)
{
    for (int a = first; a < argc; ++a) {
        std::string option = argv[a];
        if (option == "--force") {
            options->replace = EXPORT_REPLACE;
            continue;
        }
        bool takesValue = option == "--textures" || (encodings && option == "--encoding");
        if (!takesValue)
            return badArgument("vale6-map", (option + ": not an option of this command").c_str());
        if (a + 1 >= argc)
            return badArgument("vale6-map", (option + ": needs a value").c_str());
        const char* value = argv[++a];
        if (option == "--textures")
            options->textures = value;
        else if (tiledEncodingNamed(value) >= 0)
            options->encoding = tiledEncodingNamed(value);
        else
            return badArgument("vale6-map", ("--encoding " + std::string(value) +
                                             ": not one of csv, xml, base64, zlib, gzip, zstd").c_str());
    }
    return 0;
}

static int exportCells(const TileCode* cells, const char* outPath, const ExportOptions& options)
{
    std::string error;
    return exportTiledMap(cells, outPath, options.textures.c_str(), options.encoding, &error, options.replace) ? 0
                                                                                                     : failed(error);
}

// vale6-map export FILE OUT.tmx [--textures DIR] [--encoding E] [--force]
int exportCommand(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    ExportOptions options;
    if (readExportOptions(argc, argv, 2, true, &options))
        return 2;
    // As the game loads it, short files and all.
    std::string why = readMapFile(argv[0]);
    if (!why.empty())
        return failed(std::string(argv[0]) + ": cannot read the map: " + why);
    return exportCells(mapTiles, argv[1], options);
}

std::vector<TileCode> newWorldCells()
{
    static const TileCode codeFor[] = {TILE_PLAIN1, TILE_TOWN, TILE_CASTLE, TILE_PLAIN1};   // by place kind
    releaseMap();
    newMap();
    std::memset(mapTiles, TILE_WATER, MAP_CELLS);
    for (const FixedPlace& p : fixedPlaces)
        mapTiles[p.y * MAP_SIDE + p.x] = codeFor[p.kind];
    // Their coasts, as AutoMap would draw them.
    refitMapShores();
    return std::vector<TileCode>(mapTiles, mapTiles + MAP_CELLS);
}

// vale6-map new OUT.tmx [--textures DIR] [--force]
int newMapCommand(int argc, char** argv)
{
    if (argc < 1)
        return 2;
    ExportOptions options;
    if (readExportOptions(argc, argv, 1, false, &options))
        return 2;
    return exportCells(newWorldCells().data(), argv[0], options);
}
