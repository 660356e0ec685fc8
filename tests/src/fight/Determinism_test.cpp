#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "src/app/ScriptedBattle.h"
#include "src/fight/FightDigest.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;

// The fixture base: the town hall, two defences, a store, a worker hut, a row of moat
// pieces, a trap and an air ship stored in the base (tag 9191); walkers, a flyer and
// the healer dropped at set times.
class ReplayTest : public FightTest {
protected:
    std::vector<uint64_t> run(ScriptedBattle& battle, uint64_t period) {
        std::vector<uint64_t> digests;
        FightModel::instance().setTickEndHook([&digests] { digests.push_back(fightDigest()); });
        battle.start();
        while (battle.tick(period)) {
        }
        FightModel::instance().setTickEndHook(nullptr);
        return digests;
    }

    ScriptedBattle battle_{[this](const std::string& name) { return record(name.c_str()); },
                           {{"TownHall", 20, 20},
                            {"Tower", 10, 24},
                            {"Cannon", 28, 12},
                            {"CrystalStorage", 14, 12},
                            {"WorkerHut", 26, 26},
                            {"Moat", 8, 31},
                            {"Moat", 9, 31, 1},
                            {"Moat", 10, 31, 2},
                            {"Moat", 11, 31},
                            {"OilTrap", 30, 30},
                            {"AirShip", 5, 35, 0, kStoredTroopMark}},
                           {{60, "Infantry", 2, 2},
                            {120, "Infantry", 37, 3},
                            {300, "Griffin", 3, 37},
                            {360, "Oracle", 3, 3},
                            {600, "Archers", 37, 37},
                            {900, "BountyHunter", 20, 2, 0}},
                           3000};
};

TEST_F(ReplayTest, TheSameBattleGivesTheSameDigestsEveryTick) {
    const std::vector<uint64_t> first = run(battle_, 50);
    ASSERT_TRUE(battle_.over());
    EXPECT_LT(battle_.ticks(), 3000u) << "the battle came to its end";
    EXPECT_GT(FightResult::instance().destroyedBuildings, 0);
    EXPECT_GT(std::set<uint64_t>(first.begin(), first.end()).size(), first.size() / 2) << "the state moves";

    // Again after the scene's reset: the registration numbers start over (the town
    // hall, placed first, is held by the registry even once its ruin let it go), and a
    // tick of the loop at 60 ms simulates what one at 50 did.
    const std::vector<uint64_t> second = run(battle_, 60);
    ASSERT_NE(AgentRegistry::instance().townHall(), nullptr);
    EXPECT_EQ(AgentRegistry::instance().townHall()->registration, 0);
    const std::vector<uint64_t> third = run(battle_, 50);
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, first);
}

}  // namespace
