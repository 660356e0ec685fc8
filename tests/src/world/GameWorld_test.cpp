/*
 * Drives one game world both from C++ and through script text, where `run` executes a script and
 * `eval` returns a result as a string, and checks that both routes reach the same objects. Tests
 * file buildings through the map builder or units through the world, change their status or user
 * data, then compare the world's answers with exact pointers, counts or strings. `id` turns a
 * record name into the type id those queries take. `calls()` hands over the script calls noted so
 * far and forgets them, so calling it without using the result drops the noise of the setup.
 * `logOf` returns what was logged while its function ran.
 */
#include "src/world/GameWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "src/data/DataCenter.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/FightResult.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/obj/buffs/BuffBase.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/sound/SoundController.h"
#include "src/world/objects/TroopCenter.h"
#include "src/world/objects/Worker.h"
#include "tests/src/world/VisualsFixture.h"
#include "tests/src/world/WorldFixture.h"

namespace worldtest {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class GameWorldTest : public WorldTest {
protected:
    // A building of the current race filed and placed through the map builder.
    GameObject* building(const char* record, uint32_t objectId, int32_t level = 0, int32_t x = 10, int32_t y = 10) {
        // The race is read at the moment of the call, so a test that wants buildings of another
        // race must call setRace before this helper.
        return MapSeralizer::instance().newBuilding(world_.race(), id(record), objectId, level, x, y, false);
    }
};

TEST_F(GameWorldTest, LoadsBothRacesAndTheSharedDataOrNothingWithoutItsFile) {
    ASSERT_NE(world_.raceDateCenter(1), nullptr);
    ASSERT_NE(world_.raceDateCenter(2), nullptr);
    ASSERT_NE(world_.shareDataCenter(), nullptr);
    // Compares pointers: the current data centre is the very object filed under race 1, not a
    // second set of tables.
    EXPECT_EQ(world_.dateCenter(), world_.raceDateCenter(1));
    EXPECT_EQ(world_.raceDateCenter(0), nullptr);
    EXPECT_NE(world_.raceDateCenter(1)->data(id("Worker")), nullptr);
    EXPECT_NE(world_.raceDateCenter(2)->data(id("ShipYard")), nullptr);
    EXPECT_EQ(world_.shareDataCenter()->idsOfClass(OBJC_DEFENSES).size(), 3u);

    // The loaded world has to go first. Only then are the folders emptied, so the next load finds
    // no file to read.
    world_.shutdown();
    folders_.clear();
    // Loading without the file is quiet: no log line, and every query below must cope with the
    // absent centres by returning null or an empty string.
    EXPECT_EQ(logOf([&] { world_.loadWorld(); }), "");
    EXPECT_EQ(world_.raceDateCenter(1), nullptr);
    EXPECT_EQ(world_.dateCenter(), nullptr);
    EXPECT_EQ(world_.shareDataCenter(), nullptr);
    EXPECT_EQ(world_.buildingCenter(), nullptr);
    EXPECT_EQ(world_.buildingById(1), nullptr);
    EXPECT_EQ(world_.buildingByState(STATUS_IDLE), "");
}

TEST_F(GameWorldTest, RaceQueriesFromScripts) {
    EXPECT_EQ(eval("world:dateCenter() == world:raceDateCenter(MANKIND)"), "true");
    run("world:setRace(ORC)");
    EXPECT_EQ(world_.race(), 2);
    EXPECT_EQ(eval("world:dateCenter() == world:raceDateCenter(ORC)"), "true");
    // A race without tables leaves no current data centre.
    run("world:setRace(3)");
    EXPECT_EQ(eval("world:dateCenter()"), "nil");
    EXPECT_EQ(eval("world:raceDateCenter(3)"), "nil");
    EXPECT_EQ(eval("world:shareDataCenter() ~= nil"), "true");
    // The race is this run's player's: a world shut down starts the next run as a new
    // process would, on mankind's tables.
    world_.shutdown();
    // The reset belongs to shutdown, not to loading: race 3 is already back to 1 before loadWorld
    // runs.
    EXPECT_EQ(world_.race(), 1);
    world_.loadWorld();
    EXPECT_EQ(world_.dateCenter(), world_.raceDateCenter(1));
}

// The shared town-hall table: level 0 allows one tower and ten walls, level 1 two and
// twenty, level 2 three towers and a cannon.
TEST_F(GameWorldTest, TownHallLimitsAndUnlocks) {
    // One level column feeds two different questions. For maxNum it is a count of levels to add
    // up, from level 0 to level - 1; for unlock it is the level at which the search begins, going
    // upward, with -1 when no level from there on lists the type. So Cannon at 2 may have 0 built,
    // since levels 0 and 1 lack it, yet unlocks at 2.
    struct Row {
        const char* what;
        const char* type;
        int32_t level;
        int32_t maxNum;
        int32_t unlock;
    } rows[] = {
        {"below the first level nothing is allowed", "Tower", 0, 0, 0},
        {"the first level", "Tower", 1, 1, 1},
        {"three levels add up", "Tower", 3, 6, -1},
        {"levels past the table add nothing", "Tower", 2147483647, 6, -1},
        {"a level without the type adds nothing", "Cannon", 2, 0, 2},
        {"the level that first lists it", "Cannon", 0, 0, 2},
        {"walls", "Wall", 2, 30, -1},
        {"levels below 0 start at 0", "Wall", -100, 0, 0},
        {"the search stops below 16", "Tower", 16, 6, -1},
        {"unknown types", "Nothing", 3, 0, -1},
    };
    // Tower at level 3 traced: 1 + 2 + 3 = 6 allowed, and the search from level 3 finds nothing,
    // hence -1. The row with the largest int32_t gives the same pair, so the sum has to stop at
    // the end of the table and must not overflow.
    for (const Row& r : rows) {
        EXPECT_EQ(world_.canbuildMaxNum(id(r.type), r.level), r.maxNum) << r.what;
        EXPECT_EQ(world_.unlockTownHallLevel(id(r.type), r.level), r.unlock) << r.what;
    }
    // Through the script binding, level 2 adds levels 0 and 1: 1 + 2 = 3.
    EXPECT_EQ(eval("world:canbuildMaxNum(" + std::to_string(id("Tower")) + ", 2)"), "3");
}

TEST_F(GameWorldTest, BuildingsByStateInObjectIdOrder) {
    // Filed as 20, 10, 15 on purpose, so that a result in filing order would differ from one in
    // object id order.
    building("Tower", 20);
    GameObject* first = building("Tower", 10, 1);
    GameObject* other = building("Wall", 15);
    // No match gives an empty string, not an empty JSON list.
    EXPECT_EQ(world_.buildingByState(STATUS_BUILDING), "");
    world_.buildingById(20)->setStatus(STATUS_BUILDING);
    first->setStatus(STATUS_BUILDING);
    other->setStatus(STATUS_UPGRADE);
    // The "gd" field carries the id of BuildingTask, whatever the building's own type is: the two
    // towers and the wall below share it.
    const std::string gd = std::to_string(id("BuildingTask"));
    EXPECT_EQ(world_.buildingByState(STATUS_BUILDING), "[{\"gsd\":10,\"lv\":1,\"gd\":" + gd +
                                                           ",\"nm\":99,\"per\":100},{\"gsd\":20,\"lv\":0,\"gd\":" +
                                                           gd + ",\"nm\":99,\"per\":100}]");
    EXPECT_EQ(eval("world:buildingByState(STATUS_UPGRADE)"),
              "[{\"gsd\":15,\"lv\":0,\"gd\":" + gd + ",\"nm\":99,\"per\":100}]");
}

// The walk visits the buildings filed when it began: destroyed ones are skipped, new
// ones wait for the next walk, and the index the scripts pass changes nothing.
TEST_F(GameWorldTest, BuildingWalkIgnoresItsIndexAndSurvivesChanges) {
    building("Wall", 1);
    building("Wall", 2)->setStatus(STATUS_BUILDING);
    building("Wall", 3);
    building("Tower", 4);
    const std::string wall = std::to_string(id("Wall"));
    // With true, wall 2 is left out because it is under construction, which leaves walls 1 and 3.
    // With false, all three count. The tower is of another type and is in neither.
    EXPECT_EQ(eval("world:beginBuilding(" + wall + ", true)"), "2");
    // This call starts the walk over, so the buildingAt calls below step through walls 1, 2 and 3
    // and not through the shorter list before it.
    EXPECT_EQ(eval("world:beginBuilding(" + wall + ", false)"), "3");
    EXPECT_EQ(eval("world:buildingAt(99):ID()"), "1");
    // Wall 3 is in the running walk but not yet reached. After wall 2 the walk must pass over it
    // and end, since wall 5 was filed too late to be part of it.
    run("world:destroyObject(world:buildingById(3))");
    building("Wall", 5);
    EXPECT_EQ(eval("world:buildingAt(-7):ID()"), "2");
    EXPECT_EQ(eval("world:buildingAt(0)"), "nil");
    // A finished walk stays finished: asking again gives nil and does not start over.
    EXPECT_EQ(eval("world:buildingAt(1)"), "nil");

    // A type with no buildings still begins a walk, an empty one.
    EXPECT_EQ(eval("world:beginBuilding(" + std::to_string(id("Nothing")) + ", false)"), "0");
    EXPECT_EQ(eval("world:buildingAt(0)"), "nil");
}

TEST_F(GameWorldTest, CountsAndIdleBuildings) {
    building("Tower", 1, 2)->setStatus(STATUS_WORKING);
    building("Tower", 2, 2);
    building("Cannon", 3);
    building("WorkerHut", 4)->setStatus(STATUS_WORKING);
    building("WorkerHut", 5);
    // The count ignores status: the working tower and the idle one both count.
    EXPECT_EQ(world_.builtNum(id("Tower")), 2);
    EXPECT_EQ(world_.builtNum(id("Nothing")), 0);
    // Two towers and one cannon. The huts are of another class.
    EXPECT_EQ(world_.builtNumByClass(OBJC_DEFENSES), 3);
    EXPECT_EQ(world_.idleBuilding(id("Tower"), 2)->ID(), 2u);
    // The level must match exactly. Tower 2 is idle but at level 2, so a request for level 1 finds
    // nothing.
    EXPECT_EQ(world_.idleBuilding(id("Tower"), 1), nullptr);
    int32_t total = 0;
    int32_t idle = 0;
    // Both results come back through the reference arguments: huts 4 and 5 make the total, and hut
    // 4 is working, so one is idle.
    world_.workerHutCount(total, idle);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(world_.objectLevel(id("Tower")), 7);
    // The level of 7 comes from this script table. Without the table the answer falls back to 0
    // and the call does not fail.
    run("ObjectLevelMgr = nil");
    EXPECT_EQ(world_.objectLevel(id("Tower")), 0);
}

// Camp troops (user data 8192) outside the People class stay; everything else goes.
TEST_F(GameWorldTest, CleanTroopKeepsOnlyCampTroops) {
    GameObject* camp = world_.createTroop(1, id("Infantry"), 2);
    GameObject* villager = world_.createTroop(1, id("Villager"), 0);
    GameObject* loose = world_.createTroop(1, id("Infantry"), 2);
    camp->setUserData(kCampTroopMark);
    villager->setUserData(kCampTroopMark);
    // Gives the loose unit an agent listed among the defenders, so the cleaning has a registry
    // entry to undo as well as a unit to remove.
    loose->attachAI(2);
    ASSERT_EQ(AgentRegistry::instance().defenderUnits().size(), 1u);
    const std::string infantry = std::to_string(id("Infantry"));
    // Only the loose infantry carries user data 0. The camp unit has the same type and level but a
    // different mark, so "nm" is 1 and not 2.
    EXPECT_EQ(world_.troopByState(0, STATUS_IDLE), "[{\"gd\":" + infantry + ",\"lv\":2,\"nm\":1}]");

    run("world:cleanTroop(false)");
    EXPECT_EQ(world_.troopByState(kCampTroopMark, STATUS_IDLE), "[{\"gd\":" + infantry + ",\"lv\":2,\"nm\":1}]");
    EXPECT_EQ(world_.troopCenter()->troopByObjectId(id("Infantry"), camp->ID()), camp);
    // The type's key itself is gone, not merely its list emptied.
    EXPECT_EQ(world_.troopCenter()->troops().count(id("Villager")), 0u);
    EXPECT_TRUE(AgentRegistry::instance().defenderUnits().empty());

    // With true, the camp mark protects nothing.
    world_.cleanTroop(true);
    EXPECT_TRUE(world_.troopCenter()->troops().empty());
}

// Units count from 1: a hut's user data 0 means it has no worker, so the first unit
// made must not get 0.
TEST_F(GameWorldTest, WorkerBuildingMakesTheHutsWorkerOnceAndReusesIt) {
    GameObject* hut = building("WorkerHut", 5, 0, 10, 10);
    GameObject* site = building("Tower", 6, 0, 20, 20);
    // Drops the calls noted while the hut and the site were made, so the next check sees the
    // worker's alone.
    calls();
    run("hut = world:buildingById(5); site = world:buildingById(6)");
    run("first = world:workerBuilding(hut, site, false)");
    EXPECT_THAT(calls(), ElementsAre("buildBody Worker false"));
    EXPECT_EQ(eval("first:getTypeName()"), "Worker");
    EXPECT_EQ(eval("first:ID() ~= 0"), "true");
    // The third argument differs from the first call, yet the hut's existing worker is returned.
    EXPECT_EQ(eval("world:workerBuilding(hut, site, true) == first"), "true");
    EXPECT_THAT(calls(), IsEmpty()) << "no second worker";
    const TroopCenter::TypeList& workers = world_.troopCenter()->troops().at(id("Worker"));
    ASSERT_EQ(workers.size(), 1u);
    GameObject* worker = workers.front().get();
    // Hut and worker refer to each other by object id through their user data: the hut holds the
    // worker's id, the worker holds the hut's 5.
    EXPECT_EQ(hut->userData(), worker->ID());
    EXPECT_EQ(worker->userData(), 5u);
    ASSERT_NE(site->agent(), nullptr) << "the site gets its agent";
    auto* agent = dynamic_cast<Worker*>(worker->agent());
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->kind, 10);

