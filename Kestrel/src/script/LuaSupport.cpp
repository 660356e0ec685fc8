#include "Kestrel/src/script/LuaSupport.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kestrel/src/script/BoundObjects.h"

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
    pushBoundUserType(L, object, typeName);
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
    for (lua_State* L : openStates()) forgetBoundObjectIn(L, object);
}

}  // namespace kestrel
