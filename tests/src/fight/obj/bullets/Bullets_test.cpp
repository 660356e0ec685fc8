#include "src/fight/obj/bullets/BulletBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "src/fight/BulletManager.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/bullets/ChainBullet.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using ::testing::HasSubstr;

constexpr float kShotTick = 0.06f;

class BulletTest : public fighttest::RunningFightTest {
protected:
    BulletManager& shots() { return FightModel::instance().bullets(); }
    // The shot of `shooter` at `target` through the manager, the shooter's record
    // naming its bullet.
    BulletBase* shoot(AgentObject* shooter, AgentObject* target) {
        aimOf(shooter).setTarget(target);
        aimOf(shooter).fire();
        return shots().bullets().empty() ? nullptr : shots().bullets().back().get();
    }
};

// From a file that can be replaced by download: a speed of nothing flies at one cell a
// second; an unknown trajectory keeps the shot where it was fired.
TEST_F(BulletTest, ASpeedOfNothingFliesAtOneCellASecond) {
    AgentObject* tower = building("ArrowTower", 10, 10);
    AgentObject* walker = unit("Infantry", 14, 11);
    const BulletData still{7, 1, 1, 0.0f};
    const kestrel::ref_ptr<BulletBase> bullet = new BulletBase(tower, walker, still);
    EXPECT_FLOAT_EQ(bullet->speed, 1.0f);
    EXPECT_TRUE(std::isfinite(bullet->flightTime));
    EXPECT_GT(bullet->flightTime, 0.0f);
    // A trajectory kind the file may name but none of ours: the shot does not move.
    const BulletData unknownMove{8, 1, 7, 8.0f};
    const kestrel::ref_ptr<BulletBase> unmoved = new BulletBase(tower, walker, unknownMove);
    EXPECT_EQ(unmoved->velocity.x, 0.0f);
    EXPECT_EQ(unmoved->velocity.y, 0.0f);
}

// Ten scene units at five a second: two seconds, the hit on the 34th tick of 60 ms
// (33 leave 0.02 s); an effect that ends first takes the hit with it.
TEST_F(BulletTest, AShotLandsWhenItsFlightTimeRunsOutWhileItsEffectPlays) {
    for (const bool effectEndsFirst : {false, true}) {
        SCOPED_TRACE(effectEndsFirst ? "the effect ends on tick 20" : "the effect plays on");
        AgentObject* tower = building("ArrowTower", 10, 10);
        AgentObject* walker = unit("Infantry", 30, 11);
        walker->gameObject->setPositon(tower->gameObject->scenePosition() + kestrel::Vector2F(10.0f, 0.0f), false);
        const BulletData record{1, 1, 1, 5.0f};
        const kestrel::ref_ptr<BulletBase> bullet = new BulletBase(tower, walker, record);
        bullet->setEffectBound(true);
        shots().add(bullet.get());
        int hitOn = 0;
        for (int tick = 1; tick <= 40 && !hitOn; ++tick) {
            if (effectEndsFirst && tick == 20) bullet->onEffectFinished(nullptr);
            shots().update(kShotTick);
            if (walker->hp < 100.0f) hitOn = tick;
        }
        EXPECT_EQ(hitOn, effectEndsFirst ? 0 : 34);
        EXPECT_FLOAT_EQ(walker->hp, effectEndsFirst ? 100.0f : 80.0f);
        EXPECT_TRUE(shots().bullets().empty() || shots().bullets().back()->finished);
        shots().update(kShotTick);
        EXPECT_TRUE(shots().bullets().empty()) << "a finished shot leaves the list";
        restartBattle();
    }
}

// A chain tower's shot strikes its target and up to four more within 1.5 cells of it
// on its first tick; a griffin's keeps its chain and adds one link a tick.
TEST_F(BulletTest, ChainsStrikeTheirHopsAtOnceOrGrowALinkATick) {
    AgentObject* tower = building("ChainTower", 10, 10);
    std::vector<AgentObject*> walkers;
    for (int i = 0; i < 7; ++i) {
        walkers.push_back(unit("Infantry", 14, 11));
        standAt(walkers.back(), 14.5f + 0.25f * float(i), 11.5f);
    }
    BulletBase* shot = shoot(tower, walkers[0]);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->bulletKind, BulletBase::kChain);
    shot->setEffectBound(true);
    shots().update(kShotTick);
    int struck = 0;
    for (AgentObject* w : walkers) struck += w->hp < 100.0f ? 1 : 0;
    EXPECT_EQ(struck, 5) << "the target and four hops";
    EXPECT_FLOAT_EQ(walkers[0]->hp, 85.0f);

    restartBattle();
    AgentObject* griffin = unit("Griffin", 18, 18);
    AgentObject* target = unit("Infantry", 20, 20, 2);
    AgentObject* nearby[] = {unit("Infantry", 21, 20, 2), unit("Infantry", 20, 21, 2), unit("Infantry", 19, 20, 2)};
    const BulletData chain{2, BulletBase::kChain, 1, 5.0f, 1.5f, 4.0f};
    const kestrel::ref_ptr<BulletBase> bullet = new ChainBullet(griffin, target, chain);
    bullet->setEffectBound(true);
    shots().add(bullet.get());
    for (int tick = 0; tick < 3; ++tick) shots().update(kShotTick);
    EXPECT_EQ(static_cast<ChainBullet*>(bullet.get())->chain().size(), 4u);
    EXPECT_FLOAT_EQ(target->hp, 25.0f) << "struck on each of three ticks";
    EXPECT_FLOAT_EQ(nearby[0]->hp, 25.0f) << "joined on the first";
    EXPECT_FLOAT_EQ(nearby[1]->hp, 50.0f) << "joined on the second";
    EXPECT_FLOAT_EQ(nearby[2]->hp, 75.0f) << "joined on the third";
}

