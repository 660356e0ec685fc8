// The defence tutorial as the controller carries it out: the scripts' steps, the step
// timer arming tower control, the tower target's tap check, the troop choice, the air
// ship's drop report and the popups closed before a guided defence. The screens are
// stand-ins that note what the tutorial asks of them; the scripts are fixture functions
// that log their calls. Last, the hand's walking soldiers over the home fixture's world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/app/UserEventCodes.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/objects/GameObject.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "tests/support/GuideOverlay.h"
#include "tests/support/GuideStandIns.h"
#include "tests/support/ScreenHarness.h"
#include "wren/base/Director.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"

namespace defenceguide {
namespace {

using Kind = skyfort::test::FixtureWidget::Kind;

std::vector<std::string>& asked() {
    static std::vector<std::string> calls;
    return calls;
}
std::string onOff(const char* what, bool on) { return std::string(what) + (on ? " 1" : " 0"); }

// The battle screen as the tutorial steers it: every operation noted.
class DefenceScreen : public BaseAppState, public FirstGuide::DefenseListener {
public:
    using BaseAppState::BaseAppState;
    void setHudVisible(bool on) override { asked().push_back(onOff("setHudVisible", on)); }
    void startGuidedDefense() override { asked().push_back("startGuidedDefense"); }
    void pointAtTowerControl() override { asked().push_back("pointAtTowerControl"); }
    void pointAtArmyCell() override { asked().push_back("pointAtArmyCell"); }
    void pointAtBurnMoat() override { asked().push_back("pointAtBurnMoat"); }
    void setMoatSpellsVisible(bool on) override { asked().push_back(onOff("setMoatSpellsVisible", on)); }
    void setTowerControlTouchEnabled(bool on) override { asked().push_back(onOff("setTowerControlTouchEnabled", on)); }
};

// The other screens binding needs, answering nothing.
class QuietHome : public BaseAppState, public skyfort::test::QuietHomeListener {
public:
    using BaseAppState::BaseAppState;
};

class QuietWar : public BaseAppState, public skyfort::test::QuietWarListener {
public:
    using BaseAppState::BaseAppState;
};

class FirstGuideDefenceTest : public skyfort::test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        asked().clear();
        writeScreen("FirstGuideState.ejson", skyfort::test::guideOverlayLayout(), kStateColour, false);
        writeScreen("BattleDefend.ejson", {{"Defensing", Kind::Panel, "", 0, 500, 1136, 140, {30, 40, 60}}});
        writeScreen("BigMap.ejson", {{"TipDialog", Kind::Panel, "", 300, 200, 400, 200, {30, 40, 60}}});
        for (const char* popup : {"MailState", "ChatState"}) {
            writeScreen(std::string(popup) + ".ejson", {{"body", Kind::Panel, "", 0, 0, 200, 200, {90, 90, 90}}});
        }
    }
    void TearDown() override {
        if (train_) train_->release();
        train_ = nullptr;
        ScreenTest::TearDown();
    }

    // The game with stand-in screens, the tutorial started (event 25) and running.
    void startGuide() {
        clearWordCaches();
        app_ = startWithScripts();
        ASSERT_NE(app_, nullptr);
        app_->registerState(new QuietHome(app_, "HomeState", "main.ejson"));
        app_->registerState(new DefenceScreen(app_, "DefendState", "BattleDefend.ejson"));
        app_->registerState(new QuietWar(app_, "WarState", "WarState.ejson"));
        app_->registerState(new BaseAppState(app_, "BigMapState", "BigMap.ejson"));
        for (const char* popup : {"MailState", "ChatState"}) {
            app_->registerState(new BaseAppState(app_, popup, std::string(popup) + ".ejson"));
        }
        app_->initLogic();
        if (!BuildingPopWindow::findWindow(TrainTroopsWindow::kWindowId)) train_ = new TrainTroopsWindow();
        runLua(skyfort::test::kRecorderScript);
        record({"FirstGuide.nextStep", "FirstGuide.initRouteController", "StepGuideDefend.isGuide",
                "StepGuideDefend.fireAirShip", "FirstGuide.startDefense"});
        kestrel::XEvent e;
        e.m_type = kestrel::EVT_USER;
        e.m_data.m_user = {USER_EVT_FIRST_GUIDE_INIT, 0, 0, 0};
        FirstGuide::instance()->onUserEvent(&e);
        ASSERT_TRUE(FirstGuide::instance()->isRunning());
        ASSERT_NE(FirstGuide::instance()->overlay(), nullptr);
        calls();
        asked().clear();
    }