    // A destroyed worker is replaced.
    worker->setStatus(STATUS_DESTROYED);
    run("second = world:workerBuilding(hut, site, false)");
    EXPECT_EQ(eval("second ~= first"), "true");
    // The destroyed worker is still in the list beside its replacement, so a list's size is not
    // the number of living workers.
    EXPECT_EQ(world_.troopCenter()->troops().at(id("Worker")).size(), 2u);
}

TEST_F(GameWorldTest, MissingUnitsAreSkippedWithALogLine) {
    // The orc race has no worker and no air ship.
    world_.setRace(2);
    GameObject* hut = building("WorkerHut", 5);
    GameObject* site = building("ShipYard", 6);
    EXPECT_THAT(logOf([&] { EXPECT_EQ(world_.workerBuilding(hut, site, false), nullptr); }),
                HasSubstr("no worker for hut 5 of race 2"));
    // The failed attempt leaves the hut at 0, the value that means no worker.
    EXPECT_EQ(hut->userData(), 0u);
    EXPECT_THAT(logOf([&] { EXPECT_EQ(site->notifyBuiltOk(), 0u); }), HasSubstr("no air ship for building 6 of race 2"));
    EXPECT_EQ(site->storedObjectCount(), 0u);
    // A unit the server names but the tables lack.
    EXPECT_THAT(logOf([&] { world_.dropArmy(2, id("Griffin"), 1, 8192, {0, 0}); }),
                HasSubstr("drop army: no unit of type " + std::to_string(id("Griffin")) + " for race 2"));
    EXPECT_TRUE(world_.troopCenter()->troops().empty());
}

