/*
 * Plays small battles by placing buildings and units, killing them and checking what the shared
 * FightResult has tallied. Deaths reach the tallies without a call from the test, while spells are
 * added by hand. FightResult and FightModel are single instances, so each test sets the model
 * running before its first death; deaths outside a battle leave the tallies alone. Screen keeps
 * every report as text, which lets one check cover both the order and the number of reports.
 */
#include "src/fight/FightResult.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;
using fighttest::id;
using ::testing::ElementsAre;

struct Screen : FightResultListener {
    void onFightResultChanged(int32_t stars, float percentage) override {
        // The cast drops the fraction: 1000 of 2100 hit points is 47.6 %, noted as 47.
        told.push_back(std::to_string(stars) + " " + std::to_string(int(percentage)));
    }
    std::vector<std::string> told;
};

TEST_F(FightTest, StarsComeFromTheTownHallHalfTheHitPointsAndTheLastCountedAgent) {
    FightModel::instance().setState(FightModel::kStateRunning);
    Screen screen;
    FightResult& result = FightResult::instance();
    result.setListener(&screen);
    AgentObject* hall = building("TownHall", 2, 2);        // 1000
    AgentObject* tower = building("Tower", 10, 2);         // 400
    AgentObject* store = building("CrystalStorage", 16, 2); // 500
    AgentObject* hut = building("WorkerHut", 22, 2);       // 200
    AgentObject* trap = building("OilTrap", 26, 2);
    tower->visible = 0;
    EXPECT_EQ(result.buildingsTotal, 4);
    EXPECT_FLOAT_EQ(result.totalHitPoints, 2100.0f);
    calls();

    hall->die();   // 47 %
    store->die();  // 71 %: the half star, and hidden towers show
    EXPECT_EQ(tower->visible, 1);
    tower->die();  // 90 %: no second half star
    // A trap adds to destroyedCount but not to buildingsTotal or the hit points, so the fourth
    // death meets the total of four while the percentage stays at 90.
    trap->die();   // the fourth agent counted: three stars, the hut still standing
    hut->die();
    EXPECT_THAT(screen.told, ElementsAre("1 47", "2 71", "2 90", "3 90", "3 100"));
    EXPECT_EQ(result.destroyedBuildings, 4);
    EXPECT_EQ(result.destroyedCount, 5);
    EXPECT_EQ(calls().size(), 5u) << "the scripts hear of every destroyed agent";
}

TEST_F(FightTest, StarsNeverPassThree) {
    FightModel::instance().setState(FightModel::kStateRunning);
    AgentObject* hall = building("TownHall", 2, 2);
    AgentObject* store = building("CrystalStorage", 16, 2);
    building("OilTrap", 26, 2)->die();
    // buildingsTotal is 2 here, and the trap and the store reach it together; the star for the
    // town hall must then not make a fourth.
    store->die();  // both counted agents down: three stars before the town hall falls
    EXPECT_EQ(FightResult::instance().stars, 3);
    hall->die();
    EXPECT_EQ(FightResult::instance().stars, 3);
}

TEST_F(FightTest, WithoutBuildingsTheDestructionIsZero) {
    FightModel::instance().setState(FightModel::kStateRunning);
    Screen screen;
    FightResult::instance().setListener(&screen);
    // A trap brings no hit points to the total, so there is nothing to divide by; the death is
    // still reported once.
    building("OilTrap", 26, 2)->die();
    EXPECT_THAT(screen.told, ElementsAre("0 0"));
    EXPECT_EQ(FightResult::instance().halfStarGiven, 0);
}

TEST_F(FightTest, UnitsAndSpellsAreCountedByTypeAndLevel) {
    FightResult& result = FightResult::instance();
    FightModel::instance().setState(FightModel::kStateRunning);
    AgentObject* first = unit("Infantry", 5, 5, 1, 0);
    unit("Infantry", 5, 5, 1, 1);
    // The last argument, 12, marks a guild unit, which adds to count and dead as well as to
    // fromGuild and deadFromGuild.
    AgentObject* guild = unit("Infantry", 5, 5, 1, 1, 12);
    unit("AirShip", 5, 5, 1)->die();
    AgentObject* guard = unit("Infantry", 5, 5, 2, 0);
    first->die();
    guild->die();
    guard->die();
    result.addSpell(id("HealingSpell"), 2, 1);
    result.addSpell(id("HealingSpell"), 2, 1);

    const auto& infantry = result.attackers.at(id("Infantry"));
    ASSERT_EQ(infantry.size(), 2u);
    EXPECT_EQ(infantry[0].count, 1);
    EXPECT_EQ(infantry[0].dead, 1);
    EXPECT_EQ(infantry[1].count, 2);
    EXPECT_EQ(infantry[1].fromGuild, 1);
    EXPECT_EQ(infantry[1].dead, 1);
    EXPECT_EQ(infantry[1].deadFromGuild, 1);
    EXPECT_EQ(result.attackers.count(id("AirShip")), 0u) << "air ships never count";
    // The three infantry of side 1; the two spells have an entry of their own but enter neither
    // total.
    EXPECT_EQ(result.attackersTotal, 3);
    EXPECT_EQ(result.attackersDead, 2);
    EXPECT_EQ(result.defenders.at(id("Infantry")).front().dead, 1);
    const auto& heal = result.attackers.at(id("HealingSpell")).front();
    EXPECT_EQ(heal.count, 2);
    EXPECT_EQ(heal.dead, 2) << "a spell is used at once";

    // At home and in viewing scenes deaths are not counted.
    FightModel::instance().setState(FightModel::kStateIdle);
    unit("Infantry", 5, 5, 1, 0)->die();
    EXPECT_EQ(result.attackersDead, 2);
}

}  // namespace
