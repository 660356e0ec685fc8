#pragma once

// How native objects live in the scripts. Scripts arrive by download, so nothing they
// hand to a bound function may make native code read or write the wrong memory, and
// nothing native code owns may be freed by them.
//
// Every generated binding file includes this first (cmake/ToluaBindings.cmake), and
// its adapters call the checks and pushes below (cmake/ToluaChecks.lua):
// - a bound object is a userdata holding the native pointer and its class, with its
//   class's metatable; a class accepts its own objects and those of the classes
//   derived from it, and "const T" accepts T too, while T refuses a read-only
//   "const T";
// - one native object pushed twice under one class family gives the same userdata,
//   found in an identity table of ours that scripts cannot reach (the binding
//   runtime's own sits in every class table, where a script could rewrite it);
// - the runtime's own entries of a class are kept where no script reaches them
//   (sealing, below): an object's metatable is a record of ours;
// - what a script made with `new` or owns through the collector is the scripts' to
//   free; everything else is native code's, and `delete` refuses it;
// - a view (a field or a reference result) keeps the object it lies in alive and goes
//   with it, and a field of a read-only object is read-only; a pointer result of an
//   object the scripts own keeps that object alive;
// - a native object that goes away is forgotten (forgetScriptOwnership, LuaSupport.h):
//   the scripts' values of it read as a null object from then on, and every call on
//   one raises an error.

#include <lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/script/ScriptLimits.h"

