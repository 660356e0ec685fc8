#include "Kestrel/src/script/BoundObjects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
        {"kestrel.Vector2F.getLength(newproxy(true))", "Vector2F:getLength"},
        {"kestrel.RectF.getWidth(kestrel.Matrix3F())", "RectF:getWidth"},
        // object arguments: of another class, or missing where a reference is taken
        {"v:dotProduct(r)", "error in function 'Vector2F:dotProduct'"},
        {"v:dotProduct(nil)", "Vector2F:dotProduct"},
        {"v:dotProduct()", "Vector2F:dotProduct"},
        // a field accessor reached through the class table
        {"kestrel.Vector2F['.get'].X(r)", "invalid 'self' in accessing variable 'Vector2F:X'"},
        {"kestrel.Vector2F['.set'].Y(kestrel.Matrix3F(), 5)", "Vector2F:Y"},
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
        // native code's object: no delete, no collection
        {"native:delete()", "HashString:delete: the object belongs to native code, not to the scripts"},
        {"kestrel.HashString['.collector'](native)", nullptr},
        {"kestrel.HashString.__gc(native)", nullptr},
        // the finaliser and a collector given what is not theirs
        {"kestrel.Vector2F.__gc(5)", nullptr},
        {"kestrel.Vector2F.__gc(newproxy(true))", nullptr},
        {"kestrel.Matrix3F['.collector'](kestrel.Vector2F(1, 2))", nullptr},
        // a view of another class at the object's address owns nothing
        {"rect = kestrel.RectF(1, 2, 3, 4) kestrel.Vector2F['.collector'](rect.lt)", nullptr},
        {"assert(rect:getWidth() == 2 and rect.lt.X == 1)", nullptr},
        // the scripts' own: freed once, and gone for the script afterwards
        {"made = kestrel.HashString:new('made') made:delete()", nullptr},
        {"made:s_str()", "'[an object that still exists]' expected"},
        {"made:delete()", "HashString:delete"},
        {"local h = kestrel.HashString('local') h:delete() collectgarbage()", nullptr},
        {"held = kestrel.HashString('held') kestrel.HashString['.collector'](held)", nullptr},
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

