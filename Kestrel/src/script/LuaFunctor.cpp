#include "Kestrel/src/script/LuaFunctor.h"

#include <lua.hpp>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/LuaSupport.h"

namespace kestrel {
namespace {

constexpr const char* kFunctorTag = "script";

}  // namespace

static_assert(LUA_NOREF == -2, "the handle's initial reference is Lua's no-reference value");

LuaFunctor::LuaFunctor(LuaFunctor&& other) noexcept
    : state_(other.state_),
      name_(std::move(other.name_)),
      function_(other.function_),
      traceback_(other.traceback_),
      lookedUp_(other.lookedUp_) {
    other.function_ = LUA_NOREF;
    other.lookedUp_ = false;
}

LuaFunctor::~LuaFunctor() {
    if (state_ && lookedUp_ && function_ != LUA_NOREF) luaL_unref(state_, LUA_REGISTRYINDEX, function_);
}

bool LuaFunctor::isBound() const { return lookedUp_ && function_ != LUA_NOREF; }

bool LuaFunctor::findFunction(lua_State* L, const std::string& path) {
    const int top = lua_gettop(L);
    size_t start = 0;
    size_t dot = path.find('.');
    if (dot == std::string::npos) {
        lua_getglobal(L, path.c_str());
    } else {
        lua_pushlstring(L, path.data(), dot);
        lua_gettable(L, LUA_GLOBALSINDEX);
        for (;;) {
            if (!lua_istable(L, -1)) {
                lua_settop(L, top);
                return false;
            }
            start = dot + 1;
            dot = path.find('.', start);
            const size_t end = dot == std::string::npos ? path.size() : dot;
            lua_pushlstring(L, path.data() + start, end - start);
            lua_gettable(L, -2);
            lua_remove(L, -2);
            if (dot == std::string::npos) break;
        }
    }
    if (lua_isfunction(L, -1)) return true;
    lua_settop(L, top);
    Logger::instance()->error(kFunctorTag, "fail to find lua function: %s", path.c_str());
    return false;
}

bool LuaFunctor::lookUp() {
    if (!lookedUp_) {
        lookedUp_ = true;
        function_ = LUA_NOREF;
        if (state_ && findFunction(state_, name_)) {
            function_ = luaL_ref(state_, LUA_REGISTRYINDEX);
            traceback_ = luaTracebackRef(state_);
        }
    }
    return function_ != LUA_NOREF;
}

int LuaFunctor::pushCall() {
    lua_rawgeti(state_, LUA_REGISTRYINDEX, traceback_);
    const int handler = lua_gettop(state_);
    lua_rawgeti(state_, LUA_REGISTRYINDEX, function_);
    return handler;
}

void LuaFunctor::logFailure() {
    Logger::instance()->error(kFunctorTag, "fail to call lua function: %s, error(%s)", name_.c_str(),
                              lua_tostring(state_, -1) ? lua_tostring(state_, -1) : "");
}

int LuaFunctor::call(int n) {
    if (!lookUp()) return 0;
    const int handler = pushCall();
    lua_pushnumber(state_, n);
    int result = 0;
    if (lua_pcall(state_, 1, 1, handler) != 0) {
        logFailure();
    } else {
        const int type = lua_type(state_, -1);
        if (type == LUA_TNUMBER) {
            result = saturatedInt32(lua_tonumber(state_, -1));
        } else {
            result = type == LUA_TBOOLEAN ? lua_toboolean(state_, -1) : 1;
        }
    }
    lua_settop(state_, handler - 1);
    return result;
}

bool LuaFunctor::call(int n, const char* typeName, void* object) {
    if (name_.empty() || !lookUp()) return false;
    const int handler = pushCall();
    lua_pushnumber(state_, n);
    pushBoundObject(state_, typeName, object);
    bool result = true;
    if (lua_pcall(state_, 2, 1, handler) != 0) {
        logFailure();
    } else if (lua_isboolean(state_, -1) && !lua_toboolean(state_, -1)) {
        result = false;
    }
    lua_settop(state_, handler - 1);
    return result;
}

}  // namespace kestrel
