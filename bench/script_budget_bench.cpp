// One call into the scripts at the edge of its budget, for each library or bound
// function whose work grows with its input: the call loops on the function until the
// budget (or, for the bound calls, the deadline) stops it, and its time is set beside
// the reference, a loop of plain instructions stopped at the same budget. The counter
// "ops" is how many times the function ran in the call, so that the time of one is the
// call's over it.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "tests/support/TempDir.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace {

struct Case {
    const char* setup;
    const char* body;
};

// Each body counts its operations in Ops.
const Case kReference{"", "while true do Ops = Ops + 1 end"};
const Case kCompare{"S = string.rep('x', 8 * 2^20)", "local s = S while true do if s < s then end Ops = Ops + 1 end"};
const Case kConcat{"T = {} for i = 1, 2^19 do T[i] = '' end", "local t = T while true do table.concat(t) Ops = Ops + 1 end"};
const Case kInsert{"", "Ops = 1 table.insert({1, 2, 3}, -2^31 + 1, 'x')"};
const Case kMd5Update{"S = string.rep('x', 8 * 2^20)",
                      "local s, m = S, MD5() while true do m:update(s) Ops = Ops + 1 end"};
const Case kMakeMd5{"S = string.rep('x', 8 * 2^20)", "local s = S while true do network:makeMd5(s) Ops = Ops + 1 end"};
const Case kFileMd5{"fileSystem:writeString('long.txt', string.rep('x', 8 * 2^20))",
                    "while true do fileSystem:getFileMd5Value('long.txt') Ops = Ops + 1 end"};
// Deletes with 30,000 field views held: the body ends by itself.
const Case kDeletes{"Views = {} for i = 1, 30000 do Views[i] = kestrel.RectF().rb end",
                    "for i = 1, 1000 do local r = kestrel.RectF:new() local v = r.lt r:delete() Ops = Ops + 1 end"};

// Bound calls cost microseconds and are charged a few units: the budget would allow
// minutes of them, and the call's deadline in CPU time ends it. Its time is the
// deadline's and what stopping takes.
const Case kToTheDeadline{"", "while true do kestrel.Vector2F:new():delete() Ops = Ops + 1 end"};

// The scripts write into the writable folder, which the engine layer fixes at its first
// use: a temporary one for the whole run.
void useTemporaryWritableFolder() {
    static wren::test::TempDir dir;
    static const bool set = [] {
        wren::FileUtilsLinux::setWritableFolder(dir.path());
        return true;
    }();
    (void)set;
}

void runCall(benchmark::State& state, const Case& c) {
    useTemporaryWritableFolder();
    kestrel::Logger::instance()->setEnabled(false);
    kestrel::ScriptSystem system;
    system.init();
    system.registerGlobalObject("kestrel::FileSystem", "fileSystem", kestrel::FileSystem::instance());
    system.evaluateString(c.setup);
    system.evaluateString(std::string("Bench = {} function Bench.f() ") + c.body + " end");
    lua_State* L = system.state();
    double ops = 0;
    for (auto _ : state) {
        system.evaluateString("Ops = 0");
        if (system.getFunction("Bench.f")) {
            system.call(0, 0);
            system.endCall();
        }
        lua_getglobal(L, "Ops");
        ops += lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    state.counters["ops"] = benchmark::Counter(ops, benchmark::Counter::kAvgIterations);
    system.shutdown();
}

void BM_PlainLoopReference(benchmark::State& state) { runCall(state, kReference); }
void BM_CompareLongText(benchmark::State& state) { runCall(state, kCompare); }
void BM_ConcatEmptyTexts(benchmark::State& state) { runCall(state, kConcat); }
void BM_InsertFarBelowTheStart(benchmark::State& state) { runCall(state, kInsert); }
void BM_Md5Update(benchmark::State& state) { runCall(state, kMd5Update); }
void BM_MakeMd5(benchmark::State& state) { runCall(state, kMakeMd5); }
void BM_FileMd5(benchmark::State& state) { runCall(state, kFileMd5); }
void BM_DeletesWithViewsHeld(benchmark::State& state) { runCall(state, kDeletes); }
void BM_BoundCallsToTheDeadline(benchmark::State& state) { runCall(state, kToTheDeadline); }

BENCHMARK(BM_PlainLoopReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompareLongText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConcatEmptyTexts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertFarBelowTheStart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Md5Update)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MakeMd5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileMd5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeletesWithViewsHeld)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoundCallsToTheDeadline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
