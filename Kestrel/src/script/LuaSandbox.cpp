#include "Kestrel/src/script/LuaSandbox.h"

#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <lua-cjson.h>
}

#include "Kestrel/src/script/LuaPatterns.h"
#include "Kestrel/src/script/ScriptLimits.h"
#include "wren/platform/Clock.h"

namespace kestrel {
namespace {

constexpr const char* kRefusedMessage = "precompiled chunks are not loaded";

// Loops of the libraries that run no instruction are charged for what they do: the
// instruction count alone would let one line run for hours. A unit is about an
// instruction's time (2 to 3 ns); an element moved (a read and a write of the table)
// takes about 15 ns, an item joined about 25.
constexpr size_t kUnitsPerElementMoved = 8;
constexpr int kUnitsPerItemJoined = 10;
// Bytes of the state a collection walks for a unit, as the scripts' allocations are
// charged; units a byte of source compiled costs (the compiler takes a few ns a byte).
constexpr size_t kBytesPerUnitWalked = 16;
constexpr size_t kUnitsPerSourceByte = 2;
// Items walked between two charges.
constexpr int kItemsPerCharge = 64;
// Units a byte of text built a byte at a time costs (string.rep, upper: 2 to 6 ns),
// and the extra units of a number turned into text (about 150 ns).
constexpr double kUnitsPerByteBuilt = 1;
constexpr int kUnitsPerNumberText = 50;

// loadstring(source [, chunkname])
int safeLoadString(lua_State* L) {
    size_t length = 0;
    const char* source = luaL_checklstring(L, 1, &length);
    const char* chunkName = luaL_optstring(L, 2, source);
    chargeScriptWork(L, length * kUnitsPerSourceByte);
    if (loadSourceBuffer(L, source, length, chunkName) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// load(reader [, chunkname]) as Lua 5.1's: the reader runs inside the protected
// load, so a reader that raises, or returns what is not a string, makes load return
// nil and the message. The first byte of the chunk is checked before anything is
// compiled.
struct ChunkReader {
    lua_State* L;
    const char* chunkName;
    bool first;
};

// The reader's last piece stays in slot 3 while the parser reads it (as 5.1 keeps it).
const char* readChunkPiece(lua_State* L, void* data, size_t* size) {
    auto* reader = static_cast<ChunkReader*>(data);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    const char* piece = lua_tolstring(L, 3, size);
    chargeScriptWork(L, *size * kUnitsPerSourceByte);
    if (reader->first && *size > 0) {
        reader->first = false;
        if (isPrecompiledChunk(piece, *size)) {
            lua_pushfstring(L, "%s: %s", reader->chunkName, kRefusedMessage);
            lua_error(L);
        }
    }
    return piece;
}

int safeLoad(lua_State* L) {
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 3);
    ChunkReader reader{L, chunkName, true};
    const int status = lua_load(L, readChunkPiece, &reader, chunkName);
    if (status == 0) return 1;
    // The reader met the budget's error: load does not catch it.
    if (scriptBudgetSpent(L)) return lua_error(L);
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// ---- the bounds (ScriptLimits.h) in the libraries ----------------------------------------
// A call past its budget is stopped however the script catches errors: pcall, xpcall
// and coroutine.resume hand the budget's error on instead of returning it.

// pcall(f, ...)
int boundedPcall(lua_State* L) {
    luaL_checkany(L, 1);
    lua_State* running = exchangeScriptThread(L, L);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    exchangeScriptThread(L, running);
    if (status != 0 && scriptBudgetSpent(L)) return lua_error(L);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

// xpcall(f, handler)
int boundedXpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_insert(L, 1);
    lua_State* running = exchangeScriptThread(L, L);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    exchangeScriptThread(L, running);
    if (status != 0 && scriptBudgetSpent(L)) return lua_error(L);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// Runs the library's own function (upvalue 1) in this C function's own call, as if
// the script had called it: its errors name it and the script's line as 5.1's do
// ("x.lua:7: bad argument #1 to 'insert'"), and it takes no C level of its own (a
// nested coroutine.resume reaches 5.1's depth). The functions wrapped use no upvalue.
int callLibraryFunction(lua_State* L) { return lua_tocfunction(L, lua_upvalueindex(1))(L); }

// coroutine.resume(co, ...): while the coroutine runs, work charged outside an
// instruction stops it rather than its resumer.
int boundedResume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    lua_State* before = co ? exchangeScriptThread(L, co) : nullptr;
    const int results = callLibraryFunction(L);
    if (co) exchangeScriptThread(L, before);
    if (results >= 2 && lua_type(L, -results) == LUA_TBOOLEAN && !lua_toboolean(L, -results) &&
        scriptBudgetSpent(L)) {
        return lua_error(L);
    }
    return results;
}

// The function coroutine.wrap makes, around the library's own (upvalue 2), which
// reads its coroutine from upvalue 1 as it would from its own.
int boundedWrapped(lua_State* L) {
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    lua_State* before = exchangeScriptThread(L, co);
    // An error raised here leaves the exchange to the protected call that catches it.
    const int results = lua_tocfunction(L, lua_upvalueindex(2))(L);
    exchangeScriptThread(L, before);
    return results;
}

// coroutine.wrap(f)
int boundedWrap(lua_State* L) {
    const int results = callLibraryFunction(L);
    if (results != 1 || !lua_iscfunction(L, -1) || !lua_getupvalue(L, -1, 1)) return results;
    if (!lua_isthread(L, -1)) {
        lua_pop(L, 1);
        return results;
    }
    lua_pushcfunction(L, lua_tocfunction(L, -2));
    lua_pushcclosure(L, boundedWrapped, 2);
    return 1;
}

// Loops of the libraries that run no instruction are charged (the rates above).
size_t builtBytesUnits(double bytes) {
    const double units = bytes * kUnitsPerByteBuilt;
    return units >= 1e18 ? size_t{1} << 60 : static_cast<size_t>(units);
}

size_t tableLength(lua_State* L) { return lua_istable(L, 1) ? lua_objlen(L, 1) : 0; }

// string.rep(s, n): an empty text repeated loops n times to make nothing.
int boundedRep(lua_State* L) {
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    const lua_Number times = luaL_checknumber(L, 2);
    if (length == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    // The text is built a byte at a time: charged before it is built.
    if (times > 0) chargeScriptWork(L, builtBytesUnits(static_cast<double>(length) * times));
    return callLibraryFunction(L);
}

// string.upper, lower, reverse and format build their texts a byte at a time from
// the texts they are given.
int boundedByteBuilder(lua_State* L) {
    double bytes = 0;
    for (int i = lua_gettop(L); i >= 1; --i) {
        if (lua_type(L, i) == LUA_TSTRING) bytes += static_cast<double>(lua_objlen(L, i));
    }
    chargeScriptWork(L, builtBytesUnits(bytes));
    return callLibraryFunction(L);
}

// os.date(format [, time]): strftime runs once for each conversion (up to about a
// microsecond), and the text is built a byte at a time: charged by the format before
// anything runs, so that a call stopped at the memory cap has paid for its work.
constexpr size_t kUnitsPerDateConversion = 400;

// The engine's wall clock, in whole seconds, as the rest of the program reads it (the
// tests run the whole program on a clock of their own); false when it cannot be read.
bool engineSeconds(lua_Number& seconds) {
    wren::TimeValue now;
    if (!wren::getClock()->now(now)) return false;
    seconds = static_cast<lua_Number>(now.seconds);
    return true;
}

// os.time() is the engine's clock; given a date it is the library's own.
int engineTime(lua_State* L) {
    lua_Number seconds = 0;
    if (lua_isnoneornil(L, 1) && engineSeconds(seconds)) {
        lua_pushnumber(L, seconds);
        return 1;
    }
    return callLibraryFunction(L);
}

int boundedDate(lua_State* L) {
    // Without a time, the date of the engine's clock.
    lua_Number seconds = 0;
    if (lua_isnoneornil(L, 2) && engineSeconds(seconds)) {
        lua_settop(L, 1);
        lua_pushnumber(L, seconds);
    }
    size_t length = 0;
    const char* format = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &length) : nullptr;
    const size_t conversions = format ? static_cast<size_t>(std::count(format, format + length, '%')) : 0;
    chargeScriptWork(L, length + conversions * kUnitsPerDateConversion);
    return callLibraryFunction(L);
}

// table.insert(t, [pos,] v) moves every element from pos to the end up by one, for
// any pos below the end (5.1 takes pos as an int and shifts from it, below 1 too);
// table.remove(t [, pos]) moves those after pos down, pos inside [1, #t] only.
int boundedInsertOrRemove(lua_State* L) {
    const bool removing = lua_toboolean(L, lua_upvalueindex(2));
    const long long end = static_cast<long long>(tableLength(L)) + (removing ? 0 : 1);
    long long moved = 0;
    if (lua_gettop(L) == (removing ? 2 : 3) && lua_isnumber(L, 2)) {
        const long long at = static_cast<int>(lua_tointeger(L, 2));
        if (!removing || at >= 1) moved = end - at;
    }
    chargeScriptWork(L, 1 + static_cast<size_t>(std::max(moved, 0LL)) * kUnitsPerElementMoved);
    return callLibraryFunction(L);
}

// table.concat(t [, sep [, i [, j]]]) as Lua 5.1's, with each item joined charged: a
// million empty texts allocate nothing the budget would see.

int boundedConcat(lua_State* L) {
    size_t separatorLength = 0;
    const char* separator = luaL_optlstring(L, 2, "", &separatorLength);
    luaL_checktype(L, 1, LUA_TTABLE);
    int i = luaL_optint(L, 3, 1);
    const int last = luaL_opt(L, luaL_checkint, 4, static_cast<int>(lua_objlen(L, 1)));
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    int uncharged = 0;
    for (; i <= last; ++i) {
        if (++uncharged == kItemsPerCharge) {
            chargeScriptWork(L, kItemsPerCharge * kUnitsPerItemJoined);
            uncharged = 0;
        }
        lua_rawgeti(L, 1, i);
        if (!lua_isstring(L, -1)) {
            return luaL_error(L, "invalid value (%s) at index %d in table for 'concat'", luaL_typename(L, -1), i);
        }
        if (lua_type(L, -1) == LUA_TNUMBER) chargeScriptWork(L, kUnitsPerNumberText);
        luaL_addvalue(&b);
        if (i == last) break;
        luaL_addlstring(&b, separator, separatorLength);
    }
    chargeScriptWork(L, static_cast<size_t>(uncharged * kUnitsPerItemJoined));
    luaL_pushresult(&b);
    return 1;
}

// Lua 5.1's next finds the slot of the key it is given and scans on to the next slot
// in use. The slots of removed keys stay until the table grows again, so `next(t)` on a
// table emptied of many keys scans all of them within one call; it runs no instruction,
// allocates nothing, and Lua does not say how far it went. So what a scan took is
// measured and charged at an instruction's time (2 to 3 ns) for a unit, past what the
// measuring itself and an instruction's worth take: an ordinary next, about 30 ns, costs
// a handful of units. (Ticks of the processor's time stamp counter, which runs at a fixed
// rate of about 3 GHz; nanoseconds elsewhere.)
#if defined(__x86_64__) || defined(__i386__)
constexpr uint64_t kTicksPerUnit = 8;
constexpr uint64_t kTicksUncharged = 64;
#else
constexpr uint64_t kTicksPerUnit = 3;
constexpr uint64_t kTicksUncharged = 24;
#endif

// lua_next, charged for its scan (may raise the budget's error once it is done).
int scannedNext(lua_State* L, int table) {
    const uint64_t start = scriptTicks();
    const int more = lua_next(L, table);
    const uint64_t took = scriptTicks() - start;
    if (took > kTicksUncharged) chargeScriptWork(L, (took - kTicksUncharged) / kTicksPerUnit);
    return more;
}

// next(t [, key]), and the iterator pairs gives.
int boundedNext(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 2);
    if (scannedNext(L, 1)) return 2;
    lua_pushnil(L);
    return 1;
}

// pairs(t): as Lua 5.1's, with the bounded next (its upvalue).
int boundedPairs(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

// Walks every entry of the table at 1 with lua_next, charging them as it goes, and
// calls `visit` on each (key and value on top); as Lua 5.1's table.maxn and
// table.foreach, whose walks run no instruction of their own.
template <typename Visit>
int chargedWalk(lua_State* L, Visit visit) {
    int uncharged = 0;
    lua_pushnil(L);
    while (scannedNext(L, 1) != 0) {
        if (++uncharged == kItemsPerCharge) {
            chargeScriptWork(L, kItemsPerCharge * kUnitsPerItemJoined);
            uncharged = 0;
        }
        if (const int results = visit(); results >= 0) return results;
    }
    chargeScriptWork(L, static_cast<size_t>(uncharged * kUnitsPerItemJoined));
    return -1;
}

// table.maxn(t)
int boundedMaxn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Number max = 0;
    chargedWalk(L, [&] {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > max) max = lua_tonumber(L, -1);
        return -1;
    });
    lua_pushnumber(L, max);
    return 1;
}

// table.foreach(t, f): f(k, v) for each entry until one returns a value.
int boundedForeach(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const int found = chargedWalk(L, [&] {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);
        lua_pushvalue(L, -3);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 2);
        return -1;
    });
    return found > 0 ? 1 : 0;
}