TEST_F(GameWorldTest, DropArmyCastsSpellsAndDropsUnits) {
    const uint32_t fireball = id("FireBallSpell");
    world_.dropArmy(1, fireball, 3, 0, {1.0f, 2.0f});
    // The spell's buff runs where it was cast, and the spell counts as the defender's.
    ASSERT_EQ(SpellEffectMgr::instance().liveBuffs().size(), 1u);
    const BuffBase& cast = *SpellEffectMgr::instance().liveBuffs().begin()->second.buff;
    EXPECT_EQ(cast.spellClass, fireball);
    // The side is 2 although the race is 1: side and race are separate values, and an army dropped
    // here fights for the defender.
    EXPECT_EQ(cast.side, 2);
    EXPECT_EQ(cast.race, 1);
    // The drop is given in scene coordinates while the buff keeps cells, so the expected point
    // goes through the same conversion.
    const XPoint<float> at = sceneToCell(1.0f, 2.0f);
    EXPECT_FLOAT_EQ(cast.dropPoint.x, at.x);
    EXPECT_FLOAT_EQ(cast.dropPoint.y, at.y);
    ASSERT_EQ(FightResult::instance().defenders.count(fireball), 1u);
    EXPECT_EQ(FightResult::instance().defenders.at(fireball).front().level, 3);
    EXPECT_THAT(calls(), ElementsAre("usingSpell 0 " + std::to_string(fireball), "dropedSpell " + std::to_string(fireball)));
    // A spell takes the other branch of dropArmy and leaves no unit behind.
    EXPECT_TRUE(world_.troopCenter()->troops().empty());

    world_.dropArmy(1, id("Infantry"), 2, 12, {1.0f, 2.0f});
    const auto& troops = world_.troopCenter()->troops().at(id("Infantry"));
    ASSERT_EQ(troops.size(), 1u);
    // The fourth argument of dropArmy ends up as the unit's user data.
    EXPECT_EQ(troops.front()->userData(), 12u);
    ASSERT_NE(troops.front()->agent(), nullptr);
    EXPECT_EQ(troops.front()->agent()->side, 2);
    EXPECT_TRUE(AgentRegistry::instance().defenderUnits().contains(troops.front()->agent()));
}

