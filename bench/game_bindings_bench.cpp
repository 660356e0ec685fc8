// The game's bindings: a bound method from a Lua loop (GameObject:getStatus(), its
// self check included) against the engine layer's landed Vector2F:getLength() in the
// same run, a facade call whose script calls its visitor back 100 times, and the
// registration of the whole binding in a fresh state.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <cstdint>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/script/KestrelBindings.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/script/GameBindings.h"
#include "src/script/visitors/TroopVisitor.h"
#include "src/world/objects/GameObject.h"

namespace {

constexpr int kCallsPerRun = 1000;
constexpr int kCallbacks = 100;

class Scripts {
public:
    Scripts() {
        kestrel::Logger::instance()->setEnabled(false);
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        scripts.init();
        L = scripts.state();
        tolua_game_open(L);
        scripts.registerGlobalObject("GameObject", "o", object.get());
        scripts.evaluateString(
            "v = kestrel.Vector2F(3, 4) "
            "function statuses(n) local s = 0 for i = 1, n do s = o:getStatus() end return s end "
            "function lengths(n) local l = 0 for i = 1, n do l = v:getLength() end return l end "
            "TroopMgr = {} function TroopMgr.visitSoldier(v) for i = 1, " +
            std::to_string(kCallbacks) + " do v:onReceiveSoldier(i, 1, 2) end end");
    }
    ~Scripts() { kestrel::ScriptSystem::instance().shutdown(); }

    // Seconds of one run of the named loop.
    double loop(const char* function) {
        const auto start = std::chrono::steady_clock::now();
        lua_getglobal(L, function);
        lua_pushinteger(L, kCallsPerRun);
        if (lua_pcall(L, 1, 1, 0) != 0) std::abort();
        lua_pop(L, 1);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    kestrel::ref_ptr<GameObject> object{new GameObject()};
    lua_State* L = nullptr;
};

// Both loops in turn, so that the two figures come from the same conditions; the
// counter "ratio" is getStatus over getLength (the issue asks at most 1.25).
void BM_GetStatusAgainstGetLength(benchmark::State& state) {
    Scripts s;
    double status = 0.0;
    double length = 0.0;
    for (auto _ : state) {
        status += s.loop("statuses");
        length += s.loop("lengths");
    }
    const double runs = static_cast<double>(state.iterations()) * kCallsPerRun;
    state.counters["getStatus_ns"] = status / runs * 1e9;
    state.counters["getLength_ns"] = length / runs * 1e9;
    state.counters["ratio"] = length > 0.0 ? status / length : 0.0;
}
BENCHMARK(BM_GetStatusAgainstGetLength);

class Counting : public TroopVisitor {
public:
    void onReceiveSoldier(uint32_t, int32_t, int32_t count) override { total += count; }
    int64_t total = 0;
};

// "TroopMgr.visitSoldier": the facade's lookup, push and call, and the script's 100
// calls of the visitor (the issue asks under 50 us).
void BM_FacadeWith100Callbacks(benchmark::State& state) {
    Scripts s;
    Counting visitor;
    for (auto _ : state) TroopVisitor::visitSoldier(&visitor);
    benchmark::DoNotOptimize(visitor.total);
}
BENCHMARK(BM_FacadeWith100Callbacks)->Unit(benchmark::kMicrosecond);

// tolua_game_open in a state that has the engine layer's module, as at the first tick
// (the issue asks under 2 ms).
void BM_ToluaGameOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        tolua_kestrel_open(L);
        state.ResumeTiming();
        tolua_game_open(L);
        state.PauseTiming();
        lua_close(L);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ToluaGameOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
