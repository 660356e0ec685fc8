#include "src/fight/AgentRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;
using fighttest::id;
using ::testing::ElementsAre;

// The names of the registry's lists that hold the agent, in the registry's order.
std::string listsOf(const AgentObject* agent) {
    const AgentRegistry& r = AgentRegistry::instance();
    const struct {
        const char* name;
        const AgentList& list;
    } lists[] = {{"defenderUnits", r.defenderUnits()}, {"attackerUnits", r.attackerUnits()},
                 {"buildings", r.buildings()},         {"resourceBuildings", r.resourceBuildings()},
                 {"coreBuildings", r.coreBuildings()}, {"towers", r.towers()},
                 {"attackerSide", r.attackerSide()},   {"attackTargets", r.attackTargets()},
                 {"villagers", r.villagers()},         {"traps", r.traps()}};
    std::string out;
    for (const auto& l : lists) {
        if (!l.list.contains(agent)) continue;
        if (!out.empty()) out += " ";
        out += l.name;
    }
    return out;
}

TEST_F(FightTest, EachAgentIsFiledInExactlyItsLists) {
    FightModel::instance().setState(FightModel::kStateRunning);
    struct Row {
        const char* name;
        int32_t side;
        bool unit;
        uint32_t tag;
        const char* lists;
    } rows[] = {
        {"TownHall", 2, false, 0, "buildings coreBuildings attackTargets"},
        {"Tower", 2, false, 0, "towers attackTargets"},
        {"Cannon", 2, false, 0, "towers attackTargets"},
        {"CrystalStorage", 2, false, 0, "buildings resourceBuildings attackTargets"},
        {"WorkerHut", 2, false, 0, "buildings attackTargets"},
        {"MilitaryCamp", 2, false, 0, "buildings coreBuildings attackTargets"},
        {"Moat", 2, false, 0, ""},
        {"OilTrap", 2, false, 0, "traps"},
        {"Vault", 2, false, 0, ""},
        {"Vault", 1, false, 0, "attackerSide"},
        {"Infantry", 1, true, 0, "attackerUnits attackerSide"},
        {"Infantry", 2, true, 0, "defenderUnits attackTargets"},
        {"Worker", 2, true, 0, "attackTargets villagers"},
        {"Villager", 2, true, 0, "attackTargets villagers"},
        {"Griffin", 2, true, kStoredTroopMark, ""},
        {"Griffin", 2, true, kCampTroopMark, ""},
    };
    int32_t i = 0;
    int32_t registered = 0;
    for (const Row& row : rows) {
        const int32_t x = i % 6 * 6;
        const int32_t y = i / 6 * 6;
        ++i;
        AgentObject* agent = row.unit ? unit(row.name, x + 1, y + 1, row.side, 0, row.tag)
                                      : building(row.name, x, y, row.side);
        ASSERT_NE(agent, nullptr) << row.name;
        EXPECT_EQ(listsOf(agent), row.lists) << row.name << " of side " << row.side;
        const bool marked = row.tag == kStoredTroopMark || row.tag == kCampTroopMark;
        EXPECT_EQ(agent->registration, marked ? -1 : registered++) << row.name;
    }
    const FightResult& result = FightResult::instance();
    EXPECT_EQ(result.defenders.count(id("Griffin")), 0u) << "marked objects are not counted";
    EXPECT_EQ(result.buildingsTotal, 6) << "kinds 2, 3 and 4 of the defender";
    EXPECT_EQ(result.nonUnitAgents, 12) << "the moat, the trap, the vaults and the villagers are no units";
    EXPECT_EQ(result.attackersTotal, 2) << "the attacker's unit and vault";
    ASSERT_NE(AgentRegistry::instance().townHall(), nullptr);
    EXPECT_EQ(AgentRegistry::instance().townHall()->classKey(), id("TownHall"));

    // A new scene counts from 0 again and forgets the town hall.
    FightModel::instance().reset();
    EXPECT_EQ(AgentRegistry::instance().townHall(), nullptr);
    EXPECT_EQ(unit("Infantry", 5, 5)->registration, 0);
}

TEST_F(FightTest, DeadAgentsLeaveTheirListsOnTheNextWalk) {
    AgentObject* hall = building("TownHall", 10, 10);
    AgentObject* store = building("CrystalStorage", 20, 10);
    AgentObject* raider = unit("Infantry", 2, 2);
    hall->die();
    raider->hold = 1;
    // Views hold it until the list that updates it walks past it dead.
    EXPECT_EQ(listsOf(hall), "buildings coreBuildings attackTargets");
    AgentRegistry::instance().update(FightModel::kStateIdle, 0.05f);
    EXPECT_EQ(listsOf(hall), "");
    EXPECT_EQ(listsOf(store), "buildings resourceBuildings attackTargets");
    EXPECT_EQ(AgentRegistry::instance().townHall(), hall) << "still known as the base's town hall";
}