// A spell dropped is heard once, by the attack sound of its race and type; the
// defender's cast alone and a unit dropped are not.
TEST_F(GameWorldTest, ADroppedSpellPlaysItsAttackSoundOnce) {
    // Infantry has an attack sound too, so its silence below comes from the way units are dropped
    // and not from a gap in the table. The spell's dead sound is there to be left unplayed.
    ASSERT_TRUE(folders_.writeBundle(SoundController::kTableFile,
                                     "<g type='fight'><s id='FireBallSpell' race='1' file='datafiles/fireball.wav'/>"
                                     "<s id='Infantry' file='datafiles/infantry.wav'/></g>"
                                     "<g type='dead'><s id='FireBallSpell' file='datafiles/fireball_dead.wav'/></g>"));
    RecordingSoundOutput output;
    SoundController& sounds = *SoundController::instance();
    sounds.clear();
    sounds.setOutput(&output);
    sounds.load(SoundController::kTableFile);
    // Empties the recorder, so anything noted during setup cannot count as heard in the first row.
    output.take();
    const uint32_t fireball = id("FireBallSpell");
    struct Row {
        const char* what;
        std::function<void()> drop;
        std::vector<std::string> heard;
    } rows[] = {
        {"a spell dropped", [&] { world_.dropArmy(1, fireball, 1, 0, {1.0f, 2.0f}); },
         {"effect datafiles/fireball.wav"}},
        {"the defender's cast", [&] { EXPECT_TRUE(world_.castDefenderSpell(1, fireball, 1, 3.0f, 4.0f)); }, {}},
        {"a unit dropped", [&] { world_.dropArmy(1, id("Infantry"), 1, 0, {1.0f, 2.0f}); }, {}},
    };
    for (const Row& row : rows) {
        row.drop();
        EXPECT_EQ(output.take(), row.heard) << row.what;
    }
    // The output lives on this test's stack while the controller outlives it, so it must be
    // detached before the function returns.
    sounds.clear();
    sounds.setOutput(nullptr);
}

