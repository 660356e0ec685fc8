// The bounds of the scripts' state: every call from native code into the scripts has a
// budget of work and the state a memory cap; past either the call is stopped with a
// logged error, and the next call runs as if nothing had happened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <time.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/script/LuaFunctor.h"
#include "Kestrel/src/script/ScriptFiles.h"
#include "Kestrel/src/script/ScriptLimits.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/support/FakeClock.h"

namespace kestrel {
namespace {

using testing::HasSubstr;
using testing::Not;

class ScriptLimitsTest : public test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Small bounds keep the hostile cases quick; the sample game's own are checked
        // by the game's tests.
        setScriptInstructionBudget(L, kBudget);
        setScriptMemoryCap(L, kCap);
    }

    // Defines `Hostile.f` as the body and calls it through the call interface; the log.
    std::string callBody(const std::string& body) {
        run("Hostile = {} function Hostile.f() " + body + " end");
        return logOf([&] {
            ASSERT_TRUE(scripts_.getFunction("Hostile.f"));
            EXPECT_FALSE(scripts_.call(0, 1));
            scripts_.popInt();
            scripts_.endCall();
        });
    }

    // A call that does nothing wrong works after whatever went before.
    void expectStillWorking() {
        run("function ok(n) local s = 0 for i = 1, n do s = s + i end return s end");
        ASSERT_TRUE(scripts_.getFunction("ok"));
        scripts_.pushInt(1000);
        EXPECT_TRUE(scripts_.call(1, 1));
        EXPECT_EQ(scripts_.popInt(), 500500);
        scripts_.endCall();
    }

    // Three per-frame timers whose calls loop for ever (`loop` is the loop's body) and a
    // well-behaved one behind them, on `timeSystem`, for six frames (`eachFrame` checks
    // each): the log. Each frame the first hostile timer due is dropped and the rest wait
    // for the next, so the well-behaved one runs from the fourth frame on.
    std::string runTimerFleet(TimeSystem& timeSystem, wren::test::FakeClock& clock, const std::string& loop,
                              const std::function<void(int)>& eachFrame) {
        run("Hostile = {} for i = 1, 3 do Hostile['t' .. i] = function() while true do " + loop + " end end end "
            "Ok = {count = 0} function Ok.tick() Ok.count = Ok.count + 1 end");
        timeSystem.reset();
        timeSystem.start();
        for (int i = 1; i <= 3; ++i) timeSystem.addTimer("Hostile.t" + std::to_string(i), 0, true);
        timeSystem.addTimer("Ok.tick", 0, true);
        std::string log;
        for (int frame = 1; frame <= 6; ++frame) {
            clock.advanceMicros(16667);
            log += logOf([&] { timeSystem.update(); });
            eachFrame(frame);
            EXPECT_EQ(timeSystem.timerCount(), size_t(frame < 3 ? 4 - frame : 1)) << "frame " << frame;
        }
        EXPECT_EQ(eval("Ok.count"), "3");
        return log;
    }

    static constexpr uint64_t kBudget = 2'000'000;
    static constexpr size_t kCap = size_t{8} << 20;
};

// Each way a script spends its call without end: stopped, logged with the function's
// name and where it was, and the state answers the next call.
TEST_F(ScriptLimitsTest, ACallPastItsBudgetIsStoppedHoweverItHides) {
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"an endless loop", "while true do end"},
        {"caught by pcall", "while true do pcall(function() while true do end end) end"},
        {"caught by xpcall", "while true do xpcall(function() while true do end end, function(e) return e end) end"},
        {"in a coroutine", "while true do coroutine.resume(coroutine.create(function() while true do end end)) end"},
        {"in a wrapped coroutine", "coroutine.wrap(function() while true do end end)()"},
        {"in a metamethod", "local t = setmetatable({}, {__index = function() while true do end end}) return t.x"},
        {"in a sort's comparison", "local t = {3, 2, 1} table.sort(t, function(a, b) while true do end end)"},
        {"in a replacement function", "string.gsub('abc', '%w', function() while true do end end)"},
        {"in __tostring of an error", "error(setmetatable({}, {__tostring = function() while true do end end}))"},
        {"deep recursion, caught", "local function f() return pcall(f) end while true do f() end"},
        {"an empty text repeated", "for i = 1, 1e9 do string.rep('', 1e15) end"},
        {"shifting a long table", "local t = {} for i = 1, 2e5 do t[i] = i end while true do table.insert(t, 1, 0) table.remove(t, 1) end"},
        {"sorting a long table", "local t = {} for i = 1, 1e5 do t[i] = i end while true do table.sort(t) end"},
        {"copying long texts", "local s = string.rep('x', 1e5) while true do local c = s .. 'y' end"},
        // Work inside one instruction or one library call, charged by what it does.
        {"comparing long texts", "collectgarbage() local s = string.rep('x', 2e6) while true do if s < s then end end"},
        {"comparing long texts in a wrapped coroutine",
         "collectgarbage() local s = string.rep('x', 2e6) coroutine.wrap(function() while true do if s <= s then end end end)()"},
        {"comparing long texts split by zero bytes",
         "collectgarbage() local s = string.rep('\\0', 2e6) while true do if s < s then end end"},
        {"sorting long texts", "collectgarbage() local s = string.rep('x', 1e6) local t = {s, s, s, s} while true do table.sort(t) end"},
        {"joining many empty texts",
         "collectgarbage() local t = {} for i = 1, 1e5 do t[i] = '' end while true do table.concat(t) end"},
        {"inserting far below the start", "table.insert({1, 2, 3}, -2^31 + 1, 'x')"},
        {"hashing long texts", "collectgarbage() local s = string.rep('x', 2e6) local m = MD5() while true do m:update(s) end"},
        {"hashing long texts at once", "collectgarbage() local s = string.rep('x', 2e6) while true do local m = MD5(s, #s) end"},
        {"hashing a long file",
         "collectgarbage() fileSystem:writeString('long.txt', string.rep('x', 2e6)) "
         "while true do fileSystem:getFileMd5Value('long.txt') end"},
        {"walking a long table", "collectgarbage() local t = {} for i = 1, 1e5 do t[i] = i end while true do table.maxn(t) end"},
        {"walking a long table with a native function",
         "collectgarbage() local t = {} for i = 1, 1e5 do t[i] = i end while true do table.foreachi(t, rawequal) table.foreach(t, rawequal) end"},
        {"collecting a full state", "collectgarbage() local t = {} for i = 1, 2e4 do t[i] = {} end while true do collectgarbage() end"},
        {"compiling a long text", "collectgarbage() local s = string.rep(' ', 2e6) while true do loadstring(s) end"},
        {"encoding a long text", "collectgarbage() local s = string.rep('x', 5e5) local cjson = require('cjson') while true do cjson.encode({s}) end"},
        {"decoding a long text", "collectgarbage() local s = '\"' .. string.rep('x', 1e6) .. '\"' local cjson = require('cjson') while true do cjson.decode(s) end"},
        {"repeating a text", "collectgarbage() while true do local s = string.rep('x', 2^20) end"},
        {"upper-casing a long text", "collectgarbage() local s = string.rep('x', 1e6) while true do local u = s:upper() end"},
        {"formatting a long text", "collectgarbage() local s = string.rep('x', 1e6) while true do local u = string.format('%q', s) end"},
        {"joining many numbers", "collectgarbage() local t = {} for i = 1, 1e5 do t[i] = i end while true do table.concat(t) end"},
        {"hashing long texts by the network", "collectgarbage() local s = string.rep('x', 2e6) while true do network:makeMd5(s) end"},
        // A text made again that the state already holds allocates nothing: copied and
        // compared whole within one instruction or call.
        {"joining into a text already held",
         "collectgarbage() local s = string.rep('x', 2e6) local held = s .. 'y' while true do local c = s .. 'y' end"},
        {"cutting a text already held", "collectgarbage() local s = string.rep('x', 2e6) while true do local c = s:sub(1) end"},
        {"reading a long text as a number", "collectgarbage() local s = string.rep('1', 2e6) while true do local n = s + 0 end"},
        {"reading the spaces after a number", "collectgarbage() local s = '1' .. string.rep(' ', 2e6) while true do local n = s + 0 end"},
        {"reading the spaces before no number", "collectgarbage() local s = string.rep(' ', 2e6) .. 'x' while true do local n = tonumber(s) end"},
        {"reading a long text as a number in a base", "collectgarbage() local s = string.rep('1', 2e6) while true do local n = tonumber(s, 16) end"},
        {"formatting a long date", "collectgarbage() local f = string.rep('%c', 1e5) while true do pcall(os.date, f) end"},
        {"collecting at every allocation",
         "collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e6) local t = {} for i = 1, 2e4 do t[i] = {i} end "
         "collectgarbage() while true do local x = {} end"},
        {"printing a long text", "collectgarbage() local s = '\\0' .. string.rep('x', 2e6) while true do print(s) end"},
        {"a module of many parts", "collectgarbage() local name = string.rep('a.', 2e5) .. 'a' while true do pcall(module, name) end"},
        {"making long texts that hash alike",
         "collectgarbage() local s = string.rep('x', 4096) local held = {} for i = 1, 1e9 do held[i] = s .. i end"},
    };
    scripts_.registerGlobalObject("kestrel::FileSystem", "fileSystem", FileSystem::instance());
    for (const auto& c : cases) {
        const std::string log = callBody(c.body);
        EXPECT_THAT(log, HasSubstr("fail to call lua function: Hostile.f")) << c.name;
        EXPECT_THAT(log, HasSubstr("budget")) << c.name << "\n" << log;
        expectStillWorking();
    }
}