// The binding runtime's event functions are fields of the class tables, and the root
// classes share one metatable: a script can call them itself. They take only what Lua
// would hand them, and normal use of the classes goes on.
TEST_F(BoundObjectsTest, TheRuntimesEventFunctionsServeOnlyTheirOwn) {
    const test::ErrorCase cases[] = {
        // the metatable the root classes share
        {"getmetatable(kestrel.Vector2F).__gc()", nullptr},
        {"getmetatable(kestrel.Vector2F).__gc({})", nullptr},
        {"getmetatable(kestrel.Vector2F).__index({})", "__index: not for this value"},
        {"getmetatable(kestrel.Vector2F).__index()", "__index"},
        {"getmetatable(kestrel.Vector2F).__newindex({})", "__newindex: not for this value"},
        {"getmetatable(kestrel.HashString).__newindex({}, 'k', 1)", "__newindex"},
        {"getmetatable(kestrel.Vector2F).__call({['.call'] = print}, 1)", "__call: not for this value"},
        {"getmetatable(kestrel.Vector2F).__add()", "operator: not for this value"},
        // a class table's own, which are its objects' metatable
        {"kestrel.Vector2F.__index({})", "__index"},
        {"kestrel.Vector2F.__index(newproxy(true), 'X')", "__index"},
        {"kestrel.Vector2F.__newindex({})", "__newindex"},
        {"kestrel.Vector2F.__newindex(newproxy(true), 'k', 1)", "__newindex"},
        {"kestrel.Matrix3F.__call()", "__call"},
        {"kestrel.Vector2F.__add({}, 1)", "operator"},
        {"kestrel.Vector2F.__eq(1, 2)", "operator"},
        {"kestrel.Vector2F.__lt(newproxy(true), kestrel.Vector2F())", "operator"},
        {"kestrel.Vector2F.__le()", "operator"},
        {"kestrel.Vector2F.__gc()", nullptr},
        {"kestrel.Vector2F['.collector']()", nullptr},
        // a derived class's, which are its base class table's
        {"getmetatable(kestrel.SpriteNode).__index({})", "__index"},
        {"getmetatable(kestrel.SpriteNode).__newindex({}, 'k', 1)", "__newindex"},
        {"getmetatable(kestrel.SpriteNode).__gc()", nullptr},
        // an array field's element accessors
        {"getmetatable(kestrel.Matrix3F().m).__index({}, 0)", "Matrix3F.m: not a matrix"},
        {"getmetatable(kestrel.Matrix3F().m).__newindex({}, 0, 1)", "Matrix3F.m: not a matrix that can be written"},
        {"kestrel.Matrix3F['.get'].m.__index()", "Matrix3F.m"},
        // variables through the class tables
        {"kestrel.Vector2F['.get'].X({})", "invalid 'self' in accessing variable 'Vector2F:X'"},
        {"kestrel.Vector2F['.set'].Y({}, 1)", "Vector2F:Y"},
        {"assert(kestrel.Matrix3F['.get'].IDENTITY() == kestrel.Matrix3F.IDENTITY)", nullptr},
        {"assert(rawget(kestrel.Vector2F, 'tolua_ubox') == nil and rawget(kestrel.SpriteNode, 'tolua_ubox') == nil)",
         nullptr},
        // what Lua itself does with them still works
        {"local v = kestrel.Vector2F(1, 2) + kestrel.Vector2F(3, 4) assert(v.X == 4 and v.Y == 6)", nullptr},
        {"assert(kestrel.Vector2F(1, 2) == kestrel.Vector2F(1, 2) and kestrel.Vector2F(1, 2) ~= kestrel.Vector2F(2, 1))",
         nullptr},
        {"assert(kestrel.Vector2F(1, 2) < kestrel.Vector2F(3, 4) and kestrel.Vector2F(1, 2) <= kestrel.Vector2F(1, 2))",
         nullptr},
        {"assert(kestrel.ColorI.Red == kestrel.ColorI(255, 0, 0, 255))", nullptr},
        {"local m = kestrel.Matrix3F() m.m[1] = 5 assert(m.m[1] == 5 and m * 2 == m + m)", nullptr},
        {"local v = kestrel.Vector2F() v.Y = 3 v.tag = 'mine' assert(v.Y == 3 and v.tag == 'mine')", nullptr},
        {"kestrel.Vector2F.helper = 7 assert(kestrel.Vector2F.helper == 7 and kestrel.Vector2F().helper == 7)", nullptr},
        // a class's own field however deep the class lies (under a base of a base the
        // assignment went round until the C stack ran out), and its base keeps none
        {"kestrel.StreakNode.helper = 8 assert(kestrel.StreakNode.helper == 8 and kestrel.StreakNode().helper == 8)",
         nullptr},
        {"kestrel.StreakNode.other = 9 assert(rawget(kestrel.Node2D, 'other') == nil and kestrel.Node2D.other == nil)",
         nullptr},
        // a variable's name still reaches its setter, which wants an object
        {"kestrel.Vector2F.X = 5", "invalid 'self' in accessing variable 'Vector2F:X'"},
        {"assert(rawget(kestrel.Vector2F, 'X') == nil and kestrel.Vector2F(1, 2).X == 1)", nullptr},
        {"local s = kestrel.StreakNode() assert(s.getName == kestrel.Node2D.getName and s:getType() == 5)", nullptr},
        {"assert(kestrel.Vector2F.nothing == nil and kestrel.SpriteNode.nothing == nil)", nullptr},
        {"assert(kestrel.Matrix3F.IDENTITY.m[0] == 1 and kestrel.ColorI.Red:as_rgba() ~= 0)", nullptr},
        {"local h = kestrel.HashString:new('made') assert(h:s_str() == 'made') h:delete()", nullptr},
        {"assert(tolua.type(MD5('a')) == 'MD5' and tolua.type(kestrel.Vector2F) == 'class kestrel::Vector2F')", nullptr},
        {"local v = kestrel.Vector2F(1, 1) v()", "call"},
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
