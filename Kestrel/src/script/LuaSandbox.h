#pragma once

#include <cstddef>

struct lua_State;

namespace kestrel {

// Scripts arrive by download, so the state they run in reaches neither the shell
// nor files nor native libraries: base (without dofile, loadfile and newproxy),
// package (without loadlib and C modules), table, string, math, and os with only
// time, clock, date and difftime. The module searchers are the preload table and
// `searcher`. load and loadstring refuse precompiled chunks. On a state made by
// newBoundedState (ScriptLimits.h), pcall, xpcall and coroutine.resume do not catch
// the error of a call past its budget, and the library loops that execute no
// instruction (pattern matches, table shifts, joins, walks and sorts, an empty text
// repeated, collections, compiling) are charged to it; so are string comparisons
// (ScriptLimits.cpp). The pattern functions are ours (LuaPatterns.h): they match without
// recursion. unpack and math.random count the ranges they are given in 64 bits (5.1's
// int wraps on extreme ones).
void openSandboxedLibraries(lua_State* L, int (*searcher)(lua_State*));

// The cjson module (package.preload.cjson) with the same bounds: encode and decode are
// charged for what they walk and parse, and refuse a text past the memory cap or data
// nested past what they may recurse on.
int openBoundedJson(lua_State* L);

// Precompiled chunks start with this byte; Lua 5.1 runs them without verifying
// them, so they are never loaded from anywhere.
constexpr char kPrecompiledChunkMark = '\x1b';
inline bool isPrecompiledChunk(const char* bytes, size_t length) {
    return length > 0 && bytes[0] == kPrecompiledChunkMark;
}

// luaL_loadbuffer for source text only: a precompiled chunk leaves a message on the
// stack and gives LUA_ERRSYNTAX.
int loadSourceBuffer(lua_State* L, const char* bytes, size_t length, const char* chunkName);

}  // namespace kestrel