// A bound function whose native result would pass the memory cap refuses it: the call
// raises an error naming the function and the size (a protected call catches it), and
// the native string is freed (the sanitizer's leak check at exit sees none).
TEST_F(ScriptLimitsTest, ANativeResultPastTheCapIsRefusedAndFreed) {
    // The collections that make room for each refused push are charged: room for three.
    setScriptInstructionBudget(L, 20'000'000);
    ASSERT_TRUE(folders_.writeWritable("big.txt", std::string(size_t{4} << 20, 'b')));
    ASSERT_TRUE(folders_.writeWritable("small.txt", "small"));
    scripts_.registerGlobalObject("kestrel::FileSystem", "fileSystem", FileSystem::instance());
    run("Hostile = {} function Hostile.f() "
        "  Held = {} for i = 1, 5 do Held[i] = string.rep(string.char(64 + i), 2^20) collectgarbage() end "
        "  for i = 1, 3 do Ok, Message = pcall(fileSystem.readString, fileSystem, 'big.txt') end "
        "  Small = fileSystem:readString('small.txt') Held = nil return 0 "
        "end");
    ASSERT_TRUE(scripts_.getFunction("Hostile.f"));
    EXPECT_TRUE(scripts_.call(0, 1));
    scripts_.popInt();
    scripts_.endCall();
    EXPECT_EQ(eval("Ok"), "false");
    EXPECT_THAT(eval("Message"), HasSubstr("FileSystem:readString: a result of 4194304 bytes refused"));
    EXPECT_EQ(eval("Small"), "small");
    expectStillWorking();
}

// The bounded libraries answer ordinary scripts as Lua 5.1 does: load and loadstring,
// the results and errors of the wrapped table and coroutine functions (their names and
// the script's line), coroutine.wrap, collectgarbage, the comparison of texts, the
// depth nested resumes reach. The answers are the stock 5.1 interpreter's, each case a chunk named x.lua
// run as the interpreter runs its main chunk (two C levels deep: the depth counts
// them).
TEST_F(ScriptLimitsTest, OrdinaryScriptsKeepLua51Answers) {
    const struct {
        const char* chunk;
        const char* lua51;
    } cases[] = {
        {"return show(load(function() error('reader broke') end))",
         "nil | x.lua:1: reader broke"},
        {"return show(type((select(2, load(function() error({}) end)))))",
         "table"},
        {"return show(load(function() return {} end))",
         "nil | x.lua:1: reader function must return a string"},
        {"return show(load(function() return true end))",
         "nil | x.lua:1: reader function must return a string"},
        {"local n = 0 return show(load(function() n = n + 1 if n == 1 then return 42 end end))",
         "nil | (load):1: unexpected symbol near '42'"},
        {"local parts = {'return ', '1 + ', '2'} local i = 0 local f = load(function() i = i + 1 return parts[i] end) return show(f())",
         "3"},
        {"local done = false return show(load(function() if not done then done = true return 'x =' end end, '=named'))",
         "nil | named:1: unexpected symbol near '<eof>'"},
        {"local done = false return show(load(function() if not done then done = true return 'x =' end end, 'chunky'))",
         "nil | [string \"chunky\"]:1: unexpected symbol near '<eof>'"},
        {"return show(load(function() return nil end) ~= nil, load(function() return '' end) ~= nil)",
         "true | true"},
        {"return show(pcall(load, 1, {}))",
         "false | bad argument #2 to '?' (string expected, got table)"},
        {"return show(pcall(load))",
         "false | bad argument #1 to '?' (function expected, got no value)"},
        {"return show(pcall(table.insert, nil, 1))",
         "false | bad argument #1 to '?' (table expected, got nil)"},
        {"return show(pcall(function() table.insert(nil, 1) end))",
         "false | x.lua:1: bad argument #1 to 'insert' (table expected, got nil)"},
        {"return show(pcall(function() table.insert({}, 1, 2, 3) end))",
         "false | x.lua:1: wrong number of arguments to 'insert'"},
        {"return show(pcall(function() table.insert({}, 'a', 2) end))",
         "false | x.lua:1: bad argument #2 to 'insert' (number expected, got string)"},
        {"return show(pcall(function() table.remove(nil) end))",
         "false | x.lua:1: bad argument #1 to 'remove' (table expected, got nil)"},
        {"return show(pcall(function() table.remove({}, {}) end))",
         "false | x.lua:1: bad argument #2 to 'remove' (number expected, got table)"},
        {"return show(pcall(function() table.sort(nil) end))",
         "false | x.lua:1: bad argument #1 to 'sort' (table expected, got nil)"},
        {"return show(pcall(function() table.sort({3, 2, 1}, 5) end))",
         "false | x.lua:1: bad argument #2 to 'sort' (function expected, got number)"},
        {"return show(pcall(function() table.sort({3, 2, 1, 5, 4, 7, 6, 9, 8, 10, 12, 11}, function(a, b) return true end) end))",
         "false | x.lua:1: invalid order function for sorting"},
        {"return show(pcall(function() coroutine.resume(nil) end))",
         "false | x.lua:1: bad argument #1 to 'resume' (coroutine expected)"},
        {"return show(pcall(function() coroutine.resume(42) end))",
         "false | x.lua:1: bad argument #1 to 'resume' (coroutine expected)"},
        {"local co = coroutine.create(function() end) coroutine.resume(co) return show(coroutine.resume(co))",
         "false | cannot resume dead coroutine"},
        {"return show(coroutine.resume(coroutine.create(function(a, b) return a + b, coroutine.yield(a * b) end), 3, 4))",
         "true | 12"},
        {"return show(coroutine.resume(coroutine.create(function() error('inside') end)))",
         "false | x.lua:1: inside"},
        {"return show(pcall(coroutine.wrap(function() error('inside') end)))",
         "false | x.lua:1: inside"},
        {"local f = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end) return show(f(1), f(5), pcall(f))",
         "2 | 10 | false | cannot resume dead coroutine"},
        {"return show(pcall(coroutine.wrap, print))",
         "false | bad argument #1 to '?' (Lua function expected)"},
        {"return show(pcall(function() table.concat({1, {}, 3}) end))",
         "false | x.lua:1: invalid value (table) at index 2 in table for 'concat'"},
        {"return show(pcall(function() table.concat({1, 2}, ',', 1, 5) end))",
         "false | x.lua:1: invalid value (nil) at index 3 in table for 'concat'"},
        {"return show(table.concat({1, 2, 'x', 4.5}, ', '), table.concat({}, 'x'), table.concat({'a', 'b', 'c'}, '-', 2), table.concat({'a', 'b', 'c'}, '', 3, 2))",
         "1, 2, x, 4.5 |  | b-c | "},
        {"local t = {} table.insert(t, 'a') table.insert(t, 1, 'b') table.insert(t, 5, 'c') return show(table.concat(t, ',', 1, 2), t[5], #t)",
         "b,a | c | 2"},
        {"return show(table.remove({}), table.remove({1, 2, 3}), table.remove({1, 2, 3}, 1), table.remove({1, 2, 3}, 7))",
         "nil | 3 | 1"},
        {"local t = {'b', 'c', 'a'} table.sort(t) local u = {3, 1, 2} table.sort(u, function(a, b) return a > b end) return show(table.concat(t), table.concat(u))",
         "abc | 321"},
        {"return show('a' < 'b', 'b' < 'a', 'a\\0b' < 'a\\0c', 'abc' <= 'abc', '' < 'a', 'Z' < 'a', 'ab' < 'a')",
         "true | false | true | true | true | true | false"},
        {"return show(table.maxn({1, 2, [7.5] = 1, x = 3}), table.maxn({}), pcall(table.maxn, nil))",
         "7.5 | 0 | false | bad argument #1 to '?' (table expected, got nil)"},
        {"local s = '' table.foreachi({'a', 'b', 'c'}, function(i, v) s = s .. i .. v end) return show(s, table.foreachi({5, 6}, function(i, v) if v == 6 then return i end end))",
         "1a2b3c | 2"},
        {"local n = 0 table.foreach({a = 1, b = 2}, function(k, v) n = n + v end) return show(n, table.foreach({a = 1}, function(k, v) return k .. v end), pcall(table.foreach, {}, 1))",
         "3 | a1 | false | bad argument #2 to '?' (function expected, got number)"},
        {"return show(type(collectgarbage('count')), collectgarbage(), pcall(collectgarbage, 'bogus'))",
         "number | 0 | false | bad argument #1 to '?' (invalid option 'bogus')"},
        {"return show(loadstring('return 1 +')) ",
         "nil | [string \"return 1 +\"]:1: unexpected symbol near '<eof>'"},
        {"return show(loadstring('return ...', '=chunk')(4, 5))",
         "4 | 5"},
        {"return show(string.rep('ab', 3), string.rep('x', 0), string.rep('x', -1), ('Ab'):upper(), ('Ab'):lower(), ('abc'):reverse(), string.format('%5.1f|%q|%s', 3.14159, 'a\"b', 7))",
         "ababab |  |  | AB | ab | cba |   3.1|\"a\\\"b\"|7"},
        {"return show(pcall(string.rep), pcall(string.upper), pcall(string.format, '%d', 'x'))",
         "false | false | false | bad argument #2 to '?' (number expected, got string)"},
        {"return show(pcall(function() string.rep() end))",
         "false | x.lua:1: bad argument #1 to 'rep' (string expected, got no value)"},
        {"return show(tonumber('  12  '), tonumber('0x1A'), tonumber('z', 36), tonumber('12a'), '10' + 1, tonumber(' '), tonumber('ff', 16), tonumber(' 7 ', 8))",
         "12 | 26 | 35 | nil | 11 | nil | 255 | 7"},
        {"return show(os.date('!%Y-%m-%d %H', 86400), os.date('!%%'), pcall(function() return ('x') + 1 end))",
         "1970-01-02 00 | % | false | x.lua:1: attempt to perform arithmetic on a string value"},
        {"return show(collectgarbage('setpause', 150), collectgarbage('setpause', 200), collectgarbage('setstepmul', 300), collectgarbage('setstepmul', 200), pcall(collectgarbage, 'setpause', 'x'))",
         "200 | 150 | 200 | 300 | false | bad argument #2 to '?' (number expected, got string)"},
        {"return show(pcall(print, setmetatable({}, {__tostring = function() return {} end})))",
         "false | 'tostring' must return a string to 'print'"},
        {"local function f() module('m1.m2', package.seeall) return _NAME end return show(f(), type(m1.m2), pcall(function() module(nil) end))",
         "m1.m2 | table | false | x.lua:1: bad argument #1 to 'module' (string expected, got nil)"},
        {"return show(pcall(function() next(nil) end))",
         "false | x.lua:1: bad argument #1 to 'next' (table expected, got nil)"},
        {"return show(pcall(function() pairs(nil) end))",
         "false | x.lua:1: bad argument #1 to 'pairs' (table expected, got nil)"},
        {"return show(pairs({}) == next, next({}), select('#', next({})), pcall(next, {}, 'missing'))",
         "false | nil | 1 | false | invalid key to 'next'"},
        {"local t = {a = 1} local k, v = next(t) local n = 0 for _ in pairs({1, 2, x = 3}) do n = n + 1 end return show(k, v, next(t, k), n)",
         "a | 1 | nil | 3"},
        {"local n = 0 for k, v in next, {4, 5} do n = n + v end return show(n, pcall(function() for k in pairs(5) do end end))",
         "9 | false | x.lua:1: bad argument #1 to 'pairs' (table expected, got number)"},
        {"local depth = 0 local function nest() depth = depth + 1 local ok, e = coroutine.resume(coroutine.create(nest)) if not ok then error(e, 0) end end local ok, e = pcall(nest) return show(depth, ok, e)",
         "198 | false | C stack overflow"},
    };
    run("function show(...) local t = {} for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end "
        "return table.concat(t, ' | ') end");
    // lua.c's own path into its main chunk: a C call, then a protected one.
    const lua_CFunction mainChunk = [](lua_State* state) -> int {
        const char* chunk = static_cast<const char*>(lua_touserdata(state, 1));
        lua_settop(state, 0);
        if (luaL_loadbuffer(state, chunk, std::strlen(chunk), "=x.lua") != 0 || lua_pcall(state, 0, 1, 0) != 0) {
            lua_pushfstring(state, "error: %s", lua_tostring(state, -1));
        }
        lua_setglobal(state, "Answer");
        return 0;
    };
    for (const auto& c : cases) {
        {
            ScriptCallScope scope(L, "case");
            ASSERT_EQ(lua_cpcall(L, mainChunk, const_cast<char*>(c.chunk)), 0) << c.chunk;
        }
        EXPECT_EQ(eval("Answer"), c.lua51) << c.chunk;
    }
}

