#include "Kestrel/src/script/LuaSupport.h"

#include <lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kestrel {
namespace {

// The registry field holding the handler's reference.
const char kTracebackKey = 0;

// Levels shown from the top and from the bottom of a deep stack.
constexpr int kFirstLevels = 12;
constexpr int kLastLevels = 10;

std::vector<lua_State*>& openStates() {
    static std::vector<lua_State*> states;
    return states;
}

}  // namespace

// Builds the text with Lua's own buffer: nothing here may hold native resources,
// since a memory error would unwind through it.
int luaTraceback(lua_State* L) {
    if (!lua_isstring(L, 1)) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) {
            lua_replace(L, 1);
        } else {
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
            lua_replace(L, 1);
        }
    }
    lua_settop(L, 1);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    luaL_addvalue(&b);  // the message
    luaL_addstring(&b, "\nstack traceback:");
    lua_Debug ar;
    // Level 0 is this handler. A deep stack shows its first and last levels.
    int level = 1;
    bool firstPart = true;
    while (lua_getstack(L, level++, &ar)) {
        if (level > kFirstLevels && firstPart) {
            if (!lua_getstack(L, level + kLastLevels, &ar)) {
                --level;
            } else {
                luaL_addstring(&b, "\n\t...");
                while (lua_getstack(L, level + kLastLevels, &ar)) ++level;
            }
            firstPart = false;
            continue;
        }
        lua_getinfo(L, "Snl", &ar);
        lua_pushfstring(L, "\n\t%s:", ar.short_src);
        luaL_addvalue(&b);
        if (ar.currentline > 0) {
            lua_pushfstring(L, "%d:", ar.currentline);
            luaL_addvalue(&b);
        }
        if (*ar.namewhat != '\0') {
            lua_pushfstring(L, " in function '%s'", ar.name);
        } else if (*ar.what == 'm') {
            lua_pushliteral(L, " in main chunk");
        } else if (*ar.what == 'C' || *ar.what == 't') {
            lua_pushliteral(L, " ?");
        } else {
            lua_pushfstring(L, " in function <%s:%d>", ar.short_src, ar.linedefined);
        }
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    return 1;
}

int32_t saturatedInt32(double value) {
    // NaN fails both comparisons and takes the careful way.
    if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
    if (std::isnan(value)) return 0;
    return value > 0 ? INT32_MAX : INT32_MIN;
}

int luaTracebackRef(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kTracebackKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnumber(L, -1)) {
        const int ref = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return ref;
    }
    lua_pop(L, 1);
    lua_pushcfunction(L, luaTraceback);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, const_cast<char*>(&kTracebackKey));
    lua_pushinteger(L, ref);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return ref;
}

void pushBoundObject(lua_State* L, const char* typeName, void* object) {
    if (!object || !typeName) {
        lua_pushnil(L);
        return;
    }
    luaL_getmetatable(L, typeName);
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (registered) {
        tolua_pushusertype(L, object, typeName);
    } else {
        lua_pushnil(L);
    }
}

void setBoundCollector(lua_State* L, const char* typeName, int (*collector)(lua_State*)) {
    luaL_getmetatable(L, typeName);
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, ".collector");
        lua_pushcfunction(L, collector);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void shareConstComparisons(lua_State* L) {
    const int top = lua_gettop(L);
    // The runtime files each class's metatable in the registry under its type name,
    // and the const form under "const " and the name.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            const char* name = lua_tostring(L, -2);
            lua_pushfstring(L, "const %s", name);
            lua_rawget(L, LUA_REGISTRYINDEX);
            if (lua_istable(L, -1) && std::strncmp(name, "const ", 6) != 0) {
                static const char* const kComparisons[] = {"__eq", "__lt", "__le"};
                for (const char* event : kComparisons) {
                    lua_pushstring(L, event);
                    lua_pushstring(L, event);
                    lua_rawget(L, -4);
                    // Setting an existing field of another table keeps the walk valid.
                    lua_rawset(L, -3);
                }
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

void addOpenScriptState(lua_State* L) {
    std::vector<lua_State*>& states = openStates();
    if (L && std::find(states.begin(), states.end(), L) == states.end()) states.push_back(L);
}

void removeOpenScriptState(lua_State* L) { std::erase(openStates(), L); }

lua_State* mainScriptState(lua_State* L) {
    if (!L) return nullptr;
    // Every thread of a Lua universe sees the one registry.
    const void* registry = lua_topointer(L, LUA_REGISTRYINDEX);
    for (lua_State* open : openStates()) {
        if (lua_topointer(open, LUA_REGISTRYINDEX) == registry) return open;
    }
    return L;
}

void forgetScriptOwnership(void* object) {
    for (lua_State* L : openStates()) {
        // The runtime's table of owned objects, keyed by the native pointer.
        lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
}

}  // namespace kestrel
