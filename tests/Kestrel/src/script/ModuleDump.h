#pragma once

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "Kestrel/src/script/BoundObjects.h"

namespace kestrel::test {

// One sorted line per bound item of a module: its classes (with native type and
// base), their functions and operators, fields (read-only or writable), constants
// and nested classes. The binding runtime's own entries (metamethods, the userdata
// cache, the collector) are left out; its operators, constructor call and accessors,
// kept out of the scripts' reach, are read where the bindings keep them.
//
//   kestrel.Vector2F class kestrel::Vector2F
//   kestrel.Vector2F:X field rw
//   kestrel.Vector2F:getLength function
//   kestrel.EVT_USER constant 1
class ModuleDump {
public:
    explicit ModuleDump(lua_State* L) : L_(L) {}

    // Dumps the global of that name (a module or a class table).
    std::vector<std::string> dump(const char* global) {
        lines_.clear();
        lua_getglobal(L_, global);
        if (lua_istable(L_, -1)) visit(global, lua_gettop(L_));
        lua_pop(L_, 1);
        std::sort(lines_.begin(), lines_.end());
        return lines_;
    }

private:
    // The native type name the runtime files under a class table, or empty.
    std::string typeName(int table) {
        lua_pushvalue(L_, table);
        lua_rawget(L_, LUA_REGISTRYINDEX);
        std::string name = lua_isstring(L_, -1) ? lua_tostring(L_, -1) : "";
        lua_pop(L_, 1);
        return name;
    }

    static std::string number(lua_Number value) {
        char text[32];
        snprintf(text, sizeof text, "%.14g", value);
        return text;
    }

    void visit(const std::string& path, int table) {
        const std::string type = typeName(table);
        const bool isClass = !type.empty();
        const std::string member = isClass ? path + ":" : path + ".";
        if (isClass) {
            std::string line = path + " class " + type;
            // What getmetatable tells a script: the base's class table.
            if (lua_getmetatable(L_, table)) {
                lua_getfield(L_, -1, "__metatable");
                const std::string base = lua_istable(L_, -1) ? typeName(lua_gettop(L_)) : "";
                lua_pop(L_, 2);
                if (!base.empty()) line += " base " + base;
            }
            lines_.push_back(line);
            if (pushRuntimeEntries(L_, table)) {
                const int entries = lua_gettop(L_);
                fields(member, entries);
                lua_pushnil(L_);
                while (lua_next(L_, entries) != 0) {
                    const std::string key = lua_tostring(L_, -2);
                    if (lua_type(L_, -1) == LUA_TFUNCTION && key != ".collector") {
                        lines_.push_back(member + key + " function");
                    }
                    lua_pop(L_, 1);
                }
                lua_pop(L_, 1);
            }
        }
        lua_pushnil(L_);
        while (lua_next(L_, table) != 0) {
            if (lua_type(L_, -2) == LUA_TSTRING) {
                const std::string key = lua_tostring(L_, -2);
                // Sealed class tables hold none of the runtime's entries; a module may.
                const bool internal = key.rfind("__", 0) == 0 || key == "tolua_ubox" || key == ".collector" ||
                                      key == ".get" || key == ".set";
                if (!internal) {
                    if (lua_type(L_, -1) == LUA_TFUNCTION) {
                        lines_.push_back(member + key + " function");
                    } else if (lua_type(L_, -1) == LUA_TNUMBER) {
                        lines_.push_back(member + key + " constant " + number(lua_tonumber(L_, -1)));
                    } else if (lua_type(L_, -1) == LUA_TTABLE) {
                        visit(path + "." + key, lua_gettop(L_));
                    }
                }
            }
            lua_pop(L_, 1);
        }
    }

    void fields(const std::string& member, int table) {
        lua_getfield(L_, table, ".get");
        const int get = lua_gettop(L_);
        lua_getfield(L_, table, ".set");
        const int set = lua_gettop(L_);
        if (lua_istable(L_, get)) {
            lua_pushnil(L_);
            while (lua_next(L_, get) != 0) {
                lua_pop(L_, 1);
                if (lua_type(L_, -1) == LUA_TSTRING) {
                    bool writable = false;
                    if (lua_istable(L_, set)) {
                        lua_pushvalue(L_, -1);
                        lua_rawget(L_, set);
                        writable = !lua_isnil(L_, -1);
                        lua_pop(L_, 1);
                    }
                    lines_.push_back(member + lua_tostring(L_, -1) + (writable ? " field rw" : " field r"));
                }
            }
        }
        lua_settop(L_, get - 1);
    }

    lua_State* L_;
    std::vector<std::string> lines_;
};

}  // namespace kestrel::test
