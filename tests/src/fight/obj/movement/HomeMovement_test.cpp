// The home scene's walkers: units sent to a building spread round it, villagers stroll
// from building to building and rest in the town hall, farmers run home when the base
// is attacked, walkers step round a building they come too close to, and units sent
// away vanish where they arrive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/fight/obj/agents/Farmer.h"
#include "src/fight/obj/agents/People.h"
#include "src/fight/obj/behaviors/Behavior_MoveToPosition.h"
#include "src/fight/obj/behaviors/Behavior_Wander.h"
#include "src/fight/obj/movement/HomeMoveBody.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;

class HomeMovementTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        std::srand(20261214);
        HomeMoveBody::restartRing();
    }

    // One tick of the fight loop (50 ms) in the state.
    static void tick(int32_t state = FightModel::kStateIdle) {
        FightModel::instance().setState(state);
        FightModel::instance().onTimer(50);
    }
    static void ticks(int n, int32_t state = FightModel::kStateIdle) {
        for (int i = 0; i < n; ++i) tick(state);
    }

    // A farmer standing at the centre of cell (x, y), registered with the villagers.
    Farmer* farmer(int32_t x, int32_t y) {
        kestrel::ref_ptr<Farmer> made = AgentObject::create<Farmer>(object("Villager"));
        made->position = {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        made->updateCell();
        AgentRegistry::instance().add(made.get());
        farmers_.push_back(made);
        return made.get();
    }
    static HomeMoveBody* bodyOf(AgentObject* agent) {
        SoldierBase* soldier = asSoldier(agent);
        return soldier && soldier->moveBody ? dynamic_cast<HomeMoveBody*>(soldier->moveBody) : nullptr;
    }

    std::vector<kestrel::ref_ptr<Farmer>> farmers_;
};

// The ring of 24 cells round a destination, i over -2..2 outer, j inner, the centre
// left out.
TEST(HomeRing, OffsetsOfTheRing) {
    struct Row {
        int32_t index;
        XPoint<int> offset;
    } rows[] = {{0, {-2, -2}}, {1, {-2, -1}}, {4, {-2, 2}}, {5, {-1, -2}},
                {11, {0, -1}}, {12, {0, 1}},  {23, {2, 2}}};
    for (const Row& r : rows) EXPECT_EQ(HomeMoveBody::ringOffset(r.index), r.offset) << r.index;
}

// The first unit sent to a building after start-up heads for the ring's entry 1, the
// 24th for entry 0, the 25th for entry 1 again: units sent to one cell spread round it.
TEST_F(HomeMovementTest, UnitsSentToABuildingSpreadRoundTheCell) {
    building("TownHall", 20, 20);
    AgentObject* infantry = unit("Infantry", 4, 6, 2);
    SoldierBase* soldier = asSoldier(infantry);
    const auto destination = [&]() { return bodyOf(infantry)->destination(); };
    for (int call = 1; call <= 25; ++call) {
        infantry->position = {4.5f, 6.5f};
        infantry->updateCell();
        soldier->moveToAgent(20, 20, 1);
        const XPoint<int> d = destination();
        if (call == 1 || call == 25) {
            EXPECT_EQ(d, (XPoint<int>{18, 19})) << "call " << call;
        } else if (call == 2) {
            EXPECT_EQ(d, (XPoint<int>{18, 20}));
        } else if (call == 24) {
            EXPECT_EQ(d, (XPoint<int>{18, 18}));
        }
    }
    EXPECT_EQ(bodyOf(infantry)->getTarget(), MapGrid::instance().cellAt(20, 20)->agent.get());
    EXPECT_EQ(bodyOf(infantry)->walking, 1);
    EXPECT_EQ(infantry->getTargetingSystem()->target(), nullptr) << "a stroll aims at nothing";

    // It walks there and stands at the cell's middle, facing 300 degrees.
    for (int i = 0; i < 400 && bodyOf(infantry)->walking; ++i) tick();
    EXPECT_EQ(bodyOf(infantry)->walking, 0);
    EXPECT_EQ(infantry->cell, (XPoint<int>{18, 19}));
    EXPECT_FLOAT_EQ(infantry->angle, 300.0f);
    EXPECT_EQ(infantry->dead, 0);
}

