#include "Kestrel/src/script/BoundObjects.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrel {
namespace {

// Registry keys (their addresses) of the tables kept here, out of the scripts' reach.
char kBoundFamiliesKey;    // class metatable -> the identity table of its family
char kBoundIdentitiesKey;  // identity table -> true, each family's once
char kBoundMadeKey;        // native pointer -> its metatable: made by a script's `new`
char kBoundViewsKey;       // view userdata -> true (weak keys)
char kBoundOwnerKey;       // the field of a view's own table holding what it lies in
char kBoundArrayKey;       // the field of an array field's table holding its object
char kBoundSealedKey;      // class metatable -> true
char kBoundSuperKey;       // the runtime's table of class relations

constexpr const char* kRuntimeIdentityField = "tolua_ubox";
constexpr const char* kRuntimeOwnedTable = "tolua_gc";
constexpr const char* kCollectorField = ".collector";
// The metatable of the class tables of the root classes.
constexpr const char* kRuntimeCommonClass = "tolua_commonclass";
// A class family is never deeper than this; a deeper metatable chain is no class.
constexpr int kMaxClassDepth = 64;
// What sealing takes from the scripts' `tolua` table.
constexpr const char* kRuntimeEscapes[] = {"cast", "takeownership", "releaseownership", "setpeer", "getpeer",
                                           "inherit"};

// A class as the checks know it: one per class name for the program's life, learning
// from the binding runtime (on first ask) which classes it is or derives from.
struct BoundClass {
    std::string name;
    std::unordered_map<const BoundClass*, bool> is;
};

// The userdata of a bound object. The runtime reads the object pointer at its start;
// the class and a mark beside it make a check a compare, with no Lua table read: checks
// run on every call of a bound function.
struct BoundBox {
    void* object;
    const BoundClass* type;
    uint64_t mark;
};
constexpr uint64_t kBoundBoxMark = 0x6b65737472656c31;  // no script can write a userdata's bytes

// Names are looked up as they come, without a string made for each push.
struct BoundClassNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

BoundClass* boundClassNamed(const char* name) {
    static std::unordered_map<std::string, std::unique_ptr<BoundClass>, BoundClassNameHash, std::equal_to<>> classes;
    const auto found = classes.find(std::string_view(name));
    if (found != classes.end()) return found->second.get();
    auto entry = std::make_unique<BoundClass>(BoundClass{name, {}});
    return classes.emplace(name, std::move(entry)).first->second.get();
}

// The class of a name the generated code passes: its literals live as long as the
// program, so their addresses are remembered (a direct-mapped table, checked by key).
const BoundClass* boundClassOfLiteral(const char* literal) {
    constexpr size_t kSlots = 512;
    static const char* keys[kSlots];
    static const BoundClass* classes[kSlots];
    const size_t slot = (reinterpret_cast<uintptr_t>(literal) >> 3) % kSlots;
    if (keys[slot] != literal) {
        classes[slot] = boundClassNamed(literal);
        keys[slot] = literal;
    }
    return classes[slot];
}

// The box of a bound object at `index`, or null for anything else.
BoundBox* boxOf(lua_State* L, int index) {
    void* data = lua_touserdata(L, index);
    // A light userdata has no length; only full userdata of a box's size are boxes.
    if (!data || lua_objlen(L, index) != sizeof(BoundBox)) return nullptr;
    auto* box = static_cast<BoundBox*>(data);
    return box->mark == kBoundBoxMark ? box : nullptr;
}

void newWeakTable(lua_State* L, const char* mode) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
}

