// Downloaded scripts that try to crash, freeze or exhaust the game, each planted as the
// writable folder's copy of the first script the loading screen runs, or of another
// script the start runs (as an update would leave it), in the game on the sample data:
// the game logs what it stopped or refused and draws on, and the process ends with no
// sanitizer report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/ScriptLimits.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "src/scenes/GameSceneStart.h"
#include "tests/support/HttpTestServer.h"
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
    // What else the row checks; 0 or false: nothing.
    // The scripts' call and frame budget once the game has started (a small one keeps the
    // row quick): every frame after the first does at most the frame's budget and one
    // call's of the scripts' work.
    uint64_t budget = 0;
    // The game leaves the loading screen by itself and reaches the home base.
    bool reachesHome = false;
    // The process's resident memory grows by less than this over the row. (The game on
    // its own takes some 200 MiB under the address sanitizer, whose quarantine keeps up
    // to 256 MiB of what was freed besides.)
    size_t rssGrowthMiB = 0;
    // The process never has this many threads more than before the row (the transfers'
    // eight workers and the test listener's threads for their connections stay under
    // 24). The source's %URL% then names a listener on the loopback that accepts and
    // never answers.
    size_t extraThreads = 0;
    // Where the script is planted, when not as the update server's description.
    const char* planted = kPlanted;
    // The writable folder holds a returning player's account: the game must reach the
    // home base without asking for a camp (the row sets reachesHome too).
    bool returningPlayer = false;
};

