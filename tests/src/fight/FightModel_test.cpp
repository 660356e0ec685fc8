/*
 * Checks the order and the time step in which one fight tick reaches its parts. Small probes stand
 * in for the effects, the move groups, the agents, the bullets and the tick listeners; each adds a
 * line to one shared log string when the tick calls it, and a test compares that string whole. A
 * probe's line therefore proves that its part ran, its place shows when, and its numbers show the
 * step and the video clock it saw. The fixture must empty the log and install the effects probe
 * after the shared battle setup, and take the probe out before the teardown. Later tests cover the
 * end of a battle, the moat spell's timers and the hold on the effects' own timer.
 */
#include "src/fight/FightModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Kestrel/src/scene/EffectMan.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/buffs/BuffBase.h"
#include "src/fight/obj/bullets/BulletBase.h"
#include "src/fight/obj/movement/MoveBodyBase.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What each part of a tick was given, in the order the tick reached them.
std::string probeLog;

// The separator goes in front of each entry but the first, so the log has no trailing comma and
// can be compared with a plain literal such as "effects 60 at 0, first 60, third 60".
void note(const std::string& what) {
    if (!probeLog.empty()) probeLog += ", ";
    probeLog += what;
}

// Read at the moment of the call, so two parts of one tick can log different clocks: that is how
// the tests see where in the tick the clock moves.
std::string clockNow() { return std::to_string(VideoMgr::instance().clock); }

struct EffectsProbe : kestrel::ITimerCallBack {
    bool onTimer(uint64_t ms) override {
        note("effects " + std::to_string(ms) + " at " + clockNow());
        return true;
    }
};

struct ListenerProbe : kestrel::ITimerCallBack {
    explicit ListenerProbe(std::string name) : name(std::move(name)) {}
    bool onTimer(uint64_t ms) override {
        note(name + " " + std::to_string(ms));
        // The removal happens while the model is still going through its listeners, after this one
        // has logged its line. The target may be this listener itself; null removes nothing.
        if (removes) FightModel::instance().removeTickListener(removes);
        return true;
    }
    std::string name;
    kestrel::ITimerCallBack* removes = nullptr;
};

struct AgentProbe : AgentObject {
    void update(int32_t state, float dt) override {
        // Cutting the text to four characters drops digits without rounding: 0.060000 becomes
        // "0.06". The base update is not called, so the probe logs and does nothing else.
        note(name + " " + std::to_string(state) + " " + std::to_string(dt).substr(0, 4) + " at " + clockNow());
    }
    std::string name;
};

// Marks the moment the move groups run. It logs the fixed word "groups" and not its agent's name,
// since the agent has its own line from the registry later in the tick.
struct BodyProbe : MoveBodyBase {
    explicit BodyProbe(AgentObject* agent) : MoveBodyBase(agent, MoveBodyGroups::Kind::Army) {}
    void update(int32_t state, float dt) override {
        note("groups " + std::to_string(state) + " " + std::to_string(dt).substr(0, 4) + " at " + clockNow());
    }
};

struct BulletProbe : BulletBase {
    explicit BulletProbe(AgentObject* shooter) : BulletBase(shooter, nullptr, BulletData{}) {}
    void update(float dt) override { note("bullets " + std::to_string(dt).substr(0, 4)); }
};

class FightLoopTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        // The log is a global of this file, so without this it would still hold the previous
        // test's lines.
        probeLog.clear();
        FightModel::instance().setEffectTicker(&effects_);
    }
    void TearDown() override {
        // The model was given the address of a fixture member, which must be withdrawn before the
        // fixture is destroyed.
        FightModel::instance().setEffectTicker(nullptr);
        FightTest::TearDown();
    }

    // A probe agent of the kind and side, registered.
    AgentProbe* probe(const char* name, int32_t kind, int32_t side) {
        kestrel::ref_ptr<AgentProbe> agent = AgentObject::create<AgentProbe>();
        agent->name = name;
        agent->kind = kind;
        agent->side = side;
        // The local reference ends with this function, so the returned pointer is valid only while
        // the registry keeps the agent.
        AgentRegistry::instance().add(agent.get());
        return agent.get();
    }

    EffectsProbe effects_;
};

