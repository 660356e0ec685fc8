// One scheduler tick with many targets: per-frame updates at mixed priorities and
// selector timers, as a busy scene registers them.
#include <benchmark/benchmark.h>

#include <vector>

#include "wren/base/Scheduler.h"

namespace {

struct Target : wren::Ref {
    float total = 0.0f;
    void update(float dt) { total += dt; }
    void tick(float elapsed) { total += elapsed; }
};

enum Registration { kUpdates = 1, kTimers = 2 };

void tickWithTargets(benchmark::State& state, int registration) {
    const int count = static_cast<int>(state.range(0));
    auto* scheduler = new wren::Scheduler;
    std::vector<Target*> targets;
    targets.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto* t = new Target;
        targets.push_back(t);
        if (registration & kUpdates) {
            // Spread over the three lists: negative, zero and positive priorities.
            scheduler->scheduleUpdate(t, (i % 3) - 1 + (i % 7 == 0 ? 5 : 0), false);
        }
        if (registration & kTimers) {
            // Half fire every tick, half on an interval most ticks do not reach.
            const float interval = (i % 2 == 0) ? 0.0f : 0.5f;
            scheduler->schedule(wren::scheduleSelector(&Target::tick), t, interval, false);
        }
    }
    scheduler->update(1.0f / 60.0f);  // primes the timers

    for (auto _ : state) {
        scheduler->update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);

    scheduler->release();
    float sum = 0.0f;
    for (Target* t : targets) {
        sum += t->total;
        t->release();
    }
    benchmark::DoNotOptimize(sum);
}

void BM_SchedulerTick(benchmark::State& state) { tickWithTargets(state, kUpdates | kTimers); }
void BM_SchedulerTickUpdatesOnly(benchmark::State& state) { tickWithTargets(state, kUpdates); }
void BM_SchedulerTickTimersOnly(benchmark::State& state) { tickWithTargets(state, kTimers); }

}  // namespace

BENCHMARK(BM_SchedulerTick)->Arg(1000);
BENCHMARK(BM_SchedulerTickUpdatesOnly)->Arg(1000);
BENCHMARK(BM_SchedulerTickTimersOnly)->Arg(1000);

BENCHMARK_MAIN();