// Placed at once (mode 0) in a random point of the building, facing 300 degrees; a
// cell without an occupant changes nothing.
TEST_F(HomeMovementTest, PlacedInTheBuildingOrNowhere) {
    AgentObject* store = building("CrystalStorage", 10, 10);
    AgentObject* infantry = unit("Infantry", 30, 30, 2);
    const XPoint<float> before = infantry->position;
    asSoldier(infantry)->moveToAgent(33, 3, 0);
    EXPECT_EQ(infantry->position, before);
    HomeMoveBody* body = bodyOf(infantry);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getTarget(), nullptr);
    asSoldier(infantry)->moveToAgent(11, 11, 0);
    EXPECT_EQ(body->getTarget(), store);
    EXPECT_GE(infantry->position.x, 10.0f);
    EXPECT_LE(infantry->position.x, 13.0f);
    EXPECT_GE(infantry->position.y, 10.0f);
    EXPECT_LE(infantry->position.y, 13.0f);
    EXPECT_FLOAT_EQ(infantry->angle, 300.0f);
    // The next update wanders to another point of it, then every 8 to 17 seconds.
    tick();
    EXPECT_EQ(body->walking, 1);
    EXPECT_GE(body->wanderPeriod, 8.0f);
    EXPECT_LE(body->wanderPeriod, 17.0f);
}

// A walker without a path that comes nearer than about 1.14 to its target's middle
// backs out of the step and goes round by two of the four points about it: the nearest
// (X - 1.5, Y - 0.2), then the neighbour nearer the old waypoint (X - 0.2, Y + 1), then
// the old waypoint. A flyer goes straight over.
TEST_F(HomeMovementTest, AWalkerTooCloseToItsBuildingGoesRound) {
    struct Row {
        const char* unit;
        bool detours;
    } rows[] = {{"Infantry", true}, {"Griffin", false}};
    AgentObject* store = building("CrystalStorage", 10, 10);
    const XPoint<float> c = store->position;
    ASSERT_EQ(c, (XPoint<float>{11.5f, 11.5f}));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.unit);
        AgentObject* walker = unit(r.unit, 30, 30, 2);
        asSoldier(walker)->moveToAgent(10, 10, 0);
        HomeMoveBody* body = bodyOf(walker);
        ASSERT_NE(body, nullptr);
        walker->position = {8.5f, 11.5f};
        walker->updateCell();
        body->walkStraightTo({14.5f, 11.5f});
        std::vector<XPoint<float>> waypoints{body->waypoint()};
        float nearest = 100.0f;
        for (int i = 0; i < 200 && body->walking; ++i) {
            tick();
            const float dx = walker->position.x - c.x;
            const float dy = walker->position.y - c.y;
            nearest = std::min(nearest, dx * dx + dy * dy);
            if (!(body->waypoint() == waypoints.back())) waypoints.push_back(body->waypoint());
        }
        EXPECT_EQ(body->walking, 0);
        EXPECT_EQ(body->detouring, 0);
        EXPECT_EQ(walker->position, (XPoint<float>{14.5f, 11.5f}));
        if (r.detours) {
            const std::vector<XPoint<float>> expected{
                {14.5f, 11.5f}, {c.x - 1.5f, c.y - 0.2f}, {c.x - 0.2f, c.y + 1.0f}, {14.5f, 11.5f}};
            EXPECT_EQ(waypoints, expected);
        } else {
            EXPECT_EQ(waypoints.size(), 1u);
            EXPECT_LT(nearest, 0.01f);
        }
    }
}

