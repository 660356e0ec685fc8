#pragma once

#include <cstddef>

struct lua_State;

namespace kestrel {

// The string library's pattern functions as downloaded scripts get them: string.find,
// string.match, string.gmatch (and its old name string.gfind, the same function) and
// string.gsub, with Lua 5.1's results and messages, bytes classified as in the C
// locale. The library's own matcher recurses once per pattern item, so a long pattern
// runs the C stack out, and it backtracks inside C, where the instruction hook never
// fires. This one keeps its backtracking on a stack of its own in memory the Lua
// state allocates (so the state's memory cap covers it): one entry per quantified
// pattern item at most, never one per subject byte, and no recursion on anything.
//
// The work is counted in steps: one per pattern item tried or taken back, and one per
// subject byte that a run, a balance, a back-reference or a search goes over. Every
// kPatternChargeSteps steps or so (the count carries from call to call in the state)
// `charge` gets them; it may raise a Lua error, which ends the match, and must leave
// the stack as it found it.
using PatternCharge = void (*)(lua_State* L, size_t steps);
constexpr size_t kPatternChargeSteps = 1024;

// Replaces the pattern functions in the string library table opened in `L` (which is
// also the strings' metatable __index) with these. A null `charge` counts nothing.
void installLuaPatterns(lua_State* L, PatternCharge charge);

}  // namespace kestrel
