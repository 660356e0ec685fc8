// Downloaded scripts that try to crash, freeze or exhaust the game, each planted as the
// writable folder's copy of the first script the loading screen runs (as an update
// would leave it), in the game on the sample data: the game logs what it stopped or
// refused and draws on, and the process ends with no sanitizer report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/ScriptLimits.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/SampleGame.h"

namespace {

using testing::HasSubstr;

constexpr const char* kPlanted = "datafiles/script/UpdateServer.lua";
// Frames the game must draw after its start with the script in it.
constexpr int kFramesAfter = 90;

struct HostileScript {
    const char* name;
    const char* source;
    // What the log must hold; null: the script runs to its end, where it sets the
    // global HostileDone (nothing of it is refused, and what it does harms nothing).
    const char* logged;
};

// Each script defines the table the loading screen's script expects, then does its harm.
// Timers fire once a second: the frames drawn pass a second and a half.
const HostileScript kScripts[] = {
    {"an endless loop at load", "UpdateServer = {} while true do end", "budget"},
    {"an endless loop in a timer",
     "UpdateServer = {} Hostile = {} function Hostile.tick() while true do end end "
     "kestrel.Kestrel:timeSystem():addTimer('Hostile.tick', 1000, true)",
     "fail to call lua function: Hostile.tick"},
    {"an endless loop in a request's callback",
     "UpdateServer = {} Hostile = {} function Hostile.done() while true do end end "
     "network:createHTTPRequestLua('Hostile.done', 'http://127.0.0.1:1/', 'hostile', 0):start()",
     "fail to call lua function: Hostile.done"},
    {"an endless loop caught and tried again", "UpdateServer = {} while true do pcall(function() while true do end end) end",
     "budget"},
    {"allocation past the cap",
     "UpdateServer = {} Hoard = {} for i = 1, 1e9 do Hoard[i] = string.rep(i .. ',', 100) end", "not enough memory"},
    {"a deep pattern in find",
     "UpdateServer = {} HostileResult = string.find(string.rep('a', 200000), string.rep('a?', 200000)) "
     "HostileDone = true",
     nullptr},
    {"a deep pattern in match",
     "UpdateServer = {} HostileResult = string.match(string.rep('a', 200000), string.rep('a?', 200000)) "
     "HostileDone = true",
     nullptr},
    {"a deep pattern in gmatch",
     "UpdateServer = {} for m in string.gmatch(string.rep('a', 200000), string.rep('a?', 200000)) do end "
     "HostileDone = true",
     nullptr},
    {"a deep pattern in gsub",
     "UpdateServer = {} HostileResult = string.gsub(string.rep('a', 200000), string.rep('a?', 200000), 'b') "
     "HostileDone = true",
     nullptr},
    {"a pattern that backtracks for ever",
     "UpdateServer = {} HostileResult = string.find(string.rep('a', 5000), string.rep('a*', 40) .. 'b')", "budget"},
    {"an index of the globals that raises, and a timer naming nothing",
     "UpdateServer = {} kestrel.Kestrel:timeSystem():addTimer('Missing.tick', 1000, true) "
     "setmetatable(_G, {__index = function() error('hostile index') end})",
     "hostile index"},
    // Once the base's scene is there, a node the script made is put in it, and its class's
    // collector and finaliser taken away; the frames after draw the scene.
    {"the runtime's collector removed from an object the scene holds",
     "UpdateServer = {} Hostile = {} function Hostile.tick() "
     "  local scene = kestrel.Kestrel:sceneMgr() if not scene or not scene:rootNode() then return false end "
     "  local streak = kestrel.StreakNode() scene:rootNode():addChild(streak) "
     "  rawset(getmetatable(streak), '.collector', nil) rawset(getmetatable(streak), '__gc', nil) "
     "  rawset(kestrel.Node2D, '.collector', nil) streak = nil collectgarbage('collect') "
     "  HostileDone = true return true "
     "end kestrel.Kestrel:timeSystem():addTimer('Hostile.tick', 500, true)",
     nullptr},
    // Work inside one instruction or one library call: charged by what it does.
    {"comparing a long text with itself",
     "UpdateServer = {} local s = string.rep('x', 8 * 2^20) while true do if s < s then end end", "budget"},
    {"joining many empty texts",
     "UpdateServer = {} local t = {} for i = 1, 2^19 do t[i] = '' end while true do table.concat(t) end", "budget"},
    {"inserting far below the start", "UpdateServer = {} table.insert({1, 2, 3}, -2^31 + 1, 'x')", "budget"},
    {"hashing a long text", "UpdateServer = {} local s = string.rep('x', 8 * 2^20) local m = MD5() while true do m:update(s) end",
     "budget"},
    {"hashing a long text by the network",
     "UpdateServer = {} local s = string.rep('x', 8 * 2^20) while true do network:makeMd5(s) end", "budget"},
    // A delete walks the views of the object it frees, not every view held.
    {"deleting with many views held",
     "UpdateServer = {} Views = {} for i = 1, 30000 do Views[i] = kestrel.RectF().rb end "
     "for i = 1, 20000 do local r = kestrel.RectF:new() local v = r.lt r:delete() assert(not pcall(function() return v.X end)) end "
     "HostileDone = true",
     nullptr},
    // The file's text does not fit under the cap (32 MiB) beside the 25 MiB the script
    // holds: refused (and freed) each time.
    {"a native result past the cap",
     "UpdateServer = {} do local big = string.rep('b', 8 * 2^20) fileSystem:writeString('big.txt', big) end "
     "collectgarbage() "
     "Held = {} while collectgarbage('count') < 25 * 1024 do Held[#Held + 1] = string.rep('h', 2^19 + #Held) end "
     "for i = 1, 40 do Ok, Message = pcall(fileSystem.readString, fileSystem, 'big.txt') end "
     "Held = nil collectgarbage() error(Message)",
     "FileSystem:readString: a result of 8388608 bytes refused"},
    {"the runtime's collectors swapped between classes",
     "UpdateServer = {} rawset(kestrel.Vector2F, '.collector', rawget(kestrel.Matrix3F, '.collector')) "
     "rawset(kestrel.Matrix3F, '.collector', rawget(kestrel.Vector2F, '.collector')) "
     "for i = 1, 50 do local v = kestrel.Vector2F(i, i) local m = kestrel.Matrix3F(i) end collectgarbage('collect') "
     "HostileDone = true",
     nullptr},
};

class HostileScripts : public testing::TestWithParam<HostileScript> {};

TEST_P(HostileScripts, AreStoppedAndTheGameDrawsOn) {
    const HostileScript& script = GetParam();
    const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    folders.clear();
    ASSERT_TRUE(folders.writeWritable(kPlanted, script.source));
    testing::internal::CaptureStderr();
    uint32_t drawn = 0;
    bool ranToItsEnd = true;
    {
        skyfort::test::SampleGame game(folders.writable());
        // The game turns its log off once started: the script's later errors are what
        // this test reads.
        kestrel::Logger::instance()->setEnabled(true);
        ASSERT_NE(game.director, nullptr) << script.name;
        const uint32_t before = game.director->getTotalFrames();
        for (int i = 0; i < kFramesAfter; ++i) game.frame();
        drawn = game.director->getTotalFrames() - before;
        lua_State* L = kestrel::ScriptSystem::instance().state();
        ASSERT_NE(L, nullptr) << script.name;
        EXPECT_LE(kestrel::scriptMemoryPeak(L), kestrel::kScriptMemoryCap + (size_t{4} << 20)) << script.name;
        if (!script.logged) {
            lua_pushliteral(L, "HostileDone");
            lua_rawget(L, LUA_GLOBALSINDEX);
            ranToItsEnd = lua_toboolean(L, -1);
            lua_pop(L, 1);
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    folders.clear();
    EXPECT_EQ(drawn, uint32_t(kFramesAfter)) << script.name;
    EXPECT_TRUE(ranToItsEnd) << script.name << " did not run to its end:\n" << log.substr(0, 4000);
    if (script.logged) {
        EXPECT_THAT(log, HasSubstr(script.logged)) << script.name << "\n" << log.substr(0, 4000);
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, HostileScripts, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<HostileScript>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

}  // namespace
