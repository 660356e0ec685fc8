#include "src/world/ScriptObjects.h"

#include <lua.hpp>

namespace script {

void forgetObject(GameObject* object) {
    lua_State* L = kestrel::ScriptSystem::instance().state();
    if (!L || !object) return;
    const int top = lua_gettop(L);
    // The binding runtime keeps one value per address in the class's table of boxes
    // (shared with its const form), or in the common one of the registry.
    luaL_getmetatable(L, "GameObject");
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushliteral(L, "tolua_ubox");
            lua_rawget(L, LUA_REGISTRYINDEX);
        }
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, object);
            lua_rawget(L, -2);
            if (void** box = static_cast<void**>(lua_touserdata(L, -1))) *box = nullptr;
            lua_pop(L, 1);
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    }
    lua_settop(L, top);
}

}  // namespace script