// Ten random cells are tried; a building that found none is discarded without
// touching the cells of the building that fills the map.
TEST_F(GameWorldTest, CreateBarrierPlacesAtARandomFreeCellOrLeavesNothing) {
    EXPECT_EQ(eval("world:createBarrier(nil)"), "false");
    EXPECT_EQ(eval("world:createBarrier('Nothing')"), "false");

    BuildingMap& map = world_.buildingCenter()->map();
    // One filler of 40 by 40 cells centred on (20, 20) covers cells 0 to 39 both ways, 1600 in
    // all, so each random try must fail.
    ASSERT_TRUE(map.occupy({20, 20, true}, 777, 0, 40, 40));
    std::srand(7);
    EXPECT_EQ(eval("world:createBarrier('Wall')"), "false");
    EXPECT_EQ(world_.builtNum(id("Wall")), 0);
    int held = 0;
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 40; ++y) held += map.objectAt(x, y) == 777 ? 1 : 0;
    }
    EXPECT_EQ(held, 1600) << "the filler keeps every cell";
    // Drops whatever the failed attempt noted, so the list checked below is that of the second
    // attempt.
    calls();

    map.clearAll();
    // The same seed again: the cells drawn are repeatable, and the map's emptiness is what changes
    // the outcome.
    std::srand(7);
    EXPECT_EQ(eval("world:createBarrier('Wall')"), "true");
    EXPECT_THAT(calls(), ElementsAre("buildBody Wall true", "buildBarrier Wall"));
    ASSERT_EQ(world_.builtNum(id("Wall")), 1);
    GameObject* wall = world_.buildingCenter()->buildingsOfType(id("Wall"))->front();
    // A barrier's object id is its type id, unlike the other buildings here, which are given their
    // own.
    EXPECT_EQ(wall->ID(), id("Wall"));
    EXPECT_NE(wall->agent(), nullptr);
    int occupied = 0;
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 40; ++y) occupied += map.objectAt(x, y) == wall->ID() ? 1 : 0;
    }
    EXPECT_EQ(occupied, 1);
}

