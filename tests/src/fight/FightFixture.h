#pragma once

// What the battle tests share: a small base's tables, the fight configuration and a
// recording script written into the shared temporary bundle; the world loaded from
// them without the engine layer's scene (the objects have no nodes); the battle's
// singletons emptied before and after each test; and the scene-object calls the
// battle makes, recorded.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataCenter.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightConfig.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/MoatSpellConfig.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/movement/MoveBodyGroups.h"
#include "src/game/controller/GameController.h"
#include "src/script/GameBindings.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/src/world/WorldFixture.h"
#include "wren/base/Director.h"
#include "wren/ui/Text.h"

namespace fighttest {

inline uint32_t id(const char* name) { return kestrel::HashString(name).id(); }

// The base's buildings, defences, traps and moat (a moat piece weighs its level's
// speed factor, burns for "Duration" and freezes for "TrapDuration"): towers hitting
// directly and towers of each bullet kind, one naming a bullet of an unknown type and
// one a bullet without a record; the hidden tower; a trap of each kind.
inline const char* const kBuildings =
    "Name,Class,Size,HitPoint,AttackRange,Damage,AttackSpeed,AttackTargetType,AttackValue1,MaxLevel,"
    "ReductionPercentage,Duration,TrapDuration,FrozenTime,AttackSpeedDecreasePercentage,DamageRadius,TriggerRadius,"
    "AttackBulletID\n"
    "String,String,Vector2F,int,Float,Float,int,int,Float,int,Float,int,Float,int,Float,Float,Float,int\n"
    "TownHall,TownHall,4x4,1000,,,,,,,,,,,,,,\n"
    "Tower,Defenses,3x3,400,6,30,1000,3,,,,,,,,,,\n"
    "Cannon,Defenses,2x2,300,5,40,1000,1,2,,,,,,,,,\n"
    "CrystalStorage,Resource,3x3,500,,,,,,,,,,,,,,\n"
    "WorkerHut,Resource,2x2,200,,,,,,,,,,,,,,\n"
    "MilitaryCamp,Army,5x5,600,,,,,,,,,,,,,,\n"
    "Moat,Defenses,1x1,,,8,,,,3,0.5,4,3,5000,6000,,,\n"
    ",,,,,10,,,,,0.4,5,4,,,,,\n"
    ",,,,,12,,,,,0.25,6,5,,,,,\n"
    "OilTrap,Defenses,1x1,,,10,,,,,,,2,,,1,,\n"
    "Vault,Treasure,2x2,100,,,,,,,,,,,,,,\n"
    "Wall,Barrier,1x1,300,,,,,,,,,,,,,,\n"
    "ArrowTower,Defenses,2x2,300,6,20,1000,3,,,,,,,,,,1\n"
    "Mortar,Defenses,3x3,500,7,40,2000,1,,,,,,,,,,4\n"
    "ChainTower,Defenses,2x2,300,5,15,1000,3,,,,,,,,,,2\n"
    "LaserTower,Defenses,2x2,300,6,25,1000,3,,,,,,,,,,5\n"
    "OddTower,Defenses,2x2,300,6,20,1000,3,,,,,,,,,,6\n"
    "LostTower,Defenses,2x2,300,6,20,1000,3,,,,,,,,,,3\n"
    "TheSoulOfNature,Defenses,2x2,300,4,10,1000,3,,,,,,,,,,\n"
    "ExplosiveElf,Defenses,1x1,,,50,500,,,,,,,,,1,1,\n"
    "TransferMatrix,Defenses,1x1,,,10,500,,,,,,,,,,,\n"
    "LightPillar,Defenses,1x1,,,60,,,,,,,,,,2,3,\n"
    "MagicMissile,Defenses,1x1,,,80,,,,,,,,,,1,3,\n";

// The units and spells: walkers, a flyer, the healer, the builder, the air ship, units
// that turn on defenders near them (counter-attack 3) or never do (1), a shooter of
// bullets that prefers towers, one that prefers stores, a big one; each spell kind, and
// heal tables whose steps would come to none.
inline const char* const kUnits =
    "Name,Class,Size,SoldierType,HitPoint,Speed,AttackRange,Damage,AttackSpeed,AttackTargetType,HousingSpace,"
    "DamageRadius,CounterAttackType,AlertRadius,PreferedTargetDamageMod,AttackBulletID,Duration,TotalValue,"
    "PreferredModulus,IncreasesMaximumLife,MobileGrowth,IncreasedAttack,AttackSpeedDecreasePercentage\n"
    "String,String,Vector2F,int,int,Float,Float,Float,int,int,int,Float,int,Float,int,int,int,Float,Float,Float,"
    "Float,Float,Float\n"
    "Infantry,Soldier,1x1,1,100,2,1,20,1000,1,1,,,,,,,,,,,,\n"
    ",,,,120,,,,,,,,,,,,,,,,,,\n"
    "Archers,Soldier,1x1,1,60,2,3.5,10,1000,3,1,,,,,,,,,,,,\n"
    "Sapper,Soldier,1x1,1,100,2,0.5,20,1000,1,1,,,,,,,,,,,,\n"
    "BountyHunter,Soldier,1x1,1,90,2,1,30,1000,1,2,,,,3,,,,,,,,\n"
    "Griffin,Soldier,1x1,2,200,3,1.5,25,1000,3,4,,,,,,,,,,,,\n"
    "Oracle,Soldier,1x1,1,80,2,2,-20,1000,3,2,2,,,,,,,,,,,\n"
    "Worker,Soldier,1x1,1,20,2,,,,,,,,,,,,,,,,,\n"
    "AirShip,Soldier,2x2,2,400,1,3,50,1000,3,,4,,,,,,,,,,,\n"
    "SmallTreants,Soldier,1x1,1,50,2,1,5,1000,1,1,,,,,,,,,,,,\n"
    "Villager,People,1x1,,10,1,,,,,,,,,,,,,,,,,\n"
    "Knight,Soldier,1x1,1,150,2,1,20,1000,1,2,,3,4,,,,,,,,,\n"
    "Guard,Soldier,1x1,1,150,2,1,20,1000,1,2,,1,4,,,,,,,,,\n"
    "Sniper,Soldier,1x1,1,80,2,4,20,1000,3,1,,,,3,1,,,,,,,\n"
    "Looter,Soldier,1x1,1,80,2,1,20,1000,1,1,,,,2,,,,,,,,\n"
    "Giant,Soldier,1x1,1,500,1,1,30,1000,1,16,,,,,,,,,,,,\n"
    "FireBallSpell,Spell,1x1,,,,,,1000,,,,,,,,3000,90,2,,,,\n"
    "BerserkSpell,Spell,1x1,,,,,,,,,,,,,,2000,,2,,2,1.5,\n"
    "HealingSpell,Spell,1x1,,,,,,1000,,,,,,,,5000,100,2,,,,\n"
    "BriefHeal,Spell,1x1,,,,,,1000,,,,,,,,500,100,2,,,,\n"
    "SteplessHeal,Spell,1x1,,,,,,0,,,,,,,,2000,100,2,,,,\n"
    "StrengthenSpell,Spell,1x1,,,,3,,1000,,,,,,,,4000,,,0.5,,,\n"
    "IceSpell,Spell,1x1,,,,3,,,,,,,,,,2000,,,,,,30\n";

// Single (1), chain (2), bomb (4) and laser (5) bullets; a record of an unknown type
// (6); one of speed 0 (7). Id 3 has no record.
inline const char* const kConfig = R"(<root>
  <Bullets>
    <b id="1" type="1" move="1" speed="8"/>
    <b id="2" type="3" move="3" speed="5" value1="1.5" value2="4" value3="7"/>
    <b id="2" type="4" move="2" speed="9"/>
    <b id="4" type="2" move="3" speed="6" value1="1.5"/>
    <b id="5" type="4" move="2" speed="6" value1="0.5" value2="3"/>
    <b id="6" type="9" move="1" speed="8"/>
    <b id="7" type="1" move="1" speed="0"/>
  </Bullets>
  <Buffs>
    <f type="4" life="2500" speed="1500" value1="1.5"/>
    <f type="1" life="3000"/>
  </Buffs>
</root>)";

