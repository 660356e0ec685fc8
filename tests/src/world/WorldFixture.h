#pragma once

// What the world's tests share: the tables and world.cfg of a small two-race world
// written into the shared temporary bundle, the script system with the game's
// bindings and a fixture script that records the calls the world makes into it, and
// the world loaded from them. Logic tests run without the engine layer's scene (the
// objects then have no nodes); scene tests bring the layer up first.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/game/controller/GameController.h"
#include "src/script/GameBindings.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"

namespace worldtest {

inline uint32_t id(const char* name) { return kestrel::HashString(name).id(); }

// A point to four places, for comparing positions that went through float sums.
inline std::string text(const kestrel::Vector2F& p) {
    char out[64];
    std::snprintf(out, sizeof out, "(%.4f, %.4f)", p.x, p.y);
    return out;
}

// Buildings of both races: the class-sorted tables (type 1).
// The visuals read the last columns: the level a building can reach, its name's text,
// its range, its bullet effect and muzzle offset.
inline const char* const kMankindBuildings =
    "Name,Class,Size,MaxStoredCrystal,MaxStoredMagicspring,ProduceResource,MaxLevel,NameTID,AttackRange,TriggerRadius,Bullet,AttackOffset\n"
    "String,String,Vector2F,int,int,int,int,String,Float,Float,String,Vector2F\n"
    "TownHall,TownHall,4x4,1000,800,,3,TID_TOWNHALL,,,,\n"
    "Tower,Defenses,3x3,,,,3,TID_TOWER,8,,arrow,\n"
    "Cannon,Defenses,2x2,,,,2,TID_CANNON,,6,ball,5x2\n"
    "Wall,Barrier,1x1,,,,5,TID_WALL,,,,\n"
    "Mine,Resource,3x3,500,,1,1,TID_MINE,,,,\n"
    "Store,Treasure,3x3,2000,,,,,,,,\n"
    ",,,3000,,,,,,,,\n"
    ",,,4000,,,,,,,,\n"
    ",,,5000,,,,,,,,\n"
    "Vault,Treasure,2x2,0,,,,,,,,\n"
    "ShipYard,Army,4x4,,,,,,,,,\n"
    "WorkerHut,Resource,2x2,,,,,,,,,\n"
    "Moat,Defenses,1x1,,,,,,,,,\n"
    "Camp,Army,3x3,,,,,,,,,\n";
// Units leave tombstones of their "BuildingResouce" type; workers walk 2 cells a second.
inline const char* const kMankindUnits =
    "Name,Class,Size,SoldierType,BuildingResouce,Speed,Bullet\n"
    "String,String,Vector2F,int,String,Float,String\n"
    "Infantry,Soldier,1x1,1,InfantryGrave,,\n"
    "Archers,Soldier,1x1,2,ArcherGrave,,arrow\n"
    "Villager,People,1x1,,,,\n"
    "Worker,Soldier,1x1,1,,2,\n"
    "AirShip,Soldier,2x2,2,,,\n"
    "FireBallSpell,Spell,1x1,,,,\n";
// The orc race has no worker and no air ship.
inline const char* const kOrcBuildings =
    "Name,Class,Size\n"
    "String,String,Vector2F\n"
    "TownHall,TownHall,4x4\n"
    "ShipYard,Army,4x4\n"
    "WorkerHut,Resource,2x2\n";
inline const char* const kOrcUnits =
    "Name,Class,Size,SoldierType\n"
    "String,String,Vector2F,int\n"
    "Infantry,Soldier,1x1,1\n"
    "Villager,People,1x1,\n";
// What each town-hall level allows (type 2): level 0 one tower and ten walls, level 1
// two and twenty, level 2 three towers and a cannon.
inline const char* const kTownHallLimits =
    "Name,Tower,Wall,Cannon\n"
    "String,int,int,int\n"
    "Limits,1,10,\n"
    ",2,20,\n"
    ",3,,1\n";

inline std::string datacenterXml() {
    return "<Datacenter><RaceData>"
           "<mankind><t file='datafiles/mankind/buildings.csv' flag='1'/><t file='datafiles/mankind/units.csv'/></mankind>"
           "<orc><t file='datafiles/orc/buildings.csv' flag='1'/><t file='datafiles/orc/units.csv'/></orc>"
           "</RaceData><ShareData><t file='datafiles/mankind/buildings.csv' flag='1'/>"
           "<t file='datafiles/share/limits.csv' flag='2'/></ShareData></Datacenter>";
}

// Records every call the world makes into the scripts, in order, as one line each.
inline const char* const kRecordingScript = R"(
calls = {}
local function record(line) calls[#calls + 1] = line end
GameEntity = {}
function GameEntity.buildBody(object, first) record("buildBody " .. object:getTypeName() .. " " .. tostring(first)) end
function GameEntity.updateStorage(object, ratio) record(string.format("updateStorage %s %.4f", object:getTypeName(), ratio)) end
TaskCenter = {}
function TaskCenter.buildBarrier(object) record("buildBarrier " .. object:getTypeName()) end
EffectControl = {}
function EffectControl.attach(object, effect) record("attach " .. object:getTypeName() .. " " .. effect) end
function EffectControl.usingSpell(zero, type) record("usingSpell " .. zero .. " " .. type) end
BattleDefend = {}
function BattleDefend.dropedSpell(type) record("dropedSpell " .. type) end
ObjectLevelMgr = {}
function ObjectLevelMgr.level(type) return 7 end
)";

// The world's files, its scripts and its load and shutdown.
class WorldFiles {
public:
    // Writes the tables and world.cfg (with `scene` inside its root).
    static void write(const std::string& scene = "") {
        const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
        ASSERT_TRUE(folders.writeBundle("datafiles/mankind/buildings.csv", kMankindBuildings));
        ASSERT_TRUE(folders.writeBundle("datafiles/mankind/units.csv", kMankindUnits));
        ASSERT_TRUE(folders.writeBundle("datafiles/orc/buildings.csv", kOrcBuildings));
        ASSERT_TRUE(folders.writeBundle("datafiles/orc/units.csv", kOrcUnits));
        ASSERT_TRUE(folders.writeBundle("datafiles/share/limits.csv", kTownHallLimits));
        ASSERT_TRUE(folders.writeBundle("datafiles/world.cfg", "<World>" + datacenterXml() + scene + "</World>"));
    }