    // The script calls since the last look, the controller shown as "v".
    std::vector<std::string> steps() {
        std::vector<std::string> out;
        for (std::string call : calls()) {
            const size_t at = call.find("userdata: ");
            if (at != std::string::npos) call.replace(at, call.find_first_of(",)", at) - at, "v");
            out.push_back(call);
        }
        return out;
    }
    std::vector<std::string> takeAsked() {
        std::vector<std::string> out;
        out.swap(asked());
        return out;
    }

    wren::ui::Widget* arrow() const { return FirstGuide::instance()->overlay()->arrow(); }

    // The cell under the arrow's target, the screen's origin while no route is drawn.
    static Coord targetCell() {
        const float height = wren::Director::getInstance()->getWinSize().height;
        kestrel::Vector2F scene;
        if (kestrel::ISceneManager* scenes = kestrel::Kestrel::sceneMgr()) scenes->toScene({0.0f, height}, scene);
        return GameObject::cellUnder(scene);
    }

    AppGame* app_ = nullptr;
    TrainTroopsWindow* train_ = nullptr;
};

const std::vector<std::string> kNextStep{"FirstGuide.nextStep(v)"};

// ---- the guided defence's start and its air-ship phase -----------------------------------

TEST_F(FirstGuideDefenceTest, StartWithAirShipsArmsTowerControlAfterThirteenSecondsOfBattle) {
    startGuide();
    FirstGuide* guide = FirstGuide::instance();
    struct Row {
        bool withAirShips;
        std::vector<std::string> asked;
        bool armed;  // after 400 ticks of 50 ms
    };
    const Row rows[] = {
        {false, {"startGuidedDefense"}, false},
        {true, {"startGuidedDefense", "setMoatSpellsVisible 1"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.withAirShips ? "with air ships" : "without");
        guide->onReceiveGuideStartDefense(row.withAirShips);
        EXPECT_EQ(takeAsked(), row.asked);
        // Before arming no tap counts, however close.
        const Coord target = targetCell();
        const int on[2] = {target.x, target.y};
        EXPECT_FALSE(guide->checkTowerControlTarget(on));
        for (int i = 0; i < 259; ++i) guide->onBattleTick(50);
        EXPECT_TRUE(steps().empty());
        EXPECT_FALSE(guide->isTowerRouteArmed());
        guide->onBattleTick(50);
        EXPECT_EQ(steps(), row.armed ? kNextStep : std::vector<std::string>{});
        for (int i = 0; i < 140; ++i) guide->onBattleTick(50);
        EXPECT_TRUE(steps().empty()) << "one next step only";
        EXPECT_EQ(guide->isTowerRouteArmed(), row.armed);
    }
}

// ---- tower control -----------------------------------------------------------------------

TEST_F(FirstGuideDefenceTest, TowerControlPointsAtItsTargetAndATapWithinACellPasses) {
    startGuide();
    FirstGuide* guide = FirstGuide::instance();
    guide->onReceiveGuideStartDefense(true);
    for (int i = 0; i < 260; ++i) guide->onBattleTick(50);
    guide->onReceiveGuideArrowCtrTower(1);
    EXPECT_EQ(guide->getRouteTargetStage(), 1);
    takeAsked();
    steps();

    // Chosen: the arrow at the target (the first air ship's point; none flies here), the
    // control itself untouchable; a second choice changes nothing.
    guide->overlay()->notifyArrowHide();
    guide->notifyTowerControlSelected();
    EXPECT_TRUE(arrow()->isVisible());
    EXPECT_FLOAT_EQ(arrow()->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(arrow()->getPositionY(), 0.0f);
    EXPECT_EQ(takeAsked(), (std::vector<std::string>{"setTowerControlTouchEnabled 0"}));
    guide->overlay()->notifyArrowHide();
    guide->notifyTowerControlSelected();
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_TRUE(takeAsked().empty());

    const Coord target = targetCell();
    struct Row {
        int dx, dy;
        bool passes;
    };
    const Row rows[] = {{0, 0, true}, {1, 0, true}, {-1, 1, true}, {1, -1, true},
                        {2, 0, false}, {0, -2, false}, {2, 2, false}, {-2, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + "," + std::to_string(row.dy));
        guide->pauseWorld();
        guide->overlay()->notifyArrowShow(wren::Vec2(), 0.0f);
        const int cell[2] = {target.x + row.dx, target.y + row.dy};
        EXPECT_EQ(guide->checkTowerControlTarget(cell), row.passes);
        EXPECT_EQ(arrow()->isVisible(), !row.passes);
        EXPECT_EQ(guide->isWorldRunning(), row.passes);
        EXPECT_EQ(takeAsked(), row.passes ? std::vector<std::string>{"setTowerControlTouchEnabled 1"}
                                          : std::vector<std::string>{});
        EXPECT_TRUE(steps().empty()) << "the check itself does not advance";
    }

    // The scene controller's short tap whose check passed: the step is done.
    guide->notifyTowerTargetReached();
    EXPECT_EQ(guide->getRouteTargetStage(), 0);
    EXPECT_EQ(steps(), kNextStep);
}

TEST_F(FirstGuideDefenceTest, TroopChosenPutsTheArrowBesideIt) {
    startGuide();
    FirstGuide* guide = FirstGuide::instance();
    guide->notifyDefenseTroopChosen();
    EXPECT_TRUE(arrow()->isVisible());
    EXPECT_FLOAT_EQ(arrow()->getPositionX(), 60.0f);
    EXPECT_FLOAT_EQ(arrow()->getPositionY(), 60.0f);
    EXPECT_EQ(guide->getRouteTargetStage(), 3);
    EXPECT_EQ(takeAsked(), (std::vector<std::string>{"setTowerControlTouchEnabled 0"}));
    // The troop step ends the tower step's wait: choosing the control later does nothing.
    guide->overlay()->notifyArrowHide();
    guide->notifyTowerControlSelected();
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_FALSE(guide->isTowerRouteArmed());

    // Not running: nothing at all.
    guide->setRunning(false);
    guide->onReceiveGuideArrowCtrTower(0);
    takeAsked();
    guide->notifyDefenseTroopChosen();
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_EQ(guide->getRouteTargetStage(), 0);
    EXPECT_TRUE(takeAsked().empty());
    const int cell[2] = {0, 0};
    EXPECT_FALSE(guide->checkTowerControlTarget(cell));
    guide->setRunning(true);
}

// ---- the other reports --------------------------------------------------------------------

TEST_F(FirstGuideDefenceTest, ReportsThatMoveTheDefenceOn) {
    startGuide();
    FirstGuide* guide = FirstGuide::instance();
    struct Row {
        const char* what;
        const char* fireAirShip;  // the script's answer; null: no such function
        int32_t guideMode;
        bool running;
        std::vector<std::string> steps;
    };
    const Row rows[] = {
        {"fire: true", "true", 2, true, {"StepGuideDefend.fireAirShip()", "FirstGuide.nextStep(v)"}},
        {"fire: false", "false", 2, true, {"StepGuideDefend.fireAirShip()"}},
        {"fire: missing", nullptr, 2, true, {}},
        {"fire: not running", "true", 2, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.fireAirShip) {
            record({"StepGuideDefend.fireAirShip"});
            answer("StepGuideDefend.fireAirShip", row.fireAirShip);
        } else {
            runLua("StepGuideDefend.fireAirShip = nil");
        }
        guide->setRunning(row.running);
        guide->fireAirShipIfGuided();
        EXPECT_EQ(steps(), row.steps);
    }
    guide->setRunning(true);

    // Home from the defence: a step only in a battle's guide.
    for (const auto& [mode, next] : {std::pair{2, true}, std::pair{1, false}}) {
        guide->guideMode = mode;
        guide->notifyDefenseReturnHome();
        EXPECT_EQ(steps(), next ? kNextStep : std::vector<std::string>{}) << mode;
    }

    // The view's first report clears the arrow once.
    for (bool hides : {true, false}) {
        guide->overlay()->notifyArrowShow(wren::Vec2(10.0f, 10.0f), 0.0f);
        guide->notifyDefenseViewReady();
        EXPECT_EQ(arrow()->isVisible(), !hides);
    }
}

TEST_F(FirstGuideDefenceTest, StepsPauseTheBattleAndSteerTheScreen) {
    startGuide();
    FirstGuide* guide = FirstGuide::instance();
    struct Row {
        const char* what;
        void (*step)(FirstGuide*);
        std::vector<std::string> asked;
        bool paused;
    };
    const Row rows[] = {
        {"drop defence army", [](FirstGuide* g) { g->onReceiveGuideDropDefenseArmy(); }, {"pointAtArmyCell"}, true},
        {"fire moat", [](FirstGuide* g) { g->onReceiveGuideFireMoat(); },
         {"setMoatSpellsVisible 1", "pointAtBurnMoat"}, true},
        {"moat spells off", [](FirstGuide* g) { g->onReceiveVisibleFireMoat(false); }, {"setMoatSpellsVisible 0"}, false},
        {"tower control", [](FirstGuide* g) { g->onReceiveGuideArrowCtrTower(2); }, {"pointAtTowerControl"}, false},
        {"to the defence", [](FirstGuide* g) { g->onReceiveGuideDefense(0); }, {"setHudVisible 0"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        guide->resumeWorld();
        takeAsked();
        row.step(guide);
        EXPECT_EQ(takeAsked(), row.asked);
        EXPECT_EQ(guide->isWorldRunning(), !row.paused);
    }
    EXPECT_EQ(guide->getRouteTargetStage(), 2);
    EXPECT_TRUE(app_->findState("DefendState")->isActive());

    // The hand sweeps over the base.
    guide->onReceiveGuideDefenseArmyAni();
    step(2);
    EXPECT_TRUE(guide->overlay()->getHander()->isVisible());
}

// ---- the defence schedule's start ----------------------------------------------------------

TEST_F(FirstGuideDefenceTest, ClosePopupsClosesTheOpenOnesAndHidesTheTownDialog) {
    startGuide();
    BaseAppState* map = app_->findState("BigMapState");
    ASSERT_TRUE(map->openState(STATE_ACTION_NONE));
    wren::ui::Widget* tip = screen::find(map->root(), "TipDialog");
    ASSERT_NE(tip, nullptr);
    drainEvents();

    // None open: the dialog hidden, nothing else queued or asked.
    tip->setVisible(true);
    FirstGuide::instance()->closePopups();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(queuedEvents(), 0);
    EXPECT_TRUE(steps().empty());

    // Open ones close; the tutorial's running flag plays no part.
    app_->openState("MailState", STATE_ACTION_NONE);
    app_->openState("ChatState", STATE_ACTION_NONE);
    drainEvents();
    ASSERT_TRUE(app_->findState("MailState")->isActive());
    FirstGuide::instance()->setRunning(false);
    FirstGuide::instance()->closePopups();
    FirstGuide::instance()->setRunning(true);
    drainEvents();
    EXPECT_FALSE(app_->findState("MailState")->isActive());
    EXPECT_FALSE(app_->findState("ChatState")->isActive());
}


// ---- the hand's walking soldiers -------------------------------------------------------------

// The home fixture's world (race 1, its "Infantry" named so) with the infantry's node:
// the walk animation at "lv.3.walk.4".
class GuideHandTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeBundle("datafiles/scene/nodes/mankind/Infantry.x",
                    "<n t='scene2d.node' id='walker'><node t='scene2d.node' id='lv'><node t='scene2d.node' id='3'>"
                    "<node t='scene2d.node' id='walk'><node t='scene2d.sprite' id='4'>"
                    "<sprite v0='-0.5, -0.2' v1='-0.5, 1' v2='0.5, 1' v3='0.5, -0.2'/></node></node></node></node></n>");
        writeScreen("FirstGuideState.ejson", skyfort::test::guideOverlayLayout(), kStateColour, false);
        overlay_ = new FirstGuideState(app_, "FirstGuideState", "FirstGuideState.ejson");
        ASSERT_TRUE(overlay_->openState(STATE_ACTION_NONE));
        app_->getScene()->addChild(overlay_->root(), 10000);
    }
    void TearDown() override {
        if (overlay_) {
            overlay_->notifyHanderHide();
            overlay_->releaseLayout();
            overlay_->release();
        }
        overlay_ = nullptr;
        HomeTest::TearDown();
    }
    // The walkers on the scene now, oldest first.
    static std::vector<kestrel::Node2D*> walkers() {
        std::vector<kestrel::Node2D*> out;
        for (const auto& child : kestrel::Kestrel::sceneMgr()->rootNode()->children()) {
            if (child->getId() == kestrel::HashString("walker")) out.push_back(child.get());
        }
        return out;
    }
    static int alphaOf(kestrel::Node2D* walker) {
        auto* walk = dynamic_cast<kestrel::SpriteNode*>(walker->findChildByFullId("lv.3.walk.4"));
        return walk ? walk->getColor().a : -1;
    }

    FirstGuideState* overlay_ = nullptr;
};

// After 1.5 s and the first 0.55 s leg the first soldier sets off, walks and fades for
// 3.5 s and leaves the scene; the next leg's soldier follows 0.45 s after it.
TEST_F(GuideHandTest, TheFirstSoldierSetsOffAtTwoPointOFiveAndFadesOverThreeAndAHalfSeconds) {
    ASSERT_TRUE(walkers().empty());
    overlay_->notifyHanderRun();
    struct Row {
        double at;       // seconds since the run began
        size_t walkers;  // on the scene
        int alphaFrom, alphaTo;  // the first walker's walk, inclusive; -1: gone
    };
    // Two frames' margin round each moment: the actions' first frame may start a frame
    // late.
    const Row rows[] = {
        {2.02, 0, -1, -1},   {2.10, 1, 245, 255}, {2.45, 1, 220, 232}, {2.55, 2, 212, 225},
        {3.85, 5, 115, 132}, {5.52, 5, 0, 10},    {5.60, 4, -1, -1},
    };
    kestrel::ref_ptr<kestrel::Node2D> first;
    double now = 0.0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at);
        const int frames = static_cast<int>((row.at - now) * 60.0 + 0.5);
        step(frames);
        now += frames / 60.0;
        const std::vector<kestrel::Node2D*> on = walkers();
        EXPECT_EQ(on.size(), row.walkers);
        if (!first && !on.empty()) first = on.front();
        if (row.alphaFrom < 0) {
            EXPECT_TRUE(!first || first->getParent() == nullptr);
            continue;
        }
        ASSERT_TRUE(first);
        EXPECT_NE(first->getParent(), nullptr);
        const int alpha = alphaOf(first.get());
        EXPECT_GE(alpha, row.alphaFrom);
        EXPECT_LE(alpha, row.alphaTo);
    }
}

