#include "src/fight/obj/traps/TrapAgent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/traps/BombTrap.h"
#include "src/fight/obj/traps/DeliverTrap.h"
#include "src/fight/obj/traps/SkyBomb.h"
#include "src/world/WorldConstants.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using ::testing::Contains;

// Walkers stand beside the town hall (4..7, 4..7) hitting it, so that they stay on the
// cells the test puts them on while the traps act.
class TrapTest : public fighttest::RunningFightTest {
protected:
    void SetUp() override {
        RunningFightTest::SetUp();
        hall_ = building("TownHall", 4, 4);
        hall_->hp = 1e6f;
    }
    static void tickFight(int n = 1) {
        for (int i = 0; i < n; ++i) FightModel::instance().onTimer(60);
    }
    static bool registered(int32_t x, int32_t y, int32_t serial) {
        const SCellInfo* c = MapGrid::instance().cellAt(x, y);
        return c && c->trapRanges.count(serial) != 0;
    }
    // Walkers that stand on the cells given, hitting the town hall beside them: dropped
    // far off, one tick to take their move bodies, then put there and held.
    std::vector<AgentObject*> walkersAt(const std::vector<std::pair<const char*, XPoint<int>>>& drops) {
        std::vector<AgentObject*> made;
        for (size_t i = 0; i < drops.size(); ++i) made.push_back(unit(drops[i].first, 30, 20 + int32_t(i) % 15));
        tickFight();
        for (size_t i = 0; i < drops.size(); ++i) {
            made[i]->position = {float(drops[i].second.x) + 0.5f, float(drops[i].second.y) + 0.5f};
            made[i]->updateCell();
            asSoldier(made[i])->deactivate();
        }
        return made;
    }
    size_t triggers(const std::string& trap) {
        const std::vector<std::string> made = calls();
        return static_cast<size_t>(std::count(made.begin(), made.end(), "triggerTrap " + trap));
    }

    AgentObject* hall_ = nullptr;
};

TEST_F(TrapTest, ABombRegistersItsTriggerSquare) {
    auto* bomb = static_cast<BombTrap*>(building("ExplosiveElf", 0, 0));
    unit("Infantry", 30, 30);  // traps act while there are attackers
    tickFight();
    for (int32_t x = 0; x <= 4; ++x) {
        for (int32_t y = 0; y <= 4; ++y) {
            EXPECT_EQ(registered(x, y, bomb->bombSerial), x <= 2 && y <= 2) << x << ", " << y;
        }
    }
}

// Entering the square lights the fuse (0.5 s); the tick after the explosion every walker
// in the damage square takes the damage once; the trap goes on the update after; a
// removed bomb is never set off again, though its outer trigger ring stays registered.
TEST_F(TrapTest, ABombGoesOffOnceForEveryoneInItsSquare) {
    auto* bomb = static_cast<BombTrap*>(building("ExplosiveElf", 2, 4));  // squares 1..4 x 3..6
    bomb->triggerRadius = 2;                                               // trigger 0..5 x 2..7
    const std::vector<AgentObject*> walkers =
        walkersAt({{"Infantry", {3, 5}}, {"Infantry", {3, 4}}, {"Infantry", {3, 8}}});
    AgentObject* inside[] = {walkers[0], walkers[1]};
    AgentObject* outside = walkers[2];
    EXPECT_EQ(bomb->activated, 0) << "its ranges were set after the walkers' cells were read";
    tickFight();
    EXPECT_EQ(bomb->activated, 1);
    EXPECT_EQ(triggers("ExplosiveElf"), 1u);
    int exploded = 0;
    for (int tick = 3; tick < 40 && !bomb->removed; ++tick) {
        tickFight();
        if (bomb->exploded && !exploded) exploded = tick;
    }
    EXPECT_GT(exploded, 0);
    EXPECT_EQ(bomb->removed, 1);
    for (AgentObject* w : inside) EXPECT_FLOAT_EQ(w->hp, 50.0f);
    EXPECT_FLOAT_EQ(outside->hp, 100.0f);
    EXPECT_TRUE(registered(0, 7, bomb->bombSerial)) << "the outer ring keeps its entries";
    EXPECT_FALSE(registered(2, 5, bomb->bombSerial));

    // A walker on the outer ring later: the removed bomb stays quiet.
    AgentObject* late = walkersAt({{"Infantry", {3, 7}}})[0];
    tickFight(30);
    EXPECT_EQ(bomb->activated, 0);
    EXPECT_FLOAT_EQ(late->hp, 100.0f);
    for (AgentObject* w : inside) EXPECT_FLOAT_EQ(w->hp, 50.0f) << "exploded once";
    EXPECT_EQ(triggers("ExplosiveElf"), 0u);
}

TEST_F(TrapTest, AnUnarmedTrapIsNeverSetOff) {
    auto* bomb = static_cast<BombTrap*>(building("ExplosiveElf", 2, 4));
    bomb->hold = 0;
    AgentObject* walker = walkersAt({{"Infantry", {3, 5}}})[0];
    tickFight(30);
    EXPECT_EQ(bomb->activated, 0);
    EXPECT_EQ(bomb->exploded, 0);
    EXPECT_FLOAT_EQ(walker->hp, 100.0f);
    EXPECT_EQ(triggers("ExplosiveElf"), 0u);
}

