#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/NannyBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/movement/AirmanMoveBody.h"
#include "src/fight/obj/movement/ArmyMoveBody.h"
#include "src/fight/obj/movement/NannyMoveBody.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;
using ::testing::ElementsAre;

class MovementTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        FightModel::instance().setState(FightModel::kStateRunning);
    }

    // The unit's battle body, started as its activation starts it.
    template <typename Body>
    Body* started(AgentObject* agent) {
        SoldierBase* soldier = asSoldier(agent);
        soldier->createMoveBody();
        soldier->hold = 0;
        soldier->moveBody->active = 1;
        soldier->moveBody->start();
        return static_cast<Body*>(soldier->moveBody);
    }

    // The first place in the random table whose number leaves the working range as it is.
    static int32_t evenTen() {
        int32_t k = 0;
        while (MoveRand::table()[k] % 10 != 0) ++k;
        return k;
    }
};

// A bounty hunter heads for the cannon behind a store: one number for its working
// range, two to spread along the cannon's side, then one for each step into a
// neighbouring cell; the long first step of the shortened path draws none. It walks
// the store's high-y strip (y 12.85, its border 12.8 plus a twentieth), its steps
// jittered along the edge, and stops once the cannon is within its reach of 1.
TEST_F(MovementTest, AWalkerGoesRoundABuildingToItsTarget) {
    building("CrystalStorage", 8, 10);
    AgentObject* cannon = building("Cannon", 12, 11);
    AgentObject* hunter = unit("BountyHunter", 5, 11);
    auto* body = started<ArmyMoveBody>(hunter);
    EXPECT_EQ(body->getTarget(), cannon);
    EXPECT_EQ(MoveRand::getSingleton(), 3);

    struct Waypoint {
        int32_t cursor;
        float x, y;
    };
    std::vector<Waypoint> seen{{MoveRand::getSingleton(), body->waypoint().x, body->waypoint().y}};
    int ticks = 0;
    while (body->active && ticks++ < 200) {
        body->update(FightModel::kStateRunning, 0.06f);
        const Waypoint now{MoveRand::getSingleton(), body->waypoint().x, body->waypoint().y};
        if (now.x != seen.back().x || now.y != seen.back().y) seen.push_back(now);
    }
    ASSERT_EQ(seen.size(), 5u);
    const Waypoint expected[] = {
        {3, 7.5f, 11.5f}, {4, 8.15f, 12.7625f}, {5, 9.5525f, 12.85f}, {6, 10.85f, 12.08f}, {7, 11.5f, 12.5f}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].cursor, expected[i].cursor) << i;
        EXPECT_NEAR(seen[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(seen[i].y, expected[i].y, 1e-4) << i;
    }
    EXPECT_EQ(ticks, 59);
    EXPECT_EQ(hunter->hold, 1) << "stopped at its target";
    EXPECT_EQ(hunter->getTargetingSystem()->target(), cannon) << "handed to the targeting system";
    EXPECT_LE(hunter->distanceSqTo(*cannon), 1.0f);
}

// A defender hunting an attacker draws for its working range only: its steps draw
// nothing.
TEST_F(MovementTest, ADefendersStepsDrawNothing) {
    AgentObject* raider = unit("Infantry", 30, 25);
    raider->hold = 1;
    AgentObject* guard = unit("Infantry", 5, 5, 2);
    auto* body = started<ArmyMoveBody>(guard);
    EXPECT_EQ(body->getTarget(), raider);
    EXPECT_EQ(MoveRand::getSingleton(), 1);
    int ticks = 0;
    while (body->active && ticks++ < 400) body->update(FightModel::kStateRunning, 0.06f);
    EXPECT_LE(guard->distanceSqTo(*raider), 1.0f) << "it got there";
    EXPECT_EQ(MoveRand::getSingleton(), 1);
}

// From the high side of a store the extra rings lie farther off, so the best cell stays;
// a working range of 2 adds the draw that picks among the four cheapest cells.
TEST_F(MovementTest, TheFourSlotPickDrawsFromAWorkingRangeOfTwo) {
    building("CrystalStorage", 10, 10);
    for (float range : {1.9f, 2.0f}) {
        FightModel::instance().reset();
        building("CrystalStorage", 10, 10);
        AgentObject* walker = unit("Infantry", 14, 14);
        walker->getTargetingSystem()->baseRange = range;
        asSoldier(walker)->createMoveBody();
        MoveRand::getSingleton() = evenTen();
        const int32_t from = MoveRand::getSingleton();
        asSoldier(walker)->moveBody->start();
        // The range, the spread along the corner (a choice and a step), the first step.
        const int32_t draws = range < 2.0f ? 4 : 5;
        EXPECT_EQ(MoveRand::getSingleton() - from, draws) << range;
    }
}

