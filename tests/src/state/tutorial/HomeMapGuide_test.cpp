// The tutorial on the home screen and the world map: what each entry locks by the
// guide's mode, the buttons it holds back, the arrow carried by the knapsack, and the
// world map's town arrow, lock and openings; also what both answer once closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/app/UserEventCodes.h"
#include "src/state/popups/GameActivityNoticeState.h"
#include "src/state/shell/GameScene.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "tests/src/state/worldmap/WorldMapFixture.h"
#include "tests/support/GuideOverlay.h"

namespace homemapguide {
namespace {

using Kind = skyfort::test::FixtureWidget::Kind;
using hometest::controller;

// What a finger could press: shown, enabled and taking touches.
bool answersTouch(const wren::ui::Widget* widget) {
    return widget && widget->isVisible() && widget->isEnabled() && widget->isTouchEnabled();
}

// The home's main buttons that the first-time guide hides on entry, and the widgets
// its entry lock makes untouchable.
const char* const kGuideHiddenHome[] = {"BtnGoManor", "mailButton", "btn_shop", "Button_DailyTask",
                                        "btn_Login_reward", "btn_Limit_privilege", "button_pow"};
const char* const kGuideLockedHome[] = {"btn_shop", "playerHead", "camp_compare", "addWorker", "addShield",
                                        "Button_addGems", "BtnGoManor", "mailButton", "btn_Login_reward",
                                        "Button_DailyTask", "button_pow", "me_crystal", "me_magicspring",
                                        "knapsack"};
// The world map's buttons under the tutorial's lock; all but the head come back.
const char* const kGuideLockedMap[] = {"Button_addGems", "BtnEnter", "Attack", "Change", "Watch", "mailButton",
                                       "BtnBackTown", "BtnOnLine", "BtnOnSingle", "Unlock", "vipbtn",
                                       "Button_DailyTask", "btn_Enery", "me_crystal", "me_magicspring", "add",
                                       "playerHead"};
const char* const kMapSidePanels[] = {"ChatState", "BattleInfoState", "DefendTimeState"};

class HomeMapGuideTest : public worldmaptest::WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("FirstGuideState.ejson", skyfort::test::guideOverlayLayout(), {0, 0, 0}, false);
        writeScreen("DailyTaskState.ejson", {{"exit", Kind::Button, "", 1000, 560, 60, 60, {200, 40, 40}}});
        record({"FirstGuide.nextStep", "FirstGuide.reDo", "FirstGuide.revertLast", "FirstGuide.initRouteController",
                "FirstGuide.getGuideSingleLv", "StepGuideDefend.isGuide", "StepGuideDefend.start"});
    }

    FirstGuide* guide() const { return FirstGuide::instance(); }
    static wren::ui::Widget* hw(const char* name) { return find(HomeState::find(), name); }
    // The tutorial's script calls since the last read.
    std::vector<std::string> guideCalls() {
        std::vector<std::string> got = scriptCalls();
        std::erase_if(got, [](const std::string& call) { return call.rfind("FirstGuide.", 0) != 0; });
        return got;
    }
    FirstGuideState* overlay() const { return guide()->overlay(); }
    wren::ui::Widget* arrow() const { return overlay() ? overlay()->arrow() : nullptr; }
    bool active(const char* state) const {
        const BaseAppState* s = app_->findState(state);
        return s && s->isActive();
    }

    // The tutorial started as the scripts start it, every screen it needs bound.
    void startGuide(int32_t mode = 1) {
        kestrel::XEvent e;
        e.m_type = kestrel::EVT_USER;
        e.m_data.m_user = {USER_EVT_FIRST_GUIDE_INIT, 0, 0, 0};
        ASSERT_TRUE(guide()->onUserEvent(&e));
        ASSERT_TRUE(guide()->isRunning()) << "a required screen was not bound";
        ASSERT_NE(overlay(), nullptr);
        guide()->guideMode = mode;
        scriptCalls();
    }
    // The scripts' campaign level as the map asks for it; null: the function is missing.
    void answerCampaignLevel(const char* level) {
        if (level) {
            record({"FirstGuide.getGuideSingleLv"});
            answer("FirstGuide.getGuideSingleLv", level);
        } else {
            runLua("FirstGuide.getGuideSingleLv = nil");
        }
    }
    void leaveTo(const char* state) {
        app_->translateState(state, false);
        drainEvents();
    }
    void closeSidePanels() {
        for (const char* panel : kMapSidePanels) {
            if (active(panel)) app_->popState(panel);
        }
        drainEvents();
    }
    // A tap on a widget the tutorial switched off, as if it were offered.
    void tapOffered(wren::ui::Widget* button) {
        ASSERT_NE(button, nullptr);
        button->setVisible(true);
        button->setEnabled(true);
        button->setTouchEnabled(true);
        tap(button);
    }
};