// table.foreachi(t, f): f(i, t[i]) for i = 1, #t until one returns a value.
int boundedForeachi(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const int n = static_cast<int>(lua_objlen(L, 1));
    for (int i = 1; i <= n; ++i) {
        if (i % kItemsPerCharge == 0) chargeScriptWork(L, kItemsPerCharge * kUnitsPerItemJoined);
        lua_pushvalue(L, 2);
        lua_pushinteger(L, i);
        lua_rawgeti(L, 1, i);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
    }
    return 0;
}

// module(name, ...): the name's dotted parts are walked, a table made for each one
// missing (about 400 ns a part, its allocation charged a few units): charged by the
// name's bytes before anything is made.
constexpr size_t kUnitsPerModuleNameByte = 64;

int boundedModule(lua_State* L) {
    size_t length = 0;
    if (lua_type(L, 1) == LUA_TSTRING) lua_tolstring(L, 1, &length);
    chargeScriptWork(L, 1 + length * kUnitsPerModuleNameByte);
    return callLibraryFunction(L);
}

// print(...): as Lua 5.1's (each value through the global tostring, tab-separated, a
// line on standard output), with the bytes written charged: a long text printed in a
// loop took a few instructions a write.
constexpr size_t kBytesWrittenPerUnit = 2;

int boundedPrint(lua_State* L) {
    const int count = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        if (!text) return luaL_error(L, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
        chargeScriptWork(L, 1 + length / kBytesWrittenPerUnit);
        if (i > 1) std::fputs("\t", stdout);
        // Up to the first zero byte, as fputs writes it.
        std::fwrite(text, 1, std::strlen(text), stdout);
        lua_pop(L, 1);
    }
    std::fputs("\n", stdout);
    return 0;
}