// 10 a second for its 2 seconds, to a walker within a cell of it.
TEST_F(TrapTest, OilBurnsUntilItsTimeIsOver) {
    AgentObject* oil = building("OilTrap", 3, 5);
    AgentObject* walker = walkersAt({{"Infantry", {3, 5}}})[0];
    tickFight(60);
    EXPECT_EQ(asTrap(oil)->removed, 1);
    EXPECT_NEAR(walker->hp, 80.0f, 0.6f + 1e-3f);
    const float after = walker->hp;
    tickFight(20);
    EXPECT_FLOAT_EQ(walker->hp, after) << "spent oil burns no more";
    EXPECT_EQ(triggers("OilTrap"), 1u);
}

// Capacity 10 (its "Damage"): the walkers on its cell in list order while they come to
// less than 16 in all, smallest first from 16; never one of housing 16.
TEST_F(TrapTest, ATeleportTakesWhatFitsItsCapacity) {
    struct Row {
        const char* what;
        std::vector<const char*> walkers;
        std::vector<bool> taken;
    } rows[] = {
        {"in list order",
         {"Knight", "Knight", "Knight", "Knight", "Infantry", "Knight", "Infantry"},
         {true, true, true, true, true, false, true}},
        {"smallest first once they come to 16", {"Giant", "Knight", "Infantry"}, {false, true, true}},
        {"never one of 16", {"Giant"}, {false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto* trap = static_cast<DeliverTrap*>(building("TransferMatrix", 3, 5));
        std::vector<std::pair<const char*, XPoint<int>>> drops;
        for (const char* name : row.walkers) drops.push_back({name, {3, 5}});
        const std::vector<AgentObject*> walkers = walkersAt(drops);
        for (int i = 0; i < 30 && !trap->removed; ++i) tickFight();
        EXPECT_EQ(trap->removed, 1);
        for (size_t i = 0; i < walkers.size(); ++i) EXPECT_EQ(walkers[i]->dead != 0, bool(row.taken[i])) << i;
        EXPECT_EQ(triggers("TransferMatrix"), 1u);
        restartBattle();
        hall_ = building("TownHall", 4, 4);
        hall_->hp = 1e6f;
    }
}

// The pillar strikes every flier within its damage radius (2) once a flier came within
// its trigger radius (3); the missile only the fliers holding its serial; each once.
TEST_F(TrapTest, SkyTrapsStrikeFliersOnce) {
    auto* pillar = static_cast<SkyBomb*>(building("LightPillar", 20, 20));
    AgentObject* near = unit("Griffin", 8, 5);
    AgentObject* walker = unit("Infantry", 3, 5);
    near->position = {21.5f, 20.5f};
    near->updateCell();
    AgentObject* wide = unit("Griffin", 8, 6);
    wide->position = {20.5f, 23.0f};  // 2.5: inside the trigger radius, outside the blast
    wide->updateCell();
    walker->position = {20.5f, 21.0f};
    walker->updateCell();
    for (int i = 0; i < 20; ++i) {
        tickFight();
        near->position = {21.5f, 20.5f};
        wide->position = {20.5f, 23.0f};
    }
    EXPECT_EQ(pillar->removed, 1);
    EXPECT_FLOAT_EQ(near->hp, 140.0f);
    EXPECT_FLOAT_EQ(wide->hp, 200.0f);
    EXPECT_FLOAT_EQ(walker->hp, 100.0f) << "walkers are out of its reach";
    EXPECT_EQ(triggers("LightPillar"), 0u) << "sky traps tell nothing";

    auto* missile = static_cast<SkyBomb*>(building("MagicMissile", 30, 30));
    AgentObject* flier = unit("Griffin", 30, 28);
    for (int i = 0; i < 20; ++i) {
        tickFight();
        flier->position = {30.5f, 28.5f};
    }
    EXPECT_EQ(missile->removed, 1);
    ASSERT_NE(asSoldier(flier), nullptr);
    EXPECT_TRUE(asSoldier(flier)->hasTrapKey(missile->serial));
    EXPECT_FLOAT_EQ(flier->hp, 120.0f);
    EXPECT_FLOAT_EQ(near->hp, 140.0f) << "without its serial";
}

TEST_F(TrapTest, TrapsShowAtHomeAndHideInBattleUnlessDestroyed) {
    AgentObject* bomb = building("ExplosiveElf", 10, 10);
    AgentObject* ruin = building("OilTrap", 12, 10);
    ruin->gameObject->setStatus(STATUS_DESTROYED);
    views();
    FightModel::instance().setState(FightModel::kStateIdle);
    EXPECT_THAT(views(), ::testing::IsSupersetOf({"visible ExplosiveElf 1", "visible OilTrap 1"}));
    FightModel::instance().setState(FightModel::kStateRunning);
    const std::vector<std::string> shown = views();
    EXPECT_THAT(shown, Contains("visible ExplosiveElf 0"));
    EXPECT_THAT(shown, ::testing::Not(Contains("visible OilTrap 0")));
    (void)bomb;
}

}  // namespace