// Mode 2 prefers resource buildings and falls back; mode 4 looks for attacking agents
// only and never falls back; -1 takes the record's own preference.
TEST_F(FightTest, TargetSearchModes) {
    AgentRegistry& registry = AgentRegistry::instance();
    AgentObject* hall = building("TownHall", 20, 20);
    AgentObject* tower = building("Tower", 4, 4);
    AgentObject* walker = unit("Infantry", 30, 4, 1);
    AgentObject* flyer = unit("Griffin", 31, 6, 1);
    const IDatabaseObject* archer = record("Archers");  // shoots every unit kind (type 3)
    const IDatabaseObject* infantry = record("Infantry");  // ground units only
    const IDatabaseObject* hunter = record("BountyHunter");  // prefers towers (mode 3)
    struct Row {
        const char* what;
        const IDatabaseObject* record;
        int32_t x, y, mode;
        AgentObject* expected;
    } rows[] = {
        {"mode 2 without resource buildings: every target", infantry, 19, 22, 2, hall},
        {"mode 3: towers", infantry, 19, 22, 3, tower},
        {"mode -1 takes the record's 3", hunter, 19, 22, -1, tower},
        {"mode 4: the nearest attacking unit", archer, 30, 7, 4, flyer},
        {"mode 4 skips units above the type limit", infantry, 30, 7, 4, walker},
        {"mode 0: every target", infantry, 5, 3, 0, tower},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(registry.findTarget(row.record, row.x, row.y, row.mode), row.expected) << row.what;
    }

    building("CrystalStorage", 35, 35);
    AgentObject* store = registry.resourceBuildings().begin()->get();
    EXPECT_EQ(registry.findTarget(infantry, 19, 22, 2), store) << "mode 2 with a resource building: only those";

    // Mode 4 never falls back, not even to every target.
    registry.clearDefenderUnits();
    walker->die();
    flyer->die();
    registry.update(FightModel::kStateIdle, 0.0f);
    EXPECT_EQ(registry.findTarget(archer, 30, 7, 4), nullptr);
}

TEST_F(FightTest, AirAttackersTakeTheNearestAndGroundOnesFollowPathCosts) {
    AgentRegistry& registry = AgentRegistry::instance();
    AgentObject* near = building("CrystalStorage", 2, 2);
    AgentObject* far = building("TownHall", 30, 30);
    // A flyer takes the nearest solid box at any distance (from 1.2 cells lower, where
    // flyers are dropped).
    EXPECT_EQ(registry.findTarget(record("Griffin"), 25, 25, 0), far);
    EXPECT_EQ(registry.findTarget(record("Griffin"), 12, 12, 0), near);
}

TEST_F(FightTest, OutOfReachAWalkerFollowsPathCostsRingByRing) {
    // Two stores 3.85 cells left and right of the walker (reach 1, so one ring). Ring 0
    // is each footprint's border: (16, 20) and (24, 20) cost 4 steps each. Ring 1 grows
    // toward lower x and y only: the left store's ring gains column 13, four steps and
    // more away, the right one's column 23, three steps away.
    AgentObject* left = building("CrystalStorage", 14, 19);
    AgentObject* right = building("CrystalStorage", 24, 19);
    EXPECT_EQ(AgentRegistry::instance().findTarget(record("Infantry"), 20, 20, 0), right);
    // With a reach below 1 only ring 0 counts: both cost 4, the earlier store wins.
    EXPECT_EQ(AgentRegistry::instance().findTarget(record("Sapper"), 20, 20, 0), left);
}

TEST_F(FightTest, AWalledInWalkerFindsNoTarget) {
    building("TownHall", 30, 30);
    for (int32_t x = 11; x <= 13; ++x) {
        for (int32_t y = 11; y <= 13; ++y) {
            if (x != 12 || y != 12) wall(x, y);
        }
    }
    EXPECT_EQ(AgentRegistry::instance().findTarget(record("Infantry"), 12, 12, 0), nullptr);
    EXPECT_NE(AgentRegistry::instance().findTarget(record("Infantry"), 20, 12, 0), nullptr);
}

}  // namespace

