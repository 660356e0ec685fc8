// The attack tutorial over the sample game at home: the check of a drawn route of 1,024
// points against two check buildings, against 50 us; and the marks' work on a camera
// move (the two arrow copies kept over their buildings, then the arrow over the step's
// building), against 10 us. Each reports its mean time as a share of its budget
// ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/scene/ISceneCamera.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/SplineNode.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "src/app/UserEventCodes.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/routes/SplineRoute.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"
#include "tests/support/SampleGame.h"

namespace {

constexpr int kRoutePoints = 1024;

// The sample game at home with the tutorial's battle part running, the scripts naming
// the town hall and a second building of the base as the check buildings.
struct GuidedAttack : skyfort::test::SampleGame {
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    FirstGuide* guide = FirstGuide::instance();

    GuidedAttack() {
        if (!started || !reachHome()) return;
        GameWorld& world = GameWorld::instance();
        first = world.buildingById(kestrel::HashString("TownHall").id());
        for (const char* type : {"Tower", "CrystalStorage", "WaterStorage", "GoldMine", "WorkerHut", "PracticeField"}) {
            second = world.buildingById(kestrel::HashString(type).id());
            if (second) break;
        }
        if (!first || !second) return;
        kestrel::ScriptSystem::instance().evaluateString(
            "FirstGuide = FirstGuide or {} "
            "function FirstGuide.getDrawCheckBuilding1() return " + std::to_string(first->ID()) + " end "
            "function FirstGuide.getDrawCheckBuilding2() return " + std::to_string(second->ID()) + " end "
            "function FirstGuide.nextStep(v) end");
        kestrel::XEvent start;
        start.m_type = kestrel::EVT_USER;
        start.m_data.m_user = {USER_EVT_FIRST_GUIDE_INIT, 0, 0, 0};
        guide->onUserEvent(&start);
        guide->setRunning(true);
        guide->guideMode = 2;
        GameController::instance().setGameMode(4);
    }
    ~GuidedAttack() {
        guide->setRunning(false);
        GameController::instance().setGameMode(0);
    }
    bool ready() const { return first && second && guide->overlay(); }
};

void BM_CheckDrawnRoute1024(benchmark::State& state) {
    GuidedAttack game;
    if (!game.ready()) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    // The worst case: every point looked at. Far points, then three near the first
    // building and three near the second, over and over: the route never passes.
    const Coord a = game.first->position(), b = game.second->position();
    kestrel::ref_ptr<kestrel::SplineNode> spline = new kestrel::SplineNode();
    SplineRoute route(nullptr, spline.get(), 1);
    for (int i = 0; i < kRoutePoints; ++i) {
        const Coord cell = i % 64 < 3 ? Coord{a.x + 1, a.y, true} : i % 64 < 6 ? Coord{b.x, b.y - 1, true}
                                                                               : Coord{(a.x + b.x) / 2 + 20, i % 40, true};
        spline->addVertex(cell.toScene());
    }
    bench::BudgetClock budget(50.0);
    for (auto _ : state) {
        budget.start();
        benchmark::DoNotOptimize(game.guide->checkDrawnRoute(route));
        budget.stop();
    }
    budget.report(state);
}
BENCHMARK(BM_CheckDrawnRoute1024)->Unit(benchmark::kMicrosecond);

void BM_MarksOnACameraMove(benchmark::State& state) {
    GuidedAttack game;
    if (!game.ready()) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    // The attack starts: 1.5 s later both check buildings carry their copy.
    game.guide->notifyEvtAttackSingle();
    for (int i = 0; i < 100; ++i) game.frame();
    if (game.guide->overlay()->arrowCopies().size() != 2) {
        state.SkipWithError("the check buildings were not marked");
        return;
    }
    kestrel::ISceneCamera* camera = kestrel::Kestrel::sceneMgr()->getCamera();
    bench::BudgetClock budget(10.0);
    int n = 0;
    for (auto _ : state) {
        const float x = (++n % 2) ? 0.5f : -0.5f;
        camera->setEye(x, 0.0f, 12.0f);
        camera->setTarget(x, 0.0f, 0.0f);
        budget.start();
        benchmark::DoNotOptimize(game.guide->updateArrowPositions());
        game.guide->updateArrowAtBuilding(0);
        budget.stop();
    }
    budget.report(state);
}
BENCHMARK(BM_MarksOnACameraMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
