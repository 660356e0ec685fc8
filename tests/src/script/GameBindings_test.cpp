#include "src/script/GameBindings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Kestrel/src/script/BoundObjects.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/VideoMgr.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/Tips.h"
#include "wren/ui/Text.h"
#include "src/world/visuals/SceneIconMan.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "tests/Kestrel/src/script/ModuleDump.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/src/world/WorldFixture.h"

namespace worldtest {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

std::vector<std::string> goldenLines() {
    std::ifstream in(SKYFORT_FIXTURES_DIR "/script/game_module.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::set<std::string> globalNames(lua_State* L) {
    std::set<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) names.insert(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    return names;
}

// Everything the game's bindings add to a state, against the list written from the
// binding tables: one line per class, method and constant. Later bindings add theirs.
TEST(GameBindings, GlobalsMatchTheGoldenList) {
    kestrel::ScriptSystem scripts;
    ASSERT_TRUE(scripts.init());
    lua_State* L = scripts.state();
    const std::set<std::string> before = globalNames(L);
    tolua_game_open(L);
    EXPECT_EQ(lua_gettop(L), 0);
    kestrel::test::ModuleDump dump(L);
    std::vector<std::string> lines;
    for (const std::string& name : globalNames(L)) {
        if (before.count(name)) continue;
        lua_getglobal(L, name.c_str());
        if (lua_type(L, -1) == LUA_TNUMBER) {
            lines.push_back(name + " constant " + std::to_string(lua_tointeger(L, -1)));
        } else {
            const std::vector<std::string> table = dump.dump(name.c_str());
            lines.insert(lines.end(), table.begin(), table.end());
        }
        lua_pop(L, 1);
    }
    std::sort(lines.begin(), lines.end());
    const std::vector<std::string> golden = goldenLines();
    ASSERT_FALSE(golden.empty());
    std::vector<std::string> missing, extra;
    std::set_difference(golden.begin(), golden.end(), lines.begin(), lines.end(), std::back_inserter(missing));
    std::set_difference(lines.begin(), lines.end(), golden.begin(), golden.end(), std::back_inserter(extra));
    EXPECT_THAT(missing, testing::IsEmpty()) << "bound nowhere";
    EXPECT_THAT(extra, testing::IsEmpty()) << "bound but not in the list";
    EXPECT_EQ(std::count_if(golden.begin(), golden.end(),
                            [](const std::string& line) { return line.find(" class ") != std::string::npos; }),
              53);

    // A read-only value of each class (its const twin) answers every method of the class.
    static char object;
    std::string nativeOfClass;
    for (const std::string& line : golden) {
        const size_t classAt = line.find(" class ");
        if (classAt != std::string::npos) {
            nativeOfClass = line.substr(classAt + 7);
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos || line.find(" function") == std::string::npos || line[colon + 1] == '.') {
            continue;
        }
        const std::string method = line.substr(colon + 1, line.find(' ') - colon - 1);
        const std::string twin = "const " + nativeOfClass;
        tolua_pushusertype(L, &object, twin.c_str());
        ASSERT_TRUE(lua_isuserdata(L, -1)) << twin;
        lua_getfield(L, -1, method.c_str());
        EXPECT_TRUE(lua_isfunction(L, -1)) << twin << " answers " << method;
        lua_pop(L, 2);
        kestrel::forgetBoundObjectIn(L, &object);
    }
    scripts.shutdown();
}

class GameBindingsTest : public WorldTest {};

TEST_F(GameBindingsTest, ValuesConstantsAndNilResults) {
    const kestrel::Vector2F origin = cellToScene(0, 0);
    const kestrel::Vector2F cell = cellToScene(3, 4);
    const auto point = [](const kestrel::Vector2F& p) {
        char text[64];
        std::snprintf(text, sizeof text, "%.5f %.5f", p.x, p.y);
        return std::string(text);
    };
    const char* const show = "local function show(v) return string.format('%.5f %.5f', v.X, v.Y) end ";
    struct Case {
        std::string expression;
        std::string expected;
    } cases[] = {
        {"Coord():getX() .. ',' .. Coord():getY()", "0,0"},
        {"(function() local c = Coord:new() local x = c:getX() c:delete() return x end)()", "0"},
        {"(function() local c = Coord:new_local() c:set(3, 4) return c:getX() .. ',' .. c:getY() end)()", "3,4"},
        {"(function() " + std::string(show) + "return show(Coord():toScene()) end)()", point(origin)},
        {"(function() " + std::string(show) + "local c = Coord() c:set(3, 4) return show(c:toScene()) end)()",
         point(cell)},
        {"vector_GameObject__():size()", "0"},
        {"world:buildingById(12345)", "nil"},
        {"world:raceDateCenter(9)", "nil"},
        {"world:idleBuilding(1, 0)", "nil"},
        {"world:createTroop(MANKIND, 1, 0)", "nil"},
        {"world:buildingByState(STATUS_IDLE)", ""},
        {"world:troopByState(0, STATUS_IDLE)", ""},
        {"world:battleCenter() ~= nil", "true"},
        {"world:battleCenter():harriedResouce(7)", "0"},
        {"(function() local b = world:battleCenter() b:setWaitDefense(true) local w = b:isWaitDefense() "
         "b:setWaitDefense(false) return tostring(w) end)()",
         "true"},
        {"(function() local b = world:battleCenter() b:setDeployMethod('A.b') b:setDeployMethod(nil) "
         "return tostring(b:isShileding()) end)()",
         "false"},
        {"world:sceneCreator() ~= nil", "true"},
        {"world:dateCenter():calcTatolCanBuildTower(0, 1)", "0"},
        {"RL_BUILDING", "6"},
        {"RL_SKY3", "10"},
        {"OBJC_UNKNOWN", "11"},
        {"OBJC_SOLDIER", "8"},
        {"STATUS_DESTROYED", "6"},
        {"STATUS_REMOVING", "9"},
        {"RACE_UNKNOWN .. MANKIND .. ORC .. RACE_COUNT", "0123"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

TEST_F(GameBindingsTest, ObjectsFromScripts) {
    run("tower = cppmapSeralizer:newBuilding(MANKIND, " + std::to_string(id("Tower")) + ", 3, 1, 10, 12, false)");
    run("mine = cppmapSeralizer:newBuilding(MANKIND, " + std::to_string(id("Mine")) + ", 4, 0, 20, 20, false)");
    calls();
    struct Case {
        std::string expression;
        std::string expected;
    } cases[] = {
        {"tower:getTypeName() .. ' ' .. tower:ID() .. ' ' .. tower:level() .. ' ' .. tower:getRace()", "Tower 3 1 1"},
        {"tower:objInfo() == " + std::to_string(id("Tower")), "true"},
        {"tower:getClassType() == OBJC_DEFENSES", "true"},
        {"tower:getStatus() == STATUS_IDLE", "true"},
        {"tower:database() == world:dateCenter():data(tower:objInfo())", "true"},
        {"tower:database():constValue(" + std::to_string(id("Class")) + ", 0):asString()", "Defenses"},
        {"tower:position():getX() .. ' ' .. tower:position():getY()", "10 12"},
        {"tower:node()", "nil"},
        {"tower:emptyAtAgentNode()", "true"},
        {"tower:distanceTo(mine) > 0", "true"},
        {"(function() tower:setStatus(STATUS_UPGRADE) return tower:getStatus() end)()", "3"},
        {"mine:resouceStoredCaps(" + std::to_string(id("crystal")) + ")", "500"},
        {"(function() mine:updateResouceStored(" + std::to_string(id("crystal")) +
             ", 100) return mine:resouceStored(" + std::to_string(id("crystal")) + ") end)()",
         "100"},
        {"(function() local v = vector_GameObject__() v:push_back(tower) return v:size() end)()", "1"},
        {"(function() local v = vector_GameObject__() v:push_back(tower) return v[0] == tower end)()", "true"},
        {"(function() local v = vector_GameObject__() v:push_back(tower) v[0] = mine return v[0] == mine end)()",
         "true"},
        {"(function() local v = vector_GameObject__() v:push_back(tower) v:clear() return v:size() end)()", "0"},
        // the list keeps the scripts' value of its object
        {"(function() local v = vector_GameObject__() v:push_back(world:buildingById(4)) collectgarbage() "
         "return v[0]:ID() .. ' ' .. tostring(rawequal(v[0], mine)) end)()",
         "4 true"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    EXPECT_TRUE(calls().empty()) << "a producer's filling is not the scripts' by default";
}

// Scripts arrive by download: a nil object where a method needs one, or an index
// outside a list, is a script error naming the method, and nothing is changed.
TEST_F(GameBindingsTest, BadArgumentsAreScriptErrors) {
    run("tower = cppmapSeralizer:newBuilding(MANKIND, " + std::to_string(id("Tower")) + ", 3, 1, 10, 12, false)");
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"world:workerBuilding(nil, tower, false)", "GameWorld:workerBuilding needs a hut and a building"},
        {"world:workerBuilding(tower, nil, true)", "GameWorld:workerBuilding needs a hut and a building"},
        {"world:workerTaskEnd(tower, nil, false)", "GameWorld:workerTaskEnd needs a place and a worker"},
        {"world:workerTaskEnd(nil, tower, false)", "GameWorld:workerTaskEnd needs a place and a worker"},
        {"tower:distanceTo(nil)", "GameObject:distanceTo needs another object"},
        {"tower:addStoredObject(nil)", "GameObject:addStoredObject needs an object"},
        {"vector_GameObject__()[0]", "vector_GameObject__:.geti index 0 outside 0 to -1"},
        {"(function() local v = vector_GameObject__() v:push_back(tower) return v[1] end)()",
         "vector_GameObject__:.geti index 1 outside 0 to 0"},
        {"(function() local v = vector_GameObject__() v:push_back(tower) return v[-1] end)()",
         "vector_GameObject__:.geti index -1 outside 0 to 0"},
        {"(function() local v = vector_GameObject__() v:push_back(tower) v[1] = tower end)()",
         "vector_GameObject__:.seti index 1 outside 0 to 0"},
        {"(function() local v = vector_GameObject__() v:push_back(tower) return v[1e300] end)()",
         "vector_GameObject__:.geti index 1e+300 outside 0 to 0"},
    };
    for (const Case& c : cases) EXPECT_THAT(eval(c.call), HasSubstr(c.error)) << c.call;
    EXPECT_EQ(eval("select('#', world:destroyObject(nil))"), "0") << "nil has a meaning here: nothing";
    EXPECT_EQ(world_.troopCenter()->troops().size(), 0u);
}

// A value the scripts keep for a destroyed object reaches nothing, and an object made
// later at the same address gets a value of its own.
TEST_F(GameBindingsTest, ValuesOfDestroyedObjectsForgetThem) {
    run("tower = cppmapSeralizer:newBuilding(MANKIND, " + std::to_string(id("Tower")) + ", 3, 1, 10, 12, false)");
    GameObject* tower = world_.buildingById(3);
    ASSERT_NE(tower, nullptr);
    run("world:destroyObject(tower)");
    EXPECT_EQ(world_.buildingById(3), nullptr);
    lua_getglobal(L, "tower");
    ASSERT_TRUE(lua_isuserdata(L, -1));
    EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), nullptr);
    const void* stale = lua_touserdata(L, -1);
    lua_pop(L, 1);
    tolua_pushusertype(L, tower, "GameObject");
    EXPECT_NE(lua_touserdata(L, -1), stale);
    lua_pop(L, 1);
}


// The edges of the bindings' contract, one row each: nil results, texts that stay
// empty, the defaults, and the methods that change nothing.
TEST_F(GameBindingsTest, BindingEdges) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    RouteController routes;
    scripts.registerGlobalObject("AppGame", "cppgame", AppGame::instance());
    scripts.registerGlobalObject("GameClient", "client", &GameClient::instance());
    scripts.registerGlobalObject("FirstGuide", "cFirstGuide", FirstGuide::instance());
    scripts.registerGlobalObject("RouteController", "routes", &routes);
    scripts.registerGlobalObject("VideoMgr", "videos", &VideoMgr::instance());
    run("Video = {} function Video.downloadBattle(url, name, store, play) "
        "calls[#calls + 1] = 'download ' .. name .. ' ' .. tostring(play) end");
    run("mine = cppmapSeralizer:newBuilding(MANKIND, " + std::to_string(id("Mine")) + ", 4, 0, 20, 20, false)");
    calls();
    const std::string crystal = std::to_string(id("crystal"));
    struct Case {
        std::string expression;
        std::string expected;
        std::vector<std::string> calls;  // the recording script's
    } cases[] = {
        {"world:battleCenter():notifyStatBattleResoult(7, '')", "", {}},
        {"world:battleCenter():notifyStatBattleResoult(7, 'x')", "x", {}},
        {"world:battleCenter():harriedResouce(" + crystal + ")", "0", {}},
        {"select('#', cppgame:initializeStates())", "0", {}},
        {"select('#', client:setCastleRebuildState())", "0", {}},
        {"select('#', cFirstGuide:notifyVisiblePlayerInfo(true))", "0", {}},
        {"cFirstGuide:notifyCreateBuildingEnd(3)", "false", {}},
        {"select('#', world:destroyObject(nil))", "0", {}},
        {"select('#', client:notifyCreateOrUpgrageBuildingEnd(nil))", "0", {}},
        // Without routes the text is empty and the size comes back as it went in.
        {"table.concat({routes:serialize(5)}, ',')", ",5", {}},
        {"table.concat({tostring(routes:deSerialize('zz'))}, ',') .. ',' .. select(2, routes:deSerialize('zz'))",
         "false,zz", {}},
        // Only a name of digits and ".video" goes to the scripts.
        {"select('#', videos:downloadVideo(nil, true))", "0", {}},
        {"select('#', videos:downloadVideo('http://h/v/12.video', true))", "0", {"download 12.video true"}},
        // A producer shows its filling through its tasks unless told otherwise.
        {"select('#', mine:updateResouceStored(" + crystal + ", 100))", "0", {}},
        {"select('#', mine:updateResouceStored(" + crystal + ", 100, false))", "0", {"updateStorage Mine 0.2000"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
        EXPECT_EQ(calls(), c.calls) << c.expression;
    }
    EXPECT_FALSE(FirstGuide::instance()->isRunning());

    // In the battle's states the ships fly at the given speed from the given clock (0
    // when left out).
    run("routes:startState(4)");
    EXPECT_EQ(eval("select('#', routes:translateShips(2, 1, 3))"), "0");
    EXPECT_FLOAT_EQ(routes.speedFactor(), 2.0f);
    EXPECT_EQ(routes.clock(), 3u);
    EXPECT_EQ(eval("select('#', routes:translateShips(1.5))"), "0");
    EXPECT_FLOAT_EQ(routes.speedFactor(), 1.5f);
    EXPECT_EQ(routes.clock(), 0u);
    run("routes:cleanUp()");

    // -1 gives every drawn route back to the free list.
    EXPECT_EQ(eval("routes:bindRoute(1, 1)"), "0");
    EXPECT_EQ(eval("routes:bindRoute(1, 2)"), "1");
    ASSERT_EQ(routes.routes().size(), 2u);
    run("routes:unBindRoute(-1)");
    EXPECT_TRUE(routes.routes().empty());
    EXPECT_EQ(routes.freeRouteCount(), 2u);
}

// What a downloaded script may get wrong: each is a script error naming the method,
// logged by the protected call, and the program goes on.
TEST_F(GameBindingsTest, SafetyRows) {
    run("tower = cppmapSeralizer:newBuilding(MANKIND, " + std::to_string(id("Tower")) + ", 3, 1, 10, 12, false)");
    run("gone = cppmapSeralizer:newBuilding(MANKIND, " + std::to_string(id("Tower")) + ", 5, 1, 14, 12, false)");
    run("world:destroyObject(gone)");
    calls();
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"GameObject.getStatus(nil)", "GameObject:getStatus"},
        {"GameObject.getStatus()", "GameObject:getStatus"},
        {"Coord.set(vector_GameObject__(), 1, 2)", "Coord:set"},
        {"GameObject.getStatus(Coord())", "GameObject:getStatus"},
        {"tower.getStatus(world)", "GameObject:getStatus"},
        {"gone:getStatus()", "GameObject:getStatus"},
        {"gone:setStatus(STATUS_IDLE)", "GameObject:setStatus"},
        {"tower:distanceTo(gone)", "GameObject:distanceTo"},
        {"tower:distanceTo(Coord())", "GameObject:distanceTo"},
        {"vector_GameObject__():push_back(Coord())", "push_back"},
        {"world:battleCenter().isShileding(tower)", "BattleCenter:isShileding"},
        // Nil where the operation needs an object.
        {"world:taskCenter():notifyTaskStart(8, nil)", "BuildingTaskCenter:notifyTaskStart"},
        {"world:taskCenter():taskDisplayer()", "BuildingTaskCenter:taskDisplayer"},
        {"vector_GameObject__():push_back(nil)", "push_back"},
        {"tower:setNode(nil)", "GameObject:setNode"},
        // The binding runtime's event functions are out of the scripts' reach.
        {"getmetatable(GameObject).__index({})", "attempt to index a boolean value"},
        {"getmetatable(tower).__newindex({})", "attempt to call field '__newindex' (a nil value)"},
        {"GameObject.__newindex({})", "attempt to call field '__newindex' (a nil value)"},
        {"vector_GameObject__.__call({})", "attempt to call field '__call' (a nil value)"},
        {"Coord.__eq({}, {})", "attempt to call field '__eq' (a nil value)"},
        {"rawget(Coord, '.collector')()", "attempt to call a nil value"},
    };
    for (const auto& c : cases) EXPECT_THAT(eval(c.call), HasSubstr(c.error)) << c.call;

    run("Keep = {} function Keep.use() return gone:getStatus() end");
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    const std::string log = logOf([&] {
        ASSERT_TRUE(scripts.getFunction("Keep.use"));
        scripts.call(0, 1);
        EXPECT_EQ(scripts.popInt(), 0);
        scripts.endCall();
    });
    EXPECT_THAT(log, HasSubstr("GameObject:getStatus"));
    EXPECT_EQ(eval("tower:getStatus() == STATUS_IDLE"), "true") << "the scripts go on";
}


// Native code frees what a script may still hold: a list keeps the scripts' own values
// of its objects, which read as forgotten once an object is destroyed; a progress
// display the task centre took back at its close, and the records, data centres and
// task centre of a world that shut down go the same way. A call on one is an error
// naming the method.
TEST_F(GameBindingsTest, WhatNativeCodeFreesIsForgottenByTheScripts) {
    const std::string tower = "cppmapSeralizer:newBuilding(MANKIND, " + std::to_string(id("Tower")) + ", ";
    const std::function<void()> nothing = [] {};
    const std::function<void()> restart = [&] {
        world_.shutdown();
        world_.loadWorld();
    };
    struct Case {
        std::string setup;
        std::function<void()> free;  // what native code does in between
        const char* call;
        const char* error;  // null: no error
    } cases[] = {
        {"g = " + tower + "3, 1, 10, 12, false) v = vector_GameObject__() v:push_back(g) world:destroyObject(g)", nothing,
         "v[0]:getStatus()", "error in function 'GameObject:getStatus'"},
        {"g = " + tower + "4, 1, 14, 12, false) h = " + tower + "5, 1, 18, 12, false) "
         "v = vector_GameObject__() v:push_back(h) v[0] = g world:destroyObject(g)",
         nothing, "v[0]:ID()", "GameObject:ID"},
        {"g = " + tower + "7, 1, 26, 12, false) d = world:taskCenter():taskDisplayer(g)",
         [&] { world_.taskCenter()->close(); }, "d:newHeader(1)", "error in function 'TaskProgressDisplayer:newHeader'"},
        // the world goes, and a new one is loaded
        {"r = world:dateCenter():data(" + std::to_string(id("Tower")) + ")", restart, "r:constValue(1, 0)",
         "error in function 'IDatabaseObject:constValue'"},
        {"dc = world:dateCenter()", restart, "dc:calcTatolCanBuildTower(0, 1)", "DataCenter:calcTatolCanBuildTower"},
        {"c = world:taskCenter()", restart, "c:notifyNewTaskOk(1, 2)", "BuildingTaskCenter:notifyNewTaskOk"},
    };
    for (const Case& c : cases) {
        run(c.setup);
        c.free();
        const std::string error = kestrel::test::errorOfLua(L, c.call);
        if (c.error) {
            EXPECT_THAT(error, HasSubstr(c.error)) << c.setup;
        } else {
            EXPECT_EQ(error, "none") << c.setup;
        }
        run("collectgarbage() collectgarbage()");
    }
}

class GameBindingsSceneTest : public WorldSceneTest {};

// The two edges that need the view and the sprite frames: toScene writes the scaled
// screen point back into its first argument, and an unknown frame is refused with its
// name handed back.
TEST_F(GameBindingsSceneTest, ScreenPointsAndIconFrames) {
    startWorld("");
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    scripts.registerGlobalObject("GameController", "cppGameController", &GameController::instance());
    scripts.registerGlobalObject("SceneIconMan", "iconCtl", SceneIconMan::instance());
    kestrel::ref_ptr<kestrel::ImageNode> image(new kestrel::ImageNode());
    scripts.registerGlobalObject("kestrel::ImageNode", "image", image.get());
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    const wren::Size frame = view->getFrameSize();
    const wren::Size design = view->getDesignResolutionSize();
    const wren::ResolutionPolicy policy = view->getResolutionPolicy();
    view->setDesignResolutionSize(frame.width / 2, frame.height / 2, wren::ResolutionPolicy::EXACT_FIT);
    const std::string moved = kestrel::test::evalLua(
        L, "(function() local p = kestrel.Vector2F(10, 20) local out = kestrel.Vector2F() "
           "cppGameController:toScene(p, out) return p.X .. ',' .. p.Y end)()");
    view->setDesignResolutionSize(design.width, design.height, policy);
    EXPECT_EQ(moved, "20,40");
    struct Case {
        const char* call;
        const char* expected;
    } cases[] = {
        {"select(2, iconCtl:appendAtWren(image, 'nowhere.png'))", "nowhere.png"},
        {"iconCtl:appendAtWren(image, 'nowhere.png')", "false"},
        {"iconCtl:appendAtWren(nil, 'nowhere.png')", "false"},
        {"select('#', iconCtl:appendAtWren(nil, 'nowhere.png'))", "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(kestrel::test::evalLua(L, c.call), c.expected) << c.call;

    // The text taken by reference comes back after the result.
    scripts.registerGlobalObject("GameClient", "client", &GameClient::instance());
    EXPECT_EQ(kestrel::test::evalLua(L, "client:requestTextAnimation(3, 4, 25, 'fx')"), "fx");
    // A tip's flag defaults to the important colour.
    scripts.registerGlobalObject("Tips", "tips", Tips::instance());
    kestrel::test::runLua(L, "tips:addTips('plain', false)");
    EXPECT_EQ(Tips::instance()->configuredColour(), Tips::kPlainColour);
    kestrel::test::runLua(L, "tips:addTips('default')");
    EXPECT_EQ(Tips::instance()->configuredColour(), Tips::kImportantColour);
    // No scene took these tips, so their lines' fades never ran, and each fade holds the
    // tips: stopped, the tips can go, or the next game's scene would adopt them with
    // these two lines on.
    Tips* tips = Tips::instance();
    if (!tips->getParent()) {
        for (wren::ui::Text* line : tips->lines()) line->stopAllActions();
        tips->release();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        // Gone, they are forgotten by the scripts that still hold them.
        EXPECT_THAT(kestrel::test::errorOfLua(L, "tips:addTips('late')"), HasSubstr("error in function 'Tips:addTips'"));
    }
}

}  // namespace
}  // namespace worldtest