// Pushes the registry table kept under `key`, made on first use.
void pushBoundTable(lua_State* L, char* key, const char* weakMode = nullptr) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    if (weakMode) {
        newWeakTable(L, weakMode);
    } else {
        lua_newtable(L);
    }
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The runtime's table of class relations: super[mt][name] is true when the class of
// mt derives from the class `name` (or is T of "const T").
void pushClassRelations(lua_State* L) {
    lua_pushlightuserdata(L, &kBoundSuperKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_super");
    if (!lua_istable(L, -1)) return;
    lua_pushlightuserdata(L, &kBoundSuperKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The class name the runtime files a metatable under, or null.
const char* classNameOf(lua_State* L, int mt) {
    lua_pushvalue(L, mt);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    // The name stays alive: the registry holds it.
    lua_pop(L, 1);
    return name;
}

// Whether the class of metatable `mt` is `type` or derives from it.
bool classIs(lua_State* L, int mt, const char* type) {
    const char* name = classNameOf(L, mt);
    if (!name) return false;
    if (std::strcmp(name, type) == 0) return true;
    pushClassRelations(L);
    bool derived = false;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, mt);
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, type);
            derived = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return derived;
}

// Whether class `have` is `want` or derives from it; asked of the runtime once per pair
// (a derived class's objects are its base's too, and T's are const T's).
bool classDerives(lua_State* L, const BoundClass* have, const BoundClass* want) {
    if (have == want) return true;
    const auto known = have->is.find(want);
    if (known != have->is.end()) return known->second;
    luaL_getmetatable(L, have->name.c_str());
    const bool is = lua_istable(L, -1) && classIs(L, lua_gettop(L), want->name.c_str());
    lua_pop(L, 1);
    const_cast<BoundClass*>(have)->is.emplace(want, is);
    return is;
}

bool refuseObject(tolua_Error* err, int lo, const char* type) {
    err->index = lo;
    err->array = 0;
    err->type = type;
    return false;
}

// What a forgotten object (its box null) is told it is not.
constexpr const char* kLiveObject = "[an object that still exists]";

// Pushes the identity table of the family of the class at `mt`: the one of a base
// that has one (a class of a later package may derive from a sealed one), else the
// runtime's own, moved out of the class table.
void pushIdentityOf(lua_State* L, int mt) {
    pushBoundTable(L, &kBoundFamiliesKey);
    const int families = lua_gettop(L);
    lua_pushvalue(L, mt);
    lua_rawget(L, families);
    if (lua_istable(L, -1)) {
        lua_remove(L, families);
        return;
    }
    lua_pop(L, 1);
    bool found = false;
    lua_pushvalue(L, mt);
    for (int depth = 0; !found && depth < kMaxClassDepth && lua_getmetatable(L, -1); ++depth) {
        lua_remove(L, -2);
        lua_pushvalue(L, -1);
        lua_rawget(L, families);
        found = lua_istable(L, -1);
        if (found) {
            lua_remove(L, -2);
        } else {
            lua_pop(L, 1);
        }
    }
    if (!found) {
        lua_pop(L, 1);
        lua_pushstring(L, kRuntimeIdentityField);
        lua_rawget(L, mt);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            newWeakTable(L, "v");
        }
    }
    const int identity = lua_gettop(L);
    lua_pushstring(L, kRuntimeIdentityField);
    lua_pushnil(L);
    lua_rawset(L, mt);
    lua_pushvalue(L, mt);
    lua_pushvalue(L, identity);
    lua_rawset(L, families);
    pushBoundTable(L, &kBoundIdentitiesKey);
    lua_pushvalue(L, identity);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_remove(L, families);
}

// Pushes the object's userdata; returns whether it was made now.
bool pushIdentified(lua_State* L, void* object, const char* type) {
    if (!object || !type) {
        lua_pushnil(L);
        return false;
    }
    luaL_getmetatable(L, type);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return false;
    }
    const int mt = lua_gettop(L);
    pushIdentityOf(L, mt);
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    bool made = false;
    const BoundClass* boundClass = boundClassNamed(type);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *static_cast<BoundBox*>(lua_newuserdata(L, sizeof(BoundBox))) = BoundBox{object, boundClass, kBoundBoxMark};
        lua_pushvalue(L, mt);
        lua_setmetatable(L, -2);
        // No peer: the runtime stores the scripts' own fields of an object in a
        // table it makes when the first is set.
        lua_pushvalue(L, LUA_REGISTRYINDEX);
        lua_setfenv(L, -2);
        lua_pushlightuserdata(L, object);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
        made = true;
    } else if (BoundBox* box = boxOf(L, -1)) {
        // Seen before: a class derived from this one stays, anything else becomes this.
        if (!classDerives(L, box->type, boundClass)) {
            box->type = boundClass;
            lua_pushvalue(L, mt);
            lua_setmetatable(L, -2);
        }
    }
    lua_replace(L, mt);
    lua_settop(L, mt);
    return made;
}