// ---- the tower target tapped on the battlefield ------------------------------------------------

// The home fixture's scene in the defence mode, tower control selected: a troop dropped
// from a route while the tutorial runs is the target (stage 2), and only a short tap
// within a cell of it moves the tutorial on.
class DefenceTapTest : public hometest::HomeTest {};

TEST_F(DefenceTapTest, OnlyAShortTapOnTheDroppedTroopMovesTheStepOn) {
    record({"FirstGuide.nextStep", "StepGuideDefend.fireAirShip"});
    answer("StepGuideDefend.fireAirShip", "false");
    FirstGuide* guide = FirstGuide::instance();
    // The start binds the route controller; the screens this fixture lacks leave the
    // tutorial stopped, so it is run by hand.
    kestrel::XEvent start;
    start.m_type = kestrel::EVT_USER;
    start.m_data.m_user = {USER_EVT_FIRST_GUIDE_INIT, 0, 0, 0};
    guide->onUserEvent(&start);
    ASSERT_NE(guide->routeListener(), nullptr);
    guide->setRunning(true);
    guide->onReceiveLoveAttackType(3);
    calls();
    RouteController& routes = hometest::controller().routeController();
    routes.onDropTroop(0.0f, Coord{20, 14, true}.toScene(), 1, hometest::key("Infantry"), 1, 0);
    GameObject* troop = routes.lastDroppedTroop();
    ASSERT_NE(troop, nullptr);
    ASSERT_NE(troop->agent(), nullptr);
    ASSERT_NE(troop->agent()->getTargetingSystem(), nullptr);
    EXPECT_EQ(troop->agent()->getTargetingSystem()->preferredKind, 3) << "the scripts' preferred target";
    EXPECT_EQ(calls(), (std::vector<std::string>{"StepGuideDefend.fireAirShip()"}));

    guide->onReceiveGuideArrowCtrTower(2);
    guide->setStepTimerForTest(50, true, false);
    guide->onBattleTick(50);
    ASSERT_TRUE(guide->isTowerRouteArmed());
    calls();
    hometest::controller().setGameMode(6);
    hometest::controller().towerControlSelected = true;
    const Coord target = troop->position();

    struct Row {
        const char* what;
        Coord cell;
        double heldSeconds;
        bool passes;  // the battle given back
        bool steps;
    };
    const Row rows[] = {
        {"two cells off, short", {target.x + 2, target.y, true}, 0.1, false, false},
        {"on it, held 550 ms", target, 0.55, true, false},
        {"a cell off, short", {target.x, target.y - 1, true}, 0.1, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const wren::Vec2 at = screenOf(row.cell);
        guide->pauseWorld();
        down(at);
        stepSeconds(row.heldSeconds);
        up(at);
        EXPECT_EQ(guide->isWorldRunning(), row.passes);
        EXPECT_EQ(calls().size(), row.steps ? 1u : 0u);
    }
    EXPECT_EQ(guide->getRouteTargetStage(), 0);
    guide->setRunning(false);
}

}  // namespace
}  // namespace defenceguide