// ---- the home screen ---------------------------------------------------------------------

// Each entry by the guide's state: the first-time guide (mode 1) hides the main
// buttons; any running guide locks the rest, keeps the side panels, the notice board
// and the scene's touch and drag away; the first entry without it opens the board.
TEST_F(HomeMapGuideTest, EntryLocksTheHomeByTheGuidesMode) {
    startGuide();
    struct Row {
        bool running;
        int32_t mode;
        bool mainHidden;
    };
    const Row rows[] = {{true, 1, true}, {true, 2, false}, {false, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "running " << row.running << " mode " << row.mode);
        guide()->setRunning(row.running);
        guide()->guideMode = row.mode;
        HomeState* home = enterHome();
        ASSERT_NE(home, nullptr);
        for (const char* name : kGuideHiddenHome) {
            ASSERT_NE(hw(name), nullptr) << name;
            // The entry hides the banquet button in any case.
            const bool hidden = row.mainHidden || std::string(name) == "button_pow";
            EXPECT_EQ(hw(name)->isVisible(), !hidden) << name;
        }
        if (row.running) {
            for (const char* name : kGuideLockedHome) EXPECT_FALSE(answersTouch(hw(name))) << name;
        } else {
            EXPECT_TRUE(answersTouch(hw("btn_shop")));
            EXPECT_TRUE(answersTouch(hw("knapsack")));
        }
        for (const char* panel : kMapSidePanels) EXPECT_EQ(active(panel), !row.running) << panel;
        EXPECT_EQ(controller().touchEnabled, !row.running);
        EXPECT_EQ(controller().moveEnabled, !row.running);
        EXPECT_EQ(active("GameActivityNoticeState"), !row.running) << "the board waits for an entry without it";
        EXPECT_EQ(home->noticeBoardShown(), !row.running);
        stepSeconds(HomeState::kGoManorFadeSeconds + 0.1);
        EXPECT_EQ(hw("BtnGoManor")->isTouchEnabled(), !row.running) << "after its fade-in";
        if (active("GameActivityNoticeState")) app_->popState("GameActivityNoticeState");
        closeSidePanels();
        leaveTo("ShopState");
    }
}

// In the first-time guide the ranking, camp comparison, achievements, guild and
// settings do nothing (the knapsack stays open, no screen opens); in another mode they
// work. The daily tasks wait for the guide's daily-task step, then open and the button
// hides.
TEST_F(HomeMapGuideTest, ButtonsWaitForTheGuide) {
    startGuide();
    HomeState* home = enterHome();
    ASSERT_NE(home, nullptr);
    struct Row {
        const char* button;
        const char* opens;  // null: the knapsack's closing shows it worked
        bool inKnapsack;
    };
    const Row rows[] = {{"btn_rank", "GameRankState", true}, {"btn_achievement", "AchievementState", true},
                        {"btn_set", "GameSet", true},        {"btn_guild", nullptr, true},
                        {"camp_compare", "GameRankState", false}};
    for (int32_t mode : {1, 2}) {
        guide()->guideMode = mode;
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message() << row.button << " in mode " << mode);
            wren::ui::Widget* knapsack = hw("knapsack");
            if (row.inKnapsack) {
                home->toggleKnapsack(knapsack, wren::ui::Widget::TouchEventType::ENDED);
                step(30);
                ASSERT_EQ(knapsack->getTag(), 1);
            } else {
                hw(row.button)->setPositionX(hometest::kPlayerInfoX);
            }
            tapOffered(hw(row.button));
            const bool works = mode != 1;
            if (row.opens) {
                EXPECT_EQ(active(row.opens), works);
            }
            if (row.inKnapsack) {
                EXPECT_EQ(knapsack->getTag(), works ? 0 : 1);
            }
            if (row.opens && active(row.opens)) app_->popState(row.opens);
            home->collapseKnapsack();
            step(30);
            drainEvents();
        }
    }

    guide()->guideMode = 1;
    guide()->setClickTaskPending(false);
    tapOffered(hw("Button_DailyTask"));
    EXPECT_FALSE(active("DailyTaskState")) << "before the daily-task step";
    EXPECT_TRUE(hw("Button_DailyTask")->isVisible());
    guide()->setClickTaskPending(true);
    tap(hw("Button_DailyTask"));
    EXPECT_TRUE(active("DailyTaskState"));
    EXPECT_FALSE(hw("Button_DailyTask")->isVisible()) << "the first-time guide hides it once used";
    guide()->setClickTaskPending(false);
}

