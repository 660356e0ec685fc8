// Workers: sent from their hut to a building under work, working and wandering along
// its front while the work lasts, and back to the hut, where they disappear.
#include "src/world/objects/Worker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/Facing.h"
#include "src/fight/obj/behaviors/Behavior_MoveToAgent.h"
#include "src/fight/obj/behaviors/Behavior_WorkerThink.h"
#include "src/world/objects/Behavior_Build.h"
#include "tests/src/world/VisualsFixture.h"

namespace worldtest {
namespace {

// The walk's direction by the angle the worker heads in: -30 degrees is 330, which the
// table gives to 3; just past it is 2.
TEST(WorkerFacing, WalkDirectionsByAngle) {
    struct Row {
        float angle;
        int32_t direction;
    } rows[] = {{-30.0f, 3}, {-29.99f, 2}, {45.0f, 1}, {90.0f, 8}, {0.0f, 2}, {30.0f, 2}, {135.0f, 7},
                {180.0f, 6}, {225.0f, 5}, {270.0f, 4}, {315.0f, 3}, {331.0f, 2}, {-389.99f, 2}};
    for (const Row& r : rows) EXPECT_EQ(directionOfAngle(r.angle), r.direction) << r.angle;
}

// The wander point of a footprint of 3 whose centre is at (10, 10): a whole cell along
// its front edge, 1.5 below the centre.
TEST(WorkerWander, PointsAlongTheFrontEdge) {
    std::set<float> xs;
    for (int r : {0, 1, 2, 3, 1 << 30, RAND_MAX, 12345678}) {
        const XPoint<float> p = Behavior_Build::wanderPoint({10.0f, 10.0f}, 3, r);
        EXPECT_FLOAT_EQ(p.y, 8.5f);
        xs.insert(p.x);
    }
    for (float x : xs) EXPECT_TRUE(x == 8.5f || x == 9.5f || x == 10.5f) << x;
    // Footprints of 2 (and 5, which counts as 2) stand 1.3 in front.
    EXPECT_FLOAT_EQ(Behavior_Build::wanderPoint({10.0f, 10.0f}, 2, 0).y, 8.7f);
    EXPECT_FLOAT_EQ(Behavior_Build::wanderPoint({10.0f, 10.0f}, 5, 0).y, 8.7f);
    EXPECT_FLOAT_EQ(Behavior_Build::wanderPoint({10.0f, 10.0f}, -1, 99).x, 10.5f);
}

class WorkersTest : public VisualsTest {
protected:
    // One tick of the registry, which runs the workers with the villagers.
    static void tick(float seconds, int32_t state = FightModel::kStateIdle) {
        AgentRegistry::instance().update(state, seconds);
    }
    // Ticks until the worker's thinking runs `name` (at most `limit` seconds).
    static bool tickUntil(Worker& worker, const kestrel::HashString& name, float limit = 60.0f) {
        auto* think = dynamic_cast<Behavior_WorkerThink*>(worker.behavior.get());
        for (float t = 0.0f; t < limit; t += 0.25f) {
            if (think->child() && think->child()->getName() == name) return true;
            tick(0.25f);
        }
        return false;
    }
    static Behavior_WorkerThink& think(Worker& worker) { return *dynamic_cast<Behavior_WorkerThink*>(worker.behavior.get()); }

    // A hut at (4, y) and a tower at (20, y) in that status, and the hut's worker sent
    // there and working.
    struct Site {
        GameObject* hut;
        GameObject* site;
        GameObject* object;
        Worker* worker;
    };
    Site workingAt(int32_t y, uint32_t status, uint32_t firstId) {
        Site s{};
        s.hut = building("WorkerHut", 4, y, 0, firstId);
        s.site = building("Tower", 20, y, 0, firstId + 1);
        s.site->setStatus(static_cast<int32_t>(status));
        s.object = GameWorld::instance().workerBuilding(s.hut, s.site, false);
        s.worker = s.object ? dynamic_cast<Worker*>(s.object->agent()) : nullptr;
        EXPECT_NE(s.worker, nullptr);
        if (s.worker) {
            EXPECT_TRUE(tickUntil(*s.worker, Behavior_Build::name()));
        }
        return s;
    }
};

// From the scripts, "workerBuilding" sends the hut's worker walking to the site; there
// it works, facing the building, looping.
TEST_F(WorkersTest, TheScriptsSendAWorkerToTheSite) {
    GameObject* hut = building("WorkerHut", 4, 6, 0, 5);
    GameObject* site = building("Tower", 20, 21, 0, 6);
    site->setStatus(STATUS_BUILDING);
    run("worker = world:workerBuilding(world:buildingById(5), world:buildingById(6), true)");
    GameObject* object = GameWorld::instance().troopCenter()->troopByObjectId(id("Worker"), hut->userData());
    ASSERT_NE(object, nullptr);
    auto* worker = dynamic_cast<Worker*>(object->agent());
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->kind, 10);
    EXPECT_FLOAT_EQ(worker->speed, 2.0f) << "the record's speed";
    ASSERT_EQ(AgentRegistry::instance().villagers().size(), 1u);
    EXPECT_TRUE(AgentRegistry::instance().villagers().contains(worker));
    ASSERT_NE(think(*worker).child(), nullptr);
    EXPECT_EQ(think(*worker).child()->getName(), Behavior_MoveToAgent::name());
    EXPECT_EQ(object->currentAction(), &GameObject::PeopleAction::walk());
    auto* walk = dynamic_cast<Behavior_MoveToAgent*>(think(*worker).child());
    ASSERT_NE(walk, nullptr);
    EXPECT_NE(walk->path(), nullptr) << "planned over the grid";

