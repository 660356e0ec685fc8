#include "Kestrel/src/script/BoundObjects.h"

#include "Kestrel/src/script/ScriptLimits.h"

#include <algorithm>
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
char kBoundRecordsKey;     // class table -> its record, its objects' metatable
char kBoundEventsKey;      // the event functions every record shares

constexpr const char* kRuntimeIdentityField = "tolua_ubox";
constexpr const char* kRuntimeOwnedTable = "tolua_gc";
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

void pushRecord(lua_State* L, int classTable);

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
        pushRecord(L, mt);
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
            pushRecord(L, mt);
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
// are unreachable. The view is listed, weakly, under its owner, for clearViewsOf.
void keepOwner(lua_State* L, int owner) {
    lua_createtable(L, 0, 1);
    lua_pushlightuserdata(L, &kBoundOwnerKey);
    lua_pushvalue(L, owner);
    lua_rawset(L, -3);
    lua_setfenv(L, -2);
    pushBoundTable(L, &kBoundViewsKey, "k");
    lua_pushvalue(L, owner);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        newWeakTable(L, "k");
        lua_pushvalue(L, owner);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_pushvalue(L, -3);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 2);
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
    // The object's metatable is its class's record; the identity table is filed under
    // the class table.
    if (lua_getmetatable(L, index)) {
        lua_rawgeti(L, -1, 1);
        lua_replace(L, -2);
        if (lua_istable(L, -1)) {
            pushIdentityOf(L, lua_gettop(L));
            lua_pushlightuserdata(L, object);
            lua_rawget(L, -2);
            if (lua_rawequal(L, -1, index)) {
                lua_pushlightuserdata(L, object);
                lua_pushnil(L);
                lua_rawset(L, -4);
            }
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
    }
    forgetOwnership(L, object);
    box->object = nullptr;
}

// Clears every view lying in the object of the userdata at `index` (just cleared),
// and the views of those, until none is left: what lay inside a freed object goes
// with it. Only that object's own views are walked, however many others are held.
void clearViewsOf(lua_State* L, int index) {
    const int top = lua_gettop(L);
    index = index < 0 ? top + 1 + index : index;
    pushBoundTable(L, &kBoundViewsKey, "k");
    const int views = lua_gettop(L);
    lua_createtable(L, 4, 0);
    const int queue = lua_gettop(L);
    lua_pushvalue(L, index);
    lua_rawseti(L, queue, 1);
    int queued = 1;
    for (int next = 1; next <= queued; ++next) {
        lua_rawgeti(L, queue, next);
        const int owner = lua_gettop(L);
        lua_pushvalue(L, owner);
        lua_rawget(L, views);
        if (lua_istable(L, -1)) {
            const int set = lua_gettop(L);
            lua_pushvalue(L, owner);
            lua_pushnil(L);
            lua_rawset(L, views);
            lua_pushnil(L);
            while (lua_next(L, set) != 0) {
                lua_pop(L, 1);
                BoundBox* box = boxOf(L, -1);
                if (box && box->object) {
                    clearValue(L, lua_gettop(L));
                    lua_pushvalue(L, -1);
                    lua_rawseti(L, queue, ++queued);
                }
            }
        }
        lua_settop(L, queue);
    }
    lua_settop(L, top);
}

// A view is pushed under `type` for the method or field of the object at index 1.
void pushView(lua_State* L, void* object, const char* type, bool alwaysKeep) {
    const int top = lua_gettop(L);
    const bool made = pushIdentified(L, object, type);
    if (made && top >= 1 && boxOf(L, 1) && (alwaysKeep || scriptsOwn(L, 1))) keepOwner(L, 1);
}

// ---- the records ------------------------------------------------------------------------
// The runtime keeps what it reads (accessor tables, constructor call, collector,
// operators, event functions, identity table) in the class tables, which are its
// objects' metatables and which scripts reach (`kestrel.Vector2F`): a script could
// read, replace or remove any of it, the collector included, whose absence has the
// runtime free() an object made with `new`. Sealing moves all of it into a record
// per class that no script can reach, and the record becomes the objects' metatable:
// its events are ours, its __metatable answers getmetatable with the class table,
// and the class table keeps only methods, static functions, constants and whatever
// scripts store in it. The class tables themselves get a metatable of ours (their
// static variables, their base classes, their constructor call), hidden the same way.
//
// A record: [1] its class table, [2] the record of its base class (nil for a root),
// the runtime's entries under their own names (".get", ".set", ".geti", ".seti",
// ".call", ".collector", ".add", ...) and the objects' events.

