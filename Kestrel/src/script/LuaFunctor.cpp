/*
 * Runs script functions from native code through handles that resolve a name on first use and then
 * call by registry reference. Both call overloads take the same path: the drop check, the lookup,
 * pushing the handler and function, the arguments, a protected call, then restoring the stack. A
 * process-wide set of live handles ties them to their state, so forgetState must run before that
 * state closes, or a later destructor would release a reference into a dead state.
 */
#include "Kestrel/src/script/LuaFunctor.h"

#include <lua.hpp>

#include <unordered_set>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptLimits.h"

namespace kestrel {
namespace {

constexpr const char* kFunctorTag = "script";

// Every handle there is, so that a state that closes can be forgotten by those into
// it. Never destroyed: handles may go in the exit handlers.
std::unordered_set<LuaFunctor*>& liveFunctors() {
    static auto* functors = new std::unordered_set<LuaFunctor*>();
    return *functors;
}

}  // namespace

LuaFunctor::LuaFunctor(lua_State* L, std::string name) : state_(L), name_(std::move(name)) {
    liveFunctors().insert(this);
}

static_assert(LUA_NOREF == -2, "the handle's initial reference is Lua's no-reference value");

LuaFunctor::LuaFunctor(LuaFunctor&& other) noexcept
    : state_(other.state_),
      name_(std::move(other.name_)),
      function_(other.function_),
      traceback_(other.traceback_),
      lookedUp_(other.lookedUp_) {
    // With no reference left, the source's destructor skips luaL_unref and the slot is released
    // once, by the new handle.
    other.function_ = LUA_NOREF;
    other.lookedUp_ = false;
    // The set holds addresses, so the new object registers itself; the source stays listed until
    // its own destructor runs.
    liveFunctors().insert(this);
}

LuaFunctor::~LuaFunctor() {
    liveFunctors().erase(this);
    if (state_ && lookedUp_ && function_ != LUA_NOREF) luaL_unref(state_, LUA_REGISTRYINDEX, function_);
}

void LuaFunctor::forgetState(lua_State* L) {
    for (LuaFunctor* functor : liveFunctors()) {
        if (functor->state_ != L) continue;
        functor->state_ = nullptr;
        functor->function_ = LUA_NOREF;
        // Marked as looked up with no reference, the handle makes lookUp return false without
        // touching the null state.
        functor->lookedUp_ = true;
    }
}

bool LuaFunctor::isBound() const { return lookedUp_ && function_ != LUA_NOREF; }

bool LuaFunctor::findFunction(lua_State* L, const std::string& path) {
    const FunctionLookup found = pushScriptFunction(L, path.data(), path.size(), NameSplit::EachDot);
    if (found == FunctionLookup::MissingLast) {
        Logger::instance()->error(kFunctorTag, "fail to find lua function: %s", path.c_str());
    }
    return found == FunctionLookup::Found;
}

bool LuaFunctor::lookUp() {
    if (!lookedUp_) {
        // Set before the search, so a failed lookup is neither repeated nor logged again.
        lookedUp_ = true;
        function_ = LUA_NOREF;
        if (state_ && findFunction(state_, name_)) {
            NativeAllocationScope native(state_);
            // luaL_ref pops the function that findFunction left on top, so the stack is level
            // again.
            function_ = luaL_ref(state_, LUA_REGISTRYINDEX);
            traceback_ = luaTracebackRef(state_);
        }
    }
    return function_ != LUA_NOREF;
}

// Needs a lookUp that returned true, since only that fills both references. The index is absolute,
// so it stays valid as arguments go on top.
int LuaFunctor::pushCall() {
    // Neither push allocates.
    lua_rawgeti(state_, LUA_REGISTRYINDEX, traceback_);
    const int handler = lua_gettop(state_);
    lua_rawgeti(state_, LUA_REGISTRYINDEX, function_);
    return handler;
}

void LuaFunctor::logFailure(const ScriptCallScope& scope) {
    if (scope.refused()) return;
    Logger::instance()->error(kFunctorTag, "fail to call lua function: %s, error(%s)", name_.c_str(),
                              scriptFailureText(state_, scope).c_str());
}

bool LuaFunctor::dropped() const {
    return state_ && admitScriptCallback(state_, name_.c_str()) == CallbackAdmission::Dropped;
}

int LuaFunctor::call(int n) {
    // After forgetState, dropped() is false and lookUp() fails, so the null state is never used.
    if (dropped() || !lookUp()) return 0;
    const int handler = pushCall();
    lua_pushnumber(state_, n);
    int result = 0;
    ScriptCallScope scope(state_, name_.c_str(), ScriptCallScope::Kind::Callback);
    if (scope.protectedCall(1, 1, handler) != 0) {
        logFailure(scope);
    } else {
        const int type = lua_type(state_, -1);
        if (type == LUA_TNUMBER) {
            // For example 2.9 gives 2 and -2.9 gives -2.
            result = saturatedInt32(lua_tonumber(state_, -1));
        } else {
            result = type == LUA_TBOOLEAN ? lua_toboolean(state_, -1) : 1;
        }
    }
    // Removes the handler and whatever the call left above it, on success and failure alike: a
    // handler at 5 leaves the top at 4.
    lua_settop(state_, handler - 1);
    return result;
}

bool LuaFunctor::call(int n, const char* typeName, void* object) {
    // The empty name is tested first, so it causes no lookup and no log line.
    if (name_.empty() || dropped() || !lookUp()) return false;
    const int handler = pushCall();
    lua_pushnumber(state_, n);
    pushBoundObject(state_, typeName, object);
    bool result = true;
    ScriptCallScope scope(state_, name_.c_str(), ScriptCallScope::Kind::Callback);
    if (scope.protectedCall(2, 1, handler) != 0) {
        logFailure(scope);
    } else if (lua_isboolean(state_, -1) && !lua_toboolean(state_, -1)) {
        result = false;
    }
    lua_settop(state_, handler - 1);
    return result;
}

}  // namespace kestrel