// A defender walled in so that its rings hold one reachable cell, (20, 19), which the
// scan visits three times: three of the four slots fill, and the drawn number falls on
// the empty one. The walker still heads for a cell it can reach, not the empty slot's.
TEST_F(MovementTest, AnEmptySlotGivesTheBestCell) {
    for (auto [x, y] : {std::pair{18, 18}, {19, 18}, {20, 18}, {18, 19}, {19, 19}, {18, 20}, {19, 20}, {20, 20}}) {
        wall(x, y);
    }
    AgentObject* guard = unit("Infantry", 20, 20, 2);
    AgentObject* walker = unit("Infantry", 25, 19);
    walker->getTargetingSystem()->baseRange = 2.0f;
    int32_t k = 0;
    while (MoveRand::table()[k] % 10 != 0 || MoveRand::table()[k + 1] % 4 != 3) ++k;
    MoveRand::getSingleton() = k;
    auto* body = started<ArmyMoveBody>(walker);
    EXPECT_EQ(body->getTarget(), guard);
    EXPECT_EQ(MoveRand::getSingleton(), k + 2) << "the range and the slot; the long straight step draws none";
    // The shortened path is one long step along the row, which keeps the offset in the cell.
    EXPECT_NEAR(body->waypoint().x, walker->position.x - 5.0f, 1e-4);
    EXPECT_NEAR(body->waypoint().y, walker->position.y, 1e-4);
}

TEST_F(MovementTest, EqualCostsKeepTheEarlierBuilding) {
    AgentObject* left = building("CrystalStorage", 14, 19);
    building("CrystalStorage", 24, 19);
    AgentObject* walker = unit("Sapper", 20, 20);
    MoveRand::getSingleton() = evenTen();
    auto* body = started<ArmyMoveBody>(walker);
    EXPECT_EQ(body->getTarget(), left) << "both ring-0 cells cost 4";
}

TEST_F(MovementTest, WorkingRangesOfMinusOneOrLessFindNothing) {
    building("CrystalStorage", 14, 19);
    AgentObject* walker = unit("Sapper", 20, 20);
    walker->getTargetingSystem()->baseRange = -1.0f;
    MoveRand::getSingleton() = evenTen();
    auto* body = started<ArmyMoveBody>(walker);
    EXPECT_EQ(body->getTarget(), nullptr);
    EXPECT_THAT(views(), ElementsAre("action Sapper idle 2 loop 1"));
}

TEST_F(MovementTest, AUnitHuntedStaysTheTarget) {
    AgentObject* guard = unit("Infantry", 25, 25, 2);
    building("CrystalStorage", 14, 19);
    AgentObject* walker = unit("Infantry", 20, 20);
    auto* body = started<ArmyMoveBody>(walker);
    body->setTarget(guard);
    const int32_t cursor = MoveRand::getSingleton();
    body->start();
    EXPECT_EQ(body->getTarget(), guard);
    EXPECT_EQ(MoveRand::getSingleton(), cursor) << "nothing drawn";
}

TEST(AirFlight, FlightVectors) {
    // d picks the side (odd +1), d mod 7 the sideways shift of 0.2 each, e mod 20 the
    // pull of 0.1 each; v = d mod 2 and r = 1 - v say which axis the half side comes off.
    struct Row {
        const char* what;
        float dx, dy;
        int32_t d, e;
        XPoint<float> expected;
    } rows[] = {
        {"beside on x, odd", 5.0f, 0.5f, 3, 0, {5.0f, 0.5f + 3 * 0.2f}},
        {"beside on x, even", -5.0f, 1.5f, 4, 0, {-5.0f, 1.5f - 4 * 0.2f}},
        {"beside on y", 0.5f, -6.0f, 9, 0, {0.5f + 2 * 0.2f, -6.0f}},
        {"up right, odd: the half side off x", 4.0f, 5.0f, 1, 13, {4.0f - 1.5f, 5.0f + 1.3f}},
        {"up right, even: off y", 4.0f, 5.0f, 2, 13, {4.0f + 1.3f, 5.0f - 1.5f}},
        {"down right", 4.0f, -5.0f, 1, 13, {4.0f - 1.5f, -5.0f + 1.3f}},
        {"up left, even", -4.0f, 5.0f, 2, 25, {-4.0f + 0.5f, 5.0f - 1.5f}},
        {"down left", -4.0f, -5.0f, 2, 25, {-4.0f + 0.5f, -5.0f}},
        {"inside the band: as it flew", 1.0f, -1.0f, 2, 25, {0.3f, 0.4f}},
    };
    for (const Row& row : rows) {
        const XPoint<float> v = AirmanMoveBody::flightVector(row.dx, row.dy, 1.5f, row.d, row.e, {0.3f, 0.4f});
        EXPECT_FLOAT_EQ(v.x, row.expected.x) << row.what;
        EXPECT_FLOAT_EQ(v.y, row.expected.y) << row.what;
    }
}

TEST_F(MovementTest, AFlyerTakesTheNearestTargetAtAnyDistance) {
    building("TownHall", 30, 30);
    AgentObject* store = building("CrystalStorage", 2, 30);
    AgentObject* griffin = unit("Griffin", 12, 20);
    auto* body = started<AirmanMoveBody>(griffin);
    EXPECT_EQ(body->getTarget(), store);
    EXPECT_EQ(MoveRand::getSingleton(), 3) << "the range, then two numbers for the flight vector";
    int ticks = 0;
    while (body->active && ticks++ < 400) body->update(FightModel::kStateRunning, 0.06f);
    EXPECT_LT(ticks, 400);
    EXPECT_LE(griffin->distanceSqTo(*store), 1.5f * 1.5f);
    EXPECT_EQ(griffin->getTargetingSystem()->target(), store);
}

