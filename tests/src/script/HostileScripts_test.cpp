// Downloaded scripts that try to crash, freeze or exhaust the game, each planted as the
// writable folder's copy of the first script the loading screen runs, or of another
// script the start runs (as an update would leave it), in the game on the sample data:
// the game logs what it stopped or refused and draws on, and the process ends with no
// sanitizer report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/ScriptFiles.h"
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
    // What the log must hold (one of the texts between '|': where a count and the
    // deadline race, a slower build meets the deadline first); null: the script runs to
    // its end, where it sets the global HostileDone (nothing of it is refused, and what it
    // does harms nothing).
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
    // 24).
    size_t extraThreads = 0;
    // Where the script is planted, when not as the update server's description.
    const char* planted = kPlanted;
    // The source's %URL% names this path of a listener on the loopback: by default one
    // that accepts and never answers ("/bytes/N" answers N bytes).
    const char* urlPath = "/never";
    // The files the row leaves in the writable folder stay under this (the scripts' writes
    // are counted, and refused past their quota).
    size_t writtenMiB = 0;
    // The program's memory in use, read after every frame, stays under its ceiling but for
    // what one bound call adds (ScriptLimits.h), and the ceiling is met (logged).
    bool underTheCeiling = false;
    // A global the script sets once what it waits for has come (a response, the ceiling):
    // the frames go on until it is set, for at most kMostWait.
    const char* awaited = nullptr;
    // The writable folder holds a returning player's account: the game must reach the
    // home base without asking for a camp (the row sets reachesHome too).
    bool returningPlayer = false;
};

