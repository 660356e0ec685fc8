// The pattern functions the scripts get against the library's own, in the same run,
// on the uses the game's scripts make of them (battle.lua's hex dump, world/state.lua's
// name check, attack.lua's video names, guilds.lua's plain search) and a few common
// ones. Each iteration makes kCallsPerRun calls from a Lua loop; the time per call is
// the time per item.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdlib>

#include "Kestrel/src/script/LuaPatterns.h"

namespace {

constexpr int kCallsPerRun = 100;

// run(F, n) for each use, F being the functions to call.
constexpr const char* kUses = R"lua(
local format = string.format
local bytes = string.rep('\1\2\250x', 8)
local words = 'alpha,beta,gamma,delta,epsilon,zeta,eta,theta'
local text = string.rep('the quick  brown fox   jumps ', 20)
local numbered = text .. '42'
uses = {
  hex = function(F, n) for i = 1, n do F.gsub(bytes, '.', function(c) return format('%02x', c:byte()) end) end end,
  name = function(F, n) for i = 1, n do F.match('player_name_12', '^[%w_]+$') end end,
  video = function(F, n) for i = 1, n do F.match('1234567.video', '^%d+%.video$') end end,
  number = function(F, n) for i = 1, n do F.match('1234567.video', '^(%d+)') end end,
  plain = function(F, n) for i = 1, n do F.find('the guild of heroes', 'heroes', 1, true) end end,
  fields = function(F, n) for i = 1, n do for w in F.gmatch(words, '[^,]+') do end end end,
  spaces = function(F, n) for i = 1, n do F.gsub(text, '%s+', ' ') end end,
  digits = function(F, n) for i = 1, n do F.find(numbered, '%d+') end end,
  pairs = function(F, n) for i = 1, n do F.match('  key = value', '(%a+)%s*=%s*(%w+)') end end,
}
)lua";

class Patterns {
public:
    Patterns() {
        L = luaL_newstate();
        for (lua_CFunction opener : {luaopen_base, luaopen_table, luaopen_string, luaopen_math}) {
            lua_pushcfunction(L, opener);
            lua_call(L, 0, 0);
        }
        if (luaL_dostring(L, "library = {find = string.find, match = string.match, gmatch = string.gmatch, "
                             "gsub = string.gsub}")) {
            std::abort();
        }
        kestrel::installLuaPatterns(L, nullptr);
        if (luaL_dostring(L, "ours = string") || luaL_dostring(L, kUses)) std::abort();
    }
    ~Patterns() { lua_close(L); }

    // Runs the use with the functions of the global `functions`.
    bool run(const char* use, const char* functions) {
        lua_getglobal(L, "uses");
        lua_getfield(L, -1, use);
        lua_remove(L, -2);
        lua_getglobal(L, functions);
        lua_pushinteger(L, kCallsPerRun);
        return lua_pcall(L, 2, 0, 0) == 0;
    }

    lua_State* L = nullptr;
};

void BM_Use(benchmark::State& state, const char* use, const char* functions) {
    Patterns patterns;
    for (auto _ : state) {
        if (!patterns.run(use, functions)) {
            state.SkipWithError(lua_tostring(patterns.L, -1));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

#define PATTERN_USE(use)                                   \
    BENCHMARK_CAPTURE(BM_Use, use##_library, #use, "library"); \
    BENCHMARK_CAPTURE(BM_Use, use##_ours, #use, "ours")

PATTERN_USE(hex);
PATTERN_USE(name);
PATTERN_USE(video);
PATTERN_USE(number);
PATTERN_USE(plain);
PATTERN_USE(fields);
PATTERN_USE(spaces);
PATTERN_USE(digits);
PATTERN_USE(pairs);

}  // namespace

BENCHMARK_MAIN();
