// The editor's whole-map shore fit ('s'): 1,000,000 shore-rule runs inside one
// key callback, during which no frame is drawn. It should stay well under one
// frame (about 16 ms).
#include "editor/editor.h"
#include "shell/shell.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

// A coast-like map: islands of forest and mountains in water, so that every
// branch of the shore rule is taken.
static void islandMap()
{
    releaseMap();
    newMap();
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x) {
            unsigned h = (unsigned)(x / 7 * 2654435761u) ^ (unsigned)(y / 5 * 40503u);
            mapTiles[y * MAP_SIDE + x] = (TileCode)(h % 5 == 0 ? TILE_FOREST : h % 7 == 0 ? TILE_MOUNTAINS : TILE_WATER);
        }
}

static void BM_EditorFitShoresWholeMap(benchmark::State& state)
{
    islandMap();
    game.editMode = 1;
    for (auto _ : state) {
        runEditorKey('s');
        benchmark::ClobberMemory();
    }
    game.editMode = 0;
    state.SetItemsProcessed(state.iterations() * MAP_CELLS);
}
BENCHMARK(BM_EditorFitShoresWholeMap)->Unit(benchmark::kMillisecond);