constexpr int kRecordClass = 1;
constexpr int kRecordBase = 2;
// The field of a class table's metatable that holds its record.
constexpr int kClassMetaRecord = 1;
constexpr const char* kArithmetic[][2] = {{"__add", ".add"}, {"__sub", ".sub"}, {"__mul", ".mul"}, {"__div", ".div"},
                                          {"__unm", ".sub"}};
constexpr const char* kComparisons[][2] = {{"__eq", ".eq"}, {"__lt", ".lt"}, {"__le", ".le"}};

// Whether the class table's key is one of the runtime's: what its event functions read
// (accessor tables, operator[], the constructor call, the collector, the operators),
// an event (two underscores), or its identity table. Other names with a dot are
// methods (a conversion operator, ".unsigned int") and stay.
bool isRuntimeKey(lua_State* L, int key) {
    static const char* const kRead[] = {".get", ".set", ".geti", ".seti", ".call", ".collector", ".add",
                                        ".sub", ".mul",  ".div", ".eq",   ".lt",   ".le"};
    if (lua_type(L, key) != LUA_TSTRING) return false;
    const char* name = lua_tostring(L, key);
    if (std::strncmp(name, "__", 2) == 0 || std::strcmp(name, kRuntimeIdentityField) == 0) return true;
    for (const char* read : kRead) {
        if (std::strcmp(name, read) == 0) return true;
    }
    return false;
}

// Pushes what the table on top holds under `field`, and in the table found there
// under the key at `key`; nil when either is missing.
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

// Replaces the record on top by its base's (nil at a root).
void toBaseRecord(lua_State* L) {
    lua_rawgeti(L, -1, kRecordBase);
    lua_remove(L, -2);
}

// The member named at 2 of the class table that the record on the top of the stack
// stands for, pushed when the class has it (true); otherwise the stack as it was.
bool pushClassMember(lua_State* L) {
    lua_rawgeti(L, -1, kRecordClass);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) return true;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return false;
}

// Replaces the record on top by the function its class, or the nearest base that has
// one, keeps under `name` (an operator, operator[], the collector), or by nil.
void toFamilyFunction(lua_State* L, const char* name) {
    for (int depth = 0; depth < kMaxClassDepth && lua_istable(L, -1); ++depth) {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        if (lua_isfunction(L, -1)) {
            lua_remove(L, -2);
            return;
        }
        lua_pop(L, 1);
        toBaseRecord(L);
    }
    lua_pop(L, 1);
    lua_pushnil(L);
}