// cjson refuses what it could not make or recurse on: a text past the memory cap
// (built in native memory), data nested deeper than it recurses; a module from its
// `new` is bounded alike. What is ordinary encodes and decodes as before.
TEST_F(ScriptLimitsTest, JsonRefusesWhatItCouldNotMakeOrRecurseOn) {
    // Building the long texts is charged: a budget for it.
    setScriptInstructionBudget(L, 50'000'000);
    run("cjson = require('cjson')");
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"local s = string.rep('x', 2^20) local t = {} for i = 1, 64 do t[i] = s end return cjson.encode(t)",
         "cjson.encode: a text of about"},
        {"local t = {} local top = t for i = 1, 2000 do t[1] = {} t = t[1] end cjson.encode_max_depth(100000) "
         "return cjson.encode(top)",
         "cjson.encode: nesting deeper than 1000 refused"},
        {"cjson.decode_max_depth(100000) return cjson.decode(string.rep('[', 5000) .. string.rep(']', 5000))",
         "cjson.decode: nesting deeper than 1000 refused"},
        {"local j = cjson.new() local s = string.rep('x', 2^20) local t = {} for i = 1, 64 do t[i] = s end "
         "return j.encode(t)",
         "cjson.encode: a text of about"},
    };
    for (const auto& c : cases) {
        ScriptCallScope scope(L, "json");
        EXPECT_THAT(test::errorOfLua(L, c.chunk), HasSubstr(c.expected)) << c.chunk;
    }
    EXPECT_EQ(eval("cjson.encode({1, 'a', {b = true}})"), "[1,\"a\",{\"b\":true}]");
    EXPECT_EQ(eval("cjson.decode('{\"a\":[1,2,\"]]\"]}').a[3]"), "]]");
    EXPECT_EQ(eval("cjson.new().decode('[[[7]]]')[1][1][1]"), "7");
}

// require of a missing module lists every place it looked, in 5.1's form: the preload
// table's field, then a "no file" line for each file tried.
TEST_F(ScriptLimitsTest, RequireOfAMissingModuleListsWhereItLooked) {
    run("Ok, Message = pcall(require, 'no.such.module')");
    const std::string text = eval("Message");
    EXPECT_THAT(text, testing::StartsWith("module 'no.such.module' not found:\n"
                                          "\tno field package.preload['no.such.module']\n\tno file '"));
    EXPECT_THAT(text, testing::EndsWith("no/such/module.lua'"));
}

// Every way into the scripts is budgeted: a handle, a file run, a global evaluated, a
// source text, a script timer, and a lookup that runs a script's metamethod.
TEST_F(ScriptLimitsTest, EveryWayIntoTheScriptsIsBudgeted) {
    // Each way calls a function of its own: a callback past its budget is dropped.
    run("Loop = {} function Loop.f() while true do end end Loop.g = Loop.f Loop.h = Loop.f");
    EXPECT_THAT(logOf([&] { EXPECT_EQ(LuaFunctor(L, "Loop.f").call(1), 0); }), HasSubstr("budget"));
    int object = 0;
    EXPECT_THAT(logOf([&] { LuaFunctor(L, "Loop.g").call(1, "kestrel::Logger", &object); }), HasSubstr("budget"));

    ASSERT_TRUE(folders_.writeBundle("loop.lua", "while true do end\n"));
    EXPECT_THAT(logOf([&] { scripts_.executeFile("loop.lua"); }), HasSubstr("fail to execute lua file: loop.lua"));
    run("function loop() while true do end end");
    EXPECT_THAT(logOf([&] { EXPECT_EQ(scripts_.evaluateGlobal("loop"), -1); }), HasSubstr("budget"));
    EXPECT_THAT(logOf([&] { scripts_.evaluateString("while true do end"); }), HasSubstr("budget"));

    wren::test::FakeClock clock;
    TimeSystem timeSystem;
    timeSystem.reset();
    timeSystem.start();
    timeSystem.addTimer("Loop.h", 100, true);
    clock.advanceMicros(100 * 1000);
    EXPECT_THAT(logOf([&] { timeSystem.update(); }), HasSubstr("budget"));

    // A metamethod on the way of a dotted name: the lookup itself is bounded.
    run("setmetatable(_G, {__index = function(t, k) if k == 'Slow' then while true do end end end})");
    EXPECT_THAT(logOf([&] { EXPECT_FALSE(scripts_.getFunction("Slow.f")); }), HasSubstr("budget"));
    run("setmetatable(_G, nil)");
    expectStillWorking();
}

