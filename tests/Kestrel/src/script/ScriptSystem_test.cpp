/*
 * Checks the script system as the engine uses it: loading modules with require, running files and
 * strings, calling global functions for a number, keeping groups of registered functions,
 * publishing objects as globals, and shutting down. Scripts are placed in the writable or bundle
 * folder and their effects read back from Lua globals. Failures come back as log lines and
 * fallback values, so the tests compare the log text, and several also compare the height of the
 * Lua stack before and after a call. The state has to stay usable after a failed script, and calls
 * after shutdown have to be harmless.
 */
#include "Kestrel/src/script/ScriptSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kestrel/src/common/Logger.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"

namespace kestrel {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class ScriptSystemTest : public test::ScriptTest {};

TEST_F(ScriptSystemTest, RequireReadsModulesFromTheWritableFolderThenTheBundle) {
    ASSERT_TRUE(folders_.writeBundle("a/b.lua", "return 'bundle a.b'"));
    ASSERT_TRUE(folders_.writeWritable("a/b.lua", "return 'writable a.b'"));
    ASSERT_TRUE(folders_.writeBundle("c/d.lua", "return 'bundle c.d'"));
    ASSERT_TRUE(folders_.writeBundle("lua.lua", "return 'lua.lua'"));
    ASSERT_TRUE(folders_.writeBundle("x.lua", "return 'x.lua'"));
    ASSERT_TRUE(folders_.writeBundle("p/q.lua", "return 'p/q.lua'"));
    // A trailing ".lua" is dropped before dots become slashes: "p.q.lua" becomes "p.q", then
    // p/q.lua. Were it kept, "x.lua" would be looked for as x/lua.lua. The module "lua" has no
    // such ending and maps to lua.lua.
    struct Case {
        const char* module;
        const char* expected;
    } cases[] = {
        {"a.b", "writable a.b"},  // the downloaded copy wins
        {"c.d", "bundle c.d"},
        {"lua", "lua.lua"},       // too short to lose a ".lua"
        {"x.lua", "x.lua"},
        {"p.q.lua", "p/q.lua"},
    };
    for (const Case& c : cases) {
        // The names differ from row to row, because require keeps a loaded module and would answer
        // a repeated name from its table without searching.
        EXPECT_EQ(eval("require '" + std::string(c.module) + "'"), c.expected) << c.module;
    }
}

TEST_F(ScriptSystemTest, CjsonComesFromThePreloadTable) {
    // require consults package.preload before it looks for files, so no cjson script is needed in
    // either folder.
    EXPECT_EQ(eval("package.preload.cjson ~= nil"), "true");
    EXPECT_EQ(eval("require('cjson').encode({1, 2})"), "[1,2]");
    EXPECT_EQ(eval("require('cjson').decode('{\"a\":3}').a"), "3");
}

TEST_F(ScriptSystemTest, MissingAndBrokenModules) {
    const std::string log = logOf([&] { EXPECT_EQ(eval("select(1, pcall(require, 'a.b'))"), "false"); });
    // The full text is compared: a missing module is logged once, with the path made from its
    // name.
    EXPECT_EQ(log, "script    error  kestrel_lua_loader load script fail: a/b.lua\n");

    // The file is found but does not compile, which takes a different path from a missing one: the
    // message comes back through pcall.
    ASSERT_TRUE(folders_.writeBundle("broken.lua", "return ("));
    EXPECT_THAT(eval("select(2, pcall(require, 'broken'))"),
                StartsWith("error loading module broken from file broken.lua :\n\t"));
    // Nothing of the failed load stays behind (the leak checker sees its buffers):
    // a repaired copy loads.
    ASSERT_TRUE(folders_.writeWritable("broken.lua", "return 'mended'"));
    // The failed load left no entry under this name, so require searches again and meets the
    // writable copy before the broken one in the bundle.
    EXPECT_EQ(eval("require 'broken'"), "mended");
}

TEST_F(ScriptSystemTest, ExecuteFile) {
    // Missing: nothing runs, nothing is said.
    EXPECT_EQ(logOf([&] { scripts_.executeFile("none.lua"); }), "");

    // A syntax error: only the load message, and nothing of the file runs.
    ASSERT_TRUE(folders_.writeBundle("syntax.lua", "ran = true\nlocal = 1\n"));
    const std::string syntax = logOf([&] { scripts_.executeFile("syntax.lua"); });
    EXPECT_THAT(syntax, StartsWith("luaScriptSystem    error  fail to load lua file: syntax.lua, ERR_MSG: "));
    // A file that fails to load must not be reported a second time as a failed run.
    EXPECT_THAT(syntax, Not(HasSubstr("fail to execute")));
    // The assignment stands before the faulty line, yet it has no effect, because Lua compiles the
    // whole chunk before running any of it.
    EXPECT_EQ(eval("ran"), "nil");

    // A run-time error: logged with where it happened; the state goes on.
    ASSERT_TRUE(folders_.writeBundle("raises.lua", "before = 1\nlocal t = nil\nt.x = 1\n"));
    const std::string raised = logOf([&] { scripts_.executeFile("raises.lua"); });
    EXPECT_THAT(raised, StartsWith("luaScriptSystem    error  fail to execute lua file: raises.lua, ERR_MSG: "));
    EXPECT_THAT(raised, HasSubstr("raises.lua\"]:3:"));
    EXPECT_THAT(raised, HasSubstr("stack traceback:"));
    // What ran before the error stays: nothing is rolled back.
    EXPECT_EQ(eval("before"), "1");

    // The writable copy wins; the stack is as it was.
    ASSERT_TRUE(folders_.writeBundle("main.lua", "who = 'bundle'"));
    ASSERT_TRUE(folders_.writeWritable("main.lua", "who = 'writable'"));
    const int top = lua_gettop(L);
    scripts_.executeFile("main.lua");
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(eval("who"), "writable");

    // The script root goes in front of the name.
    ASSERT_TRUE(folders_.writeBundle("root/inner.lua", "inner = 'root'"));
    // "inner.lua" now means root/inner.lua. This comes last in the test because the root would
    // change the names used above.
    scripts_.setScriptRoot("root");
    scripts_.executeFile("inner.lua");
    EXPECT_EQ(eval("inner"), "root");
}

TEST_F(ScriptSystemTest, EvaluateGlobal) {
    run("function f29() return 2.9 end function fm29() return -2.9 end function fs7() return '7' end "
        "function fnil() return nil end function ftable() return {} end function fraise() error('no') end "
        "notAFunction = 3");
    // Numbers are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, and the string '7' counts as
    // a number. Failures give -1; the log tells whether the global could not be called or returned
    // something else.
    struct Case {
        const char* name;
        int expected;
        const char* log;
    } cases[] = {
        {"f29", 2, ""},
        {"fm29", -2, ""},
        {"fs7", 7, ""},
        {"fnil", -1, "luaScriptSystem    error  fail to evaluate Lua global: fnil, return value as it's not a number\n"},
        {"ftable", -1,
         "luaScriptSystem    error  fail to evaluate Lua global: ftable, return value as it's not a number\n"},
        {"notAFunction", -1, "luaScriptSystem    error  fail to get Lua global: notAFunction\n"},
        {"missing", -1, "luaScriptSystem    error  fail to get Lua global: missing\n"},
    };
    const int top = lua_gettop(L);
    for (const Case& c : cases) {
        // No row expects 0, so a result that was never assigned would fail the comparison.
        int result = 0;
        EXPECT_EQ(logOf([&] { result = scripts_.evaluateGlobal(c.name); }), c.log) << c.name;
        EXPECT_EQ(result, c.expected) << c.name;
        // Both the good and the failing paths have to leave the stack level, otherwise repeated
        // calls would make it grow.
        EXPECT_EQ(lua_gettop(L), top) << c.name;
    }
    int result = 0;
    // Only the start is compared, as Lua's own error text follows it.
    EXPECT_THAT(logOf([&] { result = scripts_.evaluateGlobal("fraise"); }),
                StartsWith("luaScriptSystem    error  fail to evaluate Lua global: fraise, ERR_MSG: "));
    EXPECT_EQ(result, -1);
}

TEST_F(ScriptSystemTest, EvaluateString) {
    scripts_.evaluateString("answer = 6 * 7");
    EXPECT_EQ(eval("answer"), "42");
    const int top = lua_gettop(L);
    EXPECT_THAT(logOf([&] { scripts_.evaluateString("x = = 1"); }),
                StartsWith("luaScriptSystem    error  fail to evaluate Lua string: x = = 1, ERR_MSG: "));
    EXPECT_THAT(logOf([&] { scripts_.evaluateString("error('late')"); }),
                HasSubstr("fail to evaluate Lua string: error('late'), ERR_MSG: [string \"error('late')\"]:1: late"));
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptSystemTest, FunctionGroups) {
    // The arguments are key, function name and group. An empty group means "default", and a key
    // already taken there keeps its first function: the second call changes nothing, so the size
    // stays 1.
    scripts_.registerLuaFunction("tick", "First.tick", "");
    scripts_.registerLuaFunction("tick", "Second.tick", "");
    scripts_.registerLuaFunction("other", "Other.f", "ui");
    const ScriptEventGroup* byDefault = scripts_.group("default");
    ASSERT_NE(byDefault, nullptr);
    ASSERT_EQ(byDefault->functions.size(), 1u);
    EXPECT_EQ(byDefault->functions.begin()->second.name(), "First.tick");
    // Made here; looked up only when first called.
    EXPECT_FALSE(byDefault->functions.begin()->second.isLookedUp());
    // Groups start switched off. The pointer taken earlier still sees the change made by name, so
    // the group is altered in place.
    EXPECT_FALSE(byDefault->enabled);
    scripts_.setGroupEnabled("default", true);
    EXPECT_TRUE(byDefault->enabled);
    // Switching on an unknown group must not create it.
    scripts_.setGroupEnabled("nobody", true);
    EXPECT_EQ(scripts_.group("nobody"), nullptr);
    ASSERT_NE(scripts_.group("ui"), nullptr);
    // Switching on "default" left the other group as it was.
    EXPECT_FALSE(scripts_.group("ui")->enabled);
}

TEST_F(ScriptSystemTest, GlobalObjects) {
    EXPECT_EQ(eval("tolua.type(xlog)"), "kestrel::Logger");
    EXPECT_EQ(eval("tolua.type(network)"), "kestrel::Network");
    // Only the address matters: it is not null, so the unknown type name is what leads to nil.
    int object = 0;
    scripts_.registerGlobalObject("kestrel::Logger", "none", nullptr);
    EXPECT_EQ(eval("none"), "nil");
    // A type no binding registered reaches the scripts as nil, not as a crash.
    scripts_.registerGlobalObject("NoSuchType", "unknown", &object);
    EXPECT_EQ(eval("unknown"), "nil");
    // The same object under the same type is the same userdata.
    scripts_.registerGlobalObject("kestrel::Logger", "again", Logger::instance());
    // rawequal goes past any equality metamethod, so it proves one and the same userdata and not
    // just two that compare equal.
    EXPECT_EQ(eval("again == xlog and rawequal(again, xlog)"), "true");
}

TEST_F(ScriptSystemTest, AddSearchPathExtendsThePackagePath) {
    scripts_.addSearchPath("extra");
    EXPECT_THAT(eval("package.path"), testing::EndsWith(";extra/?.lua"));
}

TEST_F(ScriptSystemTest, ShutdownClearsPemlorBeforeClosingAndOnlyOnce) {
    // A finaliser runs while the state closes and reports what "pemlor" holds then (the
    // scripts have no newproxy: the test makes the userdata).
    lua_newuserdata(L, 1);
    // This table becomes the metatable. The calls below put the Lua function into its __gc field,
    // attach it to the userdata, and store the userdata as the global, which leaves the stack
    // level.
    lua_newtable(L);
    // rawget avoids any metatable on the global table. Setting __gc through the C API is what
    // makes Lua 5.1 call it for a userdata.
    run("function reportPemlor() xlog:log('t', tostring(rawget(_G, 'pemlor')), 0) end");
    lua_getglobal(L, "reportPemlor");
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "pemlor");
    scripts_.registerLuaFunction("k", "F.g", "");
    // "nil" shows that the global was cleared before the finaliser ran; a single line shows that
    // it ran once.
    EXPECT_EQ(logOf([&] { scripts_.shutdown(); }), "t    info   nil\n");
    EXPECT_EQ(scripts_.state(), nullptr);
    EXPECT_EQ(scripts_.group("default"), nullptr);
    // From here on there is no state: the second shutdown, the lookup, the file and the call must
    // each return quietly, with an empty function or -1 where a value is due.
    scripts_.shutdown();
    EXPECT_FALSE(scripts_.getFunction("F.g"));
    scripts_.executeFile("x.lua");
    EXPECT_EQ(scripts_.evaluateGlobal("f"), -1);
}

}  // namespace
}  // namespace kestrel
