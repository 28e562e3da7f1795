// The world to Tiled and back: `vale6-map export` and `vale6-map import` of
// the shipped world, each of which should take well under a second. The
// export writes the map and its 22 tile images; the import reads what the
// export wrote. Measured in the layer format the export writes by default
// (CSV) and in the smallest one (zstd).
#include "tiled.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<TileCode> shippedWorld()
{
    std::vector<TileCode> cells(MAP_CELLS);
    std::FILE* f = std::fopen(VALE6_SOURCE_DIR "/mymap.map", "rb");
    if (!f || std::fread(cells.data(), 1, MAP_CELLS, f) != (size_t)MAP_CELLS)
        std::abort();
    std::fclose(f);
    return cells;
}

struct Folder {
    std::string path;
    Folder()
    {
        char pattern[] = "/tmp/vale6-tiled-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

void BM_TiledExportWorld(benchmark::State& state, int encoding)
{
    std::vector<TileCode> world = shippedWorld();
    Folder folder;
    std::string out = folder.path + "/world.tmx", error;
    for (auto _ : state)
        if (!exportTiledMap(world.data(), out.c_str(), VALE6_SOURCE_DIR "/textures",
                            encoding, &error))
            state.SkipWithError(error.c_str());
}
BENCHMARK_CAPTURE(BM_TiledExportWorld, csv, TILED_CSV)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiledExportWorld, zstd, TILED_BASE64_ZSTD)->Unit(benchmark::kMillisecond);

void BM_TiledImportWorld(benchmark::State& state, int encoding)
{
    std::vector<TileCode> world = shippedWorld(), cells(MAP_CELLS);
    Folder folder;
    std::string in = folder.path + "/world.tmx", error;
    if (!exportTiledMap(world.data(), in.c_str(), VALE6_SOURCE_DIR "/textures", encoding, &error))
        state.SkipWithError(error.c_str());
    for (auto _ : state)
        if (!importTiledMap(in.c_str(), nullptr, cells.data(), &error) || cells != world)
            state.SkipWithError(error.c_str());
}
BENCHMARK_CAPTURE(BM_TiledImportWorld, csv, TILED_CSV)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TiledImportWorld, zstd, TILED_BASE64_ZSTD)->Unit(benchmark::kMillisecond);

}   // namespace