// The collector's settings a script may give: a pause below 100 starts each cycle
// before the state has grown at all, and a large step multiplier makes each small
// allocation walk a great part of the state (with no pause and a multiplier of a
// million, each `{}` collected everything: milliseconds an allocation charged a few
// units). Within these the collector costs at most a few times its default (pause 200,
// multiplier 200).
constexpr int kLeastCollectorPause = 100;
constexpr int kMostCollectorStepMultiplier = 1000;

// collectgarbage(["collect" | "step", ...]): a collection walks what the state holds,
// in one call. "setpause" and "setstepmul" take their value within the bounds above.
int boundedCollectGarbage(lua_State* L) {
    const char* option = luaL_optstring(L, 1, "collect");
    if (std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0) {
        chargeScriptWork(L, scriptMemoryInUse(L) / kBytesPerUnitWalked);
    } else if (std::strcmp(option, "setpause") == 0) {
        lua_settop(L, 2);
        lua_pushinteger(L, std::max(luaL_optint(L, 2, 0), kLeastCollectorPause));
        lua_replace(L, 2);
    } else if (std::strcmp(option, "setstepmul") == 0) {
        lua_settop(L, 2);
        lua_pushinteger(L, std::min(luaL_optint(L, 2, 0), kMostCollectorStepMultiplier));
        lua_replace(L, 2);
    }
    return callLibraryFunction(L);
}

