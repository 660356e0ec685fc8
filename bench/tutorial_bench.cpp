// The tutorial's step call: "FirstGuide.nextStep" with the controller pushed as its
// visitor, against a plain script call with one argument of a bound user type in the
// same run (the issue asks at most 1.5 times as long).
#include <benchmark/benchmark.h>

#include <chrono>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/script/GameBindings.h"
#include "src/script/ScriptCall.h"
#include "src/state/FirstGuide.h"
#include "src/world/GameObject.h"

namespace {

constexpr int kCallsPerRun = 1000;

class Scripts {
public:
    Scripts() {
        kestrel::Logger::instance()->setEnabled(false);
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        scripts.init();
        tolua_game_open(scripts.state());
        scripts.evaluateString(
            "FirstGuide = { steps = 0 } function FirstGuide.nextStep(v) FirstGuide.steps = FirstGuide.steps + 1 end "
            "Plain = { calls = 0 } function Plain.take(o) Plain.calls = Plain.calls + 1 end");
    }
    ~Scripts() { kestrel::ScriptSystem::instance().shutdown(); }

    template <typename Call>
    static double run(Call&& call) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerRun; ++i) call();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    kestrel::ref_ptr<GameObject> object{new GameObject()};
};

void BM_NextStepAgainstPlainCall(benchmark::State& state) {
    Scripts s;
    FirstGuide* guide = FirstGuide::instance();
    double step = 0.0;
    double plain = 0.0;
    for (auto _ : state) {
        step += Scripts::run([guide] { guide->nextStep(); });
        plain += Scripts::run([&s] { callScriptWithObject("Plain.take", "GameObject", s.object.get()); });
    }
    const double runs = static_cast<double>(state.iterations()) * kCallsPerRun;
    state.counters["nextStep_ns"] = step / runs * 1e9;
    state.counters["plain_ns"] = plain / runs * 1e9;
    state.counters["ratio"] = plain > 0.0 ? step / plain : 0.0;
}
BENCHMARK(BM_NextStepAgainstPlainCall);

}  // namespace

BENCHMARK_MAIN();
