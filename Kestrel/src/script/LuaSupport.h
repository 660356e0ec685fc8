#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
// registered (see BoundObjects.h).
void pushBoundObject(lua_State* L, const char* typeName, void* object);

class ScriptCallScope;

// Where the lookup of a function by a dotted name ended.
enum class FunctionLookup {
    Found,        // the function is pushed
    Missing,      // a table on the way is missing or not a table
    MissingLast,  // the last component is missing or not a function
    Failed,       // a script's metamethod raised an error (logged)
};

// How a name is split into the keys of its lookup.
enum class NameSplit {
    Whole,     // the whole name is one global's ("a.b" is the global named "a.b")
    FirstDot,  // "A.b.c": the global table A, then its key "b.c" (the call interface)
    EachDot,   // "A.b.c": A, then b, then c (a handle's path)
};

// Pushes the function a name names, split as `split` says. Reads are ordinary reads, metamethods included, but every
// metamethod runs inside a protected call under the scripts' bounds (ScriptLimits.h):
// raw reads come first, and only a key they miss in a table with a metatable is read
// the ordinary way. Nothing is pushed unless Found.
FunctionLookup pushScriptFunction(lua_State* L, const char* name, size_t length, NameSplit split);

// The message of a failed protected call, on top of the stack; a call stopped for its
// budget may have ended on a refused allocation, and the text then says so.
std::string scriptFailureText(lua_State* L, const ScriptCallScope& scope);

// The states the script systems hold open (main thread). A native object that goes
// away while scripts may hold it is forgotten in each of them: their values of it read
// as a null object from then on (a call on one raises an error instead of reaching
// freed memory), and neither their collector nor their `delete` frees it.
void addOpenScriptState(lua_State* L);
void removeOpenScriptState(lua_State* L);
void forgetScriptOwnership(void* object);

// The scripts' era: it ends as a script system closes its state (a start that failed
// goes on with a fresh one; a shutdown). A function name the scripts hand native code
// to call back later (a timer's, an animator's listener) belongs to the era it was
// given in and calls nothing after it: a later state's function of the same name is
// not the one meant.
uint64_t scriptEra();
void endScriptEra();

// The main state of the script system that `L` belongs to (a coroutine's state goes
// with the coroutine; its main state lives until the system shuts down): the open
// state that shares L's registry, or L itself when none does.
lua_State* mainScriptState(lua_State* L);

}  // namespace kestrel