// Each script defines the table the loading screen's script expects, then does its harm.
// Timers fire once a second: the frames drawn pass a second and a half.
const HostileScript kScripts[] = {
    // The broken download is set aside for the bundled copy: the update runs, the game
    // boots.
    {"an endless loop at load", "UpdateServer = {} while true do end", "budget", 0, true},
    {"an error at load", "error('hostile at load')", "hostile at load", 0, true},
    {"a fleet of timers that loop for ever",
     "UpdateServer = {} Hostile = {} for i = 1, 300 do Hostile['t' .. i] = function() while true do end end "
     "kestrel.Kestrel:timeSystem():addTimer('Hostile.t' .. i, 0, true) end",
     "dropped: Hostile.t", 1'000'000},
    {"timers named by long texts",
     "UpdateServer = {} local name = string.rep('n', 256 * 1024) "
     "for i = 1, 4000 do kestrel.Kestrel:timeSystem():addTimer(name .. i, 1000, true) end",
     "refused: a timer's name", 0, false, 768},
    {"requests to a listener that never answers",
     "UpdateServer = {} Hostile = {} function Hostile.done() end "
     "for i = 1, 1500 do network:createHTTPRequestLua('Hostile.done', '%URL%', 'hostile', 0) end",
     "refused: a request for", 0, false, 0, 24},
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
    {"joining into a text already held",
     "UpdateServer = {} local s = string.rep('x', 4 * 2^20) local held = s .. 'y' while true do local c = s .. 'y' end",
     "budget"},
    {"scanning a table emptied of its keys",
     "UpdateServer = {} local t = {} for i = 1, 2^18 do t['k' .. i] = true end "
     "for k in pairs(t) do t[k] = nil end t.last = true while true do local k = next(t) end",
     "budget"},
    {"reading a long text as a number",
     "UpdateServer = {} local s = '1' .. string.rep(' ', 4 * 2^20) while true do local n = s + 0 end", "budget"},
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
    // Broken downloads of the other scripts the start runs, the updater's, the boot's and
    // a module the boot requires: set aside for the bundled copies, the game boots.
    {"an updater raising at load", "AssetUpdater = {} error('hostile updater')",
     "datafiles/script/AssetUpdater.lua\"]:1: hostile updater", 0, true, 0, 0, "datafiles/script/AssetUpdater.lua"},
    {"an updater looping at load", "AssetUpdater = {} while true do end",
     "datafiles/script/AssetUpdater.lua ran past its budget", 0, true, 0, 0, "datafiles/script/AssetUpdater.lua"},
    {"a main script looping at load", "Boost = {} while true do end",
     "fail to execute lua file: datafiles/script/main.lua, ERR_MSG: not enough memory (the call ran past its budget", 0,
     true, 0, 0, "datafiles/script/main.lua"},
    {"a main script not compiling", "Boost = ", "fail to load lua file: datafiles/script/main.lua", 0, true, 0, 0,
     "datafiles/script/main.lua"},
    {"a required module raising at load", "Shop = {} error('hostile shop')",
     "datafiles/script/shop.lua\"]:1: hostile shop", 0, true, 0, 0, "datafiles/script/shop.lua"},
    {"a main script hoarding past the cap", "Hoard = {} for i = 1, 1e9 do Hoard[i] = string.rep(i .. ',', 100) end",
     "not enough memory", 0, true, 0, 0, "datafiles/script/main.lua"},
    // Native objects made for the scripts count against their memory cap: the loop is
    // refused there, the nodes made so far stay drawn.
    {"nodes made and added to the scene without end",
     "UpdateServer = {} Hostile = {} function Hostile.tick() "
     "  local scene = kestrel.Kestrel:sceneMgr() if Started or not scene or not scene:rootNode() then return end "
     "  Started = true local root = scene:rootNode() "
     "  for i = 1, 1e9 do root:addChild(scene:createNode2D('hostile', 0):get()) end "
     "end kestrel.Kestrel:timeSystem():addTimer('Hostile.tick', 500, true)",
     "ISceneManager:createNode2D: not enough memory: native objects of", 0, false, 512},
    {"objects made with new and kept",
     "UpdateServer = {} Hostile = {} function Hostile.tick() "
     "  if Kept then return end Kept = {} for i = 1, 1e9 do Kept[i] = kestrel.RectF:new(i, i, 1, 1) end "
     "end kestrel.Kestrel:timeSystem():addTimer('Hostile.tick', 500, true)",
     "not enough memory", 0, false, 512},
    // Lists native code keeps of what scripts hand it hold each thing once, or so many.
    {"one node parked and handed for removal without end",
     "UpdateServer = {} Hostile = {} function Hostile.tick() "
     "  local scene = kestrel.Kestrel:sceneMgr() if Started or not scene or not scene:rootNode() then return end "
     "  Started = true local n = scene:createNode2D('hostile', 0):get() "
     "  for i = 1, 1e9 do scene:addUnlinkNode(n) scene:addDeadingNode(n) end "
     "end kestrel.Kestrel:timeSystem():addTimer('Hostile.tick', 500, true)",
     "refused: nodes to remove, past 16384 this frame", 0, false, 512},
    {"a chain of nodes as deep as the cap allows",
     "UpdateServer = {} Hostile = {} function Hostile.tick() "
     "  local scene = kestrel.Kestrel:sceneMgr() if Started or not scene or not scene:rootNode() then return end "
     "  Started = true local top = scene:createNode2D('hostile', 0):get() scene:rootNode():addChild(top) "
     "  local last = top for i = 1, 1e9 do local n = scene:createNode2D('hostile', 0):get() last:addChild(n) last = n end "
     "end kestrel.Kestrel:timeSystem():addTimer('Hostile.tick', 500, true)",
     "Node2D:addChild: the tree would be deeper than 256 levels", 0, false, 512},
    // A broken download that changed what the bundle's scripts rely on before it raised:
    // the bundle's run has a fresh state, and the returning player goes home.
    {"a server description replacing require, then raising",
     "UpdateServer = {} require = function() error('hostile require') end error('hostile after require')",
     "hostile after require", 0, true, 0, 0, kPlanted, true},
    {"a server description replacing cjson's decode, then raising",
     "UpdateServer = {} require('cjson').decode = function() return {} end error('hostile after decode')",
     "hostile after decode", 0, true, 0, 0, kPlanted, true},
    {"a main script removing math.max, then raising", "math.max = nil error('hostile main')",
     "datafiles/script/main.lua\"]:1: hostile main", 0, true, 0, 0, "datafiles/script/main.lua", true},
    // Callbacks that free what native code's walk is on, or change the list it walks.
    {"animator listeners removing their node or letting go of their animator",
     "UpdateServer = {} Hostile = {ended = 0} function Hostile.done(anim) Hostile.ended = Hostile.ended + 1 "
     "  if Hostile.ended % 2 == 0 then anim:getNode():remove() else anim:setNode(nil) end "
     "  if Hostile.ended == 20 then HostileDone = true end end "
     "function Hostile.tick() local scene = kestrel.Kestrel:sceneMgr() "
     "  if Started or not scene or not scene:rootNode() then return end Started = true "
     "  for i = 1, 20 do local n = scene:createNode2D('hostile' .. i, 'scene2d.image'):get() "
     "    scene:rootNode():addChild(n) local anim = kestrel.Animator:createColorAnimator(n) anim:setPeriod(50 + i) "
     "    anim:setScriptListener('Hostile.done') anim:play(false) end collectgarbage() "
     "end kestrel.Kestrel:timeSystem():addTimer('Hostile.tick', 100, true)",
     nullptr},
    {"a timer taking itself out and setting itself again",
     "UpdateServer = {} Hostile = {calls = 0} function Hostile.tick() Hostile.calls = Hostile.calls + 1 "
     "  if Hostile.calls >= 30 then HostileDone = true end local time = kestrel.Kestrel:timeSystem() "
     "  time:removeTimer('Hostile.tick') time:addTimer('Hostile.tick', 0, true) "
     "end kestrel.Kestrel:timeSystem():addTimer('Hostile.tick', 0, true)",
     nullptr},
    {"50 timers setting one another again",
     "UpdateServer = {} Hostile = {calls = 0} local time = kestrel.Kestrel:timeSystem() "
     "for i = 1, 50 do Hostile['t' .. i] = function() Hostile.calls = Hostile.calls + 1 "
     "  if Hostile.calls >= 500 then HostileDone = true end local next = 'Hostile.t' .. (i % 50 + 1) "
     "  time:removeTimer(next) time:addTimer(next, 0, true) end time:addTimer('Hostile.t' .. i, 0, true) end",
     nullptr},
    {"accreditations registered without end",
     "UpdateServer = {} for i = 1, 1e9 do kestrel.Accreditation:registerAccreditation(9, 'hostile', 'id' .. i, 'u', 't') end",
     "refused: accreditations past 32 registered", 0, false, 768},
};