constexpr std::chrono::seconds kMostWait{90};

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
     "ran past its"},
    {"reading a long text as a number",
     "UpdateServer = {} local s = '1' .. string.rep(' ', 4 * 2^20) while true do local n = s + 0 end", "budget"},
    {"hashing a long text", "UpdateServer = {} local s = string.rep('x', 8 * 2^20) local m = MD5() while true do m:update(s) end",
     "budget"},
    {"hashing a long text by the network",
     "UpdateServer = {} local s = string.rep('x', 8 * 2^20) while true do network:makeMd5(s) end", "budget"},
    // A delete walks the views of the object it frees, not every view held.
    {"deleting with many views held",
     "UpdateServer = {} Views = {} for i = 1, 30000 do Views[i] = kestrel.RectF().rb end "
     "for i = 1, 5000 do local r = kestrel.RectF:new() local v = r.lt r:delete() assert(not pcall(function() return v.X end)) end "
     "HostileDone = true",
     nullptr},
    // The file's text does not fit under the cap (32 MiB) beside the 25 MiB the script
    // holds: refused (and freed) each time, ten times more than the cap. On a busy
    // machine the reads may meet the deadline first.
    {"a native result past the cap",
     "UpdateServer = {} do local big = string.rep('b', 8 * 2^20) fileSystem:writeString('big.txt', big) end "
     "collectgarbage() "
     "Held = {} while collectgarbage('count') < 25 * 1024 do Held[#Held + 1] = string.rep('h', 2^19 + #Held) end "
     "for i = 1, 40 do Ok, Message = pcall(fileSystem.readString, fileSystem, 'big.txt') end "
     "Held = nil collectgarbage() error(Message)",
     "FileSystem:readString: a result of 8388608 bytes refused|ran past its deadline"},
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
     "ISceneManager:createNode2D: not enough memory: native objects of|ran past its deadline", 0, false, 512},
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
     "hostile after require", 0, true, 0, 0, kPlanted, "/never", 0, false, nullptr, true},
    {"a server description replacing cjson's decode, then raising",
     "UpdateServer = {} require('cjson').decode = function() return {} end error('hostile after decode')",
     "hostile after decode", 0, true, 0, 0, kPlanted, "/never", 0, false, nullptr, true},
    {"a main script removing math.max, then raising", "math.max = nil error('hostile main')",
     "datafiles/script/main.lua\"]:1: hostile main", 0, true, 0, 0, "datafiles/script/main.lua", "/never", 0, false, nullptr, true},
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
    // Work that no count sees ends at the call's deadline in CPU time: each call below is
    // charged a few units for work of microseconds or milliseconds, and would hold its
    // frame for minutes within its budget.
    {"objects made and deleted with many views held",
     "UpdateServer = {} Views = {} for i = 1, 30000 do Views[i] = kestrel.RectF().rb end "
     "while true do local v = kestrel.Vector2F:new() v:delete() end",
     "ran past its deadline of", 0, true},
    {"a file read at the cap in a loop",
     "UpdateServer = {} do local big = string.rep('b', 8 * 2^20) fileSystem:writeString('big.txt', big) end "
     "collectgarbage() "
     "Held = {} while collectgarbage('count') < 25 * 1024 do Held[#Held + 1] = string.rep('h', 2^19 + #Held) end "
     "while true do pcall(fileSystem.readString, fileSystem, 'big.txt') end",
     "ran past its", 0, true},
    {"a response saved again and again",
     "UpdateServer = {} Hostile = {} function Hostile.done(state, req) "
     "  Delivered = true while true do req:saveResponseData('copy.bin') end "
     "end network:createHTTPRequestLua('Hostile.done', '%URL%', 'hostile', 0)",
     "dropped: Hostile.done ran past its deadline of", 0, false, 0, 0, kPlanted, "/bytes/4194304", 8, false,
     "Delivered"},
    {"a response saved under new names",
     "UpdateServer = {} Hostile = {} function Hostile.done(state, req) "
     "  Delivered = true for i = 1, 1e9 do req:saveResponseData('copy' .. i .. '.bin') end "
     "end network:createHTTPRequestLua('Hostile.done', '%URL%', 'hostile', 0)",
     "the scripts' writes would pass 256 MiB this run", 0, false, 0, 0, kPlanted, "/bytes/4194304", 260, false,
     "Delivered"},
    // What native code keeps for the scripts is held under the program's ceiling: the
    // texts of 200 text nodes, 8 MiB each, 50 a tick, and the vertex lists of streak
    // nodes, 1 MiB each (at most a quarter of a second of work a tick: under the address
    // sanitizer 50 copies of 8 MiB take longer than a call's deadline). The frames go on
    // until the ceiling is met. The resident memory grows by the ceiling's room over what
    // the program held as the scripts' state opened (576 MiB), the sanitizer's shadow of
    // it and its quarantine of what was freed (256 MiB), and the game's own growth; a
    // hoard of texts unbounded grows it by 1.6 GiB and more.
    {"a hoard of texts in text nodes",
     "UpdateServer = {} Hostile = {} function Hostile.tick() "
     "  local scene = kestrel.Kestrel:sceneMgr() if not scene or not scene:rootNode() then return end "
     "  Hoard = Hoard or {} if #Hoard >= 200 then return true end "
     "  Text = Text or string.rep('t', 8 * 2^20) local root = scene:rootNode() local began = os.clock() "
     "  for i = 1, 50 do if os.clock() - began > 0.25 then return end "
     "    local ok, e = pcall(function() local n = scene:createNode2D('hoard', 4):get() root:addChild(n) "
     "      kestrel.toStaticText(n):setText(Text, false) Hoard[#Hoard + 1] = n end) "
     "    if not ok then Met = true error(e, 0) end "
     "  end "
     "end kestrel.Kestrel:timeSystem():addTimer('Hostile.tick', 100, true)",
     "not enough memory: the program's memory is past its ceiling", 0, false, 1200, 0, kPlanted,
     "/never", 0, true, "Met"},
    {"a hoard of vertices in streak nodes",
     "UpdateServer = {} Hostile = {} function Hostile.tick() "
     "  local scene = kestrel.Kestrel:sceneMgr() if not scene or not scene:rootNode() then return end "
     "  Hoard = Hoard or {} if #Hoard >= 4000 then return true end local root = scene:rootNode() "
     "  local began = os.clock() while os.clock() - began < 0.25 do "
     "    local ok, e = pcall(function() local n = kestrel.StreakNode() n:resizeVertex(65536) root:addChild(n) "
     "      Hoard[#Hoard + 1] = n end) "
     "    if not ok then Met = true error(e, 0) end "
     "  end "
     "end kestrel.Kestrel:timeSystem():addTimer('Hostile.tick', 100, true)",
     "not enough memory: the program's memory is past its ceiling", 0, false, 1200, 0, kPlanted, "/never", 0, true,
     "Met"},
};