TEST_F(MovementTest, AHealerFollowsAndHealsOnlyWoundedFriends) {
    AgentObject* healer = unit("Oracle", 10, 10);
    AgentObject* healthy = unit("Infantry", 11, 10);
    AgentObject* wounded = unit("Infantry", 14, 10);
    AgentObject* farther = unit("Archers", 11, 12);
    wounded->hp = 50;
    auto* body = started<NannyMoveBody>(healer);
    EXPECT_EQ(body->getTarget(), wounded) << "the nearer friend at full health is skipped";

    // Everyone healthy: the nearest friend of another class.
    wounded->hp = 100;
    body->start();
    EXPECT_EQ(body->getTarget(), healthy);

    // The heal circle round the wounded friend reaches only those who need it.
    auto* nanny = static_cast<NannyBase*>(healer);
    wounded->hp = 50;
    farther->hp = 30;
    nanny->healPoint = wounded->position;
    nanny->hasHealPoint = 1;
    nanny->getTargetingSystem()->setTargetKeep(wounded);
    views();
    nanny->healAround();
    const float heal = nanny->getTargetingSystem()->damage;
    ASSERT_LT(heal, 0.0f);
    EXPECT_FLOAT_EQ(wounded->hp, 50 - heal);
    EXPECT_FLOAT_EQ(healthy->hp, 100);
    EXPECT_FLOAT_EQ(farther->hp, 30) << "outside the circle of 2";
    EXPECT_EQ(nanny->healedAny, 1);
}

// The moat pieces of level 1 slow to 0.4 and burn 10 a second while the burning spell
// runs; the speed comes back once the unit has left the cell it was slowed on.
TEST_F(MovementTest, MoatsSlowAndBurnWhileCrossed) {
    for (int32_t y = 0; y < 40; ++y) building("Moat", 8, y, 2, 1);
    AgentObject* store = building("CrystalStorage", 11, 19);
    AgentObject* walker = unit("Infantry", 5, 20);
    GameController::instance().setMoatSpellState(1);
    auto* body = started<ArmyMoveBody>(walker);
    ASSERT_EQ(body->getTarget(), store);
    std::string speeds;
    float lastSpeed = -1.0f;
    int burning = 0;
    int ticks = 0;
    while (body->active && ticks++ < 200) {
        const bool onMoat = walker->cell.x == 8;
        const float hp = walker->hp;
        body->update(FightModel::kStateRunning, 0.06f);
        if (onMoat) {
            ++burning;
            EXPECT_FLOAT_EQ(walker->hp, hp - 10.0f * 0.06f);
        } else {
            EXPECT_FLOAT_EQ(walker->hp, hp);
        }
        if (walker->speed != lastSpeed) {
            speeds += std::to_string(walker->speed).substr(0, 3) + " ";
            lastSpeed = walker->speed;
        }
    }
    EXPECT_EQ(speeds, "2.0 0.8 2.0 ");
    EXPECT_GT(burning, 0);
    EXPECT_EQ(asSoldier(walker)->onMoat, 0);
}

}  // namespace

namespace {

// The scene object stands where its agent does, half a cell back (cells are drawn from
// their corner); a flyer in a running battle 1.2 cells higher, the air ship 2.5.
TEST_F(MovementTest, TheViewFollowsTheUnit) {
    building("CrystalStorage", 30, 30);
    struct Row {
        const char* name;
        int32_t state;
        float lift;
        const char* walk;
    } rows[] = {
        {"Infantry", FightModel::kStateRunning, 0.0f, "action Infantry walk 8 loop 1"},
        {"Griffin", FightModel::kStateRunning, 1.2f, "action Griffin walk 8 loop 1"},
        {"Griffin", FightModel::kStateIdle, 0.0f, "action Griffin walk 8 loop 1"},
        {"AirShip", FightModel::kStateRunning, 2.5f, "action AirShip walk 8 loop 1"},
    };
    for (const Row& row : rows) {
        AgentObject* agent = unit(row.name, 5, 5);
        asSoldier(agent)->createMoveBody();
        agent->position = {7.25f, 9.75f};
        agent->angle = 90.0f;
        views();
        asSoldier(agent)->moveBody->updateView(row.state);
        const kestrel::Vector2F expected = cellToScene(7.25f - 0.5f + row.lift, 9.75f - 0.5f + row.lift);
        EXPECT_FLOAT_EQ(agent->gameObject->scenePosition().x, expected.x) << row.name << " " << row.state;
        EXPECT_FLOAT_EQ(agent->gameObject->scenePosition().y, expected.y) << row.name << " " << row.state;
        EXPECT_THAT(views(), ElementsAre(row.walk)) << row.name;
    }
}

}  // namespace