// Pushes the function `name` of the family of the bound object at index 1, as
// toFamilyFunction; false (nothing pushed) when there is none or no bound object.
bool pushObjectFunction(lua_State* L, const char* name) {
    if (!boxOf(L, 1) || !lua_getmetatable(L, 1)) return false;
    toFamilyFunction(L, name);
    if (lua_isfunction(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

// Calls the function on top with the first `arguments` values of the stack.
int callWithFirst(lua_State* L, int arguments, int results) {
    for (int i = 1; i <= arguments; ++i) lua_pushvalue(L, i);
    lua_call(L, arguments, results);
    return results;
}

// The object's own table, where the runtime keeps the fields scripts set on it: pushed
// (made when `make` and it has none) and true, or nothing and false.
bool pushOwnTable(lua_State* L, int object, bool make) {
    lua_getfenv(L, object);
    if (lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX)) return true;
    lua_pop(L, 1);
    if (!make) return false;
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfenv(L, object);
    return true;
}

// Lua asks here for the keys an object lacks. A text key: each class up the family,
// its method (the class table's entry), else its variable (an array field reads as a
// table standing for it). A number key: its class's operator[]. Then the object's own
// table, the fields the scripts set on it, which cannot hide a method.
int objectIndex(lua_State* L) {
    lua_settop(L, 2);
    if (lua_type(L, 2) == LUA_TNUMBER && pushObjectFunction(L, ".geti")) return callWithFirst(L, 2, 1);
    if (lua_type(L, 2) == LUA_TSTRING && boxOf(L, 1) && lua_getmetatable(L, 1)) {
        for (int depth = 0; depth < kMaxClassDepth && lua_istable(L, -1); ++depth) {
            if (pushClassMember(L)) return 1;
            pushAccessor(L, ".get", 2);
            if (lua_iscfunction(L, -1)) return callWithFirst(L, 2, 1);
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
            toBaseRecord(L);
        }
        lua_settop(L, 2);
    }
    if (!boxOf(L, 1) || !pushOwnTable(L, 1, false)) return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

// Lua assigns an object's missing keys through this: a variable of its class (or its
// operator[] for a number key), else a field of the object's own table.
// The setter of the variable named at 2 in the record on the top of the stack or in
// one of its base classes' records, called with the object or class at 1 and the value
// at 3; false when no class of the family has one.
bool setThroughFamily(lua_State* L) {
    for (int depth = 0; depth < kMaxClassDepth && lua_istable(L, -1); ++depth) {
        pushAccessor(L, ".set", 2);
        if (lua_iscfunction(L, -1)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return true;
        }
        lua_pop(L, 1);
        toBaseRecord(L);
    }
    return false;
}

int objectNewIndex(lua_State* L) {
    lua_settop(L, 3);
    if (!boxOf(L, 1)) return 0;
    if (lua_type(L, 2) == LUA_TNUMBER && pushObjectFunction(L, ".seti")) return callWithFirst(L, 3, 0);
    if (lua_type(L, 2) == LUA_TSTRING && lua_getmetatable(L, 1)) {
        if (setThroughFamily(L)) return 0;
        lua_settop(L, 3);
    }
    pushOwnTable(L, 1, true);
    lua_insert(L, 2);
    lua_rawset(L, 2);
    return 0;
}

// The finaliser of every bound object: only an object the scripts own is freed, by
// the collector of its class (or of the nearest base that has one) read from the
// records, never by a default: memory made with `new` goes only with `delete`. The
// collector is called as a plain function, counting no nested call.
int objectFinaliser(lua_State* L) {
    lua_settop(L, 1);
    BoundBox* box = boxOf(L, 1);
    if (!box || !box->object || !scriptsOwn(L, 1) || !pushObjectFunction(L, ".collector")) return 0;
    const lua_CFunction collector = lua_tocfunction(L, -1);
    lua_settop(L, 1);
    if (!collector) return 0;
    void* object = box->object;
    collector(L);
    lua_settop(L, 1);
    clearValue(L, 1);
    releaseCollectedCharge(L, object);
    return 0;
}

// +, -, * and /: the operator of the first operand's class (upvalue 1 names it).
// Unary minus (upvalue 2 true) is the class's `-` with one operand.
int objectArithmetic(lua_State* L) {
    lua_settop(L, 2);
    if (!pushObjectFunction(L, lua_tostring(L, lua_upvalueindex(1)))) {
        return luaL_error(L, "Attempt to perform operation on an invalid operand");
    }
    return callWithFirst(L, lua_toboolean(L, lua_upvalueindex(2)) ? 1 : 2, 1);
}

// ==, < and <=: Lua calls them only for two objects sharing the event function, which
// a class shares with its read-only form alone. Without the class's == they are
// different objects.
int objectComparison(lua_State* L) {
    lua_settop(L, 2);
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    if (pushObjectFunction(L, name)) return callWithFirst(L, 2, 1);
    if (std::strcmp(name, ".eq") != 0) return luaL_error(L, "Attempt to perform operation on an invalid operand");
    lua_pushboolean(L, lua_rawequal(L, 1, 2));
    return 1;
}

// A class table's missing keys: a static variable of the class (its getter takes no
// object), then each base's entries and static variables.
int classIndex(lua_State* L) {
    lua_settop(L, 2);
    if (!lua_getmetatable(L, 1)) return 0;
    lua_rawgeti(L, -1, kClassMetaRecord);
    lua_remove(L, -2);
    for (int depth = 0; depth < kMaxClassDepth && lua_istable(L, -1); ++depth) {
        if (depth > 0 && pushClassMember(L)) return 1;
        pushAccessor(L, ".get", 2);
        if (lua_iscfunction(L, -1)) {
            lua_call(L, 0, 1);
            return 1;
        }
        lua_pop(L, 1);
        toBaseRecord(L);
    }
    return 0;
}

// Assignments of a class table's missing keys: a static variable's setter of the
// class or of a base (it reads the value second, as for a member), else a field of
// the class table's own. (The runtime's walk handed such an assignment to the
// metatable above the class's base, which handed the same class table back: under a
// class two levels deep it went round until the C stack ran out.)
int classNewIndex(lua_State* L) {
    lua_settop(L, 3);
    if (lua_getmetatable(L, 1)) {
        lua_rawgeti(L, -1, kClassMetaRecord);
        lua_remove(L, -2);
        if (setThroughFamily(L)) return 0;
    }
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

// A class table called: its constructor for the collector (the class's own only).
int classCall(lua_State* L) {
    if (lua_getmetatable(L, 1)) {
        lua_rawgeti(L, -1, kClassMetaRecord);
        if (lua_istable(L, -1)) {
            lua_pushliteral(L, ".call");
            lua_rawget(L, -2);
            if (lua_isfunction(L, -1)) {
                lua_replace(L, -3);
                lua_pop(L, 1);
                lua_insert(L, 1);
                lua_call(L, lua_gettop(L) - 1, 1);
                return 1;
            }
        }
    }
    return luaL_error(L, "Attempt to call a non-callable object.");
}

// Pushes the event function `name` of the state, one closure for every class (made
// once): the shared ones are in a table kept in the registry.
void pushSharedEvent(lua_State* L, const char* name, lua_CFunction function, const char* upvalue = nullptr) {
    pushBoundTable(L, &kBoundEventsKey);
    lua_getfield(L, -1, name);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        if (upvalue) {
            lua_pushstring(L, upvalue);
            lua_pushboolean(L, std::strcmp(name, "__unm") == 0);
            lua_pushcclosure(L, function, 2);
        } else {
            lua_pushcfunction(L, function);
        }
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, name);
    }
    lua_remove(L, -2);
}

// Pushes the record of the class table at `classTable`, made now if it has none.
void pushRecord(lua_State* L, int classTable) {
    pushBoundTable(L, &kBoundRecordsKey);
    lua_pushvalue(L, classTable);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    const int records = lua_gettop(L);
    lua_createtable(L, 2, 16);
    const int record = lua_gettop(L);
    lua_pushvalue(L, classTable);
    lua_rawseti(L, record, kRecordClass);
    lua_pushvalue(L, classTable);
    lua_setfield(L, record, "__metatable");
    pushSharedEvent(L, "__index", objectIndex);
    lua_setfield(L, record, "__index");
    pushSharedEvent(L, "__newindex", objectNewIndex);
    lua_setfield(L, record, "__newindex");
    pushSharedEvent(L, "__gc", objectFinaliser);
    lua_setfield(L, record, "__gc");
    for (const auto& event : kArithmetic) {
        pushSharedEvent(L, event[0], objectArithmetic, event[1]);
        lua_setfield(L, record, event[0]);
    }
    // A class and its read-only form compare with each other (a colour a script made
    // equals the read-only ColorI.Red), and with no other class: their comparisons
    // are one closure, made for whichever of the two comes first.
    const char* name = classNameOf(L, classTable);
    bool shared = false;
    if (name) {
        const std::string partner = std::strncmp(name, "const ", 6) == 0 ? std::string(name + 6) : "const " + std::string(name);
        luaL_getmetatable(L, partner.c_str());
        if (lua_istable(L, -1)) {
            lua_rawget(L, records);
            if (lua_istable(L, -1)) {
                for (const auto& event : kComparisons) {
                    lua_getfield(L, -1, event[0]);
                    lua_setfield(L, record, event[0]);
                }
                shared = true;
            }
        }
        lua_pop(L, 1);
        // The runtime names an object's type by its metatable.
        lua_pushvalue(L, record);
        lua_pushstring(L, name);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    if (!shared) {
        for (const auto& event : kComparisons) {
            lua_pushstring(L, event[1]);
            lua_pushcclosure(L, objectComparison, 1);
            lua_setfield(L, record, event[0]);
        }
    }
    lua_pushvalue(L, classTable);
    lua_pushvalue(L, record);
    lua_rawset(L, records);
    lua_remove(L, records);
}

// Whether the class table at `mt` has a record (sealed, or pushed).
bool hasRecord(lua_State* L, int mt) {
    pushBoundTable(L, &kBoundRecordsKey);
    lua_pushvalue(L, mt);
    lua_rawget(L, -2);
    const bool has = lua_istable(L, -1);
    lua_pop(L, 2);
    return has;
}

// An array field's element accessors are a table that is its own metatable (and the
// metatable of the tables standing for the field): getmetatable tells nothing of it.
// Written raw: an ordinary write would reach the accessors.
void hideMetatable(lua_State* L, int table) {
    lua_pushliteral(L, "__metatable");
    lua_pushboolean(L, 0);
    lua_rawset(L, table);
}

// Moves the runtime's entries of the class table at `mt` into its record (at
// `record`): accessor tables are merged into the record's; events and the identity
// table go (the record's events are ours, the identity table is kept apart).
void moveRuntimeEntries(lua_State* L, int mt, int record) {
    std::vector<std::string> keys;
    lua_pushnil(L);
    while (lua_next(L, mt) != 0) {
        lua_pop(L, 1);
        if (isRuntimeKey(L, -1)) keys.emplace_back(lua_tostring(L, -1));
    }
    for (const std::string& key : keys) {
        lua_pushstring(L, key.c_str());
        lua_rawget(L, mt);
        if (key[0] == '.') {
            lua_getfield(L, record, key.c_str());
            if (lua_istable(L, -1) && lua_istable(L, -2)) {
                // A table of accessors: its entries join the record's, and an array
                // field's element accessors tell getmetatable nothing.
                lua_pushnil(L);
                while (lua_next(L, -3) != 0) {
                    if (lua_istable(L, -1)) hideMetatable(L, lua_gettop(L));
                    lua_pushvalue(L, -2);
                    lua_insert(L, -2);
                    lua_rawset(L, -4);
                }
                lua_pop(L, 2);
            } else {
                lua_pop(L, 1);
                if (lua_istable(L, -1)) {
                    lua_pushnil(L);
                    while (lua_next(L, -2) != 0) {
                        if (lua_istable(L, -1)) hideMetatable(L, lua_gettop(L));
                        lua_pop(L, 1);
                    }
                }
                lua_setfield(L, record, key.c_str());
            }
        } else {
            lua_pop(L, 1);
        }
        lua_pushstring(L, key.c_str());
        lua_pushnil(L);
        lua_rawset(L, mt);
    }
}

// Seals the class table at `mt`: its runtime entries go to its record, its base is
// the class its metatable was, and its metatable is ours from now on.
void sealClass(lua_State* L, int mt) {
    // The identity table of its family, found through the runtime's metatables.
    pushIdentityOf(L, mt);
    lua_pop(L, 1);
    pushRecord(L, mt);
    const int record = lua_gettop(L);
    moveRuntimeEntries(L, mt, record);
    // The base: the class table the runtime made the metatable (a read-only class's
    // is its class).
    lua_pushboolean(L, 0);  // what getmetatable tells of a root class table
    if (lua_getmetatable(L, mt)) {
        const int base = lua_gettop(L);
        const char* name = classNameOf(L, base);
        if (name && std::strncmp(name, "tolua_", 6) != 0) {
            pushRecord(L, base);
            lua_rawseti(L, record, kRecordBase);
            lua_replace(L, base - 1);
        } else {
            lua_pop(L, 1);
        }
    }
    const int told = lua_gettop(L);
    lua_createtable(L, 1, 4);
    lua_pushvalue(L, record);
    lua_rawseti(L, -2, kClassMetaRecord);
    lua_pushvalue(L, told);
    lua_setfield(L, -2, "__metatable");
    pushSharedEvent(L, "class __index", classIndex);
    lua_setfield(L, -2, "__index");
    pushSharedEvent(L, "class __newindex", classNewIndex);
    lua_setfield(L, -2, "__newindex");
    pushSharedEvent(L, "class __call", classCall);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, mt);
    lua_settop(L, record - 1);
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

// ---- a bound call ---------------------------------------------------------------------
namespace {

// A unit of the budget is about an instruction's time (2 to 3 ns). Bytes of text a
// unit pays for, copied or compared, as the scripts' own allocations; and units a
// byte hashed costs (MD5 takes about 10 ns a byte).
constexpr size_t kTextBytesPerUnit = 16;
constexpr size_t kHashUnitsPerByte = 4;

// The push refused in the running adapter (there is one at a time: nothing runs
// between an adapter's pushes and its end).
struct RefusedPush {
    lua_State* state = nullptr;
    size_t bytes = 0;
};
thread_local RefusedPush tRefused;


size_t textArgumentBytes(lua_State* L) {
    size_t bytes = 0;
    for (int i = lua_gettop(L); i >= 1; --i) {
        if (lua_type(L, i) == LUA_TSTRING) bytes += lua_objlen(L, i);
    }
    return bytes;
}

}  // namespace

// Texts from this long on are worth reading the program's memory for before the bound
// function may keep a copy (a read costs what copying a few kilobytes does).
constexpr size_t kTextBytesMeasured = size_t{1} << 20;

void chargeBoundArguments(lua_State* L) {
    const size_t bytes = textArgumentBytes(L);
    if (bytes >= kTextBytesPerUnit) chargeScriptWork(L, bytes / kTextBytesPerUnit);
    // A function given texts may keep them (a setter, a name, a setting): refused while
    // the program's memory is past its ceiling.
    if (chargesNativeForScripts(L) &&
        (programMemoryOverCeiling() || (bytes >= kTextBytesMeasured && programMemoryOverCeiling(true, true)))) {
        lua_Debug ar;
        const char* name = lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name ? ar.name : "?";
        raiseMemoryCeiling(L, name);
    }
}

void chargeHashedArguments(lua_State* L) { chargeScriptWork(L, textArgumentBytes(L) * kHashUnitsPerByte); }

bool addHashingWork(lua_State* L, size_t bytes) { return addScriptWork(L, bytes * kHashUnitsPerByte); }

const char* toBoundText(lua_State* L, int index, const char* def) {
    if (lua_gettop(L) < std::abs(index)) return def;
    NativeAllocationScope native(L);
    return lua_tostring(L, index);
}

void pushBoundText(lua_State* L, const char* text) {
    if (!text) {
        lua_pushnil(L);
        return;
    }
    const size_t length = std::strlen(text);
    if (!admitBoundText(L, length)) {
        lua_pushnil(L);
        return;
    }
    addScriptWork(L, length / kTextBytesPerUnit);
    NativeAllocationScope native(L);
    lua_pushlstring(L, text, length);
}

bool admitBoundText(lua_State* L, size_t length) {
    // The string's header and the string table's growth besides its bytes.
    constexpr size_t kStringOverhead = 64;
    if (makeScriptRoom(L, length + kStringOverhead)) return true;
    tRefused = RefusedPush{L, length};
    askAtNextBoundCallEnd();
    return false;
}

int finishBoundCall(lua_State* L, int results, const char* where) {
    const RefusedPush refused = tRefused.state == L ? tRefused : RefusedPush{};
    if (refused.state) tRefused = RefusedPush{};
    if (!boundCallEndHolds(L)) return raiseBudgetError(L);
    // Nothing left to raise on this thread: the next bound calls end without asking.
    tBoundCallsUntilCheck = tRefused.state ? 0 : kBoundCallsBetweenChecks;
    if (!refused.state) return results;
    // The message itself is never refused: the cap would replace it with its own.
    NativeAllocationScope::enter(L);
    luaL_where(L, 1);
    lua_pushfstring(L, "%s: a result of %d bytes refused: past the scripts' memory cap", where,
                    static_cast<int>(std::min<size_t>(refused.bytes, INT32_MAX)));
    lua_concat(L, 2);
    NativeAllocationScope::leave(L);
    return lua_error(L);
}

void raiseMemoryCeiling(lua_State* L, const char* where) {
    NativeAllocationScope::enter(L);
    luaL_where(L, 1);
    lua_pushfstring(L, "%s: not enough memory: the program's memory is past its ceiling of %d MiB", where,
                    static_cast<int>(std::min<size_t>(programMemoryCeiling() >> 20, INT32_MAX)));
    lua_concat(L, 2);
    NativeAllocationScope::leave(L);
    lua_error(L);
    std::abort();  // lua_error does not return
}

void raiseNativeRefused(lua_State* L, size_t bytes, const char* where) {
    if (programMemoryOverCeiling()) raiseMemoryCeiling(L, where);
    // The message itself is never refused: the cap would replace it with its own.
    NativeAllocationScope::enter(L);
    luaL_where(L, 1);
    lua_pushfstring(L, "%s: not enough memory: native objects of %d bytes refused: past the scripts' memory cap",
                    where, static_cast<int>(std::min<size_t>(bytes, INT32_MAX)));
    lua_concat(L, 2);
    NativeAllocationScope::leave(L);
    lua_error(L);
    std::abort();  // lua_error does not return
}

void registerBoundCollector(lua_State* L, int index) {
    NativeAllocationScope native(L);
    tolua_register_gc(L, index);
}

void pushBoundUserType(lua_State* L, void* object, const char* type) {
    NativeAllocationScope native(L);
    pushIdentified(L, object, type);
}

void pushScriptMade(lua_State* L, void* object, const char* type) {
    NativeAllocationScope native(L);
    pushIdentified(L, object, type);
    if (!object || !lua_getmetatable(L, -1)) return;
    pushBoundTable(L, &kBoundMadeKey);
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void pushViewOf(lua_State* L, void* object, const char* type) {
    NativeAllocationScope native(L);
    pushView(L, object, type, true);
}

void pushResultOf(lua_State* L, void* object, const char* type) {
    NativeAllocationScope native(L);
    pushView(L, object, type, false);
}

void pushFieldOf(lua_State* L, void* field, const char* type) {
    NativeAllocationScope native(L);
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
    // What the clearing allocates is the binding's, never refused for the cap: a Lua
    // error here would leave the object neither held nor freed.
    NativeAllocationScope native(L);
    // The adapter frees it next.
    releaseCollectedCharge(L, box->object);
    clearValue(L, lo);
    clearViewsOf(L, lo);
    return true;
}

void forgetBoundObjectIn(lua_State* L, void* object) {
    if (!L || !object) return;
    // It is being freed: what it was charged for the scripts comes back.
    releaseNativeCharge(L, object);
    const int top = lua_gettop(L);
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
            clearViewsOf(L, -1);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    forgetOwnership(L, object);
}

void setBoundCollector(lua_State* L, const char* type, lua_CFunction collector) {
    // The read-only form too, as the runtime gives both its collector.
    const std::string names[] = {type, std::string("const ") + type};
    for (const std::string& name : names) {
        luaL_getmetatable(L, name.c_str());
        if (lua_istable(L, -1)) {
            pushRecord(L, lua_gettop(L));
            lua_pushcfunction(L, collector);
            lua_setfield(L, -2, ".collector");
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}

bool pushRuntimeEntries(lua_State* L, int classTable) {
    if (!lua_istable(L, classTable) || !hasRecord(L, classTable)) return false;
    pushRecord(L, classTable);
    const int record = lua_gettop(L);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, record) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_tostring(L, -2)[0] == '.') {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_remove(L, record);
    return true;
}

void sealBoundClasses(lua_State* L) {
    const int top = lua_gettop(L);
    pushClassRelations(L);
    pushBoundTable(L, &kBoundFamiliesKey);
    pushBoundTable(L, &kBoundIdentitiesKey);
    pushBoundTable(L, &kBoundMadeKey);
    pushBoundTable(L, &kBoundViewsKey, "k");
    pushBoundTable(L, &kBoundRecordsKey);
    pushBoundTable(L, &kBoundEventsKey);
    pushBoundTable(L, &kBoundSealedKey);
    const int sealed = lua_gettop(L);
    // The runtime files each class table in the registry under its type name, and the
    // name under the table. Sealing adds registry keys: the names are gathered first.
    std::vector<std::string> names;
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
                names.emplace_back(name);
            }
        }
        lua_pop(L, 1);
    }
    for (const std::string& name : names) {
        luaL_getmetatable(L, name.c_str());
        const int mt = lua_gettop(L);
        sealClass(L, mt);
        lua_pushvalue(L, mt);
        lua_pushboolean(L, 1);
        lua_rawset(L, sealed);
        lua_pop(L, 1);
    }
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
