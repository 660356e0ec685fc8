/*
 * Runs script expressions and chunks against the kestrel bindings and compares what comes back, as
 * text, with native results or fixed values. The first test holds the lines dumped from the bound
 * tables against a list in a fixture file; the others call the bound functions. Where a script
 * needs a native object, the test makes it and registers its address as a global, so it has to
 * outlive the scripts that use it. The notification service and the live web views are reached
 * through static calls, so their test resets them or counts from a number taken beforehand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/os/Accreditation.h"
#include "Kestrel/src/os/DeviceNotificationCenter.h"
#include "Kestrel/src/os/WebView.h"
#include "tests/Kestrel/src/script/ModuleDump.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/support/FakeClock.h"
#include "wren/platform/linux/LocalNotificationsLinux.h"
#include "wren/platform/linux/PlatformWebViewLinux.h"

namespace kestrel {
namespace {

using testing::HasSubstr;

class KestrelModuleTest : public test::ScriptTest {};

// Keeps the order of the file and drops empty lines, so blank lines may group the entries. A file
// that can't be opened gives an empty list, not an error; the caller has to check for that.
std::vector<std::string> goldenLines() {
    std::ifstream in(SKYFORT_FIXTURES_DIR "/script/kestrel_module.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The module as registered, against the list written from the binding tables, with
// what the binding runtime's own table offers the scripts. Later bindings add their
// lines to the list.
TEST_F(KestrelModuleTest, ModuleMatchesTheGoldenList) {
    test::ModuleDump dump(L);
    std::vector<std::string> lines;
    for (const char* global : {"MD5", "kestrel", "tolua"}) {
        const std::vector<std::string> part = dump.dump(global);
        lines.insert(lines.end(), part.begin(), part.end());
    }
    std::sort(lines.begin(), lines.end());
    const std::vector<std::string> golden = goldenLines();
    // Stops here when the fixture file is missing or empty; otherwise each registered line would
    // be reported as extra, which hides the real cause.
    ASSERT_FALSE(golden.empty());
    std::vector<std::string> missing, extra;
    // Both inputs must be in std::string order. The list is not sorted here, so a new line has to
    // go into the file at its sorted place, with upper case before lower case. Repeats count: a
    // line dumped twice but listed once ends up in extra once.
    std::set_difference(golden.begin(), golden.end(), lines.begin(), lines.end(), std::back_inserter(missing));
    std::set_difference(lines.begin(), lines.end(), golden.begin(), golden.end(), std::back_inserter(extra));
    EXPECT_THAT(missing, testing::IsEmpty()) << "bound nowhere";
    EXPECT_THAT(extra, testing::IsEmpty()) << "bound but not in the list";
}

TEST_F(KestrelModuleTest, ValueTypesAndServices) {
    // Which id is smaller depends on the hash, so the native side is asked and the script only has
    // to give the same order.
    const bool idsOrdered = HashString("a").id() < HashString("b").id();
    struct Case {
        const char* expression;
        std::string expected;
    } cases[] = {
        // Hashed strings
        {"kestrel.HashString('x') == kestrel.HashString('x')", "true"},
        {"kestrel.HashString('x') == kestrel.HashString('y')", "false"},
        {"kestrel.HashString('a') < kestrel.HashString('b')", idsOrdered ? "true" : "false"},
        {"kestrel.HashString('abc'):s_str()", "abc"},
        {"kestrel.HashString('abc'):u_id()", std::to_string(HashString("abc").id())},
        {"select(2, kestrel.HashString:new_local('given back'))", "given back"},
        // MD5
        {"MD5('abc'):toString()", "900150983cd24fb0d6963f7d28e17f72"},
        {"MD5():toString()", "d41d8cd98f00b204e9800998ecf8427e"},
        {"#MD5('abc'):digest()", "16"},
        {"(function() local m = MD5('abc') return m:update('def') .. ' ' .. m:toString() end)()",
         "def " + MD5("abcdef").toString()},
        {"(function() local m = MD5('abc') m:reset() return m:toString() end)()", "d41d8cd98f00b204e9800998ecf8427e"},
        // Vectors
        {"kestrel.Vector2F(3, 4):getLength()", "5"},
        {"(function() local v = kestrel.Vector2F(3, 4) return tostring(rawequal(v:normalize(), v)) .. v.X .. ',' .. "
         "v.Y end)()",
         "true0.60000002384186,0.80000001192093"},
        {"(function() local v = kestrel.Vector2F(1, 0) return rawequal(v:rotateBy(90), v) end)()", "true"},
        {"(function() local v = kestrel.Vector2F(1, 0) v:rotateBy(180, kestrel.Vector2F(2, 0)) return v:x() end)()",
         "3"},
        {"(function() local v = kestrel.Vector2F() v.X = 7 v.Y = 8 return v:x() + v:y() end)()", "15"},
        {"(kestrel.Vector2F(1, 2) + 1).Y", "3"},
        {"(kestrel.Vector2F(1, 2) * kestrel.Vector2F(3, 4)).Y", "8"},
        {"(-kestrel.Vector2F(1, 2)).Y", "-2"},
        {"(kestrel.Vector2F(5, 5) - kestrel.Vector2F(1, 2)).Y", "3"},
        {"kestrel.Vector2F(1, 2) == kestrel.Vector2F(1, 2)", "true"},
        {"kestrel.Vector2F(kestrel.Vector2F(6, 1)).X", "6"},
        // Rectangles copy their corners; the corner fields are views
        {"(function() local a, b = kestrel.Vector2F(0, 0), kestrel.Vector2F(2, 2) local r = kestrel.RectF(a, b) "
         "a.X = 5 return r.lt.X end)()",
         "0"},
        {"(function() local r = kestrel.RectF(0, 0, 2, 2) r.lt.X = 1 return r:getWidth() end)()", "1"},
        {"(function() local r = kestrel.RectF(0, 0, 2, 2) r.rb = kestrel.Vector2F(4, 6) return r:getArea() end)()",
         "24"},
        {"kestrel.RectF(0, 0, 2, 2):isPointInside(1, 1)", "true"},
        {"kestrel.RectF(0, 0, 2, 2):getCenter().X", "1"},
        {"kestrel.RectF.UNIT:getWidth()", "1"},
        // Colours: the four bytes whatever they hold
        {"kestrel.ColorI(255, 0, 0, 255) == kestrel.ColorI.Red", "true"},
        {"kestrel.ColorI.Red == kestrel.ColorI(255, 0, 0, 255)", "true"},
        {"kestrel.Vector2F(-1, 0) < kestrel.Variant():asVector2f()", "true"},
        {"kestrel.Vector2F(0, 0) <= kestrel.Variant():asVector2f()", "true"},
        {"kestrel.RectF(0, 0, 1, 1) == kestrel.RectF.UNIT", "true"},
        {"#kestrel.ColorI.Red:GetPtr()", "4"},
        {"string.byte(kestrel.ColorI(1, 0, 3, 0):GetPtr(), 1, 4)", "1"},
        {"select(4, string.byte(kestrel.ColorI(1, 0, 3, 9):GetPtr(), 1, 4))", "9"},
        {"(function() local c = kestrel.ColorI() c:fromStr('0,0,255') return c == kestrel.ColorI.Blue end)()", "true"},
        {"kestrel.ColorI.Red['.unsigned int'](kestrel.ColorI.Red)", "4278190335"},
        {"kestrel.ColorI(0x11223344):as_abgr()", std::to_string(0x11223344u)},
        // Matrices: one number is a diagonal; indices are checked
        {"kestrel.Matrix3F(2).m[0] .. kestrel.Matrix3F(2).m[1] .. kestrel.Matrix3F(2).m[8]", "202"},
        {"kestrel.Matrix3F(1, 2, 3, 4, 5, 6, 7, 8, 9).m[5]", "6"},
        {"kestrel.Matrix3F.IDENTITY.m[4]", "1"},
        {"kestrel.Matrix3F:idx(2, 1)", "7"},
        {"select(1, pcall(function() return kestrel.Matrix3F().m[9] end))", "false"},
        {"select(2, pcall(function() return kestrel.Matrix3F().m[-1] end))",
         "test:1: Matrix3F.m index -1 outside 0 to 8"},
        {"select(1, pcall(function() kestrel.Matrix3F().m[9] = 1 end))", "false"},
        {"select(2, pcall(function() return kestrel.Matrix3F():rowAsVec2(3) end))",
         "test:1: Matrix3F:rowAsVec2 row 3 outside 0 to 2"},
        {"(function() local m = kestrel.Matrix3F() m:rowAsVec2(2).X = 7 return m.m[6] end)()", "7"},
        // a = m x b: scale x by 3, then move x by 5
        {"(function() local a, b, m = kestrel.Matrix3F(2), kestrel.Matrix3F(), kestrel.Matrix3F() m.m[0] = 3 "
         "b.m[6] = 5 local r = m:multiply(a, b) return tostring(rawequal(r, a)) .. a.m[0] .. ',' .. a.m[6] end)()",
         "true3,5"},
        {"(function() local m, out = kestrel.Matrix3F(2), kestrel.Matrix3F() m:inverse(out) return out.m[4] end)()",
         "0.5"},
        // The facade and the rest
        {"kestrel.Kestrel:setLanguage('ENG')", "ENG"},
        {"kestrel.Kestrel:timeSystem()", "nil"},
        {"kestrel.Variant():valid()", "false"},
        {"kestrel.Logger.LOG_LEVEL_ERROR", "2"},
        {"kestrel.EVT_WAIT_FOREVER", "-1"},
        {"kestrel.NotificationCenter:get()", "nil"},
    };
    // Only the first result of an expression counts: string.byte over 1, 0, 3, 0 gives 1, and
    // select(4, ...) is needed to see a fourth byte. Numbers show their float origin: 3 / 5 comes
    // out as 0.60000002384186. Turning (1, 0) by 180 degrees about (2, 0) takes the offset -1 to
    // +1, hence x = 3. Red as a number is 255 * 2^24 + 255 = 4278190335, with red and alpha in the
    // two outer bytes.
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

// A matrix index from a script is a whole number in range or a script error, before it
// reaches any arithmetic: 2^31 once became INT_MIN and overflowed row * 3.
TEST_F(KestrelModuleTest, MatrixIndicesAreWholeNumbersInRange) {
    // Each row is a whole chunk, so the rows that read an element begin with return: an index
    // expression alone is not a Lua statement. The first row has valid indices, up to 2 * 3 + 2 =
    // 8, and so no message. 2^53 has sixteen digits and Lua prints fourteen, hence
    // 9.007199254741e+15. The 0/0 rows stop before the number, as the text of a NaN differs
    // between platforms.
    const test::ErrorCase cases[] = {
        {"assert(kestrel.Matrix3F:idx(0, 0) == 0 and kestrel.Matrix3F:idx(2, 2) == 8)", nullptr},
        {"kestrel.Matrix3F:idx(2^31, 0)", "Matrix3F:idx row 2147483648 outside 0 to 2"},
        {"kestrel.Matrix3F:idx(0, 2^31)", "Matrix3F:idx column 2147483648 outside 0 to 2"},
        {"kestrel.Matrix3F:idx(-2^31, 0)", "Matrix3F:idx row -2147483648 outside 0 to 2"},
        {"kestrel.Matrix3F:idx(2^53, 2^53)", "Matrix3F:idx row 9.007199254741e+15 outside 0 to 2"},
        {"kestrel.Matrix3F:idx(3, 0)", "Matrix3F:idx row 3 outside 0 to 2"},
        {"kestrel.Matrix3F:idx(0, -1)", "Matrix3F:idx column -1 outside 0 to 2"},
        {"kestrel.Matrix3F:idx(0.5, 0)", "Matrix3F:idx row 0.5 outside 0 to 2"},
        {"kestrel.Matrix3F:idx(1, 1.5)", "Matrix3F:idx column 1.5 outside 0 to 2"},
        {"kestrel.Matrix3F:idx(0/0, 0)", "Matrix3F:idx row"},
        {"kestrel.Matrix3F:idx(1/0, 0)", "Matrix3F:idx row inf outside 0 to 2"},
        {"kestrel.Matrix3F():rowAsVec2(2^31)", "Matrix3F:rowAsVec2 row 2147483648 outside 0 to 2"},
        {"kestrel.Matrix3F():rowAsVec2(1.5)", "Matrix3F:rowAsVec2 row 1.5 outside 0 to 2"},
        {"kestrel.Matrix3F.IDENTITY:rowAsVec2(-0.5)", "Matrix3F:rowAsVec2 row -0.5 outside 0 to 2"},
        {"return kestrel.Matrix3F().m[2^31]", "Matrix3F.m index 2147483648 outside 0 to 8"},
        {"return kestrel.Matrix3F().m[0.5]", "Matrix3F.m index 0.5 outside 0 to 8"},
        {"kestrel.Matrix3F().m[8.5] = 1", "Matrix3F.m index 8.5 outside 0 to 8"},
        {"return kestrel.Matrix3F().m['x']", "Matrix3F.m index string outside 0 to 8"},
        {"return kestrel.Matrix3F().m[0/0]", "Matrix3F.m index"},
    };
    test::expectErrors(L, cases);
    EXPECT_EQ(eval("kestrel.Matrix3F:idx(1, 2)"), "5");
    // 2.0 is the same number as 2 and passes as whole. Row 2 begins at element 6, so X is 7 and Y
    // is 8.
    EXPECT_EQ(eval("kestrel.Matrix3F(1, 2, 3, 4, 5, 6, 7, 8, 9):rowAsVec2(2.0).Y"), "8");
}

TEST_F(KestrelModuleTest, DigestKeepsItsZeroBytes) {
    // A text whose digest holds a zero byte early, found rather than hoped for.
    std::string text;
    // Tries 0, 1, 2 and so on until a digest has a zero among its first eight bytes. About three
    // in a hundred do, 1 - (255/256)^8, so some dozens of tries are to be expected, with the same
    // text found on each run.
    for (int i = 0; text.empty(); ++i) {
        MD5 digest(std::to_string(i));
        const uint8_t* bytes = digest.digest();
        if (std::find(bytes, bytes + 8, 0) != bytes + 8) text = std::to_string(i);
    }
    MD5 native(text);
    // The length is given because the constructor that takes only a pointer would stop at the
    // first zero.
    const std::string expected(reinterpret_cast<const char*>(native.digest()), 16);
    run("digest = MD5('" + text + "'):digest()");
    lua_getglobal(L, "digest");
    size_t length = 0;
    // Asks Lua for the length, as a zero byte does not end the string. The pointer is good only
    // while the value is on the stack, so the pop comes after the comparison.
    const char* bytes = lua_tolstring(L, -1, &length);
    EXPECT_EQ(std::string(bytes, length), expected);
    lua_pop(L, 1);
}

TEST_F(KestrelModuleTest, EventsShareTheirBytes) {
    XEvent event;
    event.m_type = EVT_USER;
    // The two views of m_data lie over the same bytes: 54 is read back as m_user.m_u0, and 1, the
    // second value, as m_system.m_data, which gives 541 below.
    event.m_data.m_user = {54, 1, 2, 3};
    scripts_.registerGlobalObject("kestrel::XEvent", "event", &event);
    EXPECT_EQ(eval("event.m_type == kestrel.EVT_USER"), "true");
    EXPECT_EQ(eval("event.m_data.m_user.m_u0 .. event.m_data.m_system.m_data"), "541");
    // Writing m_system.m_type turns m_u0 into 9, and the writes reach the native event because the
    // script works on its address, not on a copy.
    run("event.m_data.m_system.m_type = 9 event.m_type = kestrel.EVT_SYSTEM");
    EXPECT_EQ(event.m_type, EVT_SYSTEM);
    EXPECT_EQ(event.m_data.m_user.m_u0, 9);
}

TEST_F(KestrelModuleTest, ScriptTimersRunOnTheFakeClock) {
    wren::test::FakeClock clock;
    TimeSystem timeSystem;
    timeSystem.reset();
    timeSystem.start();
    scripts_.registerGlobalObject("kestrel::TimeSystem", "timeSystem", &timeSystem);
    // The timer below is given as the text T.f, so T has to be a global for the name to be found.
    // Each call stores its argument.
    run("T = {calls = {}} function T.f(ms) table.insert(T.calls, ms) end");
    EXPECT_EQ(eval("timeSystem:addTimer('T.f', 1000, true)"), "T.f");
    // 35 steps of 100 ms make 3500 ms, so a timer of 1000 ms comes due at 1000, 2000 and 3000.
    // Each call gets 1000, not the running total.
    for (int ms = 0; ms < 3500; ms += 100) {
        clock.advanceMicros(100 * 1000);
        timeSystem.update();
    }
    EXPECT_EQ(eval("table.concat(T.calls, ',')"), "1000,1000,1000");
    EXPECT_EQ(eval("timeSystem:removeTimer('T.f')"), "T.f");
    // Takes the time to 4500 ms, past the 4000 at which a fourth call would have been due.
    clock.advanceMicros(1000 * 1000);
    timeSystem.update();
    EXPECT_EQ(eval("#T.calls"), "3");
    // A true result ends a script timer.
    run("function T.once() T.onceCalls = (T.onceCalls or 0) + 1 return true end timeSystem:addTimer('T.once', 10, true)");
    for (int i = 0; i < 3; ++i) {
        clock.advanceMicros(10 * 1000);
        timeSystem.update();
    }
    EXPECT_EQ(eval("T.onceCalls"), "1");
}

TEST_F(KestrelModuleTest, DeviceServicesFromTheScripts) {
    auto* notifications = wren::platform::RecordingNotificationService::instance();
    notifications->reset();
    // Not used by name, but NotificationCenter:get() in the script needs it: with no centre made
    // it gives nil, as a row of ValueTypesAndServices expects.
    DeviceNotificationCenter centre;
    ::testing::internal::CaptureStdout();
    // The daily notification with 25 must add nothing: the output has to end with the first text,
    // and the service has to hold a single entry.
    run("kestrel.NotificationCenter:get():addNotification('from a script', 30) "
        "kestrel.NotificationCenter:get():addDailyNotifycation('never', 25)");
    // Told as a notice for later, at the time it is due: the clock's own here.
    const std::string told = ::testing::internal::GetCapturedStdout();
    // rfind from position 0 can only match at the start. The time between the two checked ends
    // changes from run to run, so it is not compared.
    EXPECT_EQ(told.rfind("wren: notification scheduled for ", 0), 0u) << told;
    EXPECT_TRUE(told.ends_with(" UTC: from a script\n")) << told;
    ASSERT_EQ(notifications->scheduled().size(), 1u);
    EXPECT_EQ(notifications->scheduled()[0].badgeNumber, 1);
    notifications->reset();

    EXPECT_EQ(eval("table.concat({kestrel.Accreditation:registerAccreditation(3, 'N', '42', 'U', 'T')}, ' ')"),
              "N 42 U T");
    EXPECT_EQ(eval("kestrel.Accreditation:accreditation(3):token()"), "T");
    EXPECT_EQ(eval("kestrel.Accreditation:accreditation(3):isVaild()"), "true");
    run("kestrel.Accreditation:unregisterAccreditation(kestrel.Accreditation:accreditation(3))");
    EXPECT_EQ(eval("kestrel.Accreditation:accreditation(3)"), "nil");
    Accreditation::shutdownAccreditations();

    // Other views may still be alive, so the counts below are relative to this one.
    const size_t views = wren::platform::RecordingWebView::live().size();
    run("page = kestrel.WebView:new() page:setFrame(1, 2, 3, 4) page:loadURL('http://a.example/') page:hide()");
    ASSERT_EQ(wren::platform::RecordingWebView::live().size(), views + 1);
    const wren::platform::RecordingWebView* device = wren::platform::RecordingWebView::live().back();
    EXPECT_EQ(device->frame(), (wren::platform::RecordingWebView::Frame{1, 2, 3, 4}));
    ASSERT_EQ(device->loads().size(), 1u);
    EXPECT_TRUE(device->isHidden());
    // A view made with new() lives until the script deletes it. The pointer in device refers to
    // that view and must not be used after this.
    run("page:delete() page = nil");
    EXPECT_EQ(wren::platform::RecordingWebView::live().size(), views);
    // Owned by the collector when made locally.
    run("kestrel.WebView() collectgarbage()");
    EXPECT_EQ(wren::platform::RecordingWebView::live().size(), views);

    struct Listener : WebViewListener {
        bool notifyWebViewClickedLink(const std::string& url) override {
            // The added bar tells a call with an empty string from no call at all, which would
            // leave clicked empty.
            clicked = url + "|";
            return true;
        }
        std::string clicked;
    } listener;
    scripts_.registerGlobalObject("kestrel::WebViewListener", "listener", &listener);
    // nil arrives as an empty string, and the true from the C++ override comes back to the script.
    EXPECT_EQ(eval("listener:notifyWebViewClickedLink(nil)"), "true");
    EXPECT_EQ(listener.clicked, "|");
}

TEST_F(KestrelModuleTest, LoggerFromTheScripts) {
    // The message is written as it stands: %s has no argument and is not treated as a format. The
    // tag is padded to eight columns and the level to seven.
    EXPECT_EQ(logOf([&] { run("xlog:log('game', 'hello %s', kestrel.Logger.LOG_LEVEL_WARNING)"); }),
              "game    warn   hello %s\n");
}

}  // namespace
}  // namespace kestrel