TEST_F(FightLoopTest, ATickRunsItsPartsInOrder) {
    FightModel& fight = FightModel::instance();
    fight.setState(FightModel::kStateRunning);
    AgentProbe* attacker = probe("registry", 1, 1);
    // The name is just the label in the log, so replacing it after registration changes the
    // expected text and nothing else.
    probe("target", 4, 2)->name = "building";
    kestrel::ref_ptr<BodyProbe> body = MoveBodyBase::create<BodyProbe>(attacker);
    fight.bullets().add(new BulletProbe(attacker));
    ListenerProbe listener("listener");
    fight.addTickListener(&listener);
    // Were the second call to count, "listener 60" would appear twice in each log below.
    fight.addTickListener(&listener);
    EXPECT_EQ(fight.tickListenerCount(), 1u) << "added once";

    // With a listener every tick is one 60 ms step of the video clock, at any period.
    for (uint64_t period : {50u, 60u, 16u}) {
        probeLog.clear();
        // Taken before the tick because the effects run before the clock moves: in the first round
        // they log 0, while the groups and agents after them log 60.
        const int32_t before = VideoMgr::instance().clock;
        fight.onTimer(period);
        EXPECT_EQ(VideoMgr::instance().clock, before + 60) << period;
        const std::string at = std::to_string(before + 60);
        EXPECT_EQ(probeLog, "effects 60 at " + std::to_string(before) + ", groups 3 0.06 at " + at +
                                ", registry 3 0.06 at " + at + ", building 3 0.06 at " + at +
                                ", bullets 0.06, listener 60")
            << period;
    }

    // Without one the tick simulates what it is given and the clock stands.
    fight.removeTickListener(&listener);
    probeLog.clear();
    fight.onTimer(50);
    // The three ticks above took the clock from 0 to 180; this 50 ms tick adds nothing to it.
    EXPECT_EQ(VideoMgr::instance().clock, 180);
    EXPECT_EQ(probeLog, "effects 50 at 180, groups 3 0.05 at 180, registry 3 0.05 at 180, building 3 0.05 at 180, "
                        "bullets 0.05");
}

TEST_F(FightLoopTest, AListenerRemovedDuringATickIsNotCalled) {
    FightModel& fight = FightModel::instance();
    ListenerProbe first("first");
    ListenerProbe second("second");
    ListenerProbe third("third");
    first.removes = &second;
    third.removes = &third;
    for (ListenerProbe* l : {&first, &second, &third}) fight.addTickListener(l);
    fight.onTimer(60);
    // The second listener was registered when the tick began, yet has no line. The third logs
    // first and then removes itself, which leaves one of the three.
    EXPECT_EQ(probeLog, "effects 60 at 0, first 60, third 60");
    EXPECT_EQ(fight.tickListenerCount(), 1u);
}

TEST_F(FightLoopTest, OnceTheBattleIsOverOnlyTheUnitsTurnIdleOnce) {
    FightModel& fight = FightModel::instance();
    fight.setState(FightModel::kStateRunning);
    AgentObject* raider = unit("Infantry", 10, 10);
    AgentObject* guard = unit("Infantry", 20, 20, 2);
    // Different angles tell the two units apart in the recorded calls: 90 gives "idle 8" and 200
    // gives "idle 6".
    raider->angle = 90.0f;
    guard->angle = 200.0f;
    building("TownHall", 30, 30);
    ListenerProbe listener("listener");
    fight.addTickListener(&listener);
    fight.setState(FightModel::kStateOver);
    // Empties the record of what placing the objects caused, so that the calls read after the
    // ticks come from the ticks alone.
    views();
    const XPoint<float> where = raider->position;
    for (int i = 0; i < 3; ++i) fight.onTimer(60);
    EXPECT_THAT(views(), ElementsAre("action Infantry idle 8 loop 1", "action Infantry idle 6 loop 1"));
    EXPECT_EQ(probeLog, "effects 60 at 0, effects 60 at 0, effects 60 at 0") << "nothing else, the clock stands";
    EXPECT_EQ(raider->position, where);
}

TEST_F(FightLoopTest, WithoutAttackingUnitsOnlyTowersMoatsBuffsAndVillagersTick) {
    FightModel& fight = FightModel::instance();
    fight.setState(FightModel::kStateRunning);
    // The "attacker" of kind 0 on side 1 does not count as an attacking unit: it gets no line in
    // either tick below and does not bring the others in. The kind 1 raider added later does.
    for (auto [name, kind, side] : {std::tuple{"defender", 1, 2}, {"building", 3, 2}, {"tower", 2, 2},
                                    {"villager", 13, 2}, {"attacker", 0, 1}}) {
        probe(name, kind, side);
    }
    kestrel::ref_ptr<AgentProbe> trap = AgentObject::create<AgentProbe>();
    trap->name = "trap";
    trap->kind = 6;
    AgentRegistry::instance().addTrap(trap.get());
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    // Moats and buffs have no probe here. A cooldown and a healing spell are started instead, and
    // their elapsed times of 0.05 show that the 50 ms tick reached them.
    moats.freezeCooling = 1;
    SpellEffectMgr::instance().useSpell(fighttest::id("HealingSpell"), record("HealingSpell"), 0, 1, 1, 5, 5);
    fight.onTimer(50);
    EXPECT_EQ(probeLog, "effects 50 at 0, tower 3 0.05 at 0, villager 3 0.05 at 0");
    EXPECT_FLOAT_EQ(moats.freezeElapsed, 0.05f);
    EXPECT_FLOAT_EQ(SpellEffectMgr::instance().liveBuffs().begin()->second.buff->elapsed, 0.05f);

    // An attacking unit brings the traps, the defenders and the buildings in.
    probeLog.clear();
    probe("raider", 1, 1);
    fight.onTimer(50);
    // The order is not that of registration: the raider was added last and comes first, and the
    // trap runs before the defender.
    EXPECT_EQ(probeLog, "effects 50 at 0, raider 3 0.05 at 0, trap 3 0.05 at 0, defender 3 0.05 at 0, "
                        "building 3 0.05 at 0, tower 3 0.05 at 0, villager 3 0.05 at 0");
}

