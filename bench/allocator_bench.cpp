// The layer's thread-caching allocator against the C library, in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "Kestrel/src/common/Allocator.h"

namespace {

struct Kestrel {
    static void* alloc(size_t n) { return kestrel::cachingAllocMemory(n); }
    static void release(void* p) { kestrel::cachingFreeMemory(p); }
};
struct Malloc {
    static void* alloc(size_t n) { return std::malloc(n); }
    static void release(void* p) { std::free(p); }
};

// One buffer allocated and freed again: the cache's best case.
template <typename A>
void allocFreeSameSize(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = A::alloc(size);
        benchmark::DoNotOptimize(p);
        A::release(p);
    }
}

// A window of live buffers of mixed sizes, oldest freed first, as loaders and
// renderers use them.
template <typename A>
void mixedWindow(benchmark::State& state) {
    std::mt19937 random(42);
    std::vector<size_t> sizes(4096);
    for (auto& s : sizes) s = 16 + random() % size_t(state.range(0));
    std::vector<void*> window(64, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        void*& slot = window[i % window.size()];
        A::release(slot);
        slot = A::alloc(sizes[i % sizes.size()]);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void*& p : window) A::release(p);
}

BENCHMARK_TEMPLATE(allocFreeSameSize, Kestrel)->Arg(64)->Arg(1024)->Arg(8192)->Arg(65536);
BENCHMARK_TEMPLATE(allocFreeSameSize, Malloc)->Arg(64)->Arg(1024)->Arg(8192)->Arg(65536);
BENCHMARK_TEMPLATE(mixedWindow, Kestrel)->Arg(512)->Arg(8192)->Arg(100000);
BENCHMARK_TEMPLATE(mixedWindow, Malloc)->Arg(512)->Arg(8192)->Arg(100000);
BENCHMARK_TEMPLATE(mixedWindow, Kestrel)->Arg(8192)->Threads(4);
BENCHMARK_TEMPLATE(mixedWindow, Malloc)->Arg(8192)->Threads(4);

}  // namespace

BENCHMARK_MAIN();
