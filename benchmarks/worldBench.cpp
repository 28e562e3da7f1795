// The map store's hot paths: reads for every drawn cell, shore fitting over
// the whole map, and the map file.
#include "world/world.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>

static void freshMap()
{
    releaseMap();
    newMap();
    for (int k = 0; k < MAP_CELLS; ++k)
        mapTiles[k] = (TileCode)((k * 2654435761u >> 28) % 3 == 0 ? TILE_FOREST : TILE_WATER);
}

// One frame's reads: the 20 x 15 cells around the player.
static void BM_GetTileView(benchmark::State& state)
{
    freshMap();
    for (auto _ : state) {
        unsigned sum = 0;
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 15; ++j)
                sum += getTile(500 + i, 492 + j);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_GetTileView);

// The shore rule run cell by cell over the whole map, a shore code written
// to every cell through setTile (the editor's 's' fits rows at a time).
static void BM_SetTileShoreWholeMap(benchmark::State& state)
{
    freshMap();
    for (auto _ : state) {
        for (int x = 0; x < mapWidth; ++x)
            for (int y = 0; y < mapHeight; ++y)
                setTile(x, y, TILE_SHORE_R);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MAP_CELLS);
}
BENCHMARK(BM_SetTileShoreWholeMap)->Unit(benchmark::kMillisecond);

static std::string benchFile()
{
    return "/tmp/vale6-bench-" + std::to_string(getpid()) + ".map";
}

static void BM_SaveMap(benchmark::State& state)
{
    freshMap();
    std::string path = benchFile();
    for (auto _ : state)
        saveMap(path.c_str());
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveMap)->Unit(benchmark::kMillisecond);

static void BM_LoadMap(benchmark::State& state)
{
    freshMap();
    std::string path = benchFile();
    saveMap(path.c_str());
    for (auto _ : state)
        loadMap(path.c_str());
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);
