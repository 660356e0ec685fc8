#include "Kestrel/src/script/BoundObjects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/common/RectF.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "wren/base/Ref.h"

namespace kestrel {
namespace {

using testing::HasSubstr;

// Downloaded scripts call the bindings: what they hand over is checked, what native
// code owns stays native code's, and a value of an object that is gone raises.
class BoundObjectsTest : public test::ScriptTest {
protected:
    std::string errorOf(const std::string& chunk) { return test::errorOfLua(L, chunk); }
};

// No Lua error may unwind through an adapter once it holds a native value: the glue
// generator makes every adapter of the package charge its arguments before it makes
// anything, convert and push only with the helpers that never raise, and end through
// endBoundCall. A change in the generator's output (a piece written another way) would
// leave an adapter with the runtime's raising calls: none may be left.
TEST(GeneratedGlue, EveryAdapterChargesFirstAndRaisesOnlyAtItsEnd) {
    std::ifstream file(SKYFORT_KESTREL_GLUE);
    ASSERT_TRUE(file) << SKYFORT_KESTREL_GLUE;
    std::stringstream text;
    text << file.rdbuf();
    const std::string glue = text.str();
    const auto count = [&](const std::string& pattern) {
        const std::regex re(pattern);
        return std::distance(std::sregex_iterator(glue.begin(), glue.end(), re), std::sregex_iterator());
    };
    for (const char* raising : {"tolua_pushcppstring\\(", "tolua_pushstring\\(", "tolua_tostring\\(",
                                "tolua_tocppstring\\(", "tolua_register_gc\\("}) {
        EXPECT_EQ(count(raising), 0) << raising;
    }
    const auto adapters = count("goto tolua_lerror;");
    EXPECT_GT(adapters, 100);
    // An adapter given a text charges it first; one given no text has nothing to charge.
    size_t givenText = 0;
    for (size_t at = glue.find("static int tolua_"); at != std::string::npos;) {
        const size_t next = glue.find("static int tolua_", at + 1);
        const std::string adapter = glue.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (adapter.find("tolua_isstring(") != std::string::npos || adapter.find("tolua_iscppstring(") != std::string::npos) {
            ++givenText;
            EXPECT_NE(adapter.find("kestrel::charge"), std::string::npos) << adapter.substr(0, adapter.find('\n'));
        }
        at = next;
    }
    EXPECT_GE(givenText, 5u);
    const std::ptrdiff_t charged = count("\\{\\n  kestrel::charge(Bound|Hashed)Arguments\\(tolua_S\\);");
    EXPECT_GE(charged, static_cast<std::ptrdiff_t>(givenText));
    EXPECT_LT(charged, adapters);
    EXPECT_GE(count("return kestrel::endBoundCall\\(tolua_S,[0-9]+,\""), adapters);
    EXPECT_GE(count("chargeHashedArguments"), 3);
}

TEST_F(BoundObjectsTest, ObjectsOfAnotherClassOrReadOnlyAreRefused) {
    run("r = kestrel.RectF(1, 2, 3, 4) v = kestrel.Vector2F(3, 4)");
    const test::ErrorCase cases[] = {
        // self of another class, missing, or no object at all
        {"kestrel.Vector2F.set(r, 7, 8)", "error in function 'Vector2F:set'"},
        {"kestrel.Matrix3F.makeIdentity(v)", "error in function 'Matrix3F:makeIdentity'"},
        {"kestrel.Vector2F.getLength()", "error in function 'Vector2F:getLength'"},
        {"kestrel.Vector2F.getLength(5)", "argument #1 is 'number'"},
        {"kestrel.Vector2F.getLength('v')", "argument #1 is 'string'; 'const kestrel::Vector2F' expected"},
        {"kestrel.Vector2F.getLength({})", "Vector2F:getLength"},
        {"kestrel.Vector2F.getLength(kestrel.Vector2F)", "Vector2F:getLength"},
        {"kestrel.Vector2F.getLength(xlog)", "Vector2F:getLength"},
        {"kestrel.RectF.getWidth(kestrel.Matrix3F())", "RectF:getWidth"},
        // object arguments: of another class, or missing where a reference is taken
        {"v:dotProduct(r)", "error in function 'Vector2F:dotProduct'"},
        {"v:dotProduct(nil)", "Vector2F:dotProduct"},
        {"v:dotProduct()", "Vector2F:dotProduct"},
        // a field accessor reached through the class table, which is no object
        {"return kestrel.Vector2F.X", "invalid 'self' in accessing variable 'Vector2F:X'"},
        {"kestrel.Vector2F.Y = 5", "Vector2F:Y"},
        // read-only objects answer only the read-only methods
        {"kestrel.ColorI.Red:fromStr('0,0,255')", "error in function 'ColorI:fromStr'"},
        {"kestrel.Matrix3F.IDENTITY:makeIdentity()", "Matrix3F:makeIdentity"},
        {"kestrel.Matrix3F.IDENTITY:origin().X = 3", "Vector2F:X"},
        {"kestrel.Matrix3F.IDENTITY:rowAsVec2(0).Y = 3", "Vector2F:Y"},
        {"kestrel.RectF.UNIT.lt.X = 5", "Vector2F:X"},
        {"kestrel.Matrix3F.IDENTITY.m[0] = 5", "Matrix3F.m: not a matrix that can be written"},
        {"kestrel.RectF.moveTo(kestrel.RectF.UNIT, v)", "RectF:moveTo"},
        // bytes come from strings, at most as many as the string has
        // (a call of the class is its new_local; each constructor names itself)
        {"MD5(v, 8)", "MD5.new_local: the data must be a string"},
        {"MD5('abc', 4)", "MD5.new_local: length 4 outside 0 to 3"},
        {"MD5:new_local('abc', 4)", "MD5.new_local: length 4 outside 0 to 3"},
        {"MD5:new(v, 8)", "MD5.new: the data must be a string"},
        {"MD5:new('abc', 4)", "MD5.new: length 4 outside 0 to 3"},
        {"MD5('abc', -1)", "length -1 outside 0 to 3"},
        {"MD5('abc', 'x')", "the length must be a number"},
        {"MD5():update(v, 8)", "MD5:update: the data must be a string"},
        {"MD5():update('ab', 3)", "MD5:update: length 3 outside 0 to 2"},
    };
    test::expectErrors(L, cases);
    // Nothing was written.
    EXPECT_EQ(eval("r.lt.X .. r.lt.Y .. r.rb.X .. r.rb.Y"), "1234");
    EXPECT_EQ(eval("kestrel.ColorI.Red == kestrel.ColorI(255, 0, 0, 255)"), "true");
    EXPECT_EQ(eval("kestrel.Matrix3F.IDENTITY.m[0] .. kestrel.Matrix3F.IDENTITY:origin().X"), "10");
    EXPECT_EQ(eval("kestrel.RectF.UNIT.lt.X"), "0");
}

TEST_F(BoundObjectsTest, PlainArgumentsStillConvert) {
    struct Case {
        const char* expression;
        std::string expected;
    } cases[] = {
        {"(function() local v = kestrel.Vector2F(1, 1) v:set('3', {}) return v.X .. ',' .. v.Y end)()", "3,0"},
        {"(function() local v = kestrel.Vector2F(1, 1) v:set() return v.X .. ',' .. v.Y end)()", "0,0"},
        {"(function() local v = kestrel.Vector2F(1, 1) v.X = 'no number' return v.X end)()", "0"},
        {"kestrel.Vector2F(3, 4):getLength(1, 2, 3)", "5"},
        // no text: a C string taken as null, a native string as empty
        {"(function() local c = kestrel.ColorI(1, 2, 3, 4) c:fromStr(nil) return c:as_rgba() end)()",
         std::to_string(kestrel::ColorI(1, 2, 3, 4).as_rgba())},
        {"(function() local w = kestrel.WebView() w:loadURL(nil) w:loadHTMLString(nil) return 'loaded' end)()", "loaded"},
        {"kestrel.HashString(nil):s_str()", ""},
        {"kestrel.Kestrel.setLanguage(nil, 'ENG')", "ENG"},
        {"MD5('abc', 2):toString()", MD5("ab").toString()},
        {"(function() local m = MD5() m:update('abcdef', 3) return m:toString() end)()", MD5("abc").toString()},
        {"kestrel.Matrix3F():rowAsVec2(1).Y", "1"},
        {"kestrel.Matrix3F.IDENTITY:rowAsVec2(2).X", "0"},
        // a script's own fields on an object, beside its methods, which they cannot hide
        {"(function() local v = kestrel.Vector2F(3, 4) v.tag = 'x' return v.tag .. v:getLength() end)()", "x5"},
        {"(function() local v = kestrel.Vector2F(3, 4) v.getLength = 1 return v:getLength() end)()", "5"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    const std::string log = logOf([&] { run("kestrel.Kestrel:openUrl(nil) xlog:log(nil, nil, 0)"); });
    EXPECT_THAT(log, HasSubstr("refused to open a URL that is not http or https: (not a URL)"));
}

TEST_F(BoundObjectsTest, OnlyWhatTheScriptsOwnIsFreedByThem) {
    HashString native("native");
    scripts_.registerGlobalObject("kestrel::HashString", "native", &native);
    const test::ErrorCase cases[] = {
        // what the runtime offered to retype, own, disown or re-parent objects is gone
        {"tolua.cast(native, 'kestrel::Vector2F')", "attempt to call field 'cast'"},
        {"tolua.takeownership(native)", "attempt to call field 'takeownership'"},
        {"tolua.releaseownership(native)", "attempt to call field 'releaseownership'"},
        {"tolua.setpeer(native, {})", "attempt to call field 'setpeer'"},
        {"tolua.inherit({}, native)", "attempt to call field 'inherit'"},
        {"assert(kestrel.Vector2F.tolua_ubox == nil)", nullptr},
        // native code's object: no delete, no collection, and no collector to call
        {"native:delete()", "HashString:delete: the object belongs to native code, not to the scripts"},
        {"kestrel.HashString['.collector'](native)", "a nil value"},
        {"kestrel.HashString.__gc(native)", "a nil value"},
        // a view of another class at the object's address owns nothing
        {"rect = kestrel.RectF(1, 2, 3, 4) local lt = rect.lt lt = nil collectgarbage()", nullptr},
        {"assert(rect:getWidth() == 2 and rect.lt.X == 1)", nullptr},
        // the scripts' own: freed once, and gone for the script afterwards
        {"made = kestrel.HashString:new('made') made:delete()", nullptr},
        {"made:s_str()", "'[an object that still exists]' expected"},
        {"made:delete()", "HashString:delete"},
        {"local h = kestrel.HashString('local') h:delete() collectgarbage()", nullptr},
        {"held = kestrel.HashString('held') held:delete()", nullptr},
        {"held:s_str()", "HashString:s_str"},
        {"page = kestrel.WebView:new() page:delete() page:delete()", "WebView:delete"},
    };
    test::expectErrors(L, cases);
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(eval("native:s_str()"), "native");
    EXPECT_EQ(native.str(), "native");
    EXPECT_EQ(eval("type(tolua.type)"), "function");
    EXPECT_EQ(eval("tolua.type(native)"), "kestrel::HashString");
}

// The binding runtime's own entries (accessor tables, constructor call, collector,
// operators, event functions, identity table) are kept where no script reaches them:
// not in the class tables, not behind getmetatable, not replaceable. Whatever a script
// does to a class table, objects are freed only by their class's collector, and normal
// use of the classes goes on.
TEST_F(BoundObjectsTest, TheRuntimesEntriesAreOutOfTheScriptsReach) {
    // Every class table the module offers, and the read-only forms behind objects.
    run("Classes = {} for _, class in pairs(kestrel) do "
        "  if type(class) == 'table' and tolua.type(class):sub(1, 6) == 'class ' then Classes[#Classes + 1] = class end "
        "end Classes[#Classes + 1] = MD5 Classes[#Classes + 1] = getmetatable(kestrel.ColorI.Red) "
        "RuntimeKeys = {'.get', '.set', '.geti', '.seti', '.call', '.collector', '.add', '.sub', '.mul', '.div', "
        "  '.eq', '.lt', '.le', '__index', '__newindex', '__call', '__gc', '__add', '__sub', '__mul', '__div', "
        "  '__eq', '__lt', '__le', '__metatable', 'tolua_ubox'}");
    EXPECT_EQ(eval("#Classes > 30"), "true");
    const test::ErrorCase cases[] = {
        // nothing of the runtime's in a class table, nor in what getmetatable gives
        {"for _, class in ipairs(Classes) do for _, key in ipairs(RuntimeKeys) do "
         "  assert(rawget(class, key) == nil, tolua.type(class) .. ' ' .. key) end end",
         nullptr},
        {"assert(getmetatable(kestrel.Vector2F(1, 2)) == kestrel.Vector2F)", nullptr},
        {"assert(getmetatable(kestrel.ColorI.Red) ~= kestrel.ColorI and tolua.type(kestrel.ColorI.Red) == "
         "'const kestrel::ColorI')",
         nullptr},
        {"assert(getmetatable(kestrel.Vector2F) == false and getmetatable(kestrel.SpriteNode) == kestrel.Node2D)",
         nullptr},
        {"assert(getmetatable(kestrel.Matrix3F().m) == false)", nullptr},
        {"assert(kestrel.Vector2F['.get'] == nil and kestrel.Vector2F['.collector'] == nil and "
         "kestrel.SpriteNode.__index == nil)",
         nullptr},
        {"setmetatable(kestrel.Vector2F, {})", "cannot change a protected metatable"},
        {"setmetatable(kestrel.SpriteNode, nil)", "cannot change a protected metatable"},
        // what a script writes under the runtime's names is its own field, read by no one
        {"for _, class in ipairs(Classes) do for _, key in ipairs(RuntimeKeys) do "
         "  if key ~= '__metatable' then rawset(class, key, nil) end end end",
         nullptr},
        {"rawset(kestrel.Vector2F, '.collector', print) rawset(kestrel.Vector2F, '__gc', print) "
         "rawset(kestrel.HashString, '.collector', kestrel.Vector2F.getLength) "
         "kestrel.Matrix3F['.get'] = {} kestrel.Matrix3F.__index = error",
         nullptr},
        {"for i = 1, 50 do local v = kestrel.Vector2F(i, i) local h = kestrel.HashString('h' .. i) "
         "local m = kestrel.Matrix3F:new(1) end collectgarbage() collectgarbage()",
         nullptr},
        // what Lua itself does with the classes still works
        {"local v = kestrel.Vector2F(1, 2) + kestrel.Vector2F(3, 4) assert(v.X == 4 and v.Y == 6)", nullptr},
        {"assert(kestrel.Vector2F(1, 2) == kestrel.Vector2F(1, 2) and kestrel.Vector2F(1, 2) ~= kestrel.Vector2F(2, 1))",
         nullptr},
        {"assert(kestrel.Vector2F(1, 2) < kestrel.Vector2F(3, 4) and kestrel.Vector2F(1, 2) <= kestrel.Vector2F(1, 2))",
         nullptr},
        {"assert(kestrel.ColorI.Red == kestrel.ColorI(255, 0, 0, 255))", nullptr},
        {"assert(kestrel.Vector2F(1, 2) ~= kestrel.ColorI(1, 2, 0, 0))", nullptr},
        {"local m = kestrel.Matrix3F() m.m[1] = 5 assert(m.m[1] == 5 and m * 2 == m + m)", nullptr},
        {"local v = kestrel.Vector2F() v.Y = 3 v.tag = 'mine' v[7] = 'seven' "
         "assert(v.Y == 3 and v.tag == 'mine' and v[7] == 'seven')",
         nullptr},
        {"kestrel.Vector2F.helper = 7 assert(kestrel.Vector2F.helper == 7 and kestrel.Vector2F().helper == 7)", nullptr},
        // a class's own field however deep the class lies, and its base keeps none
        {"kestrel.StreakNode.helper = 8 assert(kestrel.StreakNode.helper == 8 and kestrel.StreakNode().helper == 8)",
         nullptr},
        {"kestrel.StreakNode.other = 9 assert(rawget(kestrel.Node2D, 'other') == nil and kestrel.Node2D.other == nil)",
         nullptr},
        // a base's methods through a derived class table and its objects
        {"local s = kestrel.StreakNode() assert(s.getName == kestrel.Node2D.getName and s:getType() == 5)", nullptr},
        {"assert(kestrel.StreakNode.getName == kestrel.Node2D.getName)", nullptr},
        // a variable's name still reaches its setter, which wants an object
        {"kestrel.Vector2F.X = 5", "invalid 'self' in accessing variable 'Vector2F:X'"},
        {"assert(rawget(kestrel.Vector2F, 'X') == nil and kestrel.Vector2F(1, 2).X == 1)", nullptr},
        {"assert(kestrel.Vector2F.nothing == nil and kestrel.SpriteNode.nothing == nil)", nullptr},
        {"assert(kestrel.Matrix3F.IDENTITY.m[0] == 1 and kestrel.ColorI.Red:as_rgba() ~= 0)", nullptr},
        {"local h = kestrel.HashString:new('made') assert(h:s_str() == 'made') h:delete()", nullptr},
        {"assert(tolua.type(MD5('a')) == 'MD5' and tolua.type(kestrel.Vector2F) == 'class kestrel::Vector2F')", nullptr},
        {"local v = kestrel.Vector2F(1, 1) v()", "call"},
        {"local v = kestrel.Vector2F(1, 1) return v + 1, 1 + v", "invalid operand"},
        {"return kestrel.Vector2F(1, 1) < kestrel.ColorI(1, 1, 1, 1)", "compare"},
    };
    test::expectErrors(L, cases);
    run("collectgarbage() collectgarbage()");
}

// What a script makes with `new` is its own to free: without `delete` every such
// object stayed until the program ended, however many a script made.
TEST_F(BoundObjectsTest, WhatAScriptMakesWithNewItCanDelete) {
    struct Case {
        const char* make;
        const char* use;
    } cases[] = {
        {"MD5:new('x')", "toString"},
        {"kestrel.ColorI:new(1, 2, 3, 4)", "as_rgba"},
        {"kestrel.Matrix3F:new(1)", "makeIdentity"},
        {"kestrel.RectF:new(1, 2, 3, 4)", "getWidth"},
        {"kestrel.Variant:new()", "asInt"},
        {"kestrel.Vector2F:new(3, 4)", "getLength"},
        {"kestrel.HashString:new('x')", "s_str"},
    };
    for (const Case& c : cases) {
        run(std::string("made = ") + c.make + " made:delete()");
        EXPECT_THAT(errorOf(std::string("made:") + c.use + "()"), HasSubstr("'[an object that still exists]' expected"))
            << c.make;
    }
    // Every class of the module that offers `new` offers `delete` beside it, but the
    // streak node: counted, a streak a script made is given up by its own collector.
    EXPECT_EQ(eval("(function() local missing = {} "
                   "for name, class in pairs(kestrel) do "
                   "  if type(class) == 'table' and rawget(class, 'new') and not rawget(class, 'delete') "
                   "     and name ~= 'StreakNode' then missing[#missing + 1] = name end "
                   "end "
                   "if rawget(MD5, 'new') and not rawget(MD5, 'delete') then missing[#missing + 1] = 'MD5' end "
                   "table.sort(missing) return table.concat(missing, ' ') end)()"),
              "");
}

// An adapter written by hand against the runtime makes the same checked objects.
TEST_F(BoundObjectsTest, TheRuntimesPushIsTheCheckedOne) {
    HashString name("pushed");
    scripts_.registerGlobalObject("kestrel::HashString", "ours", &name);
    tolua_pushusertype(L, &name, "kestrel::HashString");
    lua_setglobal(L, "runtimes");
    EXPECT_EQ(eval("rawequal(ours, runtimes)"), "true");
    EXPECT_EQ(eval("runtimes:s_str()"), "pushed");
    forgetScriptOwnership(&name);
    EXPECT_THAT(errorOf("return runtimes:s_str()"), HasSubstr("HashString:s_str"));
}

TEST_F(BoundObjectsTest, AViewKeepsTheObjectItLiesIn) {
    struct Case {
        const char* chunk;  // returns the value read after a collection
        const char* expected;
    } cases[] = {
        {"local lt = kestrel.RectF(1, 2, 3, 4).lt collectgarbage() collectgarbage() return lt.X", "1"},
        {"local row = kestrel.Matrix3F(1, 2, 3, 4, 5, 6, 7, 8, 9):rowAsVec2(1) collectgarbage() return row.Y", "5"},
        {"local m = kestrel.Matrix3F(2).m collectgarbage() collectgarbage() return m[8]", "2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval("(function() " + std::string(c.chunk) + " end)()"), c.expected) << c.chunk;
    }
    // The views go with their object once both are dropped.
    run("lt = kestrel.RectF(1, 2, 3, 4).lt lt = nil");
    run("collectgarbage() collectgarbage()");
}

TEST_F(BoundObjectsTest, AForgottenObjectRaisesInsteadOfBeingRead) {
    HashString name("gone soon");
    RectF box(1, 2, 3, 4);
    scripts_.registerGlobalObject("kestrel::HashString", "name", &name);
    scripts_.registerGlobalObject("kestrel::RectF", "box", &box);
    run("held = name corner = box.lt");
    EXPECT_EQ(eval("held:s_str() .. corner.X"), "gone soon1");
    forgetScriptOwnership(&name);
    forgetScriptOwnership(&box);
    EXPECT_THAT(errorOf("return held:s_str()"), HasSubstr("error in function 'HashString:s_str'"));
    EXPECT_THAT(errorOf("return name:u_id()"), HasSubstr("HashString:u_id"));
    EXPECT_THAT(errorOf("return corner.X"), HasSubstr("Vector2F:X")) << "a view into it goes too";
    // Pushed again, the object is a new value.
    scripts_.registerGlobalObject("kestrel::HashString", "again", &name);
    EXPECT_EQ(eval("again:s_str()"), "gone soon");
    EXPECT_EQ(eval("rawequal(again, held)"), "false");
}

// A request made by a script and neither started nor kept goes with the frame's pool:
// the script's value of it raises from then on.
TEST_F(BoundObjectsTest, ARequestFreedByNativeCodeIsForgotten) {
    run("request = kestrel.WRHTTPRequest:createWithUrlLua('T.done', 'http://127.0.0.1:9/', 'session', 0)");
    EXPECT_EQ(eval("request:getSession()"), "session");
    const size_t live = WRHTTPRequest::liveCount();
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(WRHTTPRequest::liveCount(), live - 1);
    EXPECT_THAT(errorOf("return request:getSession()"), HasSubstr("error in function 'WRHTTPRequest:getSession'"));
    EXPECT_EQ(errorOf("request = nil collectgarbage()"), "none");
}

}  // namespace
}  // namespace kestrel