// While the building step waits at the knapsack, the arrow hangs on the opened "up"
// list at 0.3 of its height over everything, comes back to the knapsack's top centre
// when it folds, and the shop opened from it ends the wait and moves the course on. A
// dialog still up when the knapsack opens is closed and the course goes on.
TEST_F(HomeMapGuideTest, TheKnapsackCarriesTheArrowWhileTheStepWaits) {
    startGuide();
    HomeState* home = enterHome();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(arrow(), nullptr);
    scriptCalls();
    wren::ui::Widget* knapsack = hw("knapsack");
    wren::ui::Widget* upList = HomeState::child(HomeState::child(knapsack, "up"), "list");
    ASSERT_NE(upList, nullptr);
    const auto toggle = [&] { home->toggleKnapsack(knapsack, wren::ui::Widget::TouchEventType::ENDED); };

    // Not waiting: the knapsack leaves the arrow where it is.
    guide()->showArrow(wren::Vec2(100, 100), 0.0f);
    toggle();
    EXPECT_EQ(arrow()->getParent(), overlay()->root());
    EXPECT_EQ(arrow()->getPosition(), wren::Vec2(100, 100));
    toggle();
    EXPECT_EQ(arrow()->getPosition(), wren::Vec2(100, 100));
    EXPECT_EQ(guideCalls(), std::vector<std::string>{});

    guide()->onReceiveGuideBuidBuiding();
    ASSERT_TRUE(guide()->isAwaitingTarget());
    toggle();
    EXPECT_EQ(arrow()->getParent(), upList);
    EXPECT_EQ(arrow()->getPosition(), wren::Vec2(0.5f * 80.0f, 0.3f * hometest::kUpListHeight));
    EXPECT_EQ(arrow()->getLocalZOrder(), 10000);
    EXPECT_TRUE(arrow()->isVisible());
    toggle();
    EXPECT_EQ(arrow()->getParent(), overlay()->root());
    EXPECT_EQ(arrow()->getPosition(), home->getKnapsackTopPosition());
    EXPECT_NE(home->getKnapsackTopPosition(), wren::Vec2());
    EXPECT_EQ(guideCalls(), std::vector<std::string>{}) << "folding alone does not move the course";

    guide()->onReceiveDialog("", "", 0, true, 0.0f, true);
    ASSERT_TRUE(overlay()->isDialogShowing());
    toggle();
    EXPECT_FALSE(overlay()->isDialogShowing());
    EXPECT_EQ(guideCalls(), (std::vector<std::string>{"FirstGuide.nextStep(v)"}));
    EXPECT_EQ(arrow()->getParent(), upList) << "still waiting";
    step(30);

    tap(hw("btn_building"));
    EXPECT_TRUE(active("ShopState"));
    EXPECT_FALSE(guide()->isAwaitingTarget());
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_EQ(guideCalls(), (std::vector<std::string>{"FirstGuide.nextStep(v)"}));
}

// The world-map button's event hides the arrow and the dialog before the map opens.
TEST_F(HomeMapGuideTest, TheWorldMapEventHidesArrowAndDialog) {
    startGuide();
    ASSERT_NE(enterHome(), nullptr);
    guide()->showArrow(wren::Vec2(300, 300), 0.0f);
    guide()->onReceiveDialog("", "", 0, true, 0.0f, false);
    ASSERT_TRUE(arrow()->isVisible() && overlay()->isDialogShowing());
    ASSERT_TRUE(post(HomeState::kEventEnterBigMap));
    drainEvents();
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_FALSE(overlay()->isDialogShowing());
    EXPECT_EQ(app_->getScene()->currentState(), app_->findState("BigMapState"));
}

// ---- the world map -------------------------------------------------------------------------

