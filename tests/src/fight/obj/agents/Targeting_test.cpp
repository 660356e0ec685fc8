/*
 * Drives agents in a running battle to check whom they aim at, when they let a target go, what a
 * shot takes off, and how an idle tower turns. The rules are rows of one table: each places its
 * agents, then acts on the targeting directly or lets the agent's own update do it, and reads back
 * targets, marks and hit points. The rows share one battle and the fixture's logs of calls and
 * views, so the loop restarts the battle and empties the logs after each.
 */
#include "src/fight/obj/agents/TargetingSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/TowerAgent.h"
#include "src/fight/obj/bullets/BulletBase.h"
#include "src/world/WorldConstants.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using ::testing::Contains;

constexpr float kAimTick = 0.06f;

class TargetingTest : public fighttest::RunningFightTest {
protected:
    static TargetingSystem& aim(AgentObject* agent) { return aimOf(agent); }
    // How many of the lines are `line`.
    size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
};

TEST_F(TargetingTest, WhoIsAimedAt) {
    struct Row {
        const char* what;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"a minimum range of 2 never aims below a squared distance of 4",
         [&] {
             AgentObject* cannon = building("Cannon", 10, 10);
             AgentObject* close = unit("Infantry", 12, 10);  // 0.25 from the footprint
             // The distance runs from the footprint's edge to the unit: 12.5 - 12 = 0.5, squared
             // 0.25, which is below 4. With nobody else placed, the result has to be no target.
             aim(cannon).search();
             EXPECT_EQ(aim(cannon).target(), nullptr);
             AgentObject* far = unit("Infantry", 15, 10);  // 3.5: 12.25
             // The close unit still stands nearer, so only the minimum range can make the search
             // pass it over.
             aim(cannon).search();
             EXPECT_EQ(aim(cannon).target(), far);
             EXPECT_FALSE(aim(cannon).inRange(close));
             EXPECT_FLOAT_EQ(aim(cannon).minRangeSq, 4.0f);
         }},
        {"preference 3 takes a tower over a nearer store and a bullet carries the double shot",
         [&] {
             AgentObject* store = building("CrystalStorage", 10, 14);
             AgentObject* tower = building("Tower", 10, 7);
             AgentObject* sniper = unit("Sniper", 11, 13);  // 0.5 from the store, 3.5 from the tower
             aim(sniper).search();
             ASSERT_EQ(aim(sniper).target(), tower);
             aim(sniper).fire();
             ASSERT_EQ(FightModel::instance().bullets().bullets().size(), 1u);
             // The last bullet in the list is the newest. The doubling, 20 to 40, goes on the
             // bullet alone; were it written back to the shooter, the later shot at the store
             // would not be 20.
             EXPECT_FLOAT_EQ(FightModel::instance().bullets().bullets().back()->damage, 40.0f);
             EXPECT_FLOAT_EQ(aim(sniper).damage, 20.0f) << "the shot's own damage stays";
             aim(sniper).setTarget(store);
             aim(sniper).fire();
             EXPECT_FLOAT_EQ(FightModel::instance().bullets().bullets().back()->damage, 20.0f);
         }},
        {"preference 2 takes a store over a tower as near",
         [&] {
             // The looter's cell centre is (13.5, 11.5), half a cell from the tower's edge at x 13
             // and from the store's at x 14. In this tie the unit without a preference takes the
             // tower, so the order of these two placements matters.
             AgentObject* tower = building("Tower", 10, 10);
             AgentObject* store = building("CrystalStorage", 14, 10);
             AgentObject* looter = unit("Looter", 13, 11);
             AgentObject* plain = unit("Infantry", 13, 11);
             aim(looter).search();
             aim(plain).search();
             EXPECT_EQ(aim(looter).target(), store);
             EXPECT_EQ(aim(plain).target(), tower) << "without a preference the first of the nearest";
             aim(looter).setTarget(tower);
             aim(looter).fire();
             EXPECT_FLOAT_EQ(tower->hp, 380.0f) << "a direct hit at a kind it does not prefer is not doubled";
             aim(looter).setTarget(store);
             aim(looter).fire();
             // Preferred kind: 500 - 2 * 20 = 460. The hit points drop within fire() itself, as no
             // tick runs in between.
             EXPECT_FLOAT_EQ(store->hp, 460.0f) << "the preferred kind takes the double shot";
         }},
        {"counter-attack 3 leaves a building for a defender inside its alert radius, 1 never does",
         [&] {
             AgentObject* store = building("CrystalStorage", 10, 10);
             AgentObject* knight = unit("Knight", 13, 11);
             AgentObject* guard = unit("Guard", 13, 11);
             aim(knight).setTarget(store);
             aim(guard).setTarget(store);
             aim(knight).update(kAimTick);
             EXPECT_EQ(aim(knight).target(), store) << "no defender near";
             // Side 2 makes this unit a defender, an enemy of the knight and the guard.
             AgentObject* defender = unit("Infantry", 14, 11, 2);
             aim(knight).update(kAimTick);
             aim(guard).update(kAimTick);
             EXPECT_EQ(aim(knight).target(), defender);
             EXPECT_EQ(aim(guard).target(), store);
             // Both attackers had marked the store, so the count falls from 2 to 1 when the knight
             // switches.
             EXPECT_EQ(store->fireCount, 1) << "the knight's mark went with it";
         }},
        {"the hidden defence is untargetable until an enemy enters its maximum range",
         [&] {
             AgentObject* soul = building("TheSoulOfNature", 20, 20);
             AgentObject* archer = unit("Archers", 20, 27);  // 6.5 from its centre (21, 21); range 4
             EXPECT_EQ(soul->visible, 0);
             EXPECT_FALSE(aim(archer).canTarget(soul));
             // The hidden building works out its visibility in its own update, so moving the
             // archer changes nothing until the next one.
             soul->update(FightModel::kStateRunning, kAimTick);
             EXPECT_EQ(soul->visible, 0);
             standAt(archer, 21.0f, 24.5f);  // 3.5
             soul->update(FightModel::kStateRunning, kAimTick);
             EXPECT_EQ(soul->visible, 1);
             EXPECT_TRUE(aim(archer).canTarget(soul));
             EXPECT_THAT(views(), Contains("visible TheSoulOfNature 1"));
         }},
        {"a tower building or upgrading neither turns nor fires",
         [&] {
             AgentObject* tower = building("Tower", 10, 10);
             // The control-fire row uses this same placement and gets a target, so here only the
             // status can hold the tower back.
             AgentObject* walker = unit("Infantry", 14, 11);
             for (const int32_t status : {STATUS_BUILDING, STATUS_UPGRADE}) {
                 tower->gameObject->setStatus(status);
                 for (int i = 0; i < 40; ++i) tower->update(FightModel::kStateRunning, 0.5f);
                 EXPECT_EQ(aim(tower).target(), nullptr) << status;
                 EXPECT_FLOAT_EQ(walker->hp, 100.0f) << status;
                 auto* turret = static_cast<TowerAgent*>(tower);
                 const float facing = turret->turnAngle;
                 // Idle is the state in which a tower turns by itself, so the facing has to be
                 // checked there as well.
                 for (int i = 0; i < 40; ++i) tower->update(FightModel::kStateIdle, 0.5f);
                 EXPECT_EQ(turret->turnAngle, facing) << status;
             }
         }},
        {"a target leaving the range loses the fire mark and the control-fire mark goes",
         [&] {
             AgentObject* tower = building("Tower", 10, 10);
             AgentObject* walker = unit("Infantry", 14, 11);
             // controlFire takes a scene point, hence the conversion from the walker's cell
             // position.
             AgentRegistry::instance().controlFire(cellToScene(walker->position.x, walker->position.y));
             ASSERT_EQ(aim(tower).target(), walker);
             EXPECT_EQ(walker->fireCount, 1);
             EXPECT_TRUE(tower->markerFlags & AgentObject::kControlFireMark);
             EXPECT_THAT(views(), Contains("animate Tower ctlfire"));
             // This is 12.5 cells from the tower's edge at x 13; a single update must then clear
             // target, count and mark together.
             standAt(walker, 25.5f, 11.5f);
             tower->update(FightModel::kStateRunning, kAimTick);
             EXPECT_EQ(aim(tower).target(), nullptr);
             EXPECT_EQ(walker->fireCount, 0);
             EXPECT_FALSE(tower->markerFlags & AgentObject::kControlFireMark);
             EXPECT_THAT(views(), Contains("stopAnimation Tower ctlfire"));
         }},
        {"the building fire effect is attached once, never to soldiers",
         [&] {
             AgentObject* store = building("CrystalStorage", 10, 10);
             AgentObject* tower = building("Tower", 20, 10);
             AgentObject* first = unit("Infantry", 13, 11);
             AgentObject* second = unit("Infantry", 13, 12);
             // Empties the log, so that only calls made by the setTarget lines below are counted.
             calls();
             aim(first).setTarget(store);
             aim(second).setTarget(store);
             aim(tower).setTarget(first);
             const std::vector<std::string> made = calls();
             EXPECT_EQ(countOf(made, "attachFireAtBuilding CrystalStorage"), 1u);
             EXPECT_EQ(countOf(made, "attachFireAtBuilding Infantry"), 0u);
             EXPECT_EQ(store->fireCount, 2);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A failed ASSERT leaves only the row's lambda, so the restart below still runs and the
        // next row starts afresh.
        row.check();
        restartBattle();
        calls();
        views();
    }
}

// Idle turns are 20 degrees either way, between 0 and 360, and never drawn while a
// battle runs.
TEST_F(TargetingTest, IdleTurnsStepTwentyDegreesAndWrap) {
    std::srand(7);
    auto* tower = static_cast<TowerAgent*>(building("Tower", 10, 10));
    tower->turnAngle = 350.0f;
    int turns = 0;
    // The cap ends the loop if the tower stops turning; the count after it then fails.
    for (int i = 0; i < 2000 && turns < 12; ++i) {
        const float before = tower->turnAngle;
        tower->update(FightModel::kStateIdle, 0.25f);
        if (tower->turnAngle == before) continue;
        ++turns;
        // Brings the step into 0 to 360 across the wrap: 350 to 10 gives 380, so 20, and 350 to
        // 330 gives 700, so 340, a turn of 20 the other way.
        const float step = std::fmod(tower->turnAngle - before + 720.0f, 360.0f);
        EXPECT_TRUE(step == 20.0f || step == 340.0f) << before << " -> " << tower->turnAngle;
        EXPECT_GE(tower->turnAngle, 0.0f);
        EXPECT_LE(tower->turnAngle, 360.0f);
    }
    EXPECT_EQ(turns, 12);
    std::srand(7);
    // The first number after seed 7. Seeding again and running the battle must leave that same
    // number next; a single draw in between would move the sequence on.
    const int drawn = std::rand();
    std::srand(7);
    const float facing = tower->turnAngle;
    for (int i = 0; i < 200; ++i) tower->update(FightModel::kStateRunning, 0.25f);
    EXPECT_EQ(tower->turnAngle, facing);
    EXPECT_EQ(std::rand(), drawn) << "a running battle draws nothing";
}

}  // namespace