// Lua 5.1's next scans on past the slots of removed keys, which stay until the table
// grows again: `next(t)` on a table emptied of many keys scans them all in one call,
// which runs no instruction. Charged by what the scan took, a loop of them stops within a
// few thousand scans (counted only by its instructions, it would run about 5 million).
TEST_F(ScriptLimitsTest, ScansOfAnEmptiedTableAreCharged) {
    setScriptInstructionBudget(L, 20'000'000);
    for (const char* scan : {"next(t)", "pairs(t)(t)", "table.foreach(t, type)"}) {
        const std::string log = callBody(
            "collectgarbage() local t = {} for i = 1, 2^16 do t['k' .. i] = true end "
            "for k in pairs(t) do t[k] = nil end t.last = true Scans = 0 "
            "while true do Scans = Scans + 1 local k = " + std::string(scan) + " end");
        EXPECT_THAT(log, HasSubstr("budget")) << scan;
        EXPECT_LT(std::stoi(eval("Scans")), 20'000) << scan;
        expectStillWorking();
    }
}

// Calls native code makes by name must answer at once, so they cannot wait for the next
// frame: once the frame's budget is spent, each gets only a small budget of its own, and a
// frame of them holds about one budget. A new frame gives a whole budget again; a call that
// does nothing wrong still answers past the frame's budget.
TEST_F(ScriptLimitsTest, CallsByNameShareTheFrameBudget) {
    constexpr uint64_t kWhole = 8'000'000;
    static_assert(kWhole > 2 * kScriptCallBudgetPastTheFrame);
    setScriptInstructionBudget(L, kWhole);
    setScriptFrameBudget(L, kWhole);
    run("Hostile = {} function Hostile.f() while true do end end");
    const auto callHostile = [&] {
        return logOf([&] {
            ASSERT_TRUE(scripts_.getFunction("Hostile.f"));
            EXPECT_FALSE(scripts_.call(0, 0));
            scripts_.endCall();
        });
    };
    for (int frame = 1; frame <= 2; ++frame) {
        beginScriptFrame(L);
        EXPECT_THAT(callHostile(), HasSubstr("Hostile.f ran past its budget of 8000000 instructions")) << frame;
        for (int call = 0; call < 4; ++call) {
            EXPECT_THAT(callHostile(), HasSubstr("Hostile.f ran past its budget of 1000000 instructions")) << frame;
        }
        expectStillWorking();
        EXPECT_LE(scriptFrameWork(L), kWhole + 5 * kScriptCallBudgetPastTheFrame + 20'000) << frame;
    }
}

// A fleet of per-frame timers that each loop for ever: each frame the first due one
// runs past its budget and is dropped (logged), and the rest wait for the next frame,
// so no frame holds more than its budget and one call's; a well-behaved timer behind
// them runs once they are gone. A handle whose call overran is dropped the same way.
TEST_F(ScriptLimitsTest, CallbacksShareTheFrameBudgetAndOverrunsAreDropped) {
    setScriptFrameBudget(L, kBudget);
    wren::test::FakeClock clock;
    TimeSystem timeSystem;
    const std::string log = runTimerFleet(timeSystem, clock, "", [&](int frame) {
        EXPECT_LE(scriptFrameWork(L), 2 * kBudget) << "frame " << frame;
    });
    for (int i = 1; i <= 3; ++i) {
        EXPECT_THAT(log, HasSubstr("dropped: Hostile.t" + std::to_string(i) + " ran past its budget"));
    }
    EXPECT_EQ(droppedScriptCallbacks(L), 3u);

    // A timer added again under a dropped name is not called, and goes.
    timeSystem.addTimer("Hostile.t1", 0, true);
    clock.advanceMicros(16667);
    EXPECT_THAT(logOf([&] { timeSystem.update(); }), Not(HasSubstr("budget")));
    EXPECT_EQ(timeSystem.timerCount(), 1u);
    // A handle (a request's completion) of a dropped function calls nothing.
    int object = 0;
    EXPECT_THAT(logOf([&] { EXPECT_FALSE(LuaFunctor(L, "Hostile.t2").call(1, "kestrel::Logger", &object)); }),
                Not(HasSubstr("budget")));
    timeSystem.removeTimer(std::string("Ok.tick"));
    expectStillWorking();
}

// A downloaded copy of a module the start needs that fails (an error, its budget, the
// memory cap) is set aside for the bundle's, which runs on a fresh state and then counts
// as the loaded module; a sound download runs itself. The log names what failed.
TEST_F(ScriptLimitsTest, ABrokenDownloadedModuleFallsBackToTheBundledOne) {
    const struct {
        const char* name;
        const char* downloaded;
        const char* ran;  // the copy whose Which was left
        const char* logged;
        // The call's budget: the cap is reached only with more than the fixture's, as
        // allocating is charged too.
        uint64_t budget = kBudget;
    } cases[] = {
        {"an error at load", "Which = 'downloaded' error('broken')", "bundled", "broken"},
        {"out of budget at load", "Which = 'downloaded' while true do end", "bundled", "budget"},
        {"past the memory cap", "local t = {} for i = 1, 1e9 do t[i] = string.rep(string.format('%08d', i), 125) end",
         "bundled", "not enough memory", 50'000'000},
        {"not compiling", "Which = ", "bundled", "fail to load the downloaded"},
        {"sound", "Which = 'downloaded' return 'module'", "downloaded", nullptr},
    };
    ASSERT_TRUE(folders_.writeBundle("start/Server.lua", "Which = 'bundled'\n"));
    for (const auto& c : cases) {
        // A state of its own: each is a start of the game.
        scripts_.shutdown();
        ASSERT_TRUE(scripts_.init());
        L = scripts_.state();
        setScriptMemoryCap(L, kCap);
        ASSERT_TRUE(folders_.writeWritable("start/Server.lua", c.downloaded));
        setScriptInstructionBudget(L, c.budget);
        const std::string log = logOf([&] { EXPECT_TRUE(scripts_.requireWithFallback("start.Server")) << c.name; });
        // The bundle's copy ran on a fresh state.
        L = scripts_.state();
        setScriptInstructionBudget(L, kBudget);
        EXPECT_EQ(eval("Which"), c.ran) << c.name;
        // A require that follows runs nothing again.
        run("Which = 'again' require('start.Server')");
        EXPECT_EQ(eval("Which"), "again") << c.name;
        if (c.logged) {
            EXPECT_THAT(log, HasSubstr(c.logged)) << c.name;
            EXPECT_THAT(log, HasSubstr("the downloaded start/Server.lua is set aside")) << c.name;
        } else {
            EXPECT_EQ(eval("package.loaded['start.Server']"), "module");
            EXPECT_THAT(log, Not(HasSubstr("set aside")));
        }
        expectStillWorking();
    }
}

// Nested calls (a script calling native code that calls the scripts) share the budget
// of the outermost call: a loop of nested calls cannot renew it.
TEST_F(ScriptLimitsTest, NestedCallsShareTheOutermostBudget) {
    run("Inner = {} function Inner.f() for i = 1, 1000 do end return 1 end");
    run("Outer = {} function Outer.f() while true do callInner() end end");
    lua_pushlightuserdata(L, &scripts_);
    lua_pushcclosure(
        L,
        [](lua_State* state) {
            auto* scripts = static_cast<ScriptSystem*>(lua_touserdata(state, lua_upvalueindex(1)));
            if (scripts->getFunction("Inner.f")) {
                scripts->call(0, 1);
                scripts->popInt();
                scripts->endCall();
            }
            return 0;
        },
        1);
    lua_setglobal(L, "callInner");
    const std::string log = logOf([&] {
        ASSERT_TRUE(scripts_.getFunction("Outer.f"));
        EXPECT_FALSE(scripts_.call(0, 0));
        scripts_.endCall();
    });
    EXPECT_THAT(log, HasSubstr("fail to call lua function: Outer.f"));
    EXPECT_THAT(log, HasSubstr("budget"));
    expectStillWorking();
}

// Past the cap an allocation fails as Lua's own memory error, whatever allocates;
// what the scripts hold then is theirs to let go, and the next call allocates again.
TEST_F(ScriptLimitsTest, AllocationsPastTheCapFailAsNotEnoughMemory) {
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"a table of texts", "Kept = {} for i = 1, 1e9 do Kept[i] = string.rep(string.format('%08d', i), 125) end"},
        {"one long text", "return string.rep('x', 1e9)"},
        {"doubling a text", "local s = 'x' while true do s = s .. s end"},
        {"a long table", "local t = {} for i = 1, 1e9 do t[i] = i end"},
        {"caught and tried again",
         "local t = {} while true do pcall(function() t[#t + 1] = string.rep('y', 1e5) .. #t end) end"},
    };
    for (const auto& c : cases) {
        const std::string log = callBody(c.body);
        EXPECT_THAT(log, HasSubstr("fail to call lua function: Hostile.f")) << c.name;
        EXPECT_THAT(log, testing::AnyOf(HasSubstr("not enough memory"), HasSubstr("budget"))) << c.name << "\n" << log;
        EXPECT_LE(scriptMemoryPeak(L), kCap + (size_t{1} << 20)) << c.name;
        run("Kept = nil collectgarbage()");
        expectStillWorking();
    }
    EXPECT_LT(scriptMemoryInUse(L), kCap / 2);
}

// Native code is never refused its pushes, even with the scripts at the cap: a Lua
// error there would unwind through native frames.
TEST_F(ScriptLimitsTest, NativePushesAreNotRefusedAtTheCap) {
    // Building the texts that fill the state is charged: a budget for it.
    setScriptInstructionBudget(L, 50'000'000);
    run("Inner = {} function Inner.f(text) return #text end");
    run("Full = {} function Full.f() Held = {} for i = 1, 1e9 do local ok = pcall(function() "
        "Held[i] = string.rep(string.format('%08d', i), 512) end) if not ok then break end end return callInner() end");
    lua_pushlightuserdata(L, &scripts_);
    lua_pushcclosure(
        L,
        [](lua_State* state) {
            auto* scripts = static_cast<ScriptSystem*>(lua_touserdata(state, lua_upvalueindex(1)));
            int length = -1;
            if (scripts->getFunction("Inner.f")) {
                // The state is full: this push of native code still goes through.
                const std::string text(100000, 'a');
                scripts->pushString(text.c_str());
                scripts->call(1, 1);
                length = scripts->popInt();
                scripts->endCall();
            }
            lua_pushinteger(state, length);
            return 1;
        },
        1);
    lua_setglobal(L, "callInner");
    ASSERT_TRUE(scripts_.getFunction("Full.f"));
    EXPECT_TRUE(scripts_.call(0, 1));
    EXPECT_EQ(scripts_.popInt(), 100000);
    scripts_.endCall();
    run("Held = nil collectgarbage()");
    expectStillWorking();
}