// table.sort(t [, less]): n log n comparisons (a comparison of the script's own
// counts its instructions besides).
int boundedSort(lua_State* L) {
    const size_t length = tableLength(L);
    chargeScriptWork(L, length * static_cast<size_t>(std::log2(static_cast<double>(length) + 1) + 1));
    return callLibraryFunction(L);
}

// ---- arithmetic on arguments -------------------------------------------------------------
// Lua 5.1 counts some ranges it is given in an int, which extreme arguments overflow.

// unpack(t [, i [, j]]) as Lua 5.1's, its count of results made in 64 bits: 5.1 counts
// `j - i + 1` in an int, which a range of 2^31 or more wraps past its own check (and
// the library then pushes past the end of the stack).
int boundedUnpack(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const int first = luaL_optint(L, 2, 1);
    const int last = luaL_opt(L, luaL_checkint, 3, static_cast<int>(lua_objlen(L, 1)));
    if (first > last) return 0;
    const long long count = static_cast<long long>(last) - first + 1;
    if (count >= INT_MAX || !lua_checkstack(L, static_cast<int>(count))) {
        return luaL_error(L, "too many results to unpack");
    }
    for (long long i = first; i <= last; ++i) lua_rawgeti(L, 1, static_cast<int>(i));
    return static_cast<int>(count);
}

