// The editor's whole-map shore fit ('s'): 1,000,000 shore-rule runs inside one
// key callback, during which no frame is drawn. It should stay well under one
// frame (about 16 ms), and within 1.5 times the reference beside it: the
// plainest table-driven pass, over a land mask worked out beforehand.
#include "editor/editor.h"
#include "shell/shell.h"
#include "world/world.h"

#include <benchmark/benchmark.h>
#include <vector>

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

// The reference: the land of the map and its surroundings laid out once, before
// the timing, as a mask with a border of water, so that each water cell's
// piece is four reads, an index and a table look-up.
static void BM_ShoreTableOverLandMask(benchmark::State& state)
{
    islandMap();
    const int side = MAP_SIDE + 2;
    std::vector<unsigned char> land(side * side, 0);
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x)
            land[(y + 1) * side + x + 1] = isLand(mapTiles[y * MAP_SIDE + x]);
    for (auto _ : state) {
        for (int y = 0; y < MAP_SIDE; ++y) {
            const unsigned char* m = &land[(y + 1) * side + 1];
            TileCode* row = mapTiles + y * MAP_SIDE;
            for (int x = 0; x < MAP_SIDE; ++x) {
                if (m[x])
                    continue;
                TileCode piece = shorePieces[m[x - 1] * 8 + m[x + 1] * 4 + m[x - side] * 2 + m[x + side]];
                if (piece)
                    row[x] = piece;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MAP_CELLS);
}
BENCHMARK(BM_ShoreTableOverLandMask)->Unit(benchmark::kMillisecond);
