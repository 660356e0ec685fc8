/*
 * Exercises the ways native code reaches Lua functions: the getFunction, push, call and pop
 * sequence on the shared script system, LuaFunctor handles, and script timers. Tests define
 * globals with run(), call them, then compare the values read and any text captured from standard
 * error. They record lua_gettop before the work and expect the same height afterwards, since a
 * sequence that left or took a slot too many would disturb whatever lies below it on the same Lua
 * stack. The later tests repeat these routes with a function that raises, expecting a logged
 * traceback and fallback values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/script/LuaFunctor.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/support/FakeClock.h"

namespace kestrel {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class ScriptCallTest : public test::ScriptTest {
protected:
    // Leaves the result of `return <literal>` on the stack, as a call sequence does.
    void callReturning(const std::string& literal) {
        // Each use redefines the global `ret`, so the literal is evaluated afresh inside Lua and
        // may be any expression, such as 0/0 or a table constructor.
        run("function ret() return " + literal + " end");
        // A failed assertion here returns from this helper only; the calling test carries on with
        // its pops.
        ASSERT_TRUE(scripts_.getFunction("ret"));
        ASSERT_TRUE(scripts_.call(0, 1));
    }
};

TEST_F(ScriptCallTest, TenThousandSequencesKeepTheStackHeight) {
    run("T = {} function T.f(a, b) return a + b end");
    const int top = lua_gettop(L);
    // One slot lost or left per sequence would shift the height by 10000 at the end. The sum i + 1
    // also shows that each round reads its own result and not one left by an earlier round.
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(scripts_.getFunction("T.f"));
        scripts_.pushInt(i);
        scripts_.pushInt(1);
        ASSERT_TRUE(scripts_.call(2, 1));
        ASSERT_EQ(scripts_.popInt(), i + 1);
        scripts_.endCall();
    }
    EXPECT_EQ(lua_gettop(L), top);
}

// A sequence started while another one gathers its arguments (a native function
// asking the scripts for a value to pass on).
TEST_F(ScriptCallTest, NestedSequencesAndDroppedLookups) {
    // Multiplying only `a` by ten makes the argument order visible: a swapped or misplaced
    // argument gives a different number.
    run("T = {} function T.f(a, b) return a * 10 + b end function T.raise() error('inner') end");
    const int top = lua_gettop(L);
    ASSERT_TRUE(scripts_.getFunction("T.f"));
    scripts_.pushInt(4);
    ASSERT_TRUE(scripts_.getFunction("T.f"));
    scripts_.pushInt(1);
    scripts_.pushInt(2);
    ASSERT_TRUE(scripts_.call(2, 1));
    // The inner result must come off the stack before it goes back on as the outer call's second
    // argument. The inner call gives 1 * 10 + 2 = 12, so the outer one gives 4 * 10 + 12 = 52.
    scripts_.pushInt(scripts_.popInt());
    ASSERT_TRUE(scripts_.call(2, 1));
    EXPECT_EQ(scripts_.popInt(), 52);
    EXPECT_EQ(lua_gettop(L), top);

    // The same with the inner call failing.
    ASSERT_TRUE(scripts_.getFunction("T.f"));
    scripts_.pushInt(4);
    ASSERT_TRUE(scripts_.getFunction("T.raise"));
    logOf([&] { EXPECT_FALSE(scripts_.call(0, 1)); });
    // The failed call must still account for the one result it was asked for. This pop then reads
    // 0 and the outer call gives 4 * 10 + 0 = 40; if nothing stood in for the result, the pop
    // would take the waiting argument 4 instead.
    scripts_.pushInt(scripts_.popInt());
    ASSERT_TRUE(scripts_.call(2, 1));
    EXPECT_EQ(scripts_.popInt(), 40);
    EXPECT_EQ(lua_gettop(L), top);

    // A lookup that is not followed by a call is dropped whole.
    ASSERT_TRUE(scripts_.getFunction("T.f"));
    scripts_.dropFunction();
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptCallTest, LookupByNameAndByHandle) {
    // A holds both a field literally named "b.c" and a nested table b with a field c. They return
    // 1 and 2, so the result tells which path a lookup took.
    run("A = {['b.c'] = function() return 1 end, b = {c = function() return 2 end}} "
        "function g() return 3 end N = 5 E = {}");
    const int top = lua_gettop(L);
    // The call interface reads the one field "b.c"; a handle walks A, b, c.
    ASSERT_TRUE(scripts_.getFunction("A.b.c"));
    scripts_.call(0, 1);
    EXPECT_EQ(scripts_.popInt(), 1);
    EXPECT_EQ(LuaFunctor(L, "A.b.c").call(0), 2);
    ASSERT_TRUE(scripts_.getFunction("g"));
    scripts_.call(0, 1);
    EXPECT_EQ(scripts_.popInt(), 3);
    // The names cover an absent field, an absent table, a number used as a table, an empty table,
    // a global that is no function and an absent global. Each failed lookup must leave nothing
    // behind, so no call or drop follows it.
    for (const char* missing : {"A.f", "Nil.f", "N.f", "E.f", "N", "nothing"}) {
        EXPECT_FALSE(scripts_.getFunction(missing)) << missing;
        EXPECT_EQ(lua_gettop(L), top) << missing;
    }
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptCallTest, PopsReadTheirTypeOrAFallback) {
    const int top = lua_gettop(L);
    // One Lua value and what each numeric pop makes of it. Fractions are cut toward zero (-3.99
    // gives -3), numeric text converts, and values beyond the range stop at its end: 1e12 gives
    // 2147483647 signed and 4294967295 unsigned, while negatives give 0 unsigned.
    struct IntCase {
        const char* literal;
        int32_t popInt;
        uint32_t popUInt;
        double popDouble;
    } ints[] = {
        {"3.99", 3, 3, 3.99},
        {"-3.99", -3, 0, -3.99},
        {"'12'", 12, 12, 12},
        {"true", 0, 0, 0},
        {"-1", -1, 0, -1},
        {"1e12", 2147483647, 4294967295u, 1e12},
        {"-1e12", -2147483647 - 1, 0, -1e12},
        {"0/0", 0, 0, std::nan("")},  // NaN counts as no integer
        {"nil", 0, 0, 0},
        {"{}", 0, 0, 0},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.literal);
        callReturning(c.literal);
        EXPECT_EQ(scripts_.popInt(), c.popInt);
        // A pop consumes the result, so the value is produced again for each kind of read.
        callReturning(c.literal);
        EXPECT_EQ(scripts_.popUInt(), c.popUInt);
        callReturning(c.literal);
        const double d = scripts_.popDouble();
        // NaN compares unequal even to itself, so an equality check could not pass for the 0/0
        // case.
        if (std::isnan(c.popDouble)) {
            EXPECT_TRUE(std::isnan(d));
        } else {
            EXPECT_DOUBLE_EQ(d, c.popDouble);
        }
    }
    // Only a real boolean true pops as true; 1 and 'true' do not. Numbers pop as text, booleans as
    // an empty string, and text with an embedded zero ends at that zero.
    struct TextCase {
        const char* literal;
        bool popBool;
        const char* popString;
    } texts[] = {
        {"true", true, ""},  {"false", false, ""}, {"1", false, "1"},       {"'true'", false, "true"},
        {"12.5", false, "12.5"}, {"'a\\0b'", false, "a"}, {"{}", false, ""}, {"nil", false, ""},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.literal);
        callReturning(c.literal);
        EXPECT_EQ(scripts_.popBool(), c.popBool);
        callReturning(c.literal);
        EXPECT_EQ(scripts_.popString(), c.popString);
    }
    EXPECT_EQ(lua_gettop(L), top);
    // Pops on an empty stack read their fallbacks and leave it alone.
    EXPECT_EQ(scripts_.popInt(), 0);
    EXPECT_EQ(scripts_.popString(), "");
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptCallTest, PopTableFillsThePreparedEntriesThatFit) {
    const int top = lua_gettop(L);
    // The prepared map decides which keys are read and as what type; the values set here are what
    // remains when the script's value does not fit.
    std::map<std::string, Variant> values;
    values["a"].setInt(0);
    values["b"].setString("");
    values["u8"].setUChar(0);
    values["f"].setFloat(0);
    values["d"].setDouble(0);
    values["u"].setUnsignedInt(0);
    values["flag"].setBool(false);
    values["notBool"].setBool(false);
    values["notInt"].setInt(9);
    values["hash"].setHashId(77);
    // The script stores this entry under the number 1, which must match the text key "1".
    values["1"].setString("");
    callReturning("{a = 2.7, b = 5, c = true, u8 = 300, f = 1.5, d = 2.25, u = 7.9, flag = true, notBool = 1, "
                  "notInt = 'x', hash = 5, [1] = 'first'}");
    EXPECT_TRUE(scripts_.popTable(values));
    EXPECT_EQ(values["a"].type(), Variant::TYPE_INT);
    EXPECT_EQ(values["a"].asInt(), 2);
    EXPECT_EQ(values["b"].type(), Variant::TYPE_STRING);
    EXPECT_EQ(values["b"].asString(), "5");
    // count() is used because values["c"] would itself insert the entry whose absence is being
    // checked.
    EXPECT_EQ(values.count("c"), 0u);
    // 300 does not fit in eight bits and wraps to 44 rather than stopping at 255.
    EXPECT_EQ(values["u8"].asUChar(), 300 % 256);
    EXPECT_FLOAT_EQ(values["f"].asFloat(), 1.5f);
    EXPECT_DOUBLE_EQ(values["d"].asDouble(), 2.25);
    EXPECT_EQ(values["u"].asUnsignedInt(), 7u);
    EXPECT_TRUE(values["flag"].asBool());
    EXPECT_FALSE(values["notBool"].asBool());
    EXPECT_EQ(values["notInt"].asInt(), 9);
    // An entry holding a hash id is not filled: the script offers 5 and 77 stays.
    EXPECT_EQ(values["hash"].asUnsignedInt(), 77u);
    EXPECT_EQ(values["1"].asString(), "first");
    EXPECT_EQ(lua_gettop(L), top);

    // Not a table: false, and the value is gone.
    callReturning("42");
    EXPECT_FALSE(scripts_.popTable(values));
    EXPECT_EQ(lua_gettop(L), top);
    // A key that is neither text nor number ends the reading.
    callReturning("{[true] = 1}");
    EXPECT_FALSE(scripts_.popTable(values));
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptCallTest, HandlesLookUpOnceAndKeepTheirFunction) {
    run("H = {f = function(n) return n * 2 + 0.5 end, none = function() end, t = function() return {} end, "
        "no = function() return false end, yes = function() return true end}");
    const int top = lua_gettop(L);
    LuaFunctor twice(L, "H.f");
    EXPECT_FALSE(twice.isLookedUp());
    // The function returns 4 * 2 + 0.5 = 8.5, and the handle's integer result drops the fraction.
    EXPECT_EQ(twice.call(4), 8);
    EXPECT_TRUE(twice.isBound());
    // The handle keeps the function it found first.
    run("H.f = function() return 100 end");
    EXPECT_EQ(twice.call(4), 8);
    // A call that succeeds without a number to return, giving nil or a table, reads as 1, which
    // sets it apart from the 0 of a missing or raising function.
    EXPECT_EQ(LuaFunctor(L, "H.none").call(0), 1);
    EXPECT_EQ(LuaFunctor(L, "H.t").call(0), 1);
    int object = 0;
    // With an object argument the result is a bool: false when the script returns false, true when
    // it returns true or nothing. These functions declare no parameters, so they never touch the
    // object.
    EXPECT_FALSE(LuaFunctor(L, "H.no").call(1, "kestrel::Logger", &object));
    EXPECT_TRUE(LuaFunctor(L, "H.none").call(1, "kestrel::Logger", &object));
    EXPECT_TRUE(LuaFunctor(L, "H.yes").call(1, "kestrel::Logger", &object));
    EXPECT_FALSE(LuaFunctor(L, "").call(1, "kestrel::Logger", &object));

    // Missing: logged once, at the first call, and nothing is ever called.
    LuaFunctor missing(L, "H.missing");
    std::string log = logOf([&] {
        EXPECT_EQ(missing.call(1), 0);
        EXPECT_EQ(missing.call(1), 0);
        EXPECT_FALSE(missing.call(1, "kestrel::Logger", &object));
    });
    // Comparing the whole text, not a part of it, proves that three calls through the handle
    // logged a single line.
    EXPECT_EQ(log, "script    error  fail to find lua function: H.missing\n");
    // An earlier step missing says nothing.
    EXPECT_EQ(logOf([&] { EXPECT_EQ(LuaFunctor(L, "Nope.x.y").call(1), 0); }), "");
    EXPECT_EQ(lua_gettop(L), top);

    // Moved into its owner, the reference moves along.
    LuaFunctor moved(std::move(twice));
    // 1 * 2 + 0.5 cut to 2 shows the moved handle still reaches the first H.f, as the replacement
    // would return 100.
    EXPECT_EQ(moved.call(1), 2);
    EXPECT_EQ(lua_gettop(L), top);
}

// The same raising function called every way native code calls scripts: each time
// the error is logged with the chunk and line, and the stack and the pops stay sane.
class RaisingScriptTest : public ScriptCallTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it empties the folders and creates the Lua state; a
        // bundle file written before it would be lost.
        ScriptCallTest::SetUp();
        ASSERT_TRUE(folders_.writeBundle("boom.lua", "Boom = {}\nfunction Boom.f()\n  local t = nil\n  return t.x\nend\n"));
        scripts_.executeFile("boom.lua");
        // Taken after the file has run, so the tests measure only what their own calls leave.
        top_ = lua_gettop(L);
    }
    static void expectTraceback(const std::string& log) {
        EXPECT_THAT(log, HasSubstr("boom.lua\"]:4: attempt to index local 't' (a nil value)"));
        EXPECT_THAT(log, HasSubstr("stack traceback:\n\t[string \"boom.lua\"]:4: in function"));
    }
    int top_ = 0;
};

TEST_F(RaisingScriptTest, ThroughTheCallInterface) {
    // Starts as true so that only the call's own result can satisfy the check for false below.
    bool called = true;
    const std::string log = logOf([&] {
        ASSERT_TRUE(scripts_.getFunction("Boom.f"));
        scripts_.pushInt(1);
        // Three results are requested and the function raises, yet three pops of different types
        // must each read their fallback.
        called = scripts_.call(1, 3);
        EXPECT_EQ(scripts_.popString(), "");
        EXPECT_FALSE(scripts_.popBool());
        EXPECT_EQ(scripts_.popInt(), 0);
        scripts_.endCall();
    });
    EXPECT_FALSE(called);
    EXPECT_THAT(log, StartsWith("script    error  fail to call lua function: Boom.f, error("));
    expectTraceback(log);
    EXPECT_EQ(lua_gettop(L), top_);
}

TEST_F(RaisingScriptTest, ThroughAHandle) {
    LuaFunctor handle(L, "Boom.f");
    int object = 0;
    const std::string log = logOf([&] {
        EXPECT_EQ(handle.call(1), 0);
        // A raising function still gives true in this form, unlike a missing one, which gives
        // false.
        EXPECT_TRUE(handle.call(1, "kestrel::Logger", &object));
    });
    EXPECT_THAT(log, StartsWith("script    error  fail to call lua function: Boom.f, error("));
    expectTraceback(log);
    EXPECT_EQ(lua_gettop(L), top_);
}

TEST_F(RaisingScriptTest, AsAScriptTimer) {
    wren::test::FakeClock clock;
    TimeSystem timeSystem;
    timeSystem.reset();
    timeSystem.start();
    timeSystem.addTimer("Boom.f", 100, true);
    // The second round matters: it shows that the timer fires again after a failure and that the
    // error is logged each time, not just once as for a failed handle lookup.
    for (int round = 0; round < 2; ++round) {
        // 100 * 1000 microseconds are 100 milliseconds, enough for the timer to come due once more
        // before the update.
        clock.advanceMicros(100 * 1000);
        const std::string log = logOf([&] { timeSystem.update(); });
        expectTraceback(log);
        EXPECT_EQ(lua_gettop(L), top_);
    }
    // A failed call does not end the timer.
    EXPECT_EQ(timeSystem.timerCount(), 1u);
}

}  // namespace
}  // namespace kestrel