// A farmer strolls four times to a random building, walks into the town hall and
// disappears there for 16 seconds (the count waits while a battle runs), then comes out
// with four trips again.
TEST_F(HomeMovementTest, AFarmerStrollsFourTimesThenRestsInTheTownHall) {
    AgentObject* hall = building("TownHall", 20, 20);
    building("CrystalStorage", 8, 8);
    building("WorkerHut", 30, 12);
    Farmer* walker = farmer(14, 30);
    EXPECT_EQ(walker->kind, 9);
    EXPECT_FLOAT_EQ(walker->speed, 1.0f);
    tick();
    HomeMoveBody* body = walker->homeBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->active, 1);
    EXPECT_EQ(body->walking, 0) << "the first stroll starts 2 s in";
    ticks(41);
    EXPECT_EQ(body->walking, 1);

    std::vector<int32_t> trips;
    std::vector<AgentObject*> targets;
    int guard = 0;
    while (!body->resting && guard++ < 20000) {
        const uint8_t wasWalking = body->walking;
        tick();
        if (wasWalking && !body->walking) {
            trips.push_back(body->tripsLeft);
            targets.push_back(body->getTarget());
        }
    }
    ASSERT_EQ(body->resting, 1);
    EXPECT_EQ(trips, (std::vector<int32_t>{3, 2, 1, 0, -1}));
    EXPECT_EQ(targets.back(), hall) << "home last";
    for (size_t i = 0; i + 1 < targets.size(); ++i) EXPECT_NE(targets[i]->kind, 0) << "buildings of kinds 3 and 4";
    EXPECT_EQ(walker->visible, 0);
    EXPECT_EQ(body->destination(), (XPoint<int>{21, 20}));

    // Ten seconds in, a battle; its 20 s do not count; then six more.
    int hidden = 0;
    for (; hidden < 200; ++hidden) tick();
    for (int i = 0; i < 400; ++i) tick(FightModel::kStateRunning);
    EXPECT_EQ(body->resting, 1) << "the count waits while a battle runs";
    EXPECT_EQ(walker->fled, 1);
    while (body->resting && hidden < 1000) {
        tick();
        ++hidden;
    }
    EXPECT_NEAR(hidden * 0.05, 16.0, 0.06);
    EXPECT_EQ(body->tripsLeft, 4);
    EXPECT_EQ(walker->visible, 1);
}

// Once a battle runs a farmer runs, once, at 4 cells a second, to the cell right of the
// town hall, and stays there, in sight, through the battle and after it: it neither goes
// in to rest nor strolls again. With no town hall it stays where it is.
TEST_F(HomeMovementTest, AFarmerFleesOnceToTheTownHall) {
    AgentObject* hall = building("TownHall", 20, 20);
    Farmer* walker = farmer(5, 6);
    tick();
    tick(FightModel::kStateRunning);
    HomeMoveBody* body = walker->homeBody();
    EXPECT_EQ(walker->fled, 1);
    EXPECT_FLOAT_EQ(walker->speed, 4.0f);
    EXPECT_EQ(body->getTarget(), hall);
    EXPECT_EQ(body->destination(), (XPoint<int>{21, 20}));
    EXPECT_EQ(body->walking, 1);
    EXPECT_EQ(body->faceOnArrival, 1);
    const Path* planned = body->path();
    tick(FightModel::kStateRunning);
    EXPECT_EQ(body->path(), planned) << "it does not plan again";
    for (int i = 0; i < 400 && body->walking; ++i) tick(FightModel::kStateRunning);
    ASSERT_EQ(body->walking, 0) << "arrived";
    const XPoint<float> door = walker->position;
    EXPECT_EQ(walker->cell, (XPoint<int>{21, 20}));
    // The rest of the battle, then a minute of home scene after it: a rest would have
    // ended 16 s in and sent it strolling.
    struct Phase {
        const char* what;
        int32_t state;
        int ticks;
    } phases[] = {{"the battle", FightModel::kStateRunning, 200}, {"after it", FightModel::kStateIdle, 1200}};
    for (const Phase& phase : phases) {
        for (int i = 0; i < phase.ticks; ++i) {
            tick(phase.state);
            ASSERT_LT(std::abs(walker->position.x - door.x) + std::abs(walker->position.y - door.y), 1e-3f)
                << phase.what << ", tick " << i;
        }
        EXPECT_EQ(body->resting, 0) << phase.what;
        EXPECT_EQ(walker->visible, 1) << phase.what;
        EXPECT_LT(body->tripsLeft, 0) << phase.what << ": no strolls left";
        EXPECT_EQ(body->getTarget(), hall) << phase.what;
    }
    EXPECT_EQ(walker->fled, 1);

    // Without a town hall.
    AgentRegistry::instance().clear();
    MapGrid::instance().clear();
    SpfaCache::instance().clear();
    Farmer* stranded = farmer(5, 6);
    ticks(50);
    ASSERT_EQ(stranded->homeBody()->walking, 0) << "no building to stroll to";
    const XPoint<float> at = stranded->position;
    ticks(100, FightModel::kStateRunning);
    EXPECT_EQ(stranded->fled, 1);
    EXPECT_EQ(stranded->position, at);
    EXPECT_EQ(stranded->homeBody()->walking, 0);
}