// Scripts that destroy what they are handed in the middle of a call into them.
TEST_F(GameWorldTest, ObjectsDestroyedDuringTheirOwnCallsStayReadableUntilTheCallEnds) {
    run("function TaskCenter.buildBarrier(object) world:destroyObject(object) end");
    // The call still reports true, because the wall had been placed before the script removed it.
    EXPECT_EQ(eval("world:createBarrier('Wall')"), "true");
    EXPECT_EQ(world_.builtNum(id("Wall")), 0) << "the script's destruction holds";

    // A worker whose body script wipes every unit, the new one not yet among them.
    GameObject* hut = building("WorkerHut", 5);
    GameObject* site = building("Tower", 6);
    // Replaces the body script for the rest of this test, so later objects would run it too. The
    // wipe happens before the new worker is filed, which is why the worker survives it.
    run("function GameEntity.buildBody(object) world:cleanTroop(true) end");
    GameObject* worker = world_.workerBuilding(hut, site, false);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(hut->userData(), worker->ID());

    // A store whose fill script destroys the building.
    GameObject* store = building("Store", 7);
    run("function GameEntity.updateStorage(object) world:destroyObject(object) end");
    // The object is destroyed while its own method is still running, so it has to stay alive until
    // the method returns. After that the pointer must not be used, and the check below asks by id.
    store->updateResouceStored(id("crystal"), 100, false);
    EXPECT_EQ(world_.buildingById(7), nullptr);
}

}  // namespace
}  // namespace worldtest
