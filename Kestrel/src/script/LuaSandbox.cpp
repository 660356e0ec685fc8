#include "Kestrel/src/script/LuaSandbox.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>

#include "Kestrel/src/script/LuaPatterns.h"
#include "Kestrel/src/script/ScriptLimits.h"

namespace kestrel {
namespace {

constexpr const char* kRefusedMessage = "precompiled chunks are not loaded";

// loadstring(source [, chunkname])
int safeLoadString(lua_State* L) {
    size_t length = 0;
    const char* source = luaL_checklstring(L, 1, &length);
    const char* chunkName = luaL_optstring(L, 2, source);
    if (loadSourceBuffer(L, source, length, chunkName) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// load(reader [, chunkname]): the pieces are gathered first, so that the first byte
// of the whole chunk can be checked before anything is compiled.
int safeLoad(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
        size_t pieceLength = 0;
        lua_tolstring(L, -1, &pieceLength);
        if (pieceLength == 0) {
            lua_pop(L, 1);
            break;
        }
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    size_t length = 0;
    const char* chunk = lua_tolstring(L, -1, &length);
    if (loadSourceBuffer(L, chunk, length, chunkName) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// ---- the bounds (ScriptLimits.h) in the libraries ----------------------------------------
// A call past its budget is stopped however the script catches errors: pcall, xpcall
// and coroutine.resume hand the budget's error on instead of returning it.

// pcall(f, ...)
int boundedPcall(lua_State* L) {
    luaL_checkany(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    if (status != 0 && scriptBudgetSpent(L)) return lua_error(L);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

// xpcall(f, handler)
int boundedXpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_insert(L, 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    if (status != 0 && scriptBudgetSpent(L)) return lua_error(L);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// Calls the library's own function (upvalue 1) with every argument.
int callLibraryFunction(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// coroutine.resume(co, ...)
int boundedResume(lua_State* L) {
    const int results = callLibraryFunction(L);
    if (results >= 2 && lua_type(L, 1) == LUA_TBOOLEAN && !lua_toboolean(L, 1) && scriptBudgetSpent(L)) {
        lua_settop(L, 2);
        return lua_error(L);
    }
    return results;
}

// Loops of the libraries that run no instruction are charged for what they do: the
// instruction count alone would let one line run for hours.
size_t tableLength(lua_State* L) { return lua_istable(L, 1) ? lua_objlen(L, 1) : 0; }

// string.rep(s, n): an empty text repeated loops n times to make nothing.
int boundedRep(lua_State* L) {
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    luaL_checknumber(L, 2);
    if (length == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    return callLibraryFunction(L);
}

// table.insert(t, [pos,] v) and table.remove(t [, pos]) move every element after pos.
int boundedInsertOrRemove(lua_State* L) {
    const size_t length = tableLength(L);
    size_t moved = 1;
    if (lua_gettop(L) >= (lua_toboolean(L, lua_upvalueindex(2)) ? 2 : 3) && lua_isnumber(L, 2)) {
        const double at = lua_tonumber(L, 2);
        if (at >= 1 && at <= static_cast<double>(length)) moved += length - static_cast<size_t>(at);
    }
    chargeScriptWork(L, moved);
    return callLibraryFunction(L);
}

// table.sort(t [, less]): n log n comparisons (a comparison of the script's own
// counts its instructions besides).
int boundedSort(lua_State* L) {
    const size_t length = tableLength(L);
    chargeScriptWork(L, length * static_cast<size_t>(std::log2(static_cast<double>(length) + 1) + 1));
    return callLibraryFunction(L);
}

// Replaces the function `name` of the library table on top by `bounded`, which
// reaches the library's own as its first upvalue (and `flag` as its second, if given).
void bindLibraryFunction(lua_State* L, const char* name, lua_CFunction bounded, int flag = -1) {
    lua_getfield(L, -1, name);
    if (flag >= 0) {
        lua_pushboolean(L, flag);
        lua_pushcclosure(L, bounded, 2);
    } else {
        lua_pushcclosure(L, bounded, 1);
    }
    lua_setfield(L, -2, name);
}

void openLibrary(lua_State* L, lua_CFunction opener, const char* name) {
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

}  // namespace

int loadSourceBuffer(lua_State* L, const char* bytes, size_t length, const char* chunkName) {
    if (isPrecompiledChunk(bytes, length)) {
        lua_pushfstring(L, "%s: %s", chunkName, kRefusedMessage);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, bytes, length, chunkName);
}

void openSandboxedLibraries(lua_State* L, int (*searcher)(lua_State*)) {
    const int top = lua_gettop(L);
    openLibrary(L, luaopen_base, "");
    openLibrary(L, luaopen_package, LUA_LOADLIBNAME);
    openLibrary(L, luaopen_table, LUA_TABLIBNAME);
    openLibrary(L, luaopen_os, LUA_OSLIBNAME);
    openLibrary(L, luaopen_string, LUA_STRLIBNAME);
    // The patterns match without recursion and charge their steps to the running
    // call's budget: backtracking runs no instruction.
    installLuaPatterns(L, chargeScriptWork);
    openLibrary(L, luaopen_math, LUA_MATHLIBNAME);

    // Base: no reading files from anywhere, and no precompiled chunks. No newproxy: a
    // finaliser of the scripts' own would run with no budget (Lua runs finalisers with
    // hooks off) wherever a collection step falls.
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "newproxy");
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "dofile");
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadfile");
    lua_pushcfunction(L, safeLoad);
    lua_setfield(L, LUA_GLOBALSINDEX, "load");
    lua_pushcfunction(L, safeLoadString);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadstring");
    lua_pushcfunction(L, boundedPcall);
    lua_setfield(L, LUA_GLOBALSINDEX, "pcall");
    lua_pushcfunction(L, boundedXpcall);
    lua_setfield(L, LUA_GLOBALSINDEX, "xpcall");
    lua_getglobal(L, "coroutine");
    bindLibraryFunction(L, "resume", boundedResume);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_STRLIBNAME);
    bindLibraryFunction(L, "rep", boundedRep);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_TABLIBNAME);
    bindLibraryFunction(L, "insert", boundedInsertOrRemove, 0);
    bindLibraryFunction(L, "remove", boundedInsertOrRemove, 1);
    bindLibraryFunction(L, "sort", boundedSort);
    lua_pop(L, 1);

    // os keeps the clock and the calendar only. The table is trimmed in place:
    // package.loaded.os is the same table.
    lua_getglobal(L, LUA_OSLIBNAME);
    const int os = lua_gettop(L);
    static const char* const kKept[] = {"time", "clock", "date", "difftime"};
    lua_pushnil(L);
    while (lua_next(L, os) != 0) {
        lua_pop(L, 1);
        bool kept = false;
        if (lua_type(L, -1) == LUA_TSTRING) {
            for (const char* name : kKept) kept = kept || std::strcmp(lua_tostring(L, -1), name) == 0;
        }
        if (!kept) {
            // Assigning nil to an existing field during traversal is allowed.
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, os);
        }
    }
    lua_pop(L, 1);

    // package: modules come from the preload table or the searcher only, never from
    // native libraries.
    lua_getglobal(L, LUA_LOADLIBNAME);
    const int package = lua_gettop(L);
    lua_pushnil(L);
    lua_setfield(L, package, "loadlib");
    lua_pushliteral(L, "");
    lua_setfield(L, package, "cpath");
    lua_getfield(L, package, "loaders");
    lua_rawgeti(L, -1, 1);  // the preload searcher
    lua_createtable(L, 2, 0);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, searcher);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, package, "loaders");
    lua_settop(L, top);
}

}  // namespace kestrel
