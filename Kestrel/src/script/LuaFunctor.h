#pragma once

#include <string>

struct lua_State;

namespace kestrel {

class ScriptCallScope;

// A handle to one script function named by a dotted path of any depth ("A.b.c"
// walks A, then b, then c). It looks the function up once, at its first call, keeps
// it in the Lua registry and calls it in protected mode; a failed lookup is logged
// once and the handle then calls nothing. The reference belongs to the state: a state
// that closes forgets every handle into it first (forgetState), which then calls
// nothing. A function whose call once ran past its budget is dropped: no handle calls
// it again. Main thread only.
class LuaFunctor {
public:
    LuaFunctor(lua_State* L, std::string name);
    ~LuaFunctor();
    // A handle is moved into its owner; copies would release one reference twice.
    LuaFunctor(LuaFunctor&& other) noexcept;
    LuaFunctor& operator=(LuaFunctor&&) = delete;
    LuaFunctor(const LuaFunctor&) = delete;
    LuaFunctor& operator=(const LuaFunctor&) = delete;

    // Calls the function with `n`. Its number result truncated toward zero (saturated
    // to the int range), a boolean as 1 or 0, 1 for any other result; 0 when nothing
    // was called or the call failed (logged with its traceback).
    int call(int n);
    // Calls the function with `n` and the object as a bound user type. False for the
    // result false and when nothing was called (an empty name included); true for any
    // other result, and after a failed call (logged).
    bool call(int n, const char* typeName, void* object);

    // Pushes the function at a dotted path (ordinary table reads, metamethods
    // included, each in a protected and bounded call: see pushScriptFunction) and
    // succeeds when it is one; otherwise leaves the stack as it was, logging only when
    // the last step is missing or not a function (or a metamethod failed).
    static bool findFunction(lua_State* L, const std::string& path);
    // The state is closing: every handle into it lets its reference go unreleased and
    // calls nothing from now on.
    static void forgetState(lua_State* L);

    const std::string& name() const { return name_; }
    lua_State* state() const { return state_; }
    bool isLookedUp() const { return lookedUp_; }
    // Whether the lookup found the function.
    bool isBound() const;
    // Whether a call of the function once ran past its budget: it is not called again
    // (see admitScriptCallback), and each call does nothing.
    bool dropped() const;

private:
    bool lookUp();
    // Pushes the message handler and the function; returns the handler's index.
    int pushCall();
    void logFailure(const ScriptCallScope& scope);

    lua_State* state_;
    std::string name_;
    int function_ = -2;  // Lua's no-reference value
    int traceback_ = 0;
    bool lookedUp_ = false;
};

}  // namespace kestrel