    // About 21 cells at 2 a second.
    ASSERT_TRUE(tickUntil(*worker, Behavior_Build::name(), 20.0f));
    EXPECT_EQ(object->currentAction(), &GameObject::PeopleAction::work());
    EXPECT_EQ(object->currentDirection(), 8);
    kestrel::SpriteNode* work = spriteAt(object, "work.8");
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(work->isPlaying());
    EXPECT_EQ(work->getPlayCount(), -1);
    EXPECT_EQ(worker->visible, 1);
    // It walked the grid's path, cell by cell, to the tower's front (cells 19 to 21 by 20
    // to 22): the first row's middle cell, whose centre lies in the tower's solid box, so
    // the last step stops a twentieth of a cell short of the box's low border.
    EXPECT_FLOAT_EQ(worker->position.x, 20.5f);
    EXPECT_FLOAT_EQ(worker->position.y, 20.15f);
}

// The first wander starts 2 s after the work begins, later ones 8 to 12 s apart, each
// to a point along the front edge.
TEST_F(WorkersTest, WanderingWhileTheWorkLasts) {
    const Site at = workingAt(20, STATUS_UPGRADE, 5);
    ASSERT_NE(at.worker, nullptr);
    GameObject* site = at.site;
    GameObject* object = at.object;
    Worker* worker = at.worker;
    auto* build = dynamic_cast<Behavior_Build*>(think(*worker).child());
    ASSERT_NE(build, nullptr);
    tick(1.5f);
    EXPECT_FALSE(build->moving());
    tick(0.5f);
    ASSERT_TRUE(build->moving()) << "2 s after it began";
    EXPECT_GE(build->wait(), 8.0f);
    EXPECT_LT(build->wait(), 12.0f);
    const XPoint<float>& centre = site->agent()->position;
    EXPECT_FLOAT_EQ(build->point().y, centre.y - 1.5f);
    tick(0.05f);
    EXPECT_EQ(object->currentAction(), &GameObject::PeopleAction::walk()) << "it walks there";
    for (int i = 0; i < 40 && build->moving(); ++i) tick(0.25f);
    EXPECT_FALSE(build->moving());
    EXPECT_FLOAT_EQ(worker->position.y, build->point().y);
    EXPECT_EQ(object->currentAction(), &GameObject::PeopleAction::work());
    const float wait = build->wait();
    float waited = 0.0f;
    while (!build->moving() && waited < 20.0f) {
        tick(0.25f);
        waited += 0.25f;
    }
    EXPECT_GE(waited + 0.25f, wait);
    EXPECT_LE(waited, wait + 0.25f);
}

// The work ends (result 2) when the building is done, moved, or a battle starts; the
// worker then heads for its hut, where it disappears with its target cleared.
TEST_F(WorkersTest, TheWorkEnds) {
    struct Row {
        const char* what;
        std::function<void(GameObject* site)> end;
        int32_t state;
    } rows[] = {
        {"the building is done", [](GameObject* site) { site->setStatus(STATUS_IDLE); }, FightModel::kStateIdle},
        {"the building moves",
         [](GameObject* site) {
             const XPoint<int> from = site->agent()->cell;
             MapGrid::instance().moveOccupant(from.x, from.y, from.x + 5, from.y);
         },
         FightModel::kStateIdle},
        {"a battle runs", [](GameObject*) {}, FightModel::kStateRunning},
    };
    int32_t n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ++n;
        const Site at = workingAt(6 + 8 * n, STATUS_REMOVING, 10 * n);
        ASSERT_NE(at.worker, nullptr);
        GameObject* hut = at.hut;
        GameObject* site = at.site;
        GameObject* object = at.object;
        Worker* worker = at.worker;
        kestrel::ref_ptr<Behavior> build = think(*worker).child();
        r.end(site);
        EXPECT_EQ(build->update(r.state, 0.05f), Behavior::kFinished);
        tick(0.05f, r.state);
        ASSERT_NE(think(*worker).child(), nullptr);
        EXPECT_EQ(think(*worker).child()->getName(), Behavior_MoveToAgent::name()) << "home";
        EXPECT_EQ(worker->targetAgent(), hut->agent());
        for (int i = 0; i < 200 && think(*worker).child(); ++i) tick(0.25f, r.state);
        EXPECT_EQ(think(*worker).child(), nullptr);
        EXPECT_EQ(worker->targetAgent(), nullptr);
        EXPECT_EQ(worker->visible, 0) << "out of the searches";
        EXPECT_FALSE(object->node()->getVisible()) << "gone into the hut";
    }
}