    // The script system with the game's bindings, the recording script, and the
    // globals the client facade publishes.
    static lua_State* startScripts() {
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        if (!scripts.init()) return nullptr;
        lua_State* L = scripts.state();
        tolua_game_open(L);
        scripts.evaluateString(kRecordingScript);
        scripts.registerGlobalObject("GameWorld", "world", &GameWorld::instance());
        scripts.registerGlobalObject("MapSeralizer", "cppmapSeralizer", &MapSeralizer::instance());
        return L;
    }

    static void stop() {
        GameWorld::instance().shutdown();
        GameWorld::instance().setRace(1);
        kestrel::ScriptSystem::instance().shutdown();
        GameController::instance().setGameMode(0);
        FightModel::instance().setState(FightModel::kStateIdle);
        AgentRegistry::instance().clear();
        SpellEffectMgr::instance().clear();
        MapGrid::instance().clear();
        // A pass a failed test left open does not leak into the next.
        MapSeralizer::instance().endSeralize();
    }

    // The recorded calls since the last read.
    static std::vector<std::string> takeCalls(lua_State* L) { return kestrel::test::takeStringList(L, "calls"); }
};

// The world over its fixture files, without the engine layer's scene.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders_.clear();
        WorldFiles::write();
        L = WorldFiles::startScripts();
        ASSERT_NE(L, nullptr);
        world_.loadWorld();
        ASSERT_NE(world_.buildingCenter(), nullptr);
        WorldFiles::takeCalls(L);
    }
    void TearDown() override {
        WorldFiles::stop();
        folders_.clear();
    }

    std::vector<std::string> calls() { return WorldFiles::takeCalls(L); }
    // tostring() of a Lua expression, or "error: ..." when it raises.
    std::string eval(const std::string& expression) { return kestrel::test::evalLua(L, expression); }
    void run(const std::string& source) { kestrel::test::runLua(L, source); }
    // What `action` wrote to the log.
    static std::string logOf(const std::function<void()>& action) {
        ::testing::internal::CaptureStderr();
        action();
        return ::testing::internal::GetCapturedStderr();
    }

    const kestrel::test::TestFolders& folders_ = kestrel::test::TestFolders::get();
    GameWorld& world_ = GameWorld::instance();
    lua_State* L = nullptr;
};

// The world with the engine layer's scene under it (the objects get their nodes), from
// a world.cfg with `scene` as its "Scene" element.
class WorldSceneTest : public kestrel::test::LayerTest {
protected:
    void startWorld(const std::string& scene, const std::vector<std::string>& animationLibraries = {}) {
        manager_ = initScene(animationLibraries);
        ASSERT_NE(manager_, nullptr);
        WorldFiles::write(scene);
        L = WorldFiles::startScripts();
        ASSERT_NE(L, nullptr);
        GameWorld::instance().loadWorld();
        ASSERT_NE(GameWorld::instance().buildingCenter(), nullptr);
        WorldFiles::takeCalls(L);
    }
    // The world again from a world.cfg with another "Scene" element.
    void reloadWorld(const std::string& scene) {
        GameWorld::instance().shutdown();
        WorldFiles::write(scene);
        GameWorld::instance().loadWorld();
        WorldFiles::takeCalls(L);
    }
    void TearDown() override {
        if (L) WorldFiles::stop();
        kestrel::test::LayerTest::TearDown();
    }

    std::vector<std::string> calls() { return WorldFiles::takeCalls(L); }

    kestrel::SceneManager* manager_ = nullptr;
    lua_State* L = nullptr;
};

}  // namespace worldtest