// math.random(m, n) as Lua 5.1's, but for a range of more than 2^31 numbers, whose width
// 5.1 counts in an int: (-2^31, 2^31 - 1) always answered -2^31, and (-2^31, 0) numbers
// below the range. The draw is the library's own (the same sequence of rand()).
int boundedRandom(lua_State* L) {
    if (lua_gettop(L) == 2) {
        const int low = luaL_checkint(L, 1);
        const int high = luaL_checkint(L, 2);
        const long long width = static_cast<long long>(high) - low + 1;
        if (width > INT_MAX) {
            const lua_Number r = static_cast<lua_Number>(std::rand() % RAND_MAX) / static_cast<lua_Number>(RAND_MAX);
            lua_pushnumber(L, std::floor(r * static_cast<lua_Number>(width)) + low);
            return 1;
        }
    }
    return callLibraryFunction(L);
}

// ---- cjson ------------------------------------------------------------------------------
// Its encoder builds the text in native memory, and both directions recurse as deep as
// the data nests (to a depth a script may raise): encode measures the value first,
// charging what it walks and refusing a text past the memory cap or a nesting past
// kJsonDepth; decode is charged by the bytes it parses and refuses input nested
// deeper. The library's functions keep their one upvalue (their configuration) and
// run in the wrapper's own call, as the table functions do.
constexpr int kJsonDepth = 1000;
constexpr size_t kUnitsPerJsonByte = 2;

struct JsonMeasure {
    size_t bytes = 0;
    int uncharged = 0;
};

void measureJson(lua_State* L, int index, int depth, JsonMeasure& measure) {
    switch (lua_type(L, index)) {
    case LUA_TSTRING:
        measure.bytes += lua_objlen(L, index) + 2;
        break;
    case LUA_TTABLE:
        if (depth >= kJsonDepth) luaL_error(L, "cjson.encode: nesting deeper than %d refused", kJsonDepth);
        luaL_checkstack(L, 3, "cjson.encode");
        lua_pushnil(L);
        while (scannedNext(L, index) != 0) {
            if (++measure.uncharged == kItemsPerCharge) {
                chargeScriptWork(L, kItemsPerCharge * kUnitsPerItemJoined);
                measure.uncharged = 0;
            }
            measureJson(L, lua_gettop(L) - 1, depth + 1, measure);
            measureJson(L, lua_gettop(L), depth + 1, measure);
            measure.bytes += 2;
            lua_pop(L, 1);
        }
        measure.bytes += 2;
        break;
    default:
        measure.bytes += 24;
    }
}

int callWithConfiguration(lua_State* L) { return lua_tocfunction(L, lua_upvalueindex(2))(L); }

