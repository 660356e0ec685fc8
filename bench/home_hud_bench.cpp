// The home screen over the sample data, the game booted as the program boots it: the
// checked formatter on the result box's "%s beat %s" against snprintf in the same run
// (at most 2 times its time); one frame of the screen's actions (the action manager's
// step: the four counters with their bars and pulses, and whatever else the home
// screen runs) while four counters run, against 20 us; the home screen's entry
// from another screen, against 8 ms. Each budgeted one reports its mean as a share of
// its budget ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/BudgetClock.h"
#include "tests/support/SampleGame.h"
#include "src/app/AppGame.h"
#include "src/state/home/HomeState.h"
#include "src/state/shell/GameScene.h"
#include "src/ui/CheckedFormat.h"
#include "wren/base/Director.h"
#include "wren/actions/ActionManager.h"

namespace {

using bench::BudgetClock;
using HudClock = std::chrono::steady_clock;

// The sample game booted to its home screen.
struct HomeGame : skyfort::test::SampleGame {
    HomeState* home = nullptr;

    HomeGame() : home(reachHome()) {}
};

void BM_BeatFormatAgainstSnprintf(benchmark::State& state) {
    const std::string names[] = {"Northwatch", "Town", "Conqueror of the North", "Gullhaven"};
    const std::string format = "%s beat %s";
    double checked = 0, printf = 0;
    size_t i = 0;
    for (auto _ : state) {
        const std::string& a = names[i & 3];
        const std::string& b = names[(i + 1) & 3];
        ++i;
        auto t = HudClock::now();
        benchmark::DoNotOptimize(formatChecked(format, {a, b}));
        checked += std::chrono::duration<double, std::nano>(HudClock::now() - t).count();
        t = HudClock::now();
        char buffer[kCheckedFormatBytes + 1];
        std::snprintf(buffer, sizeof buffer, format.c_str(), a.c_str(), b.c_str());
        benchmark::DoNotOptimize(std::string(buffer));
        printf += std::chrono::duration<double, std::nano>(HudClock::now() - t).count();
    }
    // At most 2.
    state.counters["checked_to_snprintf"] = printf > 0 ? checked / printf : 0;
}
BENCHMARK(BM_BeatFormatAgainstSnprintf);

void BM_FrameWithFourCounters(benchmark::State& state) {
    HomeGame g;
    if (!g.home) {
        state.SkipWithError("no headless GL context, no sample data, or no home screen");
        return;
    }
    wren::ActionManager* actions = g.director->getActionManager();
    const float dt = static_cast<float>(skyfort::test::SampleGame::kFrameMicros) / 1e6f;
    BudgetClock clock(20.0);
    uint32_t amount = 1000;
    int frameNumber = 0;
    for (auto _ : state) {
        // New amounts every half second, so that the four always count.
        if (frameNumber++ % 30 == 0) {
            amount += 997;
            g.home->updateCrystal(amount, 1000000);
            g.home->updateMagicwater(amount / 2, 1000000);
            g.home->updateGems(amount / 10);
            g.home->updateRing(amount / 100);
        }
        clock.start();
        actions->update(dt);
        clock.stop();
    }
    clock.report(state);
}
BENCHMARK(BM_FrameWithFourCounters)->Unit(benchmark::kMicrosecond);

void BM_HomeEntry(benchmark::State& state) {
    HomeGame g;
    if (!g.home) {
        state.SkipWithError("no headless GL context, no sample data, or no home screen");
        return;
    }
    BudgetClock clock(8000.0);
    for (auto _ : state) {
        state.PauseTiming();
        g.app->translateState("ShopState", false);
        g.frame();
        state.ResumeTiming();
        clock.start();
        g.app->translateState("HomeState", false);
        clock.stop();
        state.PauseTiming();
        g.frame();
        state.ResumeTiming();
    }
    clock.report(state);
}
BENCHMARK(BM_HomeEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
