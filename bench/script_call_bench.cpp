// The script call interface and function handles against the plain Lua C API doing
// the same protected calls, and one bound method call from a Lua loop against a plain
// C API function doing the same, in the same run.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <new>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/script/LuaFunctor.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptSystem.h"

namespace {

constexpr int kBoundCallsPerRun = 1000;

// Vector2F:getLength() written by hand against the C API, as a binding without a
// generator would be: a userdata boxing the vector under a metatable this binding
// registered itself, its methods in that metatable's __index, the argument's class checked
// by that metatable, the vector read, the length pushed.
constexpr const char* kPlainVectorClass = "bench.PlainVector2F";

int plainLength(lua_State* L) {
    auto* box = static_cast<kestrel::Vector2F*>(luaL_checkudata(L, 1, kPlainVectorClass));
    lua_pushnumber(L, box->getLength());
    return 1;
}

int plainVector(lua_State* L) {
    const auto x = static_cast<float>(luaL_checknumber(L, 1));
    const auto y = static_cast<float>(luaL_checknumber(L, 2));
    new (lua_newuserdata(L, sizeof(kestrel::Vector2F))) kestrel::Vector2F(x, y);
    luaL_getmetatable(L, kPlainVectorClass);
    lua_setmetatable(L, -2);
    return 1;
}

void registerPlainVector(lua_State* L) {
    luaL_newmetatable(L, kPlainVectorClass);
    lua_newtable(L);
    lua_pushcfunction(L, plainLength);
    lua_setfield(L, -2, "getLength");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    lua_register(L, "plainVector", plainVector);
}

class Scripts {
public:
    Scripts() {
        system.init();
        system.evaluateString(
            "T = {} function T.f(a, b) return a + b end "
            "function T.g(n) return n + 1 end "
            "v = kestrel.Vector2F(3, 4) "
            "function lengths(n) local l = 0 for i = 1, n do l = v:getLength() end return l end "
            "function empty(n) local l = 0 for i = 1, n do l = i end return l end");
        L = system.state();
        registerPlainVector(L);
        system.evaluateString(
            "pv = plainVector(3, 4) "
            "function plainLengths(n) local l = 0 for i = 1, n do l = pv:getLength() end return l end");
        handler = kestrel::luaTracebackRef(L);
    }
    ~Scripts() { system.shutdown(); }

    kestrel::ScriptSystem system;
    lua_State* L = nullptr;
    int handler = 0;
};

// "T.f" with two integers and one integer result, through the call interface.
void BM_CallSequence(benchmark::State& state) {
    Scripts s;
    int sum = 0;
    for (auto _ : state) {
        if (s.system.getFunction("T.f")) {
            s.system.pushInt(sum & 0xFF);
            s.system.pushInt(1);
            s.system.call(2, 1);
            sum += s.system.popInt();
            s.system.endCall();
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_CallSequence);

// The same call written against the C API, with the same message handler.
void BM_CallSequenceCApi(benchmark::State& state) {
    Scripts s;
    lua_State* L = s.L;
    int sum = 0;
    for (auto _ : state) {
        const int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, s.handler);
        lua_getfield(L, LUA_GLOBALSINDEX, "T");
        lua_getfield(L, -1, "f");
        lua_remove(L, -2);
        lua_pushinteger(L, sum & 0xFF);
        lua_pushinteger(L, 1);
        if (lua_pcall(L, 2, 1, top + 1) == 0) sum += static_cast<int>(lua_tointeger(L, -1));
        lua_settop(L, top);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_CallSequenceCApi);

void BM_FunctorCall(benchmark::State& state) {
    Scripts s;
    kestrel::LuaFunctor handle(s.L, "T.g");
    int sum = 0;
    for (auto _ : state) sum += handle.call(sum & 0xFF);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_FunctorCall);

// lua_rawgeti plus lua_pcall on the handle's function, with and without the message
// handler the handle installs.
void functorBaseline(benchmark::State& state, bool withHandler) {
    Scripts s;
    lua_State* L = s.L;
    lua_getglobal(L, "T");
    lua_getfield(L, -1, "g");
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    int sum = 0;
    for (auto _ : state) {
        const int top = lua_gettop(L);
        if (withHandler) lua_rawgeti(L, LUA_REGISTRYINDEX, s.handler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        lua_pushnumber(L, sum & 0xFF);
        if (lua_pcall(L, 1, 1, withHandler ? top + 1 : 0) == 0) sum += static_cast<int>(lua_tonumber(L, -1));
        lua_settop(L, top);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, function);
    benchmark::DoNotOptimize(sum);
}
void BM_RawgetiPcall(benchmark::State& state) { functorBaseline(state, false); }
void BM_RawgetiPcallWithHandler(benchmark::State& state) { functorBaseline(state, true); }
BENCHMARK(BM_RawgetiPcall);
BENCHMARK(BM_RawgetiPcallWithHandler);

// A Lua loop calling the bound Vector2F:getLength(); the empty loop beside it
// shows the loop's own share. Reported per call.
void runLoop(benchmark::State& state, const char* function) {
    Scripts s;
    for (auto _ : state) {
        s.system.getFunction(function);
        s.system.pushInt(kBoundCallsPerRun);
        s.system.call(1, 1);
        benchmark::DoNotOptimize(s.system.popDouble());
    }
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBoundCallsPerRun,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_BoundGetLength(benchmark::State& state) { runLoop(state, "lengths"); }
void BM_PlainCApiLength(benchmark::State& state) { runLoop(state, "plainLengths"); }
void BM_EmptyLuaLoop(benchmark::State& state) { runLoop(state, "empty"); }
BENCHMARK(BM_BoundGetLength);
BENCHMARK(BM_PlainCApiLength);
BENCHMARK(BM_EmptyLuaLoop);

// The loop's time; `length` is what its last call answered (5 for the vector (3, 4)).
double timedLoop(Scripts& s, const char* function, double& length) {
    const auto start = std::chrono::steady_clock::now();
    s.system.getFunction(function);
    s.system.pushInt(kBoundCallsPerRun);
    s.system.call(1, 1);
    length = s.system.popDouble();
    s.system.endCall();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both loops in turn, so that a busy machine slows them alike: the bound call's time
// over the plain function's is the figure to hold within 1.3.
void BM_BoundOverCApi(benchmark::State& state) {
    Scripts s;
    double bound = 0;
    double plain = 0;
    for (auto _ : state) {
        double boundLength = 0;
        double plainLength = 0;
        bound += timedLoop(s, "lengths", boundLength);
        plain += timedLoop(s, "plainLengths", plainLength);
        // A loop that failed would time its error path, not the calls.
        if (boundLength != 5.0 || plainLength != 5.0) {
            state.SkipWithError("a loop's call did not answer the vector's length");
            return;
        }
    }
    const double calls = static_cast<double>(state.iterations()) * kBoundCallsPerRun;
    state.counters["bound_ns"] = 1e9 * bound / calls;
    state.counters["capi_ns"] = 1e9 * plain / calls;
    state.counters["ratio"] = plain > 0 ? bound / plain : 0;
}
BENCHMARK(BM_BoundOverCApi)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