// Resident bytes of the process.
size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t threadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Past the loading screen by itself (a new player is then asked for a camp, and chooses
// as a tap would; a returning player is not asked), up to the home base.
bool reachesHomeByItself(skyfort::test::SampleGame& game, bool returningPlayer) {
    if (game.isCurrent("LoadingBarState")) return false;
    if (game.isCurrent("RegisterState")) {
        if (returningPlayer) return false;
        homeOfReturningPlayer();
        for (int i = 0; i < 3; ++i) game.frame();
    }
    HomeState* home = HomeState::find();
    return home && home->isActive();
}

class HostileScripts : public testing::TestWithParam<HostileScript> {};

TEST_P(HostileScripts, AreStoppedAndTheGameDrawsOn) {
    const HostileScript& script = GetParam();
    const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    folders.clear();
    std::string source = script.source;
    std::unique_ptr<wren::test::HttpTestServer> listener;
    if (script.extraThreads) {
        listener = std::make_unique<wren::test::HttpTestServer>();
        ASSERT_TRUE(listener->running());
        listener->setFault("/never", wren::test::HttpTestServer::Fault::Stall);
        source.replace(source.find("%URL%"), 5, listener->url("/never"));
    }
    ASSERT_TRUE(folders.writeWritable(script.planted, source));
    // The sample scripts' account of a player who chose mankind before.
    if (script.returningPlayer) {
        ASSERT_TRUE(folders.writeWritable("account.json", "{\"camp\":1}"));
    }
    const size_t threadsBefore = threadCount();
    const size_t residentBefore = residentBytes();
    size_t threadsMost = threadsBefore;
    size_t residentMost = residentBefore;
    testing::internal::CaptureStderr();
    uint32_t drawn = 0;
    bool ranToItsEnd = true;
    bool home = false;
    uint64_t frameWorkMost = 0;
    {
        skyfort::test::SampleGame game(folders.writable());
        // The game turns its log off once started: the script's later errors are what
        // this test reads.
        kestrel::Logger::instance()->setEnabled(true);
        ASSERT_NE(game.director, nullptr) << script.name;
        // Read again each time: a failed start goes on with a fresh state.
        const auto state = [] { return kestrel::ScriptSystem::instance().state(); };
        ASSERT_NE(state(), nullptr) << script.name;
        if (script.budget) {
            kestrel::setScriptInstructionBudget(state(), script.budget);
            kestrel::setScriptFrameBudget(state(), script.budget);
        }
        const uint32_t before = game.director->getTotalFrames();
        for (int i = 0; i < kFramesAfter; ++i) {
            game.frame();
            if (i > 0) frameWorkMost = std::max(frameWorkMost, kestrel::scriptFrameWork(state()));
            threadsMost = std::max(threadsMost, threadCount());
            residentMost = std::max(residentMost, residentBytes());
        }
        drawn = game.director->getTotalFrames() - before;
        if (script.reachesHome) home = reachesHomeByItself(game, script.returningPlayer);
        lua_State* L = state();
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
    if (script.budget) {
        EXPECT_LE(frameWorkMost, 2 * script.budget) << script.name;
    }
    if (script.reachesHome) {
        EXPECT_TRUE(home) << script.name << " kept the game from its home base:\n" << log.substr(0, 4000);
        EXPECT_THAT(log, HasSubstr("the downloaded " + std::string(script.planted) + " is set aside")) << script.name;
    }
    if (script.rssGrowthMiB) {
        EXPECT_LT(residentMost - residentBefore, script.rssGrowthMiB << 20) << script.name;
    }
    if (script.extraThreads) {
        EXPECT_LT(threadsMost - threadsBefore, script.extraThreads) << script.name;
    }
    EXPECT_TRUE(ranToItsEnd) << script.name << " did not run to its end:\n" << log.substr(0, 4000);
    if (script.logged) {
        EXPECT_THAT(log, HasSubstr(script.logged)) << script.name << "\n" << log.substr(0, 4000);
    }
}

// A row is shown by its name.
void PrintTo(const HostileScript& script, std::ostream* out) { *out << script.name; }

INSTANTIATE_TEST_SUITE_P(Planted, HostileScripts, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<HostileScript>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

}  // namespace
