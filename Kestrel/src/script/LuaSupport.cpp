#include "Kestrel/src/script/LuaSupport.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/BoundObjects.h"
#include "Kestrel/src/script/ScriptLimits.h"

namespace kestrel {
namespace {

// The registry field holding the handler's reference.
const char kTracebackKey = 0;

// Levels shown from the top and from the bottom of a deep stack.
constexpr int kFirstLevels = 12;
constexpr int kLastLevels = 10;

// Never destroyed: native objects destroyed by the exit handlers forget themselves
// in the open states, whatever order those handlers run in.
std::vector<lua_State*>& openStates() {
    static auto* states = new std::vector<lua_State*>();
    return *states;
}

// Replaces the table on top by its field `key`, read raw. Found: the field is a table
// (or, for the last component, a function); NeedsMetamethods: it is absent and the
// table has a metatable, which an ordinary read would consult.
enum class RawStep { Found, Missing, NeedsMetamethods };

RawStep rawStep(lua_State* L, const char* key, size_t length, bool last) {
    lua_pushlstring(L, key, length);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        const bool meta = lua_getmetatable(L, -1) != 0;
        lua_pop(L, meta ? 2 : 1);
        return meta ? RawStep::NeedsMetamethods : RawStep::Missing;
    }
    lua_remove(L, -2);
    if (last ? lua_isfunction(L, -1) : lua_istable(L, -1)) return RawStep::Found;
    lua_pop(L, 1);
    return RawStep::Missing;
}

// The end of the component of `name` that starts at `start`.
size_t componentEnd(const char* name, size_t length, size_t start, NameSplit split) {
    if (split == NameSplit::Whole || (split == NameSplit::FirstDot && start > 0)) return length;
    const void* dot = std::memchr(name + start, '.', length - start);
    return dot ? static_cast<size_t>(static_cast<const char*>(dot) - name) : length;
}

// The ordinary reads, in a protected call: (name, split) -> the function or nil.
int lookUpWithMetamethods(lua_State* L) {
    size_t length = 0;
    const char* name = lua_tolstring(L, 1, &length);
    const auto split = static_cast<NameSplit>(lua_tointeger(L, 2));
    // The name stays at index 1, alive, while its bytes are read.
    lua_settop(L, 2);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (size_t start = 0;;) {
        if (!lua_istable(L, -1)) {
            lua_pushnil(L);
            return 1;
        }
        const size_t end = componentEnd(name, length, start, split);
        lua_pushlstring(L, name + start, end - start);
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (end == length) break;
        start = end + 1;
    }
    if (!lua_isfunction(L, -1)) lua_pushnil(L);
    return 1;
}

}  // namespace

// Builds the text with Lua's own buffer: nothing here may hold native resources,
// since a memory error would unwind through it.
int luaTraceback(lua_State* L) {
    if (!lua_isstring(L, 1)) {
        // A script's __tostring runs under the call's bounds, and not at all once the
        // call is past its budget.
        if (!scriptBudgetSpent(L) && luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) {
            lua_replace(L, 1);
        } else {
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
            lua_replace(L, 1);
        }
    }
    // The rest is built past the scripts' cap: a call stopped at the cap, or past its
    // budget, must still say where. Counted by hand, not by a scope object: an error
    // raised here would unwind through this frame, and the call's scope ends the count.
    NativeAllocationScope::enter(L);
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
    NativeAllocationScope::leave(L);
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
    NativeAllocationScope native(L);
    pushBoundUserType(L, object, typeName);
}

FunctionLookup pushScriptFunction(lua_State* L, const char* name, size_t length, NameSplit split) {
    if (!L || !name) return FunctionLookup::Missing;
    NativeAllocationScope native(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (size_t start = 0;;) {
        const size_t end = componentEnd(name, length, start, split);
        const bool last = end == length;
        const RawStep step = rawStep(L, name + start, end - start, last);
        if (step == RawStep::Found && last) return FunctionLookup::Found;
        if (step == RawStep::Missing) return last ? FunctionLookup::MissingLast : FunctionLookup::Missing;
        if (step == RawStep::NeedsMetamethods) break;
        start = end + 1;
    }
    // A metamethod is on the way: the whole lookup again, the ordinary way.
    const int top = lua_gettop(L);
    const std::string text(name, length);
    ScriptCallScope scope(L, text.c_str(), ScriptCallScope::Kind::Call);
    lua_rawgeti(L, LUA_REGISTRYINDEX, luaTracebackRef(L));
    lua_pushcfunction(L, lookUpWithMetamethods);
    lua_pushlstring(L, name, length);
    lua_pushinteger(L, static_cast<lua_Integer>(split));
    if (scope.protectedCall(2, 1, top + 1) != 0) {
        Logger::instance()->error("script", "fail to look up lua function: %s, error(%s)", text.c_str(),
                                  scriptFailureText(L, scope).c_str());
        lua_settop(L, top);
        return FunctionLookup::Failed;
    }
    lua_remove(L, top + 1);
    if (lua_isfunction(L, -1)) return FunctionLookup::Found;
    lua_settop(L, top);
    return FunctionLookup::MissingLast;
}

std::string scriptFailureText(lua_State* L, const ScriptCallScope& scope) {
    std::string text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    if (scope.deadlinePassed()) {
        if (text.find("deadline") == std::string::npos) text += " (the call ran past its deadline and was stopped)";
    } else if (scope.budgetSpent() && text.find("budget") == std::string::npos) {
        text += " (the call ran past its budget of instructions and was stopped)";
    }
    return text;
}

void addOpenScriptState(lua_State* L) {
    std::vector<lua_State*>& states = openStates();
    if (L && std::find(states.begin(), states.end(), L) == states.end()) states.push_back(L);
}

void removeOpenScriptState(lua_State* L) { std::erase(openStates(), L); }

namespace {

uint64_t sScriptEra = 0;

}  // namespace

uint64_t scriptEra() { return sScriptEra; }

void endScriptEra() { ++sScriptEra; }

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