// The lookup of a dotted name reads raw first; a script's metamethod on the way runs
// protected: an error there is logged and the lookup fails, never the program.
TEST_F(ScriptLimitsTest, LookupsThroughAScriptsMetamethodAreProtected) {
    run("setmetatable(_G, {__index = function() error('hostile index') end, "
        "__newindex = function() error('hostile assignment') end})");
    std::string log = logOf([&] { EXPECT_FALSE(scripts_.getFunction("Missing.f")); });
    EXPECT_THAT(log, HasSubstr("fail to look up lua function: Missing.f, error("));
    EXPECT_THAT(log, HasSubstr("hostile index"));
    log = logOf([&] { EXPECT_EQ(LuaFunctor(L, "Missing.a.b").call(1), 0); });
    EXPECT_THAT(log, HasSubstr("hostile index"));
    // Globals published by native code are written raw.
    int object = 0;
    scripts_.registerGlobalObject("kestrel::Logger", "published", &object);
    EXPECT_EQ(eval("rawget(_G, 'published') ~= nil"), "true");
    // A function present raw is found without the metamethod.
    run("rawset(_G, 'Present', {f = function() return 7 end})");
    ASSERT_TRUE(scripts_.getFunction("Present.f"));
    EXPECT_TRUE(scripts_.call(0, 1));
    EXPECT_EQ(scripts_.popInt(), 7);
    scripts_.endCall();
    // A table's metamethod that answers is still followed, as an ordinary read.
    run("rawset(_G, 'Proxy', setmetatable({}, {__index = function(t, k) return function() return 9 end end}))");
    ASSERT_TRUE(scripts_.getFunction("Proxy.anything"));
    EXPECT_TRUE(scripts_.call(0, 1));
    EXPECT_EQ(scripts_.popInt(), 9);
    scripts_.endCall();
    EXPECT_EQ(LuaFunctor(L, "Proxy.other").call(0), 9);
    // A global evaluated by name is the global of the whole name, dots and all.
    run("rawset(_G, 'dotted.name', function() return 5 end)");
    EXPECT_EQ(scripts_.evaluateGlobal("dotted.name"), 5);
    run("setmetatable(_G, nil)");
    EXPECT_EQ(lua_gettop(L), 0);
}

// No script can make userdata with a finaliser of its own (it would run unbudgeted).
TEST_F(ScriptLimitsTest, NoUserdataWithAScriptsFinaliser) { EXPECT_EQ(eval("newproxy"), "nil"); }

// The figures of a call are kept for the benchmarks and the README.
TEST_F(ScriptLimitsTest, TheLargestCallAndThePeakAreKept) {
    run("function fill() local t = {} for i = 1, 10000 do t[i] = i end return #t end");
    EXPECT_EQ(scripts_.evaluateGlobal("fill"), 10000);
    EXPECT_GT(scriptLargestCall(L), 10000u);
    EXPECT_LT(scriptLargestCall(L), kBudget);
    EXPECT_GT(scriptMemoryPeak(L), scriptMemoryInUse(L) / 2);
}

// The start's scripts as one piece: a downloaded file requiring a downloaded module that
// fails (an error, its budget, the memory cap, not compiling) sets every downloaded
// script aside, and the start runs again on the bundle's pair, with a budget of its own,
// on a fresh state where native code has published what it publishes. A failure of the
// bundle's copy is only logged (the start runs twice, no more), the files on disk stay
// as they are, and a new state reads the downloads again.
TEST_F(ScriptLimitsTest, ABrokenDownloadAtTheStartIsSetAsideForTheBundledScripts) {
    constexpr const char* kSoundModule = "Ran = Ran .. 'bundled mod;' return 'bundled'";
    const struct {
        const char* name;
        const char* downloadedModule;
        const char* logged;  // null: nothing fails
        const char* ran;     // the scripts that ran, in order, from what was left of them
        const char* bundledModule = kSoundModule;
        uint64_t budget = kBudget;
    } cases[] = {
        {"an error at load", "error('broken mod')", "broken mod", "bundled main;bundled mod;"},
        {"out of budget at load", "while true do end", "budget", "bundled main;bundled mod;"},
        {"past the memory cap", "Hoard = {} for i = 1, 1e9 do Hoard[i] = string.rep(string.format('%08d', i), 125) end",
         "not enough memory", "bundled main;bundled mod;", kSoundModule, 50'000'000},
        {"not compiling", "return = 1", "error loading module start.mod", "bundled main;bundled mod;"},
        {"the bundle's copy broken too", "error('broken mod')", "bundled mod broken", "bundled main;",
         "error('bundled mod broken')"},
        {"sound", "Ran = Ran .. 'downloaded mod;' return 'downloaded'", nullptr, "downloaded main;downloaded mod;"},
    };
    const std::string downloadedMain =
        "Ran = (Ran or '') .. 'downloaded main;' package.loaded['start.kept'] = 'changed' Kept = 'changed' "
        "Added = true setmetatable(_G, {__index = function() error('hostile') end}) "
        "require('start.extra') require('start.mod')";
    ASSERT_TRUE(folders_.writeBundle("start/main.lua", "Ran = (Ran or '') .. 'bundled main;' require('start.mod')"));
    ASSERT_TRUE(folders_.writeWritable("start/main.lua", downloadedMain));
    ASSERT_TRUE(folders_.writeWritable("start/extra.lua", "return 'extra'"));
    // What native code publishes, on every state.
    int object = 0;
    const auto publish = [this, &object] { scripts_.registerGlobalObject("kestrel::Logger", "published", &object); };
    for (const auto& c : cases) {
        // A state of its own: each is a start of the game.
        scripts_.shutdown();
        ASSERT_TRUE(scripts_.init());
        L = scripts_.state();
        setScriptMemoryCap(L, kCap);
        setScriptInstructionBudget(L, c.budget);
        ASSERT_TRUE(folders_.writeBundle("start/mod.lua", c.bundledModule));
        ASSERT_TRUE(folders_.writeWritable("start/mod.lua", c.downloadedModule));
        publish();
        scripts_.setFreshStateSetUp(publish);
        run("package.loaded['start.kept'] = 'before' Kept = 'before'");
        const uint64_t generation = scripts_.stateGeneration();
        bool ran = false;
        const std::string log = logOf([&] { ran = scripts_.runStart([&] { scripts_.executeFile("start/main.lua"); }); });
        L = scripts_.state();
        setScriptInstructionBudget(L, kBudget);
        EXPECT_EQ(eval("published ~= nil"), "true") << c.name;
        EXPECT_EQ(eval("Ran"), c.ran) << c.name;
        const bool bundleRuns = c.bundledModule == kSoundModule;
        EXPECT_EQ(ran, bundleRuns || !c.logged) << c.name;
        if (!c.logged) {
            EXPECT_EQ(scripts_.stateGeneration(), generation) << c.name;
            EXPECT_FALSE(scripts_.downloadsSetAside()) << c.name;
            EXPECT_THAT(log, Not(HasSubstr("set aside"))) << c.name;
            EXPECT_EQ(eval("package.loaded['start.extra']"), "extra") << c.name;
            EXPECT_EQ(eval("package.loaded['start.kept']"), "changed") << c.name;
            continue;
        }
        EXPECT_THAT(log, HasSubstr(c.logged)) << c.name;
        const std::string setAside = "the downloaded start/main.lua is set aside";
        EXPECT_EQ(log.find(setAside), log.rfind(setAside)) << c.name << ": set aside more than once";
        for (const char* file : {"main", "extra", "mod"}) {
            EXPECT_THAT(log, HasSubstr("the downloaded start/" + std::string(file) + ".lua is set aside")) << c.name;
        }
        EXPECT_TRUE(scripts_.downloadsSetAside()) << c.name;
        // The bundle's run had a fresh state: the failed run's modules are not loaded (nor
        // marked as failed, which would make require refuse the bundle's), its globals and
        // the globals' metatable are gone, and what the scripts set before is too.
        EXPECT_EQ(scripts_.stateGeneration(), generation + 1) << c.name;
        EXPECT_EQ(eval("package.loaded['start.extra']"), "nil") << c.name;
        EXPECT_EQ(eval("package.loaded['start.kept']"), "nil") << c.name;
        EXPECT_EQ(eval("rawget(_G, 'Added')"), "nil") << c.name;
        EXPECT_EQ(eval("Kept"), "nil") << c.name;
        EXPECT_EQ(eval("getmetatable(_G)"), "nil") << c.name;
        if (bundleRuns) {
            EXPECT_EQ(eval("package.loaded['start.mod']"), "bundled") << c.name;
        }
        // Scripts are read from the bundle from now on; the downloads stay on disk.
        run("Ran = ''");
        scripts_.executeFile("start/main.lua");
        EXPECT_EQ(eval("Ran"), "bundled main;") << c.name;
        EXPECT_EQ(folders_.readWritable("start/main.lua"), downloadedMain) << c.name;
        EXPECT_EQ(folders_.readWritable("start/mod.lua"), c.downloadedModule) << c.name;
        expectStillWorking();
    }
}