// The scripts' town arrow: while running it points at the town's screen point, the
// scene takes taps but no drags, and it follows the camera while pending; not running
// nothing changes, not even the point.
TEST_F(HomeMapGuideTest, TheTownArrowFollowsTheCameraWhileRunning) {
    BigMapState* map = enterMap();
    ASSERT_NE(map, nullptr);
    controller().touchEnabled = false;
    controller().moveEnabled = true;
    map->notifyShowArrow(3.0f, 4.0f);
    EXPECT_EQ(map->townArrowPoint(), wren::Vec2()) << "not running";
    EXPECT_FALSE(controller().touchEnabled);
    EXPECT_TRUE(controller().moveEnabled);

    startGuide();
    map->onEnterInitEnd();
    ASSERT_TRUE(map->townArrowPending());
    map->notifyShowArrow(3.0f, 4.0f);
    EXPECT_EQ(map->townArrowPoint(), wren::Vec2(3.0f, 4.0f));
    EXPECT_TRUE(controller().touchEnabled);
    EXPECT_FALSE(controller().moveEnabled);
    const wren::Vec2 before = map->townArrowScreenPoint();
    EXPECT_NE(before, wren::Vec2());
    EXPECT_TRUE(arrow()->isVisible());
    EXPECT_EQ(arrow()->getPosition(), before);

    // The camera's own move, as the scripts' scene moves run it; the arrow bobs about
    // the point it was put at.
    hometest::camera()->moveTo(false, 6.0f, 3.0f, 0.0f);
    stepSeconds(1.2);
    wren::Vec2 after = map->townArrowScreenPoint();
    ASSERT_GT((after - before).length(), 100.0f);
    EXPECT_LT((arrow()->getPosition() - after).length(), arrow()->getContentSize().height / 2);
    hometest::placeCamera(2.0f, 1.0f, 12.0f);
    after = map->townArrowScreenPoint();
    guide()->updateArrowAtTown();
    EXPECT_EQ(arrow()->getPosition(), after);

    // Once the arrow went to a button it stays there.
    map->getSingleBattleButtonPosition();
    EXPECT_FALSE(map->townArrowPending());
    hometest::placeCamera(0.0f, 0.0f, 12.0f);
    guide()->updateArrowAtTown();
    EXPECT_EQ(arrow()->getPosition(), after);
}

// The map's tutorial lock on entry, by the scripts' campaign level: every button off,
// the side panels closed, the scene locked, the town arrow pending; a level other
// than 0 moves the course on, 0 or a missing function not.
TEST_F(HomeMapGuideTest, EntryLockByTheCampaignLevel) {
    BigMapState* map = enterMap();
    ASSERT_NE(map, nullptr);
    startGuide();
    struct Row {
        const char* level;  // null: the function is missing
        bool advances;
    };
    const Row rows[] = {{"3", true}, {"0", false}, {nullptr, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level ? row.level : "missing");
        answerCampaignLevel(row.level);
        app_->openState("ChatState", STATE_ACTION_NONE);
        controller().touchEnabled = controller().moveEnabled = true;
        map->getSingleBattleButtonPosition();
        scriptCalls();
        map->onEnterInitEnd();
        drainEvents();
        for (const char* name : kGuideLockedMap) EXPECT_FALSE(w(name)->isTouchEnabled()) << name;
        for (const char* panel : kMapSidePanels) EXPECT_FALSE(active(panel)) << panel;
        EXPECT_FALSE(controller().touchEnabled);
        EXPECT_FALSE(controller().moveEnabled);
        EXPECT_TRUE(map->townArrowPending());
        const std::vector<std::string> got = guideCalls();
        EXPECT_EQ(std::count(got.begin(), got.end(), "FirstGuide.nextStep(v)"), row.advances ? 1 : 0);
        stepSeconds(BigMapState::kBackFadeSeconds + 0.1);
        EXPECT_FALSE(w("BtnBackTown")->isTouchEnabled()) << "its fade-in leaves it to the tutorial";
    }
}

// A tapped town's dialog: with a campaign level the arrow points at "Attack" and only
// it of the three attack buttons takes touches; otherwise (0, missing) at "Unlock".
TEST_F(HomeMapGuideTest, TheTownDialogPointsAtAttackOrUnlock) {
    BigMapState* map = enterMap();
    ASSERT_NE(map, nullptr);
    startGuide();
    map->onEnterInitEnd();
    struct Row {
        const char* level;
        const char* target;
    };
    const Row rows[] = {{"3", "Attack"}, {"0", "Unlock"}, {nullptr, "Unlock"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level ? row.level : "missing");
        answerCampaignLevel(row.level);
        map->onEnterInitEnd();
        map->tipDialog()->setVisible(true);
        map->setClickPosition(0.0f, 0.0f);
        EXPECT_FALSE(map->townArrowPending());
        EXPECT_TRUE(arrow()->isVisible());
        EXPECT_EQ(arrow()->getPosition(), w(row.target)->getWorldPosition());
        EXPECT_TRUE(w(row.target)->isTouchEnabled());
        const bool attack = std::string(row.target) == "Attack";
        EXPECT_EQ(w("Unlock")->isTouchEnabled(), !attack);
        EXPECT_FALSE(w("Change")->isTouchEnabled());
        EXPECT_FALSE(w("Watch")->isTouchEnabled());
    }
}

