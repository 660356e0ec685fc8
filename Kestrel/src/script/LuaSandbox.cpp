#include "Kestrel/src/script/LuaSandbox.h"

#include <lua.hpp>

#include <cstring>

#include "Kestrel/src/script/LuaPatterns.h"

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
    installLuaPatterns(L, nullptr);
    openLibrary(L, luaopen_math, LUA_MATHLIBNAME);

    // Base: no reading files from anywhere, and no precompiled chunks.
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "dofile");
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadfile");
    lua_pushcfunction(L, safeLoad);
    lua_setfield(L, LUA_GLOBALSINDEX, "load");
    lua_pushcfunction(L, safeLoadString);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadstring");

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