// A battle on the base sends a working worker home on its first tick, not once the
// work would have ended; there it disappears.
TEST_F(WorkersTest, ABattleSendsTheWorkerHomeAtOnce) {
    const Site at = workingAt(20, STATUS_BUILDING, 5);
    ASSERT_NE(at.worker, nullptr);
    tick(0.05f, FightModel::kStateRunning);
    ASSERT_NE(think(*at.worker).child(), nullptr);
    EXPECT_EQ(think(*at.worker).child()->getName(), Behavior_MoveToAgent::name());
    EXPECT_EQ(think(*at.worker).child()->target(), at.hut->agent());
    EXPECT_EQ(at.worker->targetAgent(), at.hut->agent());
    const kestrel::ref_ptr<Behavior> walk = think(*at.worker).child();
    tick(0.05f, FightModel::kStateRunning);
    EXPECT_EQ(think(*at.worker).child(), walk.get()) << "one walk home, not a new one each tick";
    for (int i = 0; i < 200 && think(*at.worker).child(); ++i) tick(0.25f, FightModel::kStateRunning);
    EXPECT_EQ(think(*at.worker).child(), nullptr);
    EXPECT_EQ(at.worker->visible, 0);
    EXPECT_FALSE(at.object->node()->getVisible());
}

// A store across its way: the worker's path goes round the store's solid middle, never
// through its impassable centre cell, and it still reaches the site. (A wall piece of
// one or two cells is all walkable border strip to the path search, which therefore
// never goes round one: the detour is round what the grid closes.)
TEST_F(WorkersTest, AWorkerGoesRoundABuildingInItsWay) {
    GameObject* hut = building("WorkerHut", 4, 20, 0, 5);
    GameObject* site = building("Tower", 20, 20, 0, 6);
    site->setStatus(STATUS_BUILDING);
    // Its middle on the line the worker walks without it (cell row 19).
    GameObject* store = building("Mine", 12, 19, 0, 7);
    ASSERT_NE(store, nullptr);
    const XPoint<float> middle = store->agent()->position;
    ASSERT_FALSE(MapGrid::instance().isPassable(12, 19));
    GameObject* object = GameWorld::instance().workerBuilding(hut, site, true);
    ASSERT_NE(object, nullptr);
    auto* worker = dynamic_cast<Worker*>(object->agent());
    ASSERT_NE(worker, nullptr);
    EXPECT_LT(worker->position.x, 6.0f) << "it sets out from the hut";
    float closest = 100.0f;
    bool reached = false;
    for (float t = 0.0f; t < 40.0f && !reached; t += 0.1f) {
        tick(0.1f);
        EXPECT_FALSE(worker->cell.x == 12 && worker->cell.y == 19) << "in the store's middle at " << t << " s";
        closest = std::min(closest, std::max(std::fabs(worker->position.x - middle.x), std::fabs(worker->position.y - middle.y)));
        reached = think(*worker).child() && think(*worker).child()->getName() == Behavior_Build::name();
    }
    EXPECT_TRUE(reached) << "it got to the site";
    EXPECT_GT(closest, 1.0f) << "round the store's middle: " << closest;
}

// "workerTaskEnd" sends the worker back; a cell without an agent sends it nowhere.
TEST_F(WorkersTest, SentHomeOrNowhere) {
    const Site at = workingAt(20, STATUS_BUILDING, 5);
    ASSERT_NE(at.worker, nullptr);
    GameObject* hut = at.hut;
    GameObject* object = at.object;
    Worker* worker = at.worker;
    GameWorld::instance().workerTaskEnd(hut, object, false);
    EXPECT_EQ(worker->targetAgent(), hut->agent());
    EXPECT_EQ(think(*worker).child()->getName(), Behavior_MoveToAgent::name());
    for (int i = 0; i < 200 && think(*worker).child(); ++i) tick(0.25f);
    EXPECT_FALSE(object->node()->getVisible());

    worker->setTargetCell(35, 35);
    EXPECT_EQ(worker->targetAgent(), nullptr);
    EXPECT_EQ(think(*worker).child(), nullptr) << "nowhere to go";
    worker->setTargetCell(-3, 99);
    EXPECT_EQ(worker->targetAgent(), nullptr);
}

}  // namespace
}  // namespace worldtest