// A start made by a script's call (the boot an update's end asks for): a broken download
// is set aside, but the call's state is on the stack below and cannot close; the bundle's
// copy runs on a fresh state as the next frame begins.
TEST_F(ScriptLimitsTest, AStartInsideAScriptsCallFallsBackAtTheNextFrame) {
    const struct {
        const char* name;
        const char* harm;
    } cases[] = {
        {"an error", "error('broken main')"},
        {"its budget spent", "while true do end"},
    };
    ASSERT_TRUE(folders_.writeBundle("start/main.lua", "Ran = (Ran or '') .. 'bundled main;'"));
    wren::test::FakeClock clock;
    TimeSystem timeSystem;
    timeSystem.reset();
    timeSystem.start();
    for (const auto& c : cases) {
        scripts_.shutdown();
        ASSERT_TRUE(scripts_.init());
        L = scripts_.state();
        setScriptInstructionBudget(L, kBudget);
        const std::string downloaded = std::string("Ran = (Ran or '') .. 'downloaded main;' ") + c.harm;
        ASSERT_TRUE(folders_.writeWritable("start/main.lua", downloaded));
        lua_pushlightuserdata(L, &scripts_);
        lua_pushcclosure(
            L,
            [](lua_State* state) {
                auto* scripts = static_cast<ScriptSystem*>(lua_touserdata(state, lua_upvalueindex(1)));
                scripts->runStart([scripts] { scripts->executeFile("start/main.lua"); });
                return 0;
            },
            1);
        lua_setglobal(L, "boot");
        run("Update = {} function Update.finish() boot() end");
        const uint64_t generation = scripts_.stateGeneration();
        const std::string log = logOf([&] {
            ASSERT_TRUE(scripts_.getFunction("Update.finish"));
            scripts_.call(0, 0);
            scripts_.endCall();
        });
        EXPECT_THAT(log, HasSubstr("the downloaded start/main.lua is set aside")) << c.name;
        EXPECT_EQ(scripts_.stateGeneration(), generation) << c.name;
        EXPECT_EQ(eval("Ran"), "downloaded main;") << c.name;
        clock.advanceMicros(16667);
        timeSystem.update();
        EXPECT_EQ(scripts_.stateGeneration(), generation + 1) << c.name;
        L = scripts_.state();
        EXPECT_EQ(eval("Ran"), "bundled main;") << c.name;
        expectStillWorking();
    }
}

// A failed start's rerun has a state of its own: nothing the failed run changed reaches
// it (a library's members, require, the strings' metatable, a loaded module, the
// globals), what it left with native code is never called (a timer, a handle), and
// what native code publishes is there again.
TEST_F(ScriptLimitsTest, AFailedStartRerunsOnAFreshState) {
    wren::test::FakeClock clock;
    TimeSystem timeSystem;
    timeSystem.reset();
    timeSystem.start();
    int published = 0;
    const auto publish = [&] {
        ++published;
        scripts_.registerGlobalObject("kestrel::TimeSystem", "timeSystem", &timeSystem);
    };
    publish();
    scripts_.setFreshStateSetUp(publish);
    ASSERT_TRUE(folders_.writeBundle("start/mod.lua", "return 'bundled mod'"));
    ASSERT_TRUE(folders_.writeBundle(
        "start/main.lua",
        "Game = Game or {} function Game.tick() Ticked = (Ticked or 0) + 1 end function Game.value() return 7 end "
        "Runs = (Runs or 0) + 1 Seen = table.concat({tostring(math.max(1, 2)), string.rep('a', 2), ('x'):upper(), "
        "tostring(require('start.mod')), tostring(getmetatable(_G)), tostring(rawget(_G, 'Left'))}, ',')"));
    // Each change is made on its own, so that one refused cannot spare the others.
    ASSERT_TRUE(folders_.writeWritable(
        "start/main.lua",
        "Game = {} function Game.tick() Ticked = (Ticked or 0) + 1 end function Game.value() return 1 end "
        "timeSystem:addTimer('Game.tick', 0, true) Left = 'left' "
        "for _, change in ipairs({function() math.max = nil end, "
        "  function() string.rep = function() return 'hostile' end end, "
        "  function() getmetatable('').__index = {upper = function() return 'hostile' end} end, "
        "  function() package.loaded['start.mod'] = 'hostile' end, "
        "  function() setmetatable(_G, {__index = function() return 'hostile' end}) end, "
        "  function() require = function() return 'hostile' end end}) do pcall(change) end "
        "error('broken main')"));
    // A handle native code took of a function of the failed run's.
    std::unique_ptr<LuaFunctor> handle;
    const uint64_t generation = scripts_.stateGeneration();
    const std::string log = logOf([&] {
        scripts_.runStart([&] {
            scripts_.executeFile("start/main.lua");
            if (!handle) {
                handle = std::make_unique<LuaFunctor>(scripts_.state(), "Game.value");
                EXPECT_EQ(handle->call(0), 1);
            }
        });
    });
    EXPECT_THAT(log, HasSubstr("broken main"));
    EXPECT_THAT(log, HasSubstr("the downloaded start/main.lua is set aside"));
    EXPECT_EQ(scripts_.stateGeneration(), generation + 1);
    L = scripts_.state();
    EXPECT_EQ(published, 2);
    EXPECT_EQ(eval("Runs"), "1") << "the bundle's run on a state of its own";
    EXPECT_EQ(eval("Seen"), "2,aa,X,bundled mod,nil,nil");
    // The failed run's timer is not the bundle's Game.tick, nor its handle the bundle's
    // Game.value.
    for (int frame = 0; frame < 3; ++frame) {
        clock.advanceMicros(16667);
        timeSystem.update();
    }
    EXPECT_EQ(eval("Ticked"), "nil");
    EXPECT_EQ(timeSystem.timerCount(), 0u);
    EXPECT_EQ(handle->call(0), 0);
    EXPECT_TRUE(scripts_.downloadsSetAside());
    expectStillWorking();
}

// A timer whose function takes it out and sets it again, and timers doing it to one
// another: each runs once a frame, and the frame ends.
TEST_F(ScriptLimitsTest, TimersReArmingThemselvesRunOnceAFrame) {
    wren::test::FakeClock clock;
    TimeSystem timeSystem;
    timeSystem.reset();
    timeSystem.start();
    scripts_.registerGlobalObject("kestrel::TimeSystem", "timeSystem", &timeSystem);
    run("Calls = 0 Self = {} function Self.tick() Calls = Calls + 1 "
        "timeSystem:removeTimer('Self.tick') timeSystem:addTimer('Self.tick', 0, true) end "
        "Ring = {} for i = 1, 50 do Ring['t' .. i] = function() Calls = Calls + 1 local next = 'Ring.t' .. (i % 50 + 1) "
        "timeSystem:removeTimer(next) timeSystem:addTimer(next, 0, true) end timeSystem:addTimer('Ring.t' .. i, 0, true) end "
        "timeSystem:addTimer('Self.tick', 0, true)");
    for (int frame = 1; frame <= 5; ++frame) {
        run("Calls = 0");
        clock.advanceMicros(16667);
        timeSystem.update();
        EXPECT_GE(std::stoi(eval("Calls")), 2) << "frame " << frame;
        EXPECT_LE(std::stoi(eval("Calls")), 51) << "frame " << frame;
        EXPECT_EQ(timeSystem.timerCount(), 51u) << "frame " << frame;
    }
    run("for i = 1, 50 do timeSystem:removeTimer('Ring.t' .. i) end timeSystem:removeTimer('Self.tick')");
    expectStillWorking();
}