namespace kestrel {

// ---- the checks of the generated adapters ---------------------------------------------
// `type` is a string that lives as long as the program (the generated code's literals):
// answers are remembered by its address.
//
// A live object of class `type` at `lo`, or of a class derived from it (for "const T",
// T's objects too); absent passes only with a default (`def`). Otherwise fills `err`
// for tolua_error and returns 0. For `self` and for arguments passed by value or
// reference.
int isBoundObject(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// A pointer argument: as isBoundObject, but nil, absent or a forgotten object is a null
// pointer.
int isBoundPointer(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// The native pointer of the bound object at `lo`; `def` when absent, null for anything
// that is not a bound object (never reading past a smaller userdata).
void* toBoundObject(lua_State* L, int lo, void* def);

// A text argument from a script: the C string the runtime gives (null for nil or no
// argument), which an operation taking a native string receives as the empty text.
class ScriptText {
public:
    ScriptText(const char* text) : text_(text) {}
    operator const char*() const { return text_; }
    operator std::string() const { return text_ ? std::string(text_) : std::string(); }

private:
    const char* text_;
};

// ---- a bound call from start to end -----------------------------------------------------
// No Lua error may unwind through an adapter once it holds a native value (a native
// string, a result object, a copy): its destructor would never run. So an adapter
// charges its arguments before it makes anything, its conversions and pushes never
// raise, and it meets what they refused only on its way out, when nothing is left:
//
//   chargeBoundArguments  first, in an adapter given texts (or the state itself; the
//                         others have nothing to charge): the bytes of every text argument are charged to the
//                         running call's budget (the work of a bound function grows
//                         with the texts it is given: copied, compared; hashed at a
//                         higher rate, chargeHashedArguments); may raise the
//                         budget's error, and refuses (Lua's "not enough memory")
//                         while the program's memory is past its ceiling: a function
//                         given texts may keep them (ScriptLimits.h).
//   toBoundText           a text argument (tolua_tostring, tolua_tocppstring): a
//                         number converted to its text is never refused.
//   pushBoundText         a text result: one that would not fit under the scripts'
//                         memory cap is refused (nil pushed in its place); the bytes
//                         pushed are charged to the budget without raising.
//   endBoundCall          last, in place of `return results;`: raises the error of a
//                         refused push (naming `where` and the size) or the budget's
//                         or the deadline's, else returns `results`; without asking
//                         while nothing on this thread was refused or spent, but for
//                         the clock read every few calls (tBoundCallsUntilCheck).
// The object pushes below never raise either.
void chargeBoundArguments(lua_State* L);
// The same for a function that hashes the texts it is given, whose work per byte is
// far above a copy's (the glue generator lists them).
void chargeHashedArguments(lua_State* L);
// Charges hashing `bytes` (a file's, say) without raising (addScriptWork): whether the
// budget holds, so that the caller hashes nothing past it.
bool addHashingWork(lua_State* L, size_t bytes);
const char* toBoundText(lua_State* L, int index, const char* def);
// The same for a native string argument (tolua_tocppstring): never null.
inline const char* toBoundCppText(lua_State* L, int index, const char* def) {
    const char* text = toBoundText(L, index, def);
    return text ? text : "";
}
void pushBoundText(lua_State* L, const char* text);
// Whether a text result of `length` bytes would be pushed: false, and the refusal noted
// for endBoundCall as pushBoundText notes it, when it would not fit under the cap. For a
// function whose result costs work to make (a file read): nothing is made past the cap.
bool admitBoundText(lua_State* L, size_t length);
int finishBoundCall(lua_State* L, int results, const char* where);
inline int endBoundCall(lua_State* L, int results, const char* where) {
    return --tBoundCallsUntilCheck < 0 ? finishBoundCall(L, results, where) : results;
}
// The runtime's tolua_register_gc, whose allocation is never refused.
void registerBoundCollector(lua_State* L, int index);

// ---- native objects made for the scripts -------------------------------------------------
// A constructor (`new`, a call of the class) and a factory function the glue generator
// lists make a native object for the scripts at each call: its charge counts against
// the scripts' memory cap while it lives (ScriptLimits.h). The adapter reserves it
// first, before anything is made, and raises there when the cap refuses it
// (chargeMadeObject); once the object is made it files the charge under it
// (holdMadeObject), given back when the object is freed, whoever frees it.
//
// What one object is charged: its size, at least this much (the allocator's share,
// the bookkeeping of a live object, what a small object holds besides).
constexpr size_t kMinNativeCharge = 128;

// The object a result stands for: a counted holder's object, else the pointer itself.
template <typename T>
const void* madeObjectOf(const T& made) {
    if constexpr (std::is_pointer_v<T>) {
        return made;
    } else {
        return made.get();
    }
}

// The class of an object made as a T (a class, a pointer to one, or a holder of one).
template <typename T>
struct MadeClass {
    using type = std::remove_pointer_t<T>;
};
template <typename T>
    requires requires(const T& holder) { holder.get(); }
struct MadeClass<T> {
    using type = std::remove_pointer_t<decltype(std::declval<const T&>().get())>;
};

// The charge of an object made as a T.
template <typename T>
constexpr size_t nativeChargeOf() {
    return std::max(sizeof(typename MadeClass<T>::type), kMinNativeCharge);
}

// Raises the memory cap's error for an object of `bytes` refused in `where` (the
// program's memory ceiling's, when that refused it).
[[noreturn]] void raiseNativeRefused(lua_State* L, size_t bytes, const char* where);
// Raises Lua's "not enough memory" for `where`, refused while the program's memory is past
// its ceiling (ScriptLimits.h).
[[noreturn]] void raiseMemoryCeiling(lua_State* L, const char* where);

// Reserves a T's charge: the bytes reserved (none when nothing is charged now: outside
// a call into the scripts, or native code working for itself); raises when refused.
template <typename T>
size_t chargeMadeObject(lua_State* L, const char* where) {
    constexpr size_t bytes = nativeChargeOf<T>();
    if (!chargesNativeForScripts(L)) return 0;
    if (!reserveNativeForScripts(L, bytes)) raiseNativeRefused(L, bytes, where);
    return bytes;
}

// Files the charge reserved under the object made (given back at once when none was).
// The engine's reference-counted objects announce their own end (their destructors
// forget them in the scripts); the others go with the scripts' collector or `delete`.
template <typename T>
void holdMadeObject(lua_State* L, const T& made, size_t bytes) {
    holdNativeCharge(L, madeObjectOf(made), bytes, std::is_base_of_v<IBase, typename MadeClass<T>::type>);
}

// ---- pushing ---------------------------------------------------------------------------
// Pushes the object as a userdata of class `type` (its identity, see above); nil for a
// null object or a type no binding registered. The runtime's tolua_pushusertype is
// this too: the link wraps it.
void pushBoundUserType(lua_State* L, void* object, const char* type);
// The same for an object a script's `new` just made: it is the script's to delete.
void pushScriptMade(lua_State* L, void* object, const char* type);
// A reference result of a method of the object at index 1, which it lies in: it keeps
// that object's userdata alive, and goes when that object is freed or forgotten.
void pushViewOf(lua_State* L, void* object, const char* type);
// A pointer result of a method of the object at index 1: when that object belongs to
// the scripts, the result keeps it alive (a holder's object, say, goes with it).
void pushResultOf(lua_State* L, void* object, const char* type);
// A field of the object at index 1: as pushViewOf, and read-only when that object is.
void pushFieldOf(lua_State* L, void* field, const char* type);

// ---- array fields ---------------------------------------------------------------------
// An array field reads as a table standing for the field of its object, whose
// metatable holds the element accessors (a hand-written pair: the generated ones trust
// the table they are given). This is the object such a table stands for, when it is a
// live object of class `type` ("const T" for reading); else null.
void* arrayFieldOwner(lua_State* L, int table, const char* type);

// ---- ownership -------------------------------------------------------------------------
// Whether scripts may release an object of this class that native code made; its
// `delete` then gives up the scripts' claim (a kestrel class says so with an overload
// of its own). By default they may not.
template <typename T>
constexpr bool scriptReleasable(const T*) {
    return false;
}
// The `delete` of the object at `lo`: true when the scripts own it (or may release
// it); then the scripts' value of it, and every view kept by it, reads as a forgotten
// object. Otherwise raises a Lua error naming `where`.
bool giveUpScriptObject(lua_State* L, int lo, bool releasable, const char* where);
// Forgets the object in the state: every value of it reads as a null object, and
// neither the collector nor `delete` frees it.
void forgetBoundObjectIn(lua_State* L, void* object);

// ---- sealing ---------------------------------------------------------------------------
// Run at the end of every package's open function: takes out of each class table the
// binding runtime's own entries (accessor tables, constructor call, collector,
// operators, event functions, identity table) into a record of the class that no
// script can reach, which becomes the metatable of the class's objects and answers
// getmetatable with the class table; gives each class table a metatable of ours,
// hidden the same way (its static variables, its bases, its constructor call); and
// takes from the scripts' `tolua` table what would let them retype, own, disown or
// re-parent an object (cast, takeownership, releaseownership, setpeer, getpeer,
// inherit). Whatever a script then does to a class table, an object is freed only by
// its class's collector, and only when the scripts own it. Classes sealed before are
// left as they are.
void sealBoundClasses(lua_State* L);

// Sets the function an object of that type the scripts own is freed with when
// collected (called with the object's userdata). Nothing when no binding registered
// the type.
void setBoundCollector(lua_State* L, const char* type, lua_CFunction collector);

// For tests and tools, never for scripts: pushes a new table holding the runtime's
// entries kept for the class table at `classTable` (".get", ".set", ".call",
// ".collector", ...) and returns true; nothing and false for anything else.
bool pushRuntimeEntries(lua_State* L, int classTable);

}  // namespace kestrel
