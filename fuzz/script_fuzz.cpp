// Scripts arrive with the asset update, and the game runs them with the whole `kestrel`
// module in reach: the input is such a script, run through executeFile as the shell
// runs main.lua, beside the globals the shell publishes. Whatever it passes to the
// bindings must hold. The network is out of its reach here (the facade and the request
// makers are taken away: a fuzzer sends no requests), what it makes with `new` is the
// collector's (a script that never deletes it would leave it to the leak checker), and
// no file outside its two folders may change.
#include <string>

#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScriptWorld.h"

namespace {

// Runs the input as a Lua script against the game's bindings. Each run resets the writable folder,
// stores the input there under this name, publishes the scene and the effect manager as globals,
// evaluates kStubs and then executes the file. The script's own result is ignored: a run fails
// through a sanitizer, or through checkOutsideIntact once the script system is gone. The seeds are
// Lua sources, each aimed at a group of bindings or at a limit.
constexpr const char* kScriptName = "fuzz/main.lua";

// rawget and rawset work on the class tables themselves, past any metamethods. MD5 needs its own
// line because the loop walks only the kestrel table and MD5 is a global.
constexpr const char* kStubs = R"(
network = nil
kestrel.WRHTTPRequest.createWithUrl = nil
kestrel.WRHTTPRequest.createWithUrlLua = nil
for _, class in pairs(kestrel) do
    if type(class) == 'table' and rawget(class, 'new_local') then rawset(class, 'new', class.new_local) end
end
rawset(MD5, 'new', MD5.new_local)
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using skyfort::fuzz::ScriptWorld;
    const ScriptWorld& world = ScriptWorld::get();
    // The reset comes before the script is written, so that it cannot take the new file with it.
    world.resetWritable();
    skyfort::fuzz::ScratchFiles::write(std::string("writable/") + kScriptName, data, size);
    // Declared outside the block so that it outlives the scripts, which are given only the raw
    // pointer.
    kestrel::ref_ptr<kestrel::SceneManager> scene(new kestrel::SceneManager());
    {
        ScriptWorld::Scripts scripts;
        kestrel::ScriptSystem& system = scripts.system();
        system.registerGlobalObject("kestrel::ISceneManager", "scene", scene.get());
        system.registerGlobalObject("kestrel::EffectMan", "cppEffectMan", kestrel::EffectMan::instance());
        // The stubs must run before the input, which could otherwise still reach the request
        // makers and the plain new.
        system.evaluateString(kStubs);
        system.executeFile(kScriptName);
    }
    world.checkOutsideIntact("a script");
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("values", std::string(R"(
local v = kestrel.Vector2F(3, 4)
local r = kestrel.RectF(v, kestrel.Vector2F(8, 9))
local m = kestrel.Matrix3F(2)
m.m[6] = 5
m:transformVector2D(v)
xlog:log('fuzz', tostring(v:getLength() + r:getArea() + m:inverse(kestrel.Matrix3F())), kestrel.Logger.LOG_LEVEL_INFO)
local c = kestrel.ColorI(1, 2, 3, 4)
c:fromStr('9,8,7')
local h = kestrel.HashString('name')
local d = MD5('abc', 2)
return d:toString() .. h:s_str() .. c:as_rgba() .. #d:digest() .. r.lt.X .. m:rowAsVec2(2).Y
)"));
    // The 1200 nested brackets go past lua-cjson's default depth limit of 1000, and the last table
    // answers 1 for any key it lacks.
    seeds.add("json", std::string(R"(
local cjson = require('cjson')
local text = cjson.encode({1, 'a\"]', {b = {true, false}}, [9] = 2.5})
pcall(cjson.decode, text)
pcall(cjson.decode, '[[{"x":"]]\\""}]]')
pcall(cjson.decode, string.rep('[', 1200) .. string.rep(']', 1200))
local j = cjson.new()
pcall(j.encode, setmetatable({}, {__index = function() return 1 end}))
)"));
    // Each call has its own pcall, so an error in one does not keep the next from running. The
    // order matters too: v is handed to its collector by hand and later passed to tolua.cast.
    seeds.add("wrong-objects", std::string(R"(
local v, r = kestrel.Vector2F(1, 2), kestrel.RectF(1, 2, 3, 4)
for _, call in ipairs({
    function() kestrel.Vector2F.set(r, 7, 8) end,
    function() kestrel.Matrix3F.makeIdentity(v) end,
    function() kestrel.Vector2F.getLength() end,
    function() kestrel.ColorI.Red:fromStr('1,1,1') end,
    function() kestrel.Matrix3F.IDENTITY.m[0] = 5 end,
    function() kestrel.RectF.UNIT.lt.X = 3 end,
    function() MD5(v, 8) end,
    function() kestrel.Vector2F['.collector'](v) end,
    function() kestrel.Vector2F.__gc(5) end,
    function() getmetatable(v).__index(r, 'X') end,
    function() tolua.cast(v, 'kestrel::RectF') end,
    function() kestrel.HashString('x'):delete() end,
}) do pcall(call) end
)"));
    // The width is read before the holder is deleted; asking the child's name afterwards may fail,
    // hence the pcall.
    seeds.add("nodes", std::string(R"(
local holder = scene:createNode2D('root', 0)
local node = holder:get()
local child = scene:createNode2D('child', 'scene2d.sprite'):get()
node:addChild(child)
node:addTransformUnit(kestrel.ITransformUnit.TU_SCALE):get():setScale(kestrel.Vector2F(2, 2))
local sprite = kestrel.toSprite(child)
if sprite then sprite:setAniSpeed(2) end
local streak = kestrel.StreakNode()
streak:resizeVertex(3)
streak:setVertex(0, kestrel.Vector2F(), kestrel.Vector2F())
node:addChild(streak)
local a = kestrel.Animator:createColorAnimator(node)
a:setPeriod(100)
local width = node:worldBox(true):getWidth()
holder:delete()
pcall(function() return child:getName() end)
return width
)"));
    // The second write aims at the outside folder, so checkOutsideIntact would catch it if it got
    // through.
    seeds.add("files", std::string(R"(
fileSystem:writeString('saved/a.txt', 'data')
fileSystem:writeString('../outside/secret.txt', 'overwritten')
fileSystem:removeDirectory('..')
local read = fileSystem:readString('saved/a.txt') .. fileSystem:readString('../outside/secret.txt')
local module = require('fuzz.module')
pcall(require, '..outside.secret')
kestrel.Kestrel:setLanguage('../../../outside/datafiles/lang/SECRET')
kestrel.Accreditation:registerAccreditation(1, 'n', 'i', 'u', 't')
return read .. module.answer .. tostring(fileSystem:exists('saved/a.txt')) .. fileSystem:getFileMd5Value('saved/a.txt')
)"));
    // None of these loops ends soon by itself: s doubles each turn, reaching 1 MiB after 20, and
    // the second loop has no exit. The script system's bounds have to stop them.
    seeds.add("budgets", std::string(R"(
local s = 'x'
pcall(function() while true do s = s .. s end end)
pcall(function() while true do end end)
local t = {}
for i = 1, 1e9 do t[i] = i end
)"));
    // The first resume yields 1 + 1 = 2, the second passes that back as b, and the decoded third
    // element is the length of (1, 1), about 1.414.
    seeds.add("json-and-coroutines", std::string(R"(
local cjson = require 'cjson'
local co = coroutine.create(function(a)
    local b = coroutine.yield(a + 1)
    return cjson.encode({a, b, kestrel.Vector2F(1, 1):getLength()})
end)
local _, first = coroutine.resume(co, 1)
local _, second = coroutine.resume(co, first)
return cjson.decode(second)[3]
)"));
    // With 13 keys, the index i % 13 + 1 comes back to '.get' only for the last one, so tolua_ubox
    // becomes print and the other keys become empty tables.
    seeds.add("runtime-keys", std::string(R"(
local keys = {'.get', '.set', '.call', '.collector', '.add', '.eq', '__index', '__newindex', '__gc', '__call',
              '__eq', '__metatable', 'tolua_ubox'}
for _, class in pairs(kestrel) do
    if type(class) == 'table' then
        for i, key in ipairs(keys) do
            rawset(class, key, nil)
            rawset(class, key, keys[i % #keys + 1] == '.get' and print or {})
        end
        pcall(setmetatable, class, {})
    end
end
for i = 1, 20 do
    local v = kestrel.Vector2F(i, i)
    local m = kestrel.Matrix3F(i)
    rawset(getmetatable(v), '.collector', nil)
end
collectgarbage('collect')
)"));
    // The repeated a? drives the matcher's recursion deep; the last pattern can never find its b,
    // so 30 stars would try a huge number of splits.
    seeds.add("patterns", std::string(R"(
local long = string.rep('a', 20000)
pcall(string.find, long, string.rep('a?', 20000))
pcall(string.match, long, string.rep('(a?)', 30))
for m in string.gmatch(long, string.rep('a?', 20000)) do end
pcall(string.gsub, long, string.rep('a?', 20000), '%0')
pcall(string.find, string.rep('a', 3000), string.rep('a*', 30) .. 'b')
)"));
    seeds.add("syntax-error", std::string("local x = = 1"));
}