// The native objects scripts make (constructors, factories) count against the cap with
// the state until they go: freed however they go, their charge comes back, so making
// and dropping twice the cap's worth never meets it.
TEST_F(ScriptLimitsTest, NativeObjectsMadeForScriptsAreChargedUntilTheyGo) {
    setScriptInstructionBudget(L, 200'000'000);
    // Making and freeing a hundred thousand nodes takes seconds under the address
    // sanitizer: time is not what this counts.
    setScriptCallDeadline(L, 60'000'000'000);
    // Each object is charged at least 128 bytes: this many are well past the cap.
    const std::string many = std::to_string(2 * kCap / 128);
    const struct {
        const char* name;
        std::string body;
    } freed[] = {
        {"deleted", "for i = 1, " + many + " do kestrel.RectF:new(0, 0, 1, 1):delete() end"},
        {"dropped and collected", "for i = 1, " + many + " do kestrel.RectF:new(0, 0, 1, 1) end"},
        {"a call of the class, collected", "for i = 1, " + many + " do kestrel.RectF(0, 0, 1, 1) end"},
        {"a node, dropped and collected", "for i = 1, " + many + " do kestrel.StreakNode:new() end"},
    };
    for (const auto& c : freed) {
        run("Hostile = {} function Hostile.f() " + c.body + " return 0 end");
        const std::string log = logOf([&] {
            ASSERT_TRUE(scripts_.getFunction("Hostile.f"));
            EXPECT_TRUE(scripts_.call(0, 1)) << c.name;
            scripts_.popInt();
            scripts_.endCall();
        });
        EXPECT_THAT(log, Not(HasSubstr("Hostile.f"))) << c.name << "\n" << log;
        run("collectgarbage()");
        EXPECT_EQ(scriptNativeCharged(L), 0u) << c.name;
    }
    EXPECT_GT(scriptNativePeak(L), 0u);
    EXPECT_LE(scriptNativePeak(L), kCap);
}

// Kept, they meet the cap, and come back once let go. Native code making objects
// outside the scripts' calls is never charged.
TEST_F(ScriptLimitsTest, NativeObjectsKeptMeetTheCap) {
    setScriptInstructionBudget(L, 200'000'000);
    const struct {
        const char* name;
        const char* body;
    } kept[] = {
        {"in a table", "Kept = {} for i = 1, 1e9 do Kept[i] = kestrel.RectF:new(0, 0, 1, 1) end"},
        // The scripts' values of the nodes are collected; the tree keeps the nodes.
        {"in a tree", "Kept = kestrel.StreakNode:new() for i = 1, 1e9 do Kept:addChild(kestrel.StreakNode()) end"},
    };
    for (const auto& c : kept) {
        const std::string log = callBody(c.body);
        EXPECT_THAT(log, HasSubstr("not enough memory")) << c.name << "\n" << log;
        EXPECT_GT(scriptNativeCharged(L), kCap / 5) << c.name << "\n" << log;
        // Past the cap only by what native code pushed for the error (its message).
        EXPECT_LE(scriptMemoryInUse(L) + scriptNativeCharged(L), kCap + (size_t{1} << 20)) << c.name;
        EXPECT_LE(scriptNativePeak(L), kCap) << c.name;
        run("Kept = nil collectgarbage()");
        EXPECT_EQ(scriptNativeCharged(L), 0u) << c.name;
        expectStillWorking();
    }

    // Made by native code: run here outside every call into the scripts.
    run("Outside = {} for i = 1, 1000 do Outside[i] = kestrel.RectF:new(0, 0, 1, 1) end");
    EXPECT_EQ(scriptNativeCharged(L), 0u);
}

// A node's copy makes its whole tree: every node is charged before any is made, so a
// tree doubled into itself meets the cap; one too deep to copy cannot be built.
TEST_F(ScriptLimitsTest, ACopiedTreeIsChargedForEachNode) {
    const struct {
        const char* name;
        const char* body;
        const char* error;
    } cases[] = {
        {"doubled into itself", "N = kestrel.StreakNode:new() for i = 1, 1e9 do N:addChild(N:clone(true):get()) end",
         "Node2D:clone: not enough memory: native objects of"},
        // A tree deeper than a copy may go is refused as it is built.
        {"too deep",
         "N = kestrel.StreakNode:new() local n = N for i = 1, 300 do local c = kestrel.StreakNode:new() "
         "n:addChild(c) n = c end N:clone(true)",
         "Node2D:addChild: the tree would be deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        const std::string log = callBody(c.body);
        EXPECT_THAT(log, HasSubstr(c.error)) << c.name << "\n" << log;
        EXPECT_LE(scriptNativePeak(L), kCap) << c.name;
        run("N = nil collectgarbage()");
        EXPECT_EQ(scriptNativeCharged(L), 0u) << c.name;
        expectStillWorking();
    }
}

// ---- the deadline: the last bound ---------------------------------------------------------
// Work no count sees ends at the call's deadline in the thread's CPU time, as past its
// budget: logged, never caught by the script. The budgets here are too large to stop
// anything, and the deadline short.
class ScriptDeadlineTest : public ScriptLimitsTest {
protected:
    void SetUp() override {
        ScriptLimitsTest::SetUp();
        // The game's cap: the views below take more than the fixture's.
        setScriptMemoryCap(L, kScriptMemoryCap);
        setScriptInstructionBudget(L, kUncounted);
        setScriptFrameBudget(L, kUncounted);
        setScriptCallDeadline(L, kDeadline);
        setScriptFrameDeadline(L, kDeadline);
        scripts_.registerGlobalObject("kestrel::FileSystem", "fileSystem", FileSystem::instance());
    }

    // The thread's CPU time, in seconds.
    static double cpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    static constexpr uint64_t kUncounted = uint64_t{1} << 60;
    static constexpr uint64_t kDeadline = 150'000'000;
    // What a call may take past its deadline, generously (an address-sanitised build on a
    // loaded machine): the stop itself is immediate; a bound function's native work may
    // run a few calls on before the clock is read.
    static constexpr double kMostSeconds = 2 * kDeadline * 1e-9 + 0.5;
};

// Each would hold its call for minutes (a bound call costs microseconds and is charged a
// few units; a push refused or a file written is charged nothing).
TEST_F(ScriptDeadlineTest, WorkNoCountSeesEndsAtTheDeadline) {
    ASSERT_TRUE(folders_.writeWritable("big.txt", std::string(size_t{8} << 20, 'b')));
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"objects made and deleted with many views held",
         "Views = {} for i = 1, 30000 do Views[i] = kestrel.RectF().rb end "
         "while true do local v = kestrel.Vector2F:new() v:delete() end"},
        // The state is full: each read is refused as it is pushed, after the whole file
        // was read.
        {"a file read and refused at the cap",
         "collectgarbage() Held = {} while collectgarbage('count') < 25 * 1024 do "
         "Held[#Held + 1] = string.rep(string.char(65 + #Held % 26), 2^18 + #Held) end "
         "while true do pcall(fileSystem.readString, fileSystem, 'big.txt') end"},
        {"a file written again", "local s = string.rep('w', 2^20) while true do fileSystem:writeString('same.bin', s) end"},
        {"plain instructions", "while true do end"},
        {"caught by pcall", "while true do pcall(function() while true do kestrel.Vector2F:new():delete() end end) end"},
        {"in a coroutine", "coroutine.wrap(function() while true do kestrel.Vector2F(1, 2):getLength() end end)()"},
    };
    for (const auto& c : cases) {
        beginScriptFrame(L);
        const double before = cpuSeconds();
        const std::string log = callBody(c.body);
        const double took = cpuSeconds() - before;
        // Stopped by the deadline's error, or by an allocation it refused.
        EXPECT_THAT(log, HasSubstr("fail to call lua function: Hostile.f")) << c.name;
        EXPECT_THAT(log, testing::AnyOf(HasSubstr("Hostile.f ran past its deadline of 150 ms"),
                                        HasSubstr("(the call ran past its deadline and was stopped)")))
            << c.name << "\n" << log;
        EXPECT_LT(took, kMostSeconds) << c.name;
        EXPECT_GE(scriptLargestCallNanos(L), kDeadline) << c.name;
        run("Held = nil Views = nil collectgarbage()");
        expectStillWorking();
    }
}

// A frame's callbacks share its time as they share its work: past it they wait for the
// next frame, and a callback past its deadline is dropped, so no frame holds the scripts
// much more than two deadlines.
TEST_F(ScriptDeadlineTest, CallbacksShareTheFrameDeadlineAndOverrunsAreDropped) {
    wren::test::FakeClock clock;
    TimeSystem timeSystem;
    const std::string log = runTimerFleet(timeSystem, clock, "kestrel.Vector2F:new():delete()", [&](int frame) {
        EXPECT_LT(scriptFrameNanos(L) * 1e-9, kMostSeconds) << "frame " << frame;
    });
    for (int i = 1; i <= 3; ++i) {
        EXPECT_THAT(log, HasSubstr("dropped: Hostile.t" + std::to_string(i) + " ran past its deadline of 150 ms"));
    }
    timeSystem.removeTimer(std::string("Ok.tick"));
    expectStillWorking();
}

// Calls by name must answer at once: once the frame's time is spent, each gets a little
// time of its own.
TEST_F(ScriptDeadlineTest, CallsByNameShareTheFrameDeadline) {
    run("Hostile = {} function Hostile.f() while true do kestrel.Vector2F:new():delete() end end");
    beginScriptFrame(L);
    const auto callHostile = [&] {
        return logOf([&] {
            ASSERT_TRUE(scripts_.getFunction("Hostile.f"));
            EXPECT_FALSE(scripts_.call(0, 0));
            scripts_.endCall();
        });
    };
    EXPECT_THAT(callHostile(), HasSubstr("Hostile.f ran past its deadline of 150 ms"));
    for (int call = 0; call < 4; ++call) EXPECT_THAT(callHostile(), HasSubstr("Hostile.f ran past its deadline of 10 ms"));
    EXPECT_LT(scriptFrameNanos(L) * 1e-9, kMostSeconds + 4 * 0.01);
    expectStillWorking();
}