namespace {

using fighttest::FightTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Where a point of the battle grid is tapped on the scene.
kestrel::Vector2F sceneOf(float x, float y) { return cellToScene(x - 0.5f, y - 0.5f); }

// The tap takes the nearest attacking unit within a squared distance of 1.6 (flyers are
// aimed at half a cell higher); the towers that can reach it turn on it.
TEST_F(FightTest, ControlFireTurnsTheTowersOnTheTappedUnit) {
    FightModel::instance().setState(FightModel::kStateRunning);
    AgentObject* tower = building("Tower", 10, 10);    // centre (11.5, 11.5), reach 6
    AgentObject* cannon = building("Cannon", 30, 30);  // far off
    AgentObject* walker = unit("Infantry", 14, 11);    // at (14.5, 11.5)
    AgentObject* flyer = unit("Griffin", 16, 14);      // 1.2 lower: (15.3, 13.3), aimed at (15.8, 13.8)
    struct Row {
        const char* what;
        float x, y;
        AgentObject* tapped;
    } rows[] = {
        {"on the walker", 14.5f, 11.5f, walker},
        {"1.2 cells off: 1.44", 14.5f, 12.7f, walker},
        {"1.3 cells off: 1.69, nobody", 14.5f, 10.2f, nullptr},
        {"on the flyer's aim point", 15.8f, 13.8f, flyer},
    };
    VideoMgr& video = VideoMgr::instance();
    int32_t clock = 0;
    for (const Row& row : rows) {
        tower->getTargetingSystem()->setTarget(nullptr);
        video.clock = clock += 60;
        AgentRegistry::instance().controlFire(sceneOf(row.x, row.y));
        EXPECT_EQ(tower->getTargetingSystem()->target(), row.tapped) << row.what;
        EXPECT_EQ(cannon->getTargetingSystem()->target(), nullptr) << row.what;
        EXPECT_EQ(video.controlFires.count(clock), row.tapped ? 1u : 0u) << row.what;
    }
    EXPECT_THAT(views(), ElementsAre("animate Tower ctlfire")) << "the mark shows once";
    EXPECT_EQ(tower->markerFlags & AgentObject::kControlFireMark, AgentObject::kControlFireMark);
    EXPECT_EQ(walker->fireCount, 0) << "taken and dropped again";
    EXPECT_EQ(flyer->fireCount, 1);
    EXPECT_EQ(video.events.count(60), 1u);
    EXPECT_EQ(video.events.find(60)->second, VideoMgr::kEventControlFire);

    // A video being played is not recorded again.
    video.playing = 1;
    video.clock = 900;
    AgentRegistry::instance().controlFire(sceneOf(14.5f, 11.5f));
    EXPECT_EQ(tower->getTargetingSystem()->target(), walker);
    EXPECT_EQ(video.controlFires.count(900), 0u);
    EXPECT_EQ(video.events.count(900), 0u);
}

TEST_F(FightTest, TowersAndTheUnitsInTheirReachAreMarked) {
    FightModel::instance().setState(FightModel::kStateRunning);
    building("Tower", 10, 10);  // reach 6 from (11.5, 11.5)
    AgentObject* walker = unit("Infantry", 14, 11);
    const auto marks = [this] {
        std::vector<std::string> out;
        for (const std::string& v : views()) {
            if (v.rfind("animate", 0) == 0 || v.rfind("stopAnimation", 0) == 0) out.push_back(v);
        }
        return out;
    };
    AgentRegistry& registry = AgentRegistry::instance();
    registry.update(FightModel::kStateRunning, 0.0f);
    EXPECT_THAT(marks(), ElementsAre("animate Infantry circle_red", "animate Tower attackRange"));
    registry.update(FightModel::kStateRunning, 0.0f);
    EXPECT_THAT(marks(), IsEmpty()) << "shown once";
    walker->position = {30.5f, 30.5f};
    registry.update(FightModel::kStateViewing, 0.0f);
    EXPECT_THAT(marks(), IsEmpty()) << "not in viewing scenes";
    registry.update(FightModel::kStateRunning, 0.0f);
    EXPECT_THAT(marks(), ElementsAre("stopAnimation Infantry circle_red", "stopAnimation Tower attackRange"));
}

// The villagers run once the first attacking unit is on the field; without a town hall
// they stay until one is placed.
TEST_F(FightTest, VillagersRetreatOnceThereIsATownHall) {
    FightModel::instance().setState(FightModel::kStateRunning);
    auto* worker = asSoldier(unit("Worker", 5, 5, 2));
    AgentRegistry& registry = AgentRegistry::instance();
    registry.update(FightModel::kStateRunning, 0.05f);
    EXPECT_FALSE(registry.villagersRetreated()) << "no attacker yet";
    unit("Infantry", 30, 30)->hold = 1;
    registry.retreatVillagers();
    EXPECT_FALSE(registry.villagersRetreated());
    EXPECT_EQ(worker->fleeing, 0);
    building("TownHall", 20, 20);
    registry.retreatVillagers();
    EXPECT_TRUE(registry.villagersRetreated());
    EXPECT_EQ(worker->fleeing, 1);
}

}  // namespace