// Whether the scripts own the object of the box at `index`, as an object of its class:
// the collector's (the runtime files the object's metatable when it takes it) or made
// by their `new` (filed here the same way). A view of another class at the same
// address (a rectangle's first corner) owns nothing.
bool scriptsOwn(lua_State* L, int index) {
    BoundBox* box = boxOf(L, index);
    if (!box || !box->object) return false;
    bool owned = false;
    lua_getfield(L, LUA_REGISTRYINDEX, kRuntimeOwnedTable);
    pushBoundTable(L, &kBoundMadeKey);
    for (int table = -2; table <= -1 && !owned; ++table) {
        if (!lua_istable(L, table)) continue;
        lua_pushlightuserdata(L, box->object);
        lua_rawget(L, table - 1);
        if (lua_istable(L, -1)) {
            const char* name = classNameOf(L, lua_gettop(L));
            owned = name && classDerives(L, box->type, boundClassNamed(name));
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return owned;
}

// The userdata on top (made by this push) keeps the one at `owner` alive, through its
// own table (where the runtime also keeps the fields scripts set on an object) under
// a key no script can write: a weak table would keep the owner for cycles after both
// are unreachable. The view is listed, weakly, for clearOrphanedViews.
void keepOwner(lua_State* L, int owner) {
    lua_createtable(L, 0, 1);
    lua_pushlightuserdata(L, &kBoundOwnerKey);
    lua_pushvalue(L, owner);
    lua_rawset(L, -3);
    lua_setfenv(L, -2);
    pushBoundTable(L, &kBoundViewsKey, "k");
    lua_pushvalue(L, -2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Whether the view at `index` lies in an object that has been freed or forgotten.
bool ownerCleared(lua_State* L, int index) {
    lua_getfenv(L, index);
    bool cleared = false;
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, &kBoundOwnerKey);
        lua_rawget(L, -2);
        BoundBox* owner = boxOf(L, -1);
        cleared = owner && !owner->object;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return cleared;
}

// The scripts no longer own the object, by either way.
void forgetOwnership(lua_State* L, void* object) {
    lua_getfield(L, LUA_REGISTRYINDEX, kRuntimeOwnedTable);
    pushBoundTable(L, &kBoundMadeKey);
    for (int table = -2; table <= -1; ++table) {
        if (!lua_istable(L, table)) continue;
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, table - 2);
    }
    lua_pop(L, 2);
}

// The userdata at `index` stops holding its object: it leaves its identity table, the
// ownership tables forget the object, and the box holds null.
void clearValue(lua_State* L, int index) {
    BoundBox* box = boxOf(L, index);
    if (!box || !box->object) return;
    void* object = box->object;
    if (lua_getmetatable(L, index)) {
        pushIdentityOf(L, lua_gettop(L));
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        if (lua_rawequal(L, -1, index)) {
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -4);
        }
        lua_pop(L, 3);
    }
    forgetOwnership(L, object);
    box->object = nullptr;
}

// Clears every view lying in a cleared object, and the views of those, until none is
// left: what lay inside a freed object goes with it.
void clearOrphanedViews(lua_State* L) {
    pushBoundTable(L, &kBoundViewsKey, "k");
    const int views = lua_gettop(L);
    for (bool cleared = true; cleared;) {
        cleared = false;
        lua_pushnil(L);
        while (lua_next(L, views) != 0) {
            lua_pop(L, 1);
            if (ownerCleared(L, lua_gettop(L))) {
                clearValue(L, lua_gettop(L));
                // Assigning nil to a present key keeps the walk valid.
                lua_pushvalue(L, -1);
                lua_pushnil(L);
                lua_rawset(L, views);
                cleared = true;
            }
        }
    }
    lua_pop(L, 1);
}

// A view is pushed under `type` for the method or field of the object at index 1.
void pushView(lua_State* L, void* object, const char* type, bool alwaysKeep) {
    const int top = lua_gettop(L);
    const bool made = pushIdentified(L, object, type);
    if (made && top >= 1 && boxOf(L, 1) && (alwaysKeep || scriptsOwn(L, 1))) keepOwner(L, 1);
}

int guardedCollector(lua_State* L) {
    BoundBox* box = boxOf(L, 1);
    if (!box || !box->object) return 0;
    // Called by the runtime's finaliser, or by a script that found the function in
    // the class table: only an object of this class that the scripts own goes.
    const char* type = classNameOf(L, lua_upvalueindex(2));
    if (!type || !classDerives(L, box->type, boundClassNamed(type)) || !scriptsOwn(L, 1)) return 0;
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
    clearValue(L, 1);
    return 0;
}

// The runtime's event functions sit in the class tables (an object's metatable is its
// class table, and the root classes share one metatable), where a script can find them
// and call them with anything, while they read the stack as Lua would have filled it.
// Each is guarded: it gets only what Lua itself would hand it, or the call is refused.
int refuseEvent(lua_State* L, const char* event) {
    return luaL_error(L, "%s: not for this value (it serves the bindings' own objects and classes)", event);
}

// Whether the value at `index` is a class table, which the runtime files in the
// registry under the table itself.
bool isClassTable(lua_State* L, int index) { return lua_istable(L, index) && classNameOf(L, index) != nullptr; }

// Calls the guarded original (upvalue 1) with the first `arguments` values.
int callOriginal(lua_State* L, int arguments, int results) {
    lua_settop(L, arguments);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, arguments, results);
    return results;
}