// cjson.encode(value)
int boundedJsonEncode(lua_State* L) {
    if (lua_gettop(L) >= 1) {
        JsonMeasure measure;
        measureJson(L, 1, 0, measure);
        if (!makeScriptRoom(L, measure.bytes)) {
            return luaL_error(L, "cjson.encode: a text of about %d bytes refused: past the scripts' memory cap",
                              static_cast<int>(std::min<size_t>(measure.bytes, INT32_MAX)));
        }
        chargeScriptWork(L, measure.uncharged * kUnitsPerItemJoined + measure.bytes / kUnitsPerJsonByte);
    }
    return callWithConfiguration(L);
}

// cjson.decode(text): brackets outside strings give the depth.
int boundedJsonDecode(lua_State* L) {
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    if (text) {
        chargeScriptWork(L, length * kUnitsPerJsonByte);
        int depth = 0;
        bool quoted = false;
        for (size_t i = 0; i < length; ++i) {
            const char c = text[i];
            if (quoted) {
                if (c == '\\') ++i;
                else if (c == '"') quoted = false;
            } else if (c == '"') {
                quoted = true;
            } else if (c == '[' || c == '{') {
                if (++depth > kJsonDepth) return luaL_error(L, "cjson.decode: nesting deeper than %d refused", kJsonDepth);
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
    }
    return callWithConfiguration(L);
}

int boundedJsonNew(lua_State* L);

// Puts the bounded forms into the module table on top.
void bindJson(lua_State* L) {
    const struct {
        const char* name;
        lua_CFunction bounded;
    } kBound[] = {{"encode", boundedJsonEncode}, {"decode", boundedJsonDecode}};
    for (const auto& bound : kBound) {
        lua_getfield(L, -1, bound.name);
        // The configuration, and the function itself.
        if (!lua_iscfunction(L, -1) || !lua_getupvalue(L, -1, 1)) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushcfunction(L, lua_tocfunction(L, -2));
        lua_pushcclosure(L, bound.bounded, 2);
        lua_setfield(L, -3, bound.name);
        lua_pop(L, 1);
    }
    lua_getfield(L, -1, "new");
    if (lua_iscfunction(L, -1)) {
        lua_pushcclosure(L, boundedJsonNew, 1);
        lua_setfield(L, -2, "new");
    } else {
        lua_pop(L, 1);
    }
}

// cjson.new(): a module of its own, bounded as well.
int boundedJsonNew(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_call(L, 0, 1);
    if (lua_istable(L, -1)) bindJson(L);
    return 1;
}

// Replaces the function `name` of the library table on top by `bounded`, which
// reaches the library's own as its first upvalue (and `flag` as its second, if given).
void bindLibraryFunction(lua_State* L, const char* name, lua_CFunction bounded, int flag = -1) {
    lua_getfield(L, -1, name);
    if (flag >= 0) {
        lua_pushboolean(L, flag);
        lua_pushcclosure(L, bounded, 2);
    } else {
        lua_pushcclosure(L, bounded, 1);
    }
    lua_setfield(L, -2, name);
}

void openLibrary(lua_State* L, lua_CFunction opener, const char* name) {
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

}  // namespace

int openBoundedJson(lua_State* L) {
    lua_pushcfunction(L, luaopen_cjson);
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    if (lua_istable(L, -1)) bindJson(L);
    return 1;
}

int loadSourceBuffer(lua_State* L, const char* bytes, size_t length, const char* chunkName) {
    if (isPrecompiledChunk(bytes, length)) {
        lua_pushfstring(L, "%s: %s", chunkName, kRefusedMessage);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, bytes, length, chunkName);
}

void openSandboxedLibraries(lua_State* L, int (*searcher)(lua_State*)) {
    const int top = lua_gettop(L);
    openLibrary(L, luaopen_base, "");
    openLibrary(L, luaopen_package, LUA_LOADLIBNAME);
    openLibrary(L, luaopen_table, LUA_TABLIBNAME);
    openLibrary(L, luaopen_os, LUA_OSLIBNAME);
    openLibrary(L, luaopen_string, LUA_STRLIBNAME);
    // The patterns match without recursion and charge their steps to the running
    // call's budget: backtracking runs no instruction.
    installLuaPatterns(L, chargeScriptWork);
    openLibrary(L, luaopen_math, LUA_MATHLIBNAME);

    // Base: no reading files from anywhere, and no precompiled chunks. No newproxy: a
    // finaliser of the scripts' own would run with no budget (Lua runs finalisers with
    // hooks off) wherever a collection step falls.
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "newproxy");
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "dofile");
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadfile");
    lua_pushcfunction(L, safeLoad);
    lua_setfield(L, LUA_GLOBALSINDEX, "load");
    lua_pushcfunction(L, safeLoadString);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadstring");
    lua_pushcfunction(L, boundedPcall);
    lua_setfield(L, LUA_GLOBALSINDEX, "pcall");
    lua_getglobal(L, "_G");
    bindLibraryFunction(L, "collectgarbage", boundedCollectGarbage);
    bindLibraryFunction(L, "module", boundedModule);
    lua_pop(L, 1);
    // As in Lua 5.1, the iterator pairs gives is a function of its own, not `next`.
    lua_pushcfunction(L, boundedNext);
    lua_setfield(L, LUA_GLOBALSINDEX, "next");
    lua_pushcfunction(L, boundedNext);
    lua_pushcclosure(L, boundedPairs, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "pairs");
    lua_pushcfunction(L, boundedXpcall);
    lua_setfield(L, LUA_GLOBALSINDEX, "xpcall");
    lua_pushcfunction(L, boundedPrint);
    lua_setfield(L, LUA_GLOBALSINDEX, "print");
    lua_pushcfunction(L, boundedUnpack);
    lua_setfield(L, LUA_GLOBALSINDEX, "unpack");
    lua_getglobal(L, "coroutine");
    bindLibraryFunction(L, "resume", boundedResume);
    bindLibraryFunction(L, "wrap", boundedWrap);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_STRLIBNAME);
    bindLibraryFunction(L, "rep", boundedRep);
    for (const char* name : {"upper", "lower", "reverse", "format"}) bindLibraryFunction(L, name, boundedByteBuilder);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_MATHLIBNAME);
    bindLibraryFunction(L, "random", boundedRandom);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_TABLIBNAME);
    bindLibraryFunction(L, "insert", boundedInsertOrRemove, 0);
    bindLibraryFunction(L, "remove", boundedInsertOrRemove, 1);
    bindLibraryFunction(L, "sort", boundedSort);
    lua_pushcfunction(L, boundedConcat);
    lua_setfield(L, -2, "concat");
    lua_pushcfunction(L, boundedMaxn);
    lua_setfield(L, -2, "maxn");
    lua_pushcfunction(L, boundedForeach);
    lua_setfield(L, -2, "foreach");
    lua_pushcfunction(L, boundedForeachi);
    lua_setfield(L, -2, "foreachi");
    lua_pop(L, 1);

    // os keeps the clock and the calendar only. The table is trimmed in place:
    // package.loaded.os is the same table.
    lua_getglobal(L, LUA_OSLIBNAME);
    const int os = lua_gettop(L);
    bindLibraryFunction(L, "date", boundedDate);
    bindLibraryFunction(L, "time", engineTime);
    static const char* const kKept[] = {"time", "clock", "date", "difftime"};
    lua_pushnil(L);
    while (lua_next(L, os) != 0) {
        lua_pop(L, 1);
        bool kept = false;
        if (lua_type(L, -1) == LUA_TSTRING) {
            for (const char* name : kKept) kept = kept || std::strcmp(lua_tostring(L, -1), name) == 0;
        }
        if (!kept) {
            // Assigning nil to an existing field during traversal is allowed.
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, os);
        }
    }
    lua_pop(L, 1);

    // package: modules come from the preload table or the searcher only, never from
    // native libraries.
    lua_getglobal(L, LUA_LOADLIBNAME);
    const int package = lua_gettop(L);
    lua_pushnil(L);
    lua_setfield(L, package, "loadlib");
    lua_pushliteral(L, "");
    lua_setfield(L, package, "cpath");
    lua_getfield(L, package, "loaders");
    lua_rawgeti(L, -1, 1);  // the preload searcher
    lua_createtable(L, 2, 0);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, searcher);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, package, "loaders");
    lua_settop(L, top);
}

}  // namespace kestrel
