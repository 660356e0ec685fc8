#include "src/fight/obj/buffs/BuffBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "tests/src/fight/FightFixture.h"

namespace {


constexpr float kSpellTick = 0.06f;

// The spells are cast straight on the manager and only the manager ticks, so the
// agents stand still and nothing else touches their hit points.
class BuffTest : public fighttest::RunningFightTest {
protected:
    void cast(const char* spell, int32_t side, float x, float y) {
        SpellEffectMgr::instance().useSpell(fighttest::id(spell), record(spell), 0, side, 1, x, y);
    }
    static void tickSpells(int n = 1) {
        for (int i = 0; i < n; ++i) SpellEffectMgr::instance().update(kSpellTick);
    }
    static size_t liveBuffCount() { return SpellEffectMgr::instance().liveBuffs().size(); }
};

// "Duration" 5000, "AttackSpeed" 1000, "TotalValue" 100: five steps of 20, one a second.
// An air ship is neither healed nor shows the effect.
TEST_F(BuffTest, AHealStepsOnceASecond) {
    AgentObject* giant = unit("Giant", 10, 10);
    AgentObject* ship = unit("AirShip", 12, 10);
    giant->hp = 100.0f;
    ship->hp = 100.0f;
    cast("HealingSpell", 1, 10.5f, 10.5f);
    std::vector<int> stepTicks;
    float last = giant->hp;
    for (int tick = 1; tick <= 120; ++tick) {
        tickSpells();
        if (giant->hp != last) {
            EXPECT_FLOAT_EQ(giant->hp - last, 20.0f) << "tick " << tick;
            stepTicks.push_back(tick);
            last = giant->hp;
        }
    }
    EXPECT_THAT(stepTicks, ::testing::ElementsAre(17, 34, 50, 67, 84));
    EXPECT_FLOAT_EQ(giant->hp, 200.0f);
    EXPECT_FLOAT_EQ(ship->hp, 100.0f);
    EXPECT_EQ(ship->healShown, 0);
    EXPECT_EQ(liveBuffCount(), 0u);
}

// A fire ball does nothing for its first 3 s, then three steps of 30 (twice that on
// buildings); air ships of the attacker are never burnt by a defender's fire.
TEST_F(BuffTest, FireWaitsThreeSecondsThenBurns) {
    AgentObject* store = building("CrystalStorage", 10, 10);
    cast("FireBallSpell", 1, 11.5f, 11.5f);
    tickSpells(50);
    EXPECT_FLOAT_EQ(store->hp, 500.0f) << "3 s of nothing";
    tickSpells(70);
    EXPECT_FLOAT_EQ(store->hp, 500.0f - 3.0f * 60.0f);
    EXPECT_EQ(liveBuffCount(), 0u);

    AgentObject* ship = unit("AirShip", 20, 20);
    AgentObject* walker = unit("Infantry", 22, 20);
    cast("FireBallSpell", 2, 21.0f, 20.5f);
    tickSpells(120);
    EXPECT_FLOAT_EQ(ship->hp, 400.0f);
    EXPECT_FLOAT_EQ(walker->hp, 10.0f);
}

// The defender's strengthen raises what stands within 3 cells once a second and lowers
// exactly what it raised when it ends, never to 0; another strengthen's agents stay.
TEST_F(BuffTest, StrengthenRaisesAndRestoresOnlyWhatItRaised) {
    AgentObject* hall = building("TownHall", 10, 10);   // centre (12, 12), 1000
    AgentObject* store = building("CrystalStorage", 20, 10);  // centre (21.5, 11.5), 500
    cast("StrengthenSpell", 2, 12.0f, 12.0f);
    tickSpells(17);
    EXPECT_EQ(hall->maxHp, 1500);
    EXPECT_FLOAT_EQ(hall->hp, 1500.0f);
    EXPECT_EQ(store->maxHp, 500) << "out of the area";

    tickSpells(8);
    cast("StrengthenSpell", 2, 21.5f, 11.5f);
    tickSpells(17);
    EXPECT_EQ(store->maxHp, 750);
    EXPECT_EQ(hall->maxHp, 1500);
    hall->hp = 300.0f;
    // The first ends at 4 s: the hall comes down, at 1 hit point rather than 0.
    tickSpells(30);
    EXPECT_EQ(hall->maxHp, 1000);
    EXPECT_FLOAT_EQ(hall->hp, 1.0f);
    EXPECT_EQ(hall->dead, 0);
    EXPECT_EQ(store->maxHp, 750) << "raised by the other";
    EXPECT_FLOAT_EQ(store->hp, 750.0f);
    tickSpells(40);
    EXPECT_EQ(store->maxHp, 500);
    EXPECT_FLOAT_EQ(store->hp, 500.0f);
    EXPECT_EQ(hall->maxHp, 1000) << "lowered once";
    EXPECT_FLOAT_EQ(hall->hp, 1.0f);
    EXPECT_EQ(liveBuffCount(), 0u);
}

// A unit dropped while the berserk runs is boosted on the next tick; speed and damage
// come back at the end.
TEST_F(BuffTest, BerserkBoostsLateDropsAndGivesBack) {
    AgentObject* early = unit("Infantry", 10, 10);
    cast("BerserkSpell", 1, 10.5f, 10.5f);
    tickSpells();
    EXPECT_FLOAT_EQ(early->speed, 4.0f);
    AgentObject* late = unit("Infantry", 30, 30);
    EXPECT_FLOAT_EQ(late->speed, 2.0f);
    tickSpells();
    EXPECT_FLOAT_EQ(late->speed, 4.0f);
    EXPECT_FLOAT_EQ(late->getTargetingSystem()->damage, 30.0f);
    EXPECT_EQ(late->getTargetingSystem()->berserk, 1);
    tickSpells(40);
    for (AgentObject* u : {early, late}) {
        EXPECT_FLOAT_EQ(u->speed, 2.0f);
        EXPECT_FLOAT_EQ(u->getTargetingSystem()->damage, 20.0f);
        EXPECT_EQ(u->getTargetingSystem()->berserk, 0);
    }
}

// Records whose steps would come to none still give one, at the end, and nothing
// becomes NaN or infinite; a finished buff's update does nothing.
TEST_F(BuffTest, OddStepRecordsGiveOneStepAndFinishedBuffsRest) {
    // Heals of 100 in all: 500 ms every 1000, and 2000 ms every 0.
    for (const char* table : {"BriefHeal", "SteplessHeal"}) {
        SCOPED_TRACE(table);
        AgentObject* giant = unit("Giant", 10, 10);
        giant->hp = 100.0f;
        std::unique_ptr<BuffBase> heal =
            BuffBase::make(fighttest::id("HealingSpell"), record(table), 0, 1, 10.5f, 10.5f);
        ASSERT_NE(heal, nullptr);
        EXPECT_EQ(heal->ticks, 1);
        for (int i = 0; i < 100 && !heal->isFinished(); ++i) heal->update(kSpellTick);
        EXPECT_TRUE(heal->isFinished());
        EXPECT_TRUE(std::isfinite(giant->hp));
        EXPECT_FLOAT_EQ(giant->hp, 200.0f) << "the one step of the whole";
        heal->update(5.0f);
        EXPECT_FLOAT_EQ(giant->hp, 200.0f) << "finished: no more steps";
        restartBattle();
    }
}

}  // namespace
