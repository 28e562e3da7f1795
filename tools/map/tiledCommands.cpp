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
// --encoding E and --any-code.
struct ExportOptions {
    std::string textures = defaultTextureFolder();
    int encoding = TILED_CSV;
    int replace = EXPORT_KEEP;
    int anyCode = 0;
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
        if (encodings && option == "--any-code") {
            options->anyCode = 1;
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
    if (!isFolder(options.textures))
        return failed(options.textures + ": no folder of cell images; give one with --textures DIR (vale6-art draws "
                                         "them)");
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
    if (sameFile(argv[0], argv[1]))
        return failed(std::string(argv[1]) + ": is the map being exported (" + argv[0] +
                      "); give another file to write");
    // As the game loads it, short files and all.
    std::string why = readMapFile(argv[0]);
    if (!why.empty())
        return failed(std::string(argv[0]) + ": cannot read the map: " + why);
    // Codes outside the catalogue would join the folder's shared tileset for
    // good; most often the file is no map file at all.
    long count = 0, first = -1;
    for (int y = MAP_SIDE - 1; y >= 0; --y)
        for (int x = 0; x < MAP_SIDE; ++x)
            if (mapTiles[y * MAP_SIDE + x] >= TILE_CATALOGUE_SIZE && !options.anyCode && count++ == 0)
                first = (long)y * MAP_SIDE + x;
    if (first >= 0) {
        std::string text((const char*)mapTiles, 5);
        bool tiled = text == "<?xml" || text.compare(0, 4, "<map") == 0 || text[0] == '{';
        return failed(std::string(argv[0]) + ": " + tiledCellName((int)(first % MAP_SIDE), (int)(first / MAP_SIDE)) +
                      " holds code " + std::to_string(mapTiles[first]) + ", outside the catalogue of codes 0 to " +
                      std::to_string(TILE_CATALOGUE_SIZE - 1) +
                      (count > 1 ? " (and " + std::to_string(count - 1) + " more cells)" : "") +
                      (tiled ? "; it looks like a Tiled map, which vale6-map import reads"
                             : "; --any-code exports such codes"));
    }
    return exportCells(mapTiles, argv[1], options);
}

std::vector<TileCode> newWorldCells()
{
    static const TileCode codeFor[] = {TILE_PLAIN1, TILE_TOWN, TILE_CASTLE, TILE_PLAIN1};   // by place kind
    std::vector<TileCode> cells(MAP_CELLS, TILE_WATER);
    // Each place in the middle of an island of plain three cells wide. The
    // islands meet the open water without shore pieces: a shore piece is
    // no land, so a ring of them would stay between an island and the land
    // an author fills the sea with (the fill replaces only water). AutoMap,
    // or the import's --refit-shores, draws the coasts once the land is
    // painted.
    for (const FixedPlace& p : fixedPlaces)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                cells[(p.y + dy) * MAP_SIDE + p.x + dx] = TILE_PLAIN1;
    for (const FixedPlace& p : fixedPlaces)
        cells[p.y * MAP_SIDE + p.x] = codeFor[p.kind];
    return cells;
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
