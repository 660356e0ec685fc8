/*
 * Follows a soldier from its record through its first ticks to the loss of its move body. The
 * first update in a running battle releases the hold and activates the unit; the target then sits
 * either with the move body, while the unit walks, or with the targeting system, once it is in
 * reach. MoveBodyGroups owns the body, so the soldier's pointer to it must clear when the group
 * goes.
 */
#include "src/fight/obj/agents/SoldierBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/movement/ArmyMoveBody.h"
#include "src/fight/obj/movement/GroupBase.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;

// A preferredKind of -1 means no preference; the BountyHunter's 2 is the kind that towers have.
TEST_F(FightTest, ASoldierReadsItsRecordAtItsLevel) {
    auto* soldier = asSoldier(unit("Infantry", 5, 5, 1, 1));
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->maxHp, 120) << "the hit points of level 1";
    EXPECT_FLOAT_EQ(soldier->hp, 120.0f);
    EXPECT_FLOAT_EQ(soldier->speed, 2.0f);
    EXPECT_EQ(soldier->soldierType, 1);
    EXPECT_EQ(soldier->housingSpace, 1);
    const TargetingSystem& aim = *soldier->getTargetingSystem();
    EXPECT_EQ(aim.attackTargetType, 1);
    EXPECT_FLOAT_EQ(aim.interval, 1.0f);
    EXPECT_FLOAT_EQ(aim.maxRangeSq, 1.0f);
    EXPECT_FLOAT_EQ(aim.baseRange, 1.0f);
    EXPECT_EQ(aim.preferredKind, -1);
    EXPECT_EQ(asSoldier(unit("BountyHunter", 5, 5))->getTargetingSystem()->preferredKind, 2);
    EXPECT_EQ(asSoldier(unit("AirShip", 5, 5))->isAirShip, 1);
}

// Held until its first tick in a running battle: with nothing in reach its targeting
// system lets it walk; in reach it hits, every interval, Damage x interval x interval.
TEST_F(FightTest, AUnitWalksOnOrHitsWhatIsInReach) {
    FightModel::instance().setState(FightModel::kStateRunning);
    AgentObject* store = building("CrystalStorage", 10, 10);
    auto* far = asSoldier(unit("Infantry", 2, 2));
    auto* near = asSoldier(unit("Infantry", 9, 11));  // (9.5, 11.5): 0.85 from the store's box
    EXPECT_EQ(far->hold, 1);
    // The nearest edge is far beyond the range of 1, so this tick makes a body and hands it the
    // store.
    far->update(FightModel::kStateRunning, 0.06f);
    EXPECT_EQ(far->hold, 0);
    ASSERT_NE(far->moveBody, nullptr);
    EXPECT_EQ(far->moveBody->getTarget(), store);
    EXPECT_EQ(far->getTargetingSystem()->target(), nullptr) << "the body holds it until it arrives";

    // The gap is 10.35 - 9.5 = 0.85, within the range of 1. Taking aim raises fireCount at once,
    // before any damage.
    near->update(FightModel::kStateRunning, 0.6f);
    EXPECT_EQ(near->getTargetingSystem()->target(), store);
    EXPECT_EQ(store->fireCount, 1);
    EXPECT_FLOAT_EQ(store->hp, 500.0f) << "the first interval has not passed";
    // The ticks now add up to 1.2, past the interval of 1.0, so one hit of 20 lands: 500 becomes
    // 480.
    near->update(FightModel::kStateRunning, 0.6f);
    EXPECT_FLOAT_EQ(store->hp, 480.0f);

    // The body it already has is restarted, not replaced.
    MoveBodyBase* body = far->moveBody;
    far->activate(FightModel::kStateRunning);
    EXPECT_EQ(far->moveBody, body);
    EXPECT_EQ(body->active, 1);
}

// A target is there, but the ship stays held, makes no body and draws no random number.
TEST_F(FightTest, AnAirShipDoesNothingInItsTicks) {
    FightModel::instance().setState(FightModel::kStateRunning);
    building("CrystalStorage", 10, 10);
    auto* ship = asSoldier(unit("AirShip", 2, 2));
    ship->update(FightModel::kStateRunning, 0.06f);
    EXPECT_EQ(ship->moveBody, nullptr);
    EXPECT_EQ(ship->hold, 1);
    EXPECT_EQ(MoveRand::getSingleton(), 0);
}

TEST_F(FightTest, TrapKeysAreKeptOnce) {
    auto* soldier = asSoldier(unit("Infantry", 5, 5));
    soldier->addTrapKey(4);
    soldier->addTrapKey(9);
    soldier->addTrapKey(4);
    EXPECT_THAT(soldier->trapKeys, ::testing::ElementsAre(4, 9));
    EXPECT_TRUE(soldier->hasTrapKey(9));
    EXPECT_FALSE(soldier->hasTrapKey(5));
}

// A unit and its body do not keep each other: the body goes with its group, and the
// unit with its last holder.
TEST_F(FightTest, AUnitAndItsBodyGoWithTheScene) {
    FightModel::instance().setState(FightModel::kStateRunning);
    building("CrystalStorage", 10, 10);
    auto* soldier = asSoldier(unit("Infantry", 2, 2));
    soldier->activate(FightModel::kStateRunning);
    ASSERT_NE(soldier->moveBody, nullptr);
    // Clearing the groups destroys the body, while the soldier itself can still be used.
    FightModel::instance().reset();
    EXPECT_EQ(soldier->moveBody, nullptr) << "the body left with its group";
    // Unlike activate, createMoveBody replaces a body that is already there, so two calls must
    // leave one in the group.
    soldier->createMoveBody();
    soldier->createMoveBody();
    EXPECT_EQ(MoveBodyGroups::instance().group(MoveBodyGroups::Kind::Army).size(), 1u) << "the old body left";
}

}  // namespace
