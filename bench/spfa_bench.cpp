// Path searches over a battle layout (footprints of 2 to 5 cells, margins 0 and 0.2,
// a line of moat pieces). Targets: one ground search under 40 us; a cached look-up
// (the search of a cell, a cost and a 20-cell path) under 1 us.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/SPFA.h"
#include "src/fight/grid/SpfaCache.h"
#include "tests/src/fight/BattleLayout.h"

namespace {

const XPoint<int> kSource{2, 2};

void layOut() {
    static const bool laid = (fighttest::buildLayout(), true);
    (void)laid;
}

// A cell whose path from the source has exactly `cells` cells.
XPoint<int> destinationOf(size_t cells) {
    SPFA* search = SpfaCache::instance().getGround(kSource);
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 40; ++y) {
            PathPtr path;
            if (search->getPathFromSource({x, y}, &path) && path->cells.size() == cells) return {x, y};
        }
    }
    std::fprintf(stderr, "no path of %zu cells\n", cells);
    std::abort();
}

// One whole search, in a reused object, as the cache runs it after a clear.
void groundSearch(benchmark::State& state) {
    layOut();
    const MapGrid& grid = MapGrid::instance();
    const XPoint<int> sources[] = {{2, 2}, {20, 20}, {37, 5}, {5, 37}, {35, 35}};
    SPFA search;
    size_t i = 0;
    for (auto _ : state) {
        const bool ok = search.search({grid.width(), grid.height()}, sources[i++ % 5],
                                      [&grid](int x, int y) { return grid.isPassable(x, y); }, 8,
                                      grid.groundStepCosts());
        benchmark::DoNotOptimize(ok);
    }
}

// A unit asking the cache for its route: the search of its cell (cached), the cost to
// its goal and the 20-cell path there.
void cachedLookUp(benchmark::State& state) {
    layOut();
    SpfaCache& cache = SpfaCache::instance();
    const XPoint<int> goal = destinationOf(20);
    for (auto _ : state) {
        SPFA* search = cache.getGround(kSource);
        float cost = 0;
        search->getCost(goal, cost);
        PathPtr path;
        search->getPathFromSource(goal, &path);
        benchmark::DoNotOptimize(cost);
        benchmark::DoNotOptimize(path.get());
    }
}

// Shortening a 20-cell path by line of sight, with the copy of the path it works on.
void shortenPath(benchmark::State& state) {
    layOut();
    SpfaCache& cache = SpfaCache::instance();
    PathPtr original;
    cache.getGround(kSource)->getPathFromSource(destinationOf(20), &original);
    size_t kept = 0;
    for (auto _ : state) {
        Path path;
        path.cells = original->cells;
        cache.shortenPath(path);
        kept = path.cells.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["cells kept"] = double(kept);
}

// The copy alone, to read the shortening's own share.
void copyPath(benchmark::State& state) {
    layOut();
    PathPtr original;
    SpfaCache::instance().getGround(kSource)->getPathFromSource(destinationOf(20), &original);
    for (auto _ : state) {
        Path path;
        path.cells = original->cells;
        benchmark::DoNotOptimize(path.cells.size());
    }
}

BENCHMARK(groundSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(cachedLookUp)->Unit(benchmark::kNanosecond);
BENCHMARK(shortenPath)->Unit(benchmark::kNanosecond);
BENCHMARK(copyPath)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