// A stroll with nowhere to go idles: no building at all, or trips done and no town
// hall to go home to.
TEST_F(HomeMovementTest, AStrollWithNowhereToGoIdles) {
    struct Row {
        const char* what;
        bool store;
        int32_t trips;
    } rows[] = {{"no building", false, 4}, {"no town hall", true, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        AgentRegistry::instance().clear();
        MapGrid::instance().clear();
        SpfaCache::instance().clear();
        if (r.store) building("CrystalStorage", 8, 8);
        Farmer* walker = farmer(14, 30);
        tick();
        walker->homeBody()->tripsLeft = r.trips;
        const XPoint<float> at = walker->position;
        ticks(200);
        EXPECT_EQ(walker->homeBody()->walking, 0);
        EXPECT_EQ(walker->position, at);
        EXPECT_EQ(walker->homeBody()->tripsLeft, r.trips);
    }
}

// A unit sent to a cell walks there and vanishes; one walled in stays where it is, not
// sent away; a flyer flies straight there.
TEST_F(HomeMovementTest, SentToACellItVanishesThereUnlessItCannotGetThere) {
    AgentObject* runner = unit("Infantry", 12, 9, 2);
    AgentObject* flyer = unit("Griffin", 6, 4, 2);
    AgentObject* walled = unit("Infantry", 30, 30, 2);
    const XPoint<int> pen = walled->cell;
    for (int x = pen.x - 1; x <= pen.x + 1; ++x) {
        for (int y = pen.y - 1; y <= pen.y + 1; ++y) {
            if (x != pen.x || y != pen.y) wall(x, y);
        }
    }
    for (AgentObject* a : {runner, flyer, walled}) asSoldier(a)->moveToPosition(0, 0);
    EXPECT_EQ(asSoldier(runner)->fleeing, 1);
    EXPECT_EQ(asSoldier(flyer)->fleeing, 1);
    EXPECT_EQ(asSoldier(walled)->fleeing, 0);
    EXPECT_EQ(bodyOf(walled)->walking, 0);
    const XPoint<float> at = walled->position;
    for (int i = 0; i < 400 && !(runner->dead && flyer->dead); ++i) tick();
    EXPECT_EQ(runner->dead, 1);
    EXPECT_EQ(runner->cell, (XPoint<int>{0, 0}));
    EXPECT_EQ(flyer->dead, 1);
    EXPECT_EQ(flyer->position, (XPoint<float>{0.0f, 0.0f}));
    EXPECT_EQ(walled->dead, 0);
    EXPECT_EQ(walled->position, at);
}

// When attackers land, the strolling villagers stop and run by path into the town
// hall, where they vanish; a unit that strolled the home scene fights with a battle
// body.
TEST_F(HomeMovementTest, AttackedVillagersRunIntoTheTownHall) {
    AgentObject* hall = building("TownHall", 20, 20);
    GameObject* object = this->object("Villager");
    object->setCoord({6, 30, true}, false);
    object->attachAI(2);
    auto* villager = dynamic_cast<People*>(object->agent());
    ASSERT_NE(villager, nullptr);
    villager->switchBehavior(true);
    ticks(20);
    AgentObject* defender = unit("Infantry", 34, 4, 2);
    asSoldier(defender)->moveToAgent(20, 20, 0);
    ASSERT_EQ(asSoldier(defender)->moveBody->kind(), MoveBodyGroups::Kind::Home);
    unit("Infantry", 2, 2, 1);
    tick(FightModel::kStateRunning);
    EXPECT_EQ(villager->behavior.get(), nullptr) << "the stroll is over";
    HomeMoveBody* body = bodyOf(villager);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getTarget(), hall);
    EXPECT_EQ(body->destination(), (XPoint<int>{21, 20}));
    EXPECT_EQ(villager->fleeing, 1);
    EXPECT_EQ(villager->visible, 1);
    for (int i = 0; i < 1000 && !villager->dead; ++i) tick(FightModel::kStateRunning);
    EXPECT_EQ(villager->dead, 1) << "gone into the town hall";

    defender->activate(FightModel::kStateRunning);
    ASSERT_NE(asSoldier(defender)->moveBody, nullptr);
    EXPECT_EQ(asSoldier(defender)->moveBody->kind(), MoveBodyGroups::Kind::Army);
}