// The runtime's finaliser reads a box from whatever it is given.
int guardedFinaliser(lua_State* L) {
    BoundBox* box = boxOf(L, 1);
    if (!box || !box->object) return 0;
    return callOriginal(L, 1, 0);
}

// Pushes what the accessor table `field` (".get" or ".set") of the class table on top
// holds under the key at `key`, or nil.
void pushAccessor(lua_State* L, const char* field, int key) {
    lua_pushstring(L, field);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushvalue(L, key);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// Lua assigns an object's fields (a variable of its class, or one of the script's own)
// and a class table's missing keys through this. A class table's key is a static
// variable of the class or of a base, else a field of the class table's own. The
// runtime's walk handed the assignment to the metatable above the class's base, which
// handed the same class table back: under a class two levels deep the walk went round
// until the C stack ran out, and a collection that fell that deep could not run the
// finalisers (their calls count against the same limit).
int boundNewIndex(lua_State* L) {
    if (boxOf(L, 1)) return callOriginal(L, 3, 0);
    if (!isClassTable(L, 1)) return refuseEvent(L, "__newindex");
    lua_settop(L, 3);
    lua_pushvalue(L, 1);
    for (int depth = 0; depth < kMaxClassDepth && lua_istable(L, -1); ++depth) {
        pushAccessor(L, ".set", 2);
        if (lua_iscfunction(L, -1)) {
            // A static variable's setter reads the value second, as for a member.
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return 0;
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

// A class table called: its constructor for the collector.
int guardedCall(lua_State* L) {
    if (!isClassTable(L, 1)) return refuseEvent(L, "__call");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// +, -, *, / and the comparisons: the runtime takes the operator from the first
// operand's class, and Lua hands it two values.
int guardedOperator(lua_State* L) {
    if (!boxOf(L, 1)) return refuseEvent(L, "operator");
    return callOriginal(L, 2, 1);
}

// The method lookup of bound objects. The runtime's tries every key as a number
// first (an operator[]) and reads the object's own table (the fields scripts set on
// it) before its class; the methods come first here, each class up the family: its
// entry under the key, else its variable (an array field reads as a table standing
// for it). Then the object's own table, which cannot hide a method. Number keys and
// anything else go to the runtime's lookup, upvalue 1.
int boundIndex(lua_State* L) {
    // Lua asks here for the keys an object lacks, and a class table's metatable for the
    // keys the class table lacks; anything else is a script calling this itself.
    if (!boxOf(L, 1)) {
        if (!isClassTable(L, 1)) return refuseEvent(L, "__index");
        return callOriginal(L, 2, 1);
    }
    if (lua_type(L, 2) != LUA_TSTRING || !lua_getmetatable(L, 1)) return callOriginal(L, 2, 1);
    for (int depth = 0; depth < kMaxClassDepth; ++depth) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
        pushAccessor(L, ".get", 2);
        if (lua_iscfunction(L, -1)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 2);
            lua_call(L, 2, 1);
            return 1;
        }
        if (lua_istable(L, -1)) {
            // Holding the object itself keeps it alive as long as the table is.
            lua_createtable(L, 0, 1);
            lua_pushlightuserdata(L, &kBoundArrayKey);
            lua_pushvalue(L, 1);
            lua_rawset(L, -3);
            lua_insert(L, -2);
            lua_setmetatable(L, -2);
            return 1;
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_settop(L, 2);
    lua_getfenv(L, 1);
    if (lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

// Replaces the function under `field` of the table at `table` by `guard`, a closure
// over the original (and `extra`, when given, as its second upvalue). Nothing when the
// field holds no function or is guarded already.
void guardField(lua_State* L, int table, const char* field, lua_CFunction guard, int extra = 0) {
    lua_pushstring(L, field);
    lua_rawget(L, table);
    if (lua_isfunction(L, -1) && lua_tocfunction(L, -1) != guard) {
        if (extra) {
            lua_pushvalue(L, extra);
            lua_pushcclosure(L, guard, 2);
        } else {
            lua_pushcclosure(L, guard, 1);
        }
        lua_pushstring(L, field);
        lua_insert(L, -2);
        lua_rawset(L, table);
    } else {
        lua_pop(L, 1);
    }
}

// Lua compares two userdata with ==, < and <= only when both carry the same
// metamethod, and the runtime gives a class and its const form separate ones: a
// colour made by a script would never equal the read-only ColorI.Red.
void shareComparisons(lua_State* L, int constMt, const char* name) {
    if (std::strncmp(name, "const ", 6) != 0) return;
    luaL_getmetatable(L, name + 6);
    if (lua_istable(L, -1)) {
        static const char* const kComparisons[] = {"__eq", "__lt", "__le"};
        for (const char* event : kComparisons) {
            lua_pushstring(L, event);
            lua_pushstring(L, event);
            lua_rawget(L, -3);
            lua_rawset(L, constMt);
        }
    }
    lua_pop(L, 1);
}

// Guards every event function of the table at `mt` (a class table, or the metatable the
// root classes share). An array field's element events are its hand-written accessors
// (cmake/ToluaChecks.lua), which check the table they are given.
void sealEvents(lua_State* L, int mt) {
    lua_pushnil(L);
    while (lua_next(L, mt) != 0) {
        // Replacing the value of a present key keeps the walk valid.
        const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "";
        if (lua_isfunction(L, -1) && std::strncmp(key, "__", 2) == 0) {
            lua_CFunction guard = guardedOperator;
            if (std::strcmp(key, "__index") == 0) guard = boundIndex;
            if (std::strcmp(key, "__newindex") == 0) guard = boundNewIndex;
            if (std::strcmp(key, "__gc") == 0) guard = guardedFinaliser;
            if (std::strcmp(key, "__call") == 0) guard = guardedCall;
            guardField(L, mt, key, guard);
        }
        lua_pop(L, 1);
    }
}

void sealClass(lua_State* L, int mt) {
    pushIdentityOf(L, mt);
    lua_pop(L, 1);
    sealEvents(L, mt);
    guardField(L, mt, kCollectorField, guardedCollector, mt);
}

void trimRuntimeTable(lua_State* L) {
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        for (const char* escape : kRuntimeEscapes) {
            lua_pushnil(L);
            lua_setfield(L, -2, escape);
        }
    }
    lua_pop(L, 1);
}

}  // namespace

int isBoundObject(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
    const BoundBox* box = boxOf(L, lo);
    if (!box) return def && lua_gettop(L) < std::abs(lo) ? 1 : refuseObject(err, lo, type);
    if (!classDerives(L, box->type, boundClassOfLiteral(type))) return refuseObject(err, lo, type);
    return box->object ? 1 : refuseObject(err, lo, kLiveObject);
}

int isBoundPointer(lua_State* L, int lo, const char* type, int, tolua_Error* err) {
    const BoundBox* box = boxOf(L, lo);
    if (box ? classDerives(L, box->type, boundClassOfLiteral(type)) : lua_isnoneornil(L, lo)) return 1;
    return refuseObject(err, lo, type);
}

void* toBoundObject(lua_State* L, int lo, void* def) {
    if (const BoundBox* box = boxOf(L, lo)) return box->object;
    return lua_gettop(L) < std::abs(lo) ? def : nullptr;
}

void pushBoundUserType(lua_State* L, void* object, const char* type) { pushIdentified(L, object, type); }

void pushScriptMade(lua_State* L, void* object, const char* type) {
    pushIdentified(L, object, type);
    if (!object || !lua_getmetatable(L, -1)) return;
    pushBoundTable(L, &kBoundMadeKey);
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void pushViewOf(lua_State* L, void* object, const char* type) { pushView(L, object, type, true); }

void pushResultOf(lua_State* L, void* object, const char* type) { pushView(L, object, type, false); }

void pushFieldOf(lua_State* L, void* field, const char* type) {
    const BoundBox* self = boxOf(L, 1);
    const bool readOnly =
        self && self->type->name.compare(0, 6, "const ") == 0 && std::strncmp(type, "const ", 6) != 0;
    if (!readOnly) {
        pushView(L, field, type, true);
        return;
    }
    lua_pushfstring(L, "const %s", type);
    pushView(L, field, lua_tostring(L, -1), true);
    lua_remove(L, -2);
}

void* arrayFieldOwner(lua_State* L, int table, const char* type) {
    if (!lua_istable(L, table)) return nullptr;
    lua_pushlightuserdata(L, &kBoundArrayKey);
    lua_rawget(L, table);
    tolua_Error err;
    void* object = isBoundObject(L, lua_gettop(L), type, 0, &err) ? toBoundObject(L, lua_gettop(L), nullptr) : nullptr;
    lua_pop(L, 1);
    return object;
}

bool giveUpScriptObject(lua_State* L, int lo, bool releasable, const char* where) {
    BoundBox* box = boxOf(L, lo);
    if (!box || !box->object) return false;
    if (!releasable && !scriptsOwn(L, lo)) {
        luaL_error(L, "%s: the object belongs to native code, not to the scripts", where);
        return false;
    }
    clearValue(L, lo);
    clearOrphanedViews(L);
    return true;
}

void forgetBoundObjectIn(lua_State* L, void* object) {
    if (!L || !object) return;
    const int top = lua_gettop(L);
    bool cleared = false;
    pushBoundTable(L, &kBoundIdentitiesKey);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        if (BoundBox* box = boxOf(L, -1); box && box->object == object) {
            box->object = nullptr;
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -4);
            cleared = true;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    forgetOwnership(L, object);
    if (cleared) clearOrphanedViews(L);
}

void setBoundCollector(lua_State* L, const char* type, lua_CFunction collector) {
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        const int mt = lua_gettop(L);
        lua_pushstring(L, kCollectorField);
        lua_pushcfunction(L, collector);
        lua_pushvalue(L, mt);
        lua_pushcclosure(L, guardedCollector, 2);
        lua_rawset(L, mt);
    }
    lua_pop(L, 1);
}

void sealBoundClasses(lua_State* L) {
    const int top = lua_gettop(L);
    // Every table of this file exists before the registry walk, which must not add keys.
    pushClassRelations(L);
    pushBoundTable(L, &kBoundFamiliesKey);
    pushBoundTable(L, &kBoundIdentitiesKey);
    pushBoundTable(L, &kBoundMadeKey);
    pushBoundTable(L, &kBoundViewsKey, "k");
    pushBoundTable(L, &kBoundSealedKey);
    const int sealed = lua_gettop(L);
    // The runtime files each class's metatable in the registry under its type name,
    // and the name under the metatable.
    std::vector<std::string> constClasses;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            const char* name = lua_tostring(L, -2);
            const int mt = lua_gettop(L);
            lua_pushvalue(L, mt);
            lua_rawget(L, sealed);
            const bool done = !lua_isnil(L, -1);
            lua_pop(L, 1);
            const char* filed = classNameOf(L, mt);
            if (!done && filed && std::strcmp(filed, name) == 0 && std::strncmp(name, "tolua_", 6) != 0) {
                // Changing fields of other tables keeps the registry walk valid.
                sealClass(L, mt);
                if (std::strncmp(name, "const ", 6) == 0) constClasses.emplace_back(name);
                lua_pushvalue(L, mt);
                lua_pushboolean(L, 1);
                lua_rawset(L, sealed);
            }
        }
        lua_pop(L, 1);
    }
    // Every class's own events are guarded now: a read-only class takes its class's
    // comparisons.
    for (const std::string& name : constClasses) {
        luaL_getmetatable(L, name.c_str());
        shareComparisons(L, lua_gettop(L), name.c_str());
        lua_pop(L, 1);
    }
    luaL_getmetatable(L, kRuntimeCommonClass);
    if (lua_istable(L, -1)) sealEvents(L, lua_gettop(L));
    lua_pop(L, 1);
    trimRuntimeTable(L);
    lua_settop(L, top);
}

}  // namespace kestrel

// Every program linking a binding package resolves the runtime's push to this one
// (cmake/ToluaBindings.cmake), so that an adapter written by hand against the runtime
// makes the same checked objects as the generated ones.
extern "C" void __wrap_tolua_pushusertype(lua_State* L, void* value, const char* type) {
    kestrel::pushBoundUserType(L, value, type);
}