// Opening the map again gives back every button but the head and the side panels;
// switching the map off (the defence tutorial) still does, with the root disabled.
TEST_F(HomeMapGuideTest, OpeningTheMapLeavesTheHeadLocked) {
    BigMapState* map = enterMap();
    ASSERT_NE(map, nullptr);
    startGuide();
    for (bool viaSwitch : {false, true}) {
        SCOPED_TRACE(viaSwitch ? "setMapEnabled(false)" : "enableAllButtons");
        map->onEnterInitEnd();
        drainEvents();
        for (const char* panel : kMapSidePanels) ASSERT_FALSE(active(panel)) << panel;
        if (viaSwitch) {
            map->setMapEnabled(false);
            EXPECT_FALSE(map->root()->isEnabled());
        } else {
            map->enableAllButtons();
            EXPECT_TRUE(map->root()->isEnabled());
        }
        for (const char* name : kGuideLockedMap) {
            EXPECT_EQ(w(name)->isTouchEnabled(), std::string(name) != "playerHead") << name;
        }
        for (const char* panel : kMapSidePanels) EXPECT_TRUE(active(panel)) << panel;
    }
    map->setMapEnabled(true);
    EXPECT_TRUE(map->root()->isEnabled());
}

// The scripts' unlocking report: done moves the course on even after it ended; not
// done repeats the step with the scene taking taps again and the dialog hidden.
TEST_F(HomeMapGuideTest, TheUnlockReportAdvancesOrRepeats) {
    BigMapState* map = enterMap();
    ASSERT_NE(map, nullptr);
    scriptCalls();
    map->firstGuideNotifyUnLockState(true);
    EXPECT_EQ(guideCalls(), (std::vector<std::string>{"FirstGuide.nextStep(v)"})) << "not running";
    startGuide();
    map->onEnterInitEnd();
    map->tipDialog()->setVisible(true);
    scriptCalls();
    map->firstGuideNotifyUnLockState(false);
    EXPECT_TRUE(controller().touchEnabled);
    EXPECT_FALSE(map->tipDialog()->isVisible());
    EXPECT_FALSE(map->townArrowPending());
    EXPECT_EQ(guideCalls(), (std::vector<std::string>{"FirstGuide.reDo(v)"}));
}

// Reached once the map has closed (the scripts and the defence tutorial keep it):
// every position is the zero point, no arrow, touch or popup is switched, and
// switching the map on or off does nothing without its layout.
TEST_F(HomeMapGuideTest, AClosedMapAnswersNothing) {
    BigMapState* map = enterMap();
    ASSERT_NE(map, nullptr);
    startGuide();
    map->onEnterInitEnd();
    leaveTo("ShopState");
    closeSidePanels();
    ASSERT_EQ(map->root(), nullptr);
    guide()->hideArrow();
    EXPECT_EQ(map->getAttackButtonPosition(), wren::Vec2());
    EXPECT_EQ(map->getUnlockButtonPosition(), wren::Vec2());
    EXPECT_EQ(map->getSingleBattleButtonPosition(), wren::Vec2());
    EXPECT_TRUE(map->townArrowPending()) << "nothing switched";
    map->pointAtBackTownButton();
    EXPECT_TRUE(map->townArrowPending());
    map->enableAllButtons();
    map->setMapEnabled(true);
    map->setMapEnabled(false);
    EXPECT_FALSE(arrow()->isVisible());
    for (const char* panel : kMapSidePanels) EXPECT_FALSE(active(panel)) << panel;

    // The defence tutorial's start and end reach the closed map the same way.
    for (int32_t code : {USER_EVT_DEFENSE_GUIDE_START, USER_EVT_DEFENSE_GUIDE_END}) {
        kestrel::XEvent e;
        e.m_type = kestrel::EVT_USER;
        e.m_data.m_user = {code, 2, 0, 0};
        EXPECT_TRUE(guide()->onUserEvent(&e));
    }
    for (const char* panel : kMapSidePanels) EXPECT_FALSE(active(panel)) << panel;
    EXPECT_EQ(map->root(), nullptr);
}

}  // namespace
}  // namespace homemapguide
