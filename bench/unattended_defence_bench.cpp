// An attack left unanswered, fought without the player over the sample game's home
// base: the sample raid on the sample base to its time-up (243 fight ticks), the whole
// battle in one call as the frame that finds it due runs it, against 33 ms (two frames
// at 60 Hz); and the process's resident memory after the fights against before them
// ("rss_growth_kb"), which stays flat however many are fought. The mean is reported as
// a share of the budget ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "src/fight/UnattendedDefence.h"
#include "src/script/ScriptCall.h"
#include "tests/support/SampleGame.h"

namespace {

using bench::BudgetClock;

constexpr int64_t kSecond = 1000 * 1000;
// The announced attack's countdown (world/defence.lua).
constexpr int64_t kCountdownSeconds = 1500;

long residentKb() {
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_UnattendedDefence(benchmark::State& state) {
    skyfort::test::SampleGame g;
    if (!g.reachHome()) {
        state.SkipWithError("no headless GL context, or no sample data");
        return;
    }
    // The attack announced and its time run out: the battle the scripts make ready for
    // it, as the fight asks for it.
    kestrel::ScriptSystem::instance().evaluateString("BattleDeployedUpdater.announce()");
    g.clock.advanceMicros((kCountdownSeconds + 1) * kSecond);
    const UnattendedDefence::Battle battle = UnattendedDefence::dueBattle();
    if (battle.map.empty() || battle.ticks <= 0) {
        state.SkipWithError("the scripts make no battle ready for the attack");
        return;
    }
    // A first fight sizes what every fight reuses.
    if (UnattendedDefence::fight(battle, "") <= 0) {
        state.SkipWithError("the battle did not run its ticks");
        return;
    }
    const long before = residentKb();
    BudgetClock clock(33000.0);
    for (auto _ : state) {
        clock.start();
        UnattendedDefence::fight(battle, "");
        clock.stop();
    }
    clock.report(state);
    state.counters["rss_growth_kb"] = static_cast<double>(residentKb() - before);
    callScriptFunction("BattleDefend.unattendedOver");
}
BENCHMARK(BM_UnattendedDefence)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