// Records each call the battle makes into the scripts, one line each.
inline const char* const kRecordingScript = R"(
calls = {}
local function record(line) calls[#calls + 1] = line end
MoatSpell = {}
function MoatSpell.burnEnd() record("burnEnd") end
function MoatSpell.freezeEnd() record("freezeEnd") end
DefenseBattle = {}
function DefenseBattle.setDestroyBulding(key) record("setDestroyBulding " .. key) end
EffectControl = {}
function EffectControl.freeEffect(effect, spell) record("freeEffect " .. effect .. " " .. spell) end
function EffectControl.attachFireAtBuilding(object) record("attachFireAtBuilding " .. object:getTypeName()) end
function EffectControl.attach(object, effect) record("attach " .. object:getTypeName() .. " " .. effect) end
GameEntity = {}
function GameEntity.trapIdle(object, idle) record("trapIdle " .. object:getTypeName() .. " " .. tostring(idle)) end
function GameEntity.triggerTrap(object) record("triggerTrap " .. object:getTypeName()) end
)";

// What `action` wrote to the log.
inline std::string capturedLog(const std::function<void()>& action) {
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

// The battle's singletons as a new scene finds them.
inline void resetBattle() {
    FightModel& fight = FightModel::instance();
    fight.setTickEndHook(nullptr);
    fight.reset();
    fight.setState(FightModel::kStateIdle);
    MoveRand::getSingleton() = 0;
    VideoMgr::instance().startRecording();
    VideoMgr::instance().playing = 0;
    GameController::instance().setMoatSpellState(0);
    FightResult::instance().setListener(nullptr);
    AgentRegistry::instance().setMoatBtnListener(nullptr);
}

class FightTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders_.clear();
        ASSERT_TRUE(folders_.writeBundle("datafiles/fight/buildings.csv", kBuildings));
        ASSERT_TRUE(folders_.writeBundle("datafiles/fight/units.csv", kUnits));
        ASSERT_TRUE(folders_.writeBundle("datafiles/fight/config.xml", kConfig));
        ASSERT_TRUE(folders_.writeBundle(
            "datafiles/world.cfg",
            "<World><Datacenter><RaceData><mankind><t file='datafiles/fight/buildings.csv' flag='1'/>"
            "<t file='datafiles/fight/units.csv'/></mankind></RaceData></Datacenter></World>"));
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        ASSERT_TRUE(scripts.init());
        L = scripts.state();
        tolua_game_open(L);
        scripts.evaluateString(kRecordingScript);
        world_.setRace(1);
        world_.loadWorld();
        ASSERT_NE(world_.dateCenter(), nullptr);
        MoatSpellConfig::instance().load(record("Moat"));
        MoatSpellConfig::instance().resetTimers();
        FightConfig::instance().load(FightConfig::kFile);
        resetBattle();
        objectview::setObserver([this](const objectview::Call& call) {
            std::string line = call.operation;
            if (call.object) line += " " + call.object->getTypeName();
            if (!call.detail.empty()) line += " " + call.detail;
            views_.push_back(line);
        });
        calls();
        views_.clear();
    }
    void TearDown() override {
        objectview::setObserver(nullptr);
        resetBattle();
        objects_.clear();
        world_.shutdown();
        kestrel::ScriptSystem::instance().shutdown();
        folders_.clear();
        // A refused route or drop shows a tip, and no scene takes the tips here: their
        // lines' fades hold them, and the next game's scene would adopt them with these
        // lines on. Stopped, and the fades the frame's pool still holds let go, they go.
        Tips* tips = Tips::instance();
        if (!tips->getParent()) {
            for (wren::ui::Text* line : tips->lines()) line->stopAllActions();
            wren::PoolManager::getInstance()->getCurrentPool()->clear();
            tips->release();
        }
        // A view left on the director keeps its GL context, and what the engine
        // remembers of that context's state, into the tests that follow.
        EXPECT_EQ(wren::Director::getInstance()->getOpenGLView(), nullptr) << "a view is left on the director";
    }

    const IDatabaseObject* record(const char* name) const { return world_.dateCenter()->data(id(name)); }

    // A scene object of the record, kept until the test ends.
    GameObject* object(const char* name, int32_t level = 0) {
        kestrel::ref_ptr<GameObject> made = new GameObject();
        made->init(record(name), nextObjectId_++, level, 1, false);
        objects_.push_back(made);
        return made.get();
    }
    // A building or defence of the record whose footprint starts at (x, y), given to a
    // side.
    AgentObject* building(const char* name, int32_t x, int32_t y, int32_t side = 2, int32_t level = 0) {
        GameObject* made = object(name, level);
        made->setCoord({x + made->size() / 2, y + made->size() / 2, true}, false);
        made->attachAI(side);
        return made->agent();
    }
    // A unit of the record dropped at the centre of cell (x, y).
    AgentObject* unit(const char* name, int32_t x, int32_t y, int32_t side = 1, int32_t level = 0,
                      uint32_t tag = 0) {
        GameObject* made = object(name, level);
        made->setCoord({x, y, true}, false);
        made->setUserData(tag);
        made->attachAI(side);
        return made->agent();
    }

    // A wall piece without a walkable strip: its cell is closed to walkers.
    AgentObject* wall(int32_t x, int32_t y) {
        AgentObject* piece = building("Wall", x, y);
        MapGrid::instance().release(piece);
        piece->margin = 0.0f;
        MapGrid::instance().occupy(piece);
        SpfaCache::instance().clear();
        return piece;
    }

    // The recorded script calls since the last read.
    std::vector<std::string> calls() { return worldtest::WorldFiles::takeCalls(L); }
    // The recorded scene-object calls since the last read.
    std::vector<std::string> views() {
        std::vector<std::string> out;
        out.swap(views_);
        return out;
    }

    const kestrel::test::TestFolders& folders_ = kestrel::test::TestFolders::get();
    GameWorld& world_ = GameWorld::instance();
    lua_State* L = nullptr;
    std::vector<kestrel::ref_ptr<GameObject>> objects_;
    std::vector<std::string> views_;
    uint32_t nextObjectId_ = 1000;
};

// A battle running from the start, for the defences' tests.
class RunningFightTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        FightModel::instance().setState(FightModel::kStateRunning);
    }
    static TargetingSystem& aimOf(AgentObject* agent) { return *agent->getTargetingSystem(); }
    // Moves the agent to (x, y) in cell coordinates.
    static void standAt(AgentObject* agent, float x, float y) {
        agent->position = {x, y};
        agent->updateCell();
    }
    // A new scene within the test: the fight emptied and running, the objects let go.
    void restartBattle() {
        resetBattle();
        objects_.clear();
        FightModel::instance().setState(FightModel::kStateRunning);
    }
};

}  // namespace fighttest