// A villager's stroll: shown at a random cell, walking to random cells; a cell under a
// building of height 3 becomes the cell one right of and one below its lowest cell.
TEST_F(HomeMovementTest, AVillagerStrollsAboutTheBase) {
    std::srand(7);
    const int32_t x = std::rand() % 40;
    const int32_t y = std::rand() % 40;
    const int32_t bx = std::max(1, std::min(x - 1, 36));
    const int32_t by = std::max(2, std::min(y - 1, 36));
    building("CrystalStorage", bx, by);
    std::srand(7);
    EXPECT_EQ(Behavior_Wander::pickCell(), (XPoint<int>{bx + 1, by - 1}));

    GameObject* object = this->object("Villager");
    object->setCoord({20, 20, true}, false);
    object->attachAI(2);
    auto* villager = dynamic_cast<People*>(object->agent());
    ASSERT_NE(villager, nullptr);
    EXPECT_EQ(villager->kind, 13);
    EXPECT_TRUE(AgentRegistry::instance().villagers().contains(villager));
    villager->switchBehavior(true);
    auto* wander = dynamic_cast<Behavior_Wander*>(villager->behavior.get());
    ASSERT_NE(wander, nullptr);
    EXPECT_EQ(wander->result(), 0);
    EXPECT_EQ(villager->visible, 1);
    EXPECT_EQ(wander->child()->result(), 0) << "walking";

    int legs = 0;
    int pauses = 0;
    XPoint<float> last = villager->position;
    float moved = 0.0f;
    for (int i = 0; i < 2400; ++i) {
        const int32_t before = wander->child()->result();
        const bool pausing = wander->pausing();
        tick();
        if (before == 2 && wander->child()->result() == 0) ++legs;
        if (!pausing && wander->pausing()) {
            ++pauses;
            EXPECT_GE(wander->pauseLeft(), 3.0f);
            EXPECT_LE(wander->pauseLeft(), 5.0f);
        }
        moved += std::abs(villager->position.x - last.x) + std::abs(villager->position.y - last.y);
        last = villager->position;
        ASSERT_GE(villager->position.x, 0.0f);
        ASSERT_LE(villager->position.x, 40.0f);
        ASSERT_GE(villager->position.y, 0.0f);
        ASSERT_LE(villager->position.y, 40.0f);
    }
    EXPECT_GT(moved, 20.0f) << "two minutes of strolling";
    EXPECT_GE(legs + pauses, 2);
    villager->switchBehavior(false);
    EXPECT_EQ(villager->visible, 0);
    EXPECT_EQ(wander->result(), 1);
    const XPoint<float> stopped = villager->position;
    ticks(40);
    EXPECT_EQ(villager->position, stopped) << "an ended stroll stands still";
}

// A walk to a cell ends there (result 2) on the cell's middle; a cell it cannot reach
// puts the walker there at once.
TEST_F(HomeMovementTest, AWalkToACellEndsThereOrStartsThere) {
    for (int x = 9; x <= 11; ++x) {
        for (int y = 9; y <= 11; ++y) {
            if (x != 10 || y != 10) wall(x, y);
        }
    }
    struct Row {
        XPoint<int> cell;
        bool walks;
    } rows[] = {{{25, 3}, true}, {{10, 10}, false}};
    for (const Row& r : rows) {
        kestrel::ref_ptr<People> villager = AgentObject::create<People>(object("Villager"));
        villager->position = {30.5f, 30.5f};
        villager->updateCell();
        kestrel::ref_ptr<Behavior_MoveToPosition> walk = new Behavior_MoveToPosition(villager.get());
        walk->destination = r.cell;
        walk->enter();
        EXPECT_EQ(walk->result(), r.walks ? 0 : 2);
        for (int i = 0; i < 2000 && walk->result() == 0; ++i) walk->update(FightModel::kStateIdle, 0.05f);
        EXPECT_EQ(walk->result(), 2);
        EXPECT_EQ(villager->cell, r.cell);
        EXPECT_EQ(villager->position, (XPoint<float>{r.cell.x + 0.5f, r.cell.y + 0.5f}));
    }
}

}  // namespace