// Without an effect a chain strikes each tick until its flight time is over.
TEST_F(BulletTest, AChainWithoutAnEffectEndsByItsFlightTime) {
    AgentObject* tower = building("ChainTower", 10, 10);
    AgentObject* walker = unit("Infantry", 14, 11);
    BulletBase* shot = shoot(tower, walker);
    ASSERT_NE(shot, nullptr);
    ASSERT_FALSE(shot->effectBound()) << "the objects have no nodes: no effect started";
    const kestrel::ref_ptr<BulletBase> held = shot;
    const float flight = held->flightTime;
    int ticks = 0;
    while (!held->finished && ticks < 1000) {
        shots().update(kShotTick);
        ++ticks;
    }
    EXPECT_GT(ticks, 1);
    EXPECT_NEAR(float(ticks), flight / kShotTick, 1.0f);
    EXPECT_FLOAT_EQ(walker->hp, 100.0f - 15.0f * float(ticks));
}

// A sweep of 3 cells at 6 a second: 9 ticks of 60 ms; an enemy is hit once, on the
// tick the sweep passes within half a cell of it.
TEST_F(BulletTest, ALaserSweepsAndHitsWhatItPasses) {
    // A tower fires from its position (the footprint's centre, (11, 11)) moved by half
    // its footprint: (12, 12).
    AgentObject* tower = building("LaserTower", 10, 10);
    struct Row {
        float x;
        int hitOn;
    } rows[] = {{13.5f, 5}, {14.5f, 7}, {16.5f, 0}};
    std::vector<AgentObject*> walkers;
    for (const Row& r : rows) {
        walkers.push_back(unit("Infantry", 13, 12));
        standAt(walkers.back(), r.x, 12.0f);
    }
    BulletBase* shot = shoot(tower, walkers[0]);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->bulletKind, BulletBase::kLaser);
    shot->setEffectBound(true);
    const kestrel::ref_ptr<BulletBase> held = shot;
    std::vector<int> hitOn(walkers.size(), 0);
    int ticks = 0;
    while (!held->finished && ticks < 100) {
        shots().update(kShotTick);
        ++ticks;
        for (size_t i = 0; i < walkers.size(); ++i) {
            if (walkers[i]->hp < 100.0f && !hitOn[i]) hitOn[i] = ticks;
        }
    }
    EXPECT_EQ(ticks, 9) << "0.5 s of sweep";
    for (size_t i = 0; i < walkers.size(); ++i) {
        EXPECT_EQ(hitOn[i], rows[i].hitOn) << "the walker at x " << rows[i].x;
        EXPECT_FLOAT_EQ(walkers[i]->hp, rows[i].hitOn ? 75.0f : 100.0f) << rows[i].x;
    }
}

// A bullet id without a record, or a record of a type other than 1-4 (the file can be
// replaced by download), makes no bullet and no damage; each is logged once.
TEST_F(BulletTest, ABulletWithoutAUsableRecordMakesNoShot) {
    for (const char* shooter : {"LostTower", "OddTower"}) {
        SCOPED_TRACE(shooter);
        AgentObject* tower = building(shooter, 10, 10);
        AgentObject* walker = unit("Infantry", 14, 11);
        EXPECT_THAT(fighttest::capturedLog([&] { shoot(tower, walker); }), HasSubstr("no bullet"));
        EXPECT_EQ(fighttest::capturedLog([&] { shoot(tower, walker); }), "") << "logged once";
        EXPECT_TRUE(shots().bullets().empty());
        for (int i = 0; i < 60; ++i) shots().update(kShotTick);
        EXPECT_FLOAT_EQ(walker->hp, 100.0f);
        restartBattle();
    }
}

}  // namespace
