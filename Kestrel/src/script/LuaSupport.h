#pragma once

#include <cstdint>

struct lua_State;

namespace kestrel {

// The message handler of every protected call into the scripts: the error message
// followed by the stack traceback of where it was raised (chunk, line, function), so
// that a log line says where a downloaded script went wrong.
int luaTraceback(lua_State* L);

// A script's number as an int: truncated toward zero like a cast, but saturated at
// the int range (where a cast would be undefined), and NaN as 0.
int32_t saturatedInt32(double value);

// A registry reference to luaTraceback, made once per state; pushing it through the
// reference costs no allocation, unlike a new C closure per call.
int luaTracebackRef(lua_State* L);

// Pushes the object as a bound user type of that type name: the same userdata for
// the same object and type. Nil for a null object, and for a type no binding
// registered (the binding runtime would read a missing class table).
void pushBoundObject(lua_State* L, const char* typeName, void* object);

// Has the binding runtime free the bound objects of that type name with `collector`
// (called with the object's userdata) instead of its own free(). Nothing when no
// binding registered the type.
void setBoundCollector(lua_State* L, const char* typeName, int (*collector)(lua_State*));

// Lua compares two userdata with ==, < and <= only when both carry the same
// metamethod, and the binding runtime gives a class and its const form separate
// ones: a colour made by a script would never equal the read-only ColorI.Red. Run
// after registering bindings, this gives every const form its class's comparisons.
void shareConstComparisons(lua_State* L);

// The states the script systems hold open (main thread). An object that scripts may
// own through the binding runtime's take-ownership forgets that ownership in each of
// them when it goes away by other means, so that a later collection does not free it
// a second time.
void addOpenScriptState(lua_State* L);
void removeOpenScriptState(lua_State* L);
void forgetScriptOwnership(void* object);

// The main state of the script system that `L` belongs to (a coroutine's state goes
// with the coroutine; its main state lives until the system shuts down): the open
// state that shares L's registry, or L itself when none does.
lua_State* mainScriptState(lua_State* L);

}  // namespace kestrel