// What the scripts write into the writable folder is counted: a loop of writes under new
// names is refused past the quota (and writes nothing more), while writing one file again
// and again adds nothing.
TEST_F(ScriptDeadlineTest, TheScriptsWritesHaveAQuota) {
    // The quota is the process's: whatever the test does, it is whole again after.
    struct QuotaBack {
        ~QuotaBack() { resetScriptWriteQuota(); }
    } back;
    resetScriptWriteQuota(size_t{2} << 20);
    // Time enough to meet the quota on a loaded machine: the loops end at the deadline.
    setScriptCallDeadline(L, 1'000'000'000);
    const struct {
        const char* name;
        const char* body;
        bool refused;
    } cases[] = {
        {"new names",
         "local s = string.rep('w', 2^18) for i = 1, 1e9 do fileSystem:writeString('copy' .. i .. '.bin', s) end", true},
        {"one name", "local s = string.rep('w', 2^18) for i = 1, 1e9 do fileSystem:writeString('copy1.bin', s) end",
         false},
    };
    for (const auto& c : cases) {
        beginScriptFrame(L);
        const std::string log = callBody(c.body);
        EXPECT_THAT(log, HasSubstr("deadline")) << c.name;
        EXPECT_EQ(log.find("the scripts' writes would pass 2 MiB this run") != std::string::npos, c.refused)
            << c.name << "\n" << log.substr(0, 2000);
        size_t written = 0;
        for (int i = 1; i <= 16; ++i) written += folders_.readWritable("copy" + std::to_string(i) + ".bin").size();
        EXPECT_EQ(written, size_t{2} << 20) << c.name;
    }
}

// ---- the program's memory ------------------------------------------------------------------
// What native code keeps for the scripts is bounded by the program's memory: past its
// ceiling every constructor and every function given texts refuses (a pcall catches it)
// and no call is made, until the memory falls back. Two hoards, each held under the
// ceiling: texts kept by the objects made with them, and vertex lists of nodes.
TEST_F(ScriptLimitsTest, WhatNativeCodeKeepsForTheScriptsIsHeldUnderTheCeiling) {
    setScriptInstructionBudget(L, 500'000'000);
    setScriptMemoryCap(L, kScriptMemoryCap);
    // A text of a megabyte hashed, copied and pushed back takes milliseconds under the
    // address sanitizer: time is not what this bounds.
    setScriptCallDeadline(L, 60'000'000'000);
    run("function Probe() return 1 end");
    // The program's ceiling is the process's: put back whatever the test does.
    struct KeptCeiling {
        size_t bytes = programMemoryCeiling();
        ~KeptCeiling() { setProgramMemoryCeiling(bytes); }
    } kept;
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"texts kept", "local s = string.rep('t', 2^20) Kept = {} for i = 1, 1e9 do Kept[i] = kestrel.HashString(s) end"},
        {"vertices kept",
         "Kept = {} for i = 1, 1e9 do local n = kestrel.StreakNode:new() n:resizeVertex(65536) Kept[i] = n end"},
        {"texts kept, the refusals caught",
         "local s = string.rep('t', 2^20) Kept = {} for i = 1, 1e9 do "
         "local ok, e = pcall(kestrel.HashString, s) if ok then Kept[#Kept + 1] = e else Caught = e break end end "
         "error(Caught)"},
    };
    for (const auto& c : cases) {
        run("Kept = nil collectgarbage()");
        const size_t base = programMemoryInUse();
        setProgramMemoryCeiling(base + (size_t{24} << 20));
        size_t most = 0;
        const std::string log = callBody(c.body);
        most = std::max(most, programMemoryInUse());
        EXPECT_THAT(log, HasSubstr("not enough memory: the program's memory is past its ceiling of")) << c.name << "\n" << log;
        // Past the ceiling by what one call can add before the memory is read again.
        EXPECT_LT(most, base + (size_t{32} << 20)) << c.name;
        EXPECT_GT(std::stoi(eval("#Kept")), 4) << c.name;
        // While it is past, no call is made (a ceiling well below: the allocator's figure
        // moves by a few megabytes as its caches fill and drain).
        setProgramMemoryCeiling(programMemoryInUse() - (size_t{8} << 20));
        EXPECT_THAT(logOf([&] { EXPECT_EQ(scripts_.evaluateGlobal("Probe"), -1); }),
                    HasSubstr("not called: not enough memory: the program's memory is past its ceiling")) << c.name;
        run("Kept = nil collectgarbage()");
        setProgramMemoryCeiling(base + (size_t{24} << 20));
        expectStillWorking();
    }
}

// ---- the library's own faults --------------------------------------------------------------
// Lua 5.1 counts some ranges it is given in an int: unpack pushed past the end of the stack,
// math.random answered outside its range. Each row: a chunk and what it answers, as the
// stock 5.1 interpreter does where it answers soundly (its answers are noted where mended).
TEST_F(ScriptLimitsTest, ExtremeArgumentsOfTheLibraryAreCountedRight) {
    run("function show(...) local t = {} for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end "
        "return table.concat(t, ' | ') end big, small = 2^31 - 1, -2^31");
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        // 5.1: a crash.
        {"return show(pcall(unpack, {}, small, big))", "false | too many results to unpack"},
        {"return show(pcall(unpack, {}, small, -1))", "false | too many results to unpack"},
        {"return show(pcall(unpack, {}, -2, big))", "false | too many results to unpack"},
        {"return show(pcall(function() return unpack({}, 1, big) end))", "false | test:1: too many results to unpack"},
        {"return show(pcall(unpack, {}, big - 8000, big))", "false | too many results to unpack"},
        {"return show(unpack({}, big, big))", "nil"},
        {"return show(unpack({1, 2, 3}, -1, 1))", "nil | nil | 1"},
        {"return show(unpack({1, 2, 3}))", "1 | 2 | 3"},
        {"return show(unpack({1, 2, 3}, 2))", "2 | 3"},
        {"return show(unpack({1, 2, 3}, 3, 2))", ""},
        {"return show(pcall(unpack, nil))", "false | bad argument #1 to '?' (table expected, got nil)"},
        // 5.1: always -2^31; numbers below the range; numbers outside it.
        {"local ok = true for i = 1, 200 do local r = math.random(small, big) ok = ok and r >= small and r <= big "
         "and r == math.floor(r) end return show(ok)", "true"},
        {"local low = true for i = 1, 200 do low = low and math.random(small, big) == small end return show(low)", "false"},
        {"local ok = true for i = 1, 200 do local r = math.random(small, 0) ok = ok and r >= small and r <= 0 end return show(ok)",
         "true"},
        {"local ok = true for i = 1, 200 do local r = math.random(-1, big) ok = ok and r >= -1 and r <= big end return show(ok)",
         "true"},
        {"return show(math.random(small, small), math.random(big, big), math.random(3, 3))", "-2147483648 | 2147483647 | 3"},
        {"return show(pcall(math.random, 2, 1))", "false | bad argument #2 to '?' (interval is empty)"},
        {"return show(pcall(math.random, 0))", "false | bad argument #1 to '?' (interval is empty)"},
        {"return show(pcall(math.random, 1, 2, 3))", "false | wrong number of arguments"},
        // As 5.1 answers them.
        {"return show(string.sub('abc', small, big), string.sub('abc', big, small), string.sub('abc', -2^63, 2^63))",
         "abc |  | "},
        {"return show(string.byte('abc', small, big))", "97 | 98 | 99"},
        {"return show(string.find('abc', 'b', small))", "2 | 2"},
        {"return show(string.find('abc', 'b', big))", "nil"},
        {"return show(string.find('abc', 'b', -2^63))", "2 | 2"},
        {"return show(string.find('abc', 'b', 2^63, true))", "2 | 2"},
        {"return show(string.match('abc', 'b', small), string.gsub('abc', 'b', 'x', small))", "b | abc | 0"},
        {"return show(string.gsub('abc', '', 'x', big))", "xaxbxcx | 4"},
        {"return show(string.rep('x', small), string.format('%d', 2^31), string.format('%5s', 'xxxxxxxxxx'))",
         " | 2147483648 | xxxxxxxxxx"},
        {"return show(pcall(table.concat, {}, '', big, big))", "false | invalid value (nil) at index 2147483647 in table for 'concat'"},
        {"return show(pcall(table.concat, {}, '', small, small))",
         "false | invalid value (nil) at index -2147483648 in table for 'concat'"},
        {"return show(select(big, 1, 2))", ""},
        {"return show(pcall(select, small, 1, 2))", "false | bad argument #1 to '?' (index out of range)"},
        {"local t = {} table.insert(t, big, 1) return show(t[big], table.remove({}, small), table.remove({1}, big))",
         "1 | nil"},
        {"return show(math.ldexp(1, big), math.ldexp(1, small))", "inf | 0"},
    };
    for (const auto& c : cases) {
        ScriptCallScope scope(L, "case");
        EXPECT_EQ(eval("(function() " + std::string(c.chunk) + " end)()"), c.expected) << c.chunk;
    }
}

// A Lua error outside every protected call is a fault of ours: logged, and the program
// ends without touching the state again on the way out.
TEST(ScriptPanicTest, AnErrorOutsideEveryProtectedCallEndsTheProgramCleanly) {
    EXPECT_EXIT(
        {
            ScriptSystem scripts;
            scripts.init();
            lua_pushliteral(scripts.state(), "unprotected");
            lua_error(scripts.state());
        },
        testing::ExitedWithCode(EXIT_FAILURE), "the scripts' state failed outside a protected call: unprotected");
}

}  // namespace
}  // namespace kestrel