// The spell's level has no duration entry (the table has three levels, the spell runs
// at 6): it counts as 0 and the spell ends on the next tick.
TEST_F(FightLoopTest, AMoatSpellWithoutADurationEndsOnTheNextTick) {
    struct Buttons : MoatBtnListener {
        void progress(int32_t, int32_t, float, float) override {}
        void spellEnded() override { ++ended; }
        int ended = 0;
    } buttons;
    AgentRegistry::instance().setMoatBtnListener(&buttons);
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    ASSERT_EQ(moats.duration.size(), 3u);
    moats.running = 1;
    GameController::instance().setMoatSpellState(1);
    FightModel::instance().setState(FightModel::kStateRunning);
    // An arbitrary non-zero time under which the spell's end can be looked up. No tick listener is
    // registered, so the tick leaves the clock at 480.
    VideoMgr::instance().clock = 480;
    FightModel::instance().onTimer(50);
    EXPECT_EQ(buttons.ended, 1);
    EXPECT_THAT(calls(), ElementsAre("burnEnd", "freezeEnd"));
    EXPECT_EQ(moats.running, 0);
    EXPECT_EQ(GameController::instance().moatSpellState(), 0);
    EXPECT_FLOAT_EQ(AgentRegistry::instance().moatSpellTime(), 0.0f);
    EXPECT_EQ(VideoMgr::instance().moatSpells.find(480)->second, VideoMgr::kMoatSpellEnded);
    EXPECT_EQ(VideoMgr::instance().events.count(480), 1u);
}

TEST_F(FightLoopTest, CooldownsReportTheirProgressAndStartOver) {
    struct Buttons : MoatBtnListener {
        void progress(int32_t burn, int32_t freeze, float burnRatio, float freezeRatio) override {
            // The two cooling flags are written together as digits, so "10" means burn cooling and
            // freeze not.
            log += std::to_string(burn) + std::to_string(freeze) + " " + std::to_string(burnRatio).substr(0, 4) + " " +
                   std::to_string(freezeRatio).substr(0, 4) + "; ";
        }
        void spellEnded() override {}
        std::string log;
    } buttons;
    AgentRegistry::instance().setMoatBtnListener(&buttons);
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    ASSERT_FLOAT_EQ(moats.burnCooldown, 6.0f) << "AttackSpeedDecreasePercentage / 1000";
    ASSERT_FLOAT_EQ(moats.freezeCooldown, 5.0f) << "FrozenTime / 1000";
    moats.burnCooling = 1;
    // Calls the registry directly to choose the step. Against a cooldown of 6 the sums 2.5, 5 and
    // 7.5 give 0.41, 0.83 and, held at the limit, 1.00. The last report still shows the burn flag
    // as 1; the flag and the elapsed time are cleared after it.
    for (int i = 0; i < 3; ++i) AgentRegistry::instance().update(FightModel::kStateRunning, 2.5f);
    EXPECT_EQ(buttons.log, "10 0.41 0.00; 10 0.83 0.00; 10 1.00 0.00; ");
    EXPECT_EQ(moats.burnCooling, 0);
    EXPECT_FLOAT_EQ(moats.burnElapsed, 0.0f) << "ready for the next cooldown";

    // A new scene ends them: cooldowns, running spell and its time.
    moats.freezeCooling = 1;
    moats.running = 1;
    moats.total = 3.0f;
    FightModel::instance().reset();
    EXPECT_EQ(moats.freezeCooling, 0);
    EXPECT_EQ(moats.running, 0);
    EXPECT_FLOAT_EQ(moats.total, 0.0f);
    EXPECT_EQ(moats.duration.size(), 3u) << "the table stays";
}

}  // namespace

// While a battle runs the effects step only with its tick, so that a shot's effect lasts
// the same ticks in every replay; outside battles their own timer steps them again.
TEST_F(FightTest, ARunningBattleHoldsTheEffectsTimer) {
    kestrel::EffectMan& effects = *kestrel::EffectMan::instance();
    // Running comes twice, so the hold must be taken again after a release, and it is left once
    // through the over state and once straight to the cleaned-up one.
    for (const int32_t state : {FightModel::kStateIdle, FightModel::kStateViewing, FightModel::kStateRunning,
                                FightModel::kStateOver, FightModel::kStateRunning, FightModel::kStateCleanedUp}) {
        FightModel::instance().setState(state);
        EXPECT_EQ(effects.isHeld(), state == FightModel::kStateRunning) << state;
    }
}
