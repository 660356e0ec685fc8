#include "src/script/ObjectList.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cmath>

#include "Kestrel/src/script/BoundObjects.h"
#include "src/world/objects/GameObject.h"

namespace {

constexpr const char* kListType = "vector<GameObject*>";
constexpr const char* kObjectType = "GameObject";

// The key of the entries in the list's own table of fields: no script can write it.
char kEntriesKey;

// Pushes the entries of the list at `list` (an absolute index), made on first use: an
// array of the objects' values, false standing for a null entry.
void pushEntries(lua_State* L, int list) {
    lua_getfenv(L, list);
    // An object without fields of its own has the registry as its environment.
    if (!lua_istable(L, -1) || lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfenv(L, list);
    }
    lua_pushlightuserdata(L, &kEntriesKey);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, &kEntriesKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

// Checks the list at argument 1 and the element index at argument 2, pushes the list's
// entries and returns the entry's place in them (from 1); or raises a script error.
int checkedEntry(lua_State* L, const char* method) {
    tolua_Error err;
    if (!kestrel::isBoundObject(L, 1, kListType, 0, &err)) luaL_error(L, "vector_GameObject__:%s needs a list", method);
    lua_settop(L, 3);
    pushEntries(L, 1);
    const int size = static_cast<int>(lua_objlen(L, -1));
    const double at = lua_isnumber(L, 2) ? std::trunc(lua_tonumber(L, 2)) : -1.0;
    if (!(at >= 0.0 && at < static_cast<double>(size))) {
        luaL_error(L, "vector_GameObject__:%s index %s outside 0 to %d", method,
                   lua_isnumber(L, 2) ? lua_tostring(L, 2) : luaL_typename(L, 2), size - 1);
    }
    return static_cast<int>(at) + 1;
}

}  // namespace

void objectListClear(std::vector<GameObject*>*, lua_State* L) {
    lua_getfenv(L, 1);
    if (lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
        lua_pushlightuserdata(L, &kEntriesKey);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int objectListSize(const std::vector<GameObject*>*, lua_State* L) {
    pushEntries(L, 1);
    const int size = static_cast<int>(lua_objlen(L, -1));
    lua_pop(L, 1);
    return size;
}

void objectListPushBack(std::vector<GameObject*>*, lua_State* L, GameObject*) {
    pushEntries(L, 1);
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    lua_pop(L, 1);
}

void objectListAt(lua_State* L, const char* method) {
    const int entry = checkedEntry(L, method);
    lua_rawgeti(L, -1, entry);
    if (!lua_toboolean(L, -1)) lua_pushnil(L);
}

void objectListSet(lua_State* L, const char* method) {
    const int entry = checkedEntry(L, method);
    tolua_Error err;
    if (!kestrel::isBoundPointer(L, 3, kObjectType, 0, &err)) {
        luaL_error(L, "vector_GameObject__:%s needs a GameObject", method);
    }
    if (kestrel::toBoundObject(L, 3, nullptr)) {
        lua_pushvalue(L, 3);
    } else {
        lua_pushboolean(L, 0);
    }
    lua_rawseti(L, -2, entry);
}

void pushObjectList(lua_State* L, const std::vector<GameObject*>& objects) {
    kestrel::pushBoundUserType(L, new std::vector<GameObject*>(), kListType);
    tolua_register_gc(L, lua_gettop(L));
    pushEntries(L, lua_gettop(L));
    int entry = 0;
    for (GameObject* object : objects) {
        if (object) {
            kestrel::pushBoundUserType(L, object, kObjectType);
        } else {
            lua_pushboolean(L, 0);
        }
        lua_rawseti(L, -2, ++entry);
    }
    lua_pop(L, 1);
}