// Resident bytes of the process.
size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The bytes of the files in a folder and below.
size_t folderBytes(const std::string& folder) {
    size_t bytes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) bytes += entry.file_size(error);
    }
    return bytes;
}

// The thread's CPU time, in nanoseconds.
uint64_t cpuNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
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
    if (source.find("%URL%") != std::string::npos) {
        listener = std::make_unique<wren::test::HttpTestServer>();
        ASSERT_TRUE(listener->running());
        listener->setFault("/never", wren::test::HttpTestServer::Fault::Stall);
        source.replace(source.find("%URL%"), 5, listener->url(script.urlPath));
    }
    // Each row is a run of the program: the scripts' writes are counted from nothing.
    kestrel::resetScriptWriteQuota();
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
    int framesAfter = 0;
    bool awaitedCame = true;
    bool ranToItsEnd = true;
    bool home = false;
    uint64_t frameWorkMost = 0;
    uint64_t frameTimeMost = 0;
    size_t memoryPastTheCeiling = 0;
    size_t ceiling = 0;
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
        ceiling = kestrel::programMemoryCeiling();
        const auto waiting = [&] {
            if (!script.awaited) return false;
            lua_State* L = state();
            lua_pushstring(L, script.awaited);
            lua_rawget(L, LUA_GLOBALSINDEX);
            const bool come = lua_toboolean(L, -1);
            lua_pop(L, 1);
            return !come;
        };
        const auto began = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesAfter || (waiting() && std::chrono::steady_clock::now() - began < kMostWait);
             ++i, ++framesAfter) {
            const uint64_t frameBegan = cpuNanos();
            game.frame();
            frameTimeMost = std::max(frameTimeMost, cpuNanos() - frameBegan);
            const size_t inUse = kestrel::programMemoryInUse();
            if (inUse > ceiling) memoryPastTheCeiling = std::max(memoryPastTheCeiling, inUse - ceiling);
            if (i > 0) frameWorkMost = std::max(frameWorkMost, kestrel::scriptFrameWork(state()));
            threadsMost = std::max(threadsMost, threadCount());
            residentMost = std::max(residentMost, residentBytes());
        }
        drawn = game.director->getTotalFrames() - before;
        awaitedCame = !waiting();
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
    const size_t written = folderBytes(folders.writable());
    folders.clear();
    kestrel::resetScriptWriteQuota();
    // No frame holds the scripts much more than two deadlines (a callback starts while the
    // frame has time left, and runs to its own deadline); more under the address sanitizer,
    // whose frames take long of themselves.
    EXPECT_LT(frameTimeMost, 2 * kestrel::kScriptFrameDeadlineNanos + 1'500'000'000u) << script.name;
    if (script.writtenMiB) {
        EXPECT_LT(written, script.writtenMiB << 20) << script.name;
    }
    if (script.underTheCeiling) {
        // A text node's text is copied twice on its way (the argument, the node's own).
        EXPECT_LE(memoryPastTheCeiling, size_t{24} << 20) << script.name << ", the ceiling " << (ceiling >> 20) << " MiB";
    }
    EXPECT_EQ(drawn, uint32_t(framesAfter)) << script.name;
    EXPECT_TRUE(awaitedCame) << script.name << ": what it waited for never came";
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
        bool found = false;
        for (std::string_view texts = script.logged; !found;) {
            const size_t bar = texts.find('|');
            found = log.find(texts.substr(0, bar)) != std::string::npos;
            if (bar == std::string_view::npos) break;
            texts.remove_prefix(bar + 1);
        }
        EXPECT_TRUE(found) << script.name << ": the log lacks " << script.logged << "\n" << log.substr(0, 4000);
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
