/*
 * Runs the tutorial controller and its overlay inside a started game whose screens are test
 * classes, then compares what reached those screens and the Lua scripts with exact lists. Control
 * goes from event() or a direct call into FirstGuide, and from there out to the screens, which
 * write to noted(), and to the script functions, whose calls the recorder keeps. A fixture test
 * calls startGame() first and then sends USER_EVT_FIRST_GUIDE_INIT, which creates the overlay;
 * overlay() is null before that and again after the end event. Reading the script calls empties
 * their log, so a bare calls() throws away what came before, while noted() keeps growing until it
 * is cleared.
 */
#include "src/state/tutorial/FirstGuide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "src/app/AppGame.h"
#include "src/app/UserEventCodes.h"
#include "src/fight/FightModel.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "src/state/shell/GameScene.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/sound/SoundController.h"
#include "tests/src/world/sound/SilentSoundOutput.h"
#include "tests/support/GuideStandIns.h"
#include "tests/support/ScreenHarness.h"
#include "wren/ui/Layout.h"
#include "wren/ui/TextField.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::FixtureWidget;
using skyfort::test::ScreenTest;
using Kind = FixtureWidget::Kind;

wren::ui::Widget* find(wren::ui::Widget* root, const char* name) { return screen::find(root, name); }

// The calls the test screens take, in order.
std::vector<std::string>& noted() {
    // One list serves the whole test program, so notes of an earlier test would still be in it;
    // the fixture's SetUp() clears it for that reason.
    static std::vector<std::string> calls;
    return calls;
}
void note(const std::string& call) { noted().push_back(call); }

// The home screen as the tutorial sees it: every operation noted.
class GuideHome : public BaseAppState, public skyfort::test::QuietHomeListener {
public:
    using BaseAppState::BaseAppState;
    // Notes that carry 1 or 0 let a test check the direction of the switch, for example
    // "setShopButtonEnabled 1"; the flag methods that note only their name prove no more than that
    // the call came. Tests compare whole lists in order, so a change to the text of a note, or a
    // note added to a silent method, changes what they expect.
    void setMainButtonsEnabled(bool on) override { note(std::string("setMainButtonsEnabled ") + (on ? "1" : "0")); }
    void setShopButtonEnabled(bool on) override { note(std::string("setShopButtonEnabled ") + (on ? "1" : "0")); }
    void setHudVisible(bool) override { note("setHudVisible"); }
    void setLoginRewardButtonEnabled(bool) override { note("setLoginRewardButtonEnabled"); }
    void setLimitPrivilegeButtonEnabled(bool) override { note("setLimitPrivilegeButtonEnabled"); }
    void setDailyTaskButtonEnabled(bool) override { note("setDailyTaskButtonEnabled"); }
    void restoreSidePanels(bool on) override { note(std::string("restoreSidePanels ") + (on ? "1" : "0")); }
    void setPowButtonEnabled(bool) override { note("setPowButtonEnabled"); }
    void setExtraButtonEnabled(bool) override { note("setExtraButtonEnabled"); }
    // StepsFromTheScripts reads the 300 back as the arrow's x position, so the two have to change
    // together.
    wren::Vec2 getGoManorButtonPosition() override { return {300.0f, 40.0f}; }
    void setKnapsackVisible(bool) override { note("setKnapsackVisible"); }
    void setPlayerName(const std::string& name) override { note("setPlayerName " + name); }
    void setOtherButtonsTouchEnabled(bool on) override {
        note(std::string("setOtherButtonsTouchEnabled ") + (on ? "1" : "0"));
    }
    void setAllButtonsTouchEnabled(bool on) override { note(std::string("setAllButtonsTouchEnabled ") + (on ? "1" : "0")); }
    void setKnapsackTouchEnabled(bool) override { note("setKnapsackTouchEnabled"); }
    void cancelBuildingPlacement() override { note("cancelBuildingPlacement"); }
    void openDailyTasks() override { note("openDailyTasks"); }
    void setHudEnabled(bool on) override { note(std::string("setHudEnabled ") + (on ? "1" : "0")); }
};

// Leaves no notes: it is here so that the binding finds a defence screen with the right listener
// interface. A test that needs to see the tutorial act on this screen has to add note() calls
// first.
class GuideDefence : public BaseAppState, public FirstGuide::DefenseListener {
public:
    using BaseAppState::BaseAppState;
    void setHudVisible(bool) override {}
    void startGuidedDefense() override {}
    void pointAtTowerControl() override {}
    void pointAtArmyCell() override {}
    void pointAtBurnMoat() override {}
    void setMoatSpellsVisible(bool) override {}
    void setTowerControlTouchEnabled(bool) override {}
};

class GuideWar : public BaseAppState, public skyfort::test::QuietWarListener {
public:
    using BaseAppState::BaseAppState;
};

// The map switch is the one operation noted, because the start of the defence tutorial turns the
// map off and the tests look for "setMapEnabled 0". The position getters answer a default point,
// so no test can tell their buttons apart by place.
class GuideMap : public BaseAppState, public FirstGuide::BigMapStateListener {
public:
    using BaseAppState::BaseAppState;
    wren::Vec2 getAttackButtonPosition() override { return {}; }
    wren::Vec2 getUnlockButtonPosition() override { return {}; }
    void pointAtBackTownButton() override {}
    void enableAllButtons() override {}
    wren::Vec2 getSingleBattleButtonPosition() override { return {}; }
    void setMapEnabled(bool on) override { note(std::string("setMapEnabled ") + (on ? "1" : "0")); }
};

// The overlay's layout: every widget it looks up, under the names it uses.
FixtureLayout overlayLayout() {
    // Both sides get the same rows, so "box", "frame" and "say" occur twice in the tree, and
    // "title" occurs under both the arrow and the naming panel. A lookup of such a name has to
    // start at the right parent, as the tests do when they search for "num" from the arrow.
    FixtureLayout rows;
    for (const char* side : {"dialog_left", "dialog_right"}) {
        rows.push_back({side, Kind::Image, "", 300, 200, 400, 160, {200, 200, 60}});
        rows.push_back({"box", Kind::Panel, side, 100, 20, 280, 120, {60, 60, 200}});
        rows.push_back({"frame", Kind::Image, "box", 40, 60, 60, 60, {200, 60, 60}});
        rows.push_back({"say", Kind::Label, "box", 160, 60, 200, 40});
    }
    // Cover and shade have the full 1136 by 640 of the test window. The same size stands behind
    // other expected numbers, such as the dialog's start at -1136 and the hand's waypoints.
    rows.push_back({"cover", Kind::Panel, "", 0, 0, 1136, 640, {20, 20, 20}});
    rows.push_back({"arrow", Kind::Image, "", 500, 300, 40, 60, {250, 250, 0}});
    rows.push_back({"title", Kind::Label, "arrow", 20, 70, 100, 20});
    rows.push_back({"num", Kind::Label, "arrow", 20, -20, 100, 20});
    rows.push_back({"arrow_bias", Kind::Image, "", 600, 300, 40, 60, {0, 250, 250}});
    rows.push_back({"nickname", Kind::Panel, "", 368, 220, 400, 200, {80, 80, 80}});
    rows.push_back({"title", Kind::Label, "nickname", 200, 170, 300, 30});
    rows.push_back({"tips", Kind::Label, "nickname", 200, 140, 300, 30});
    rows.push_back({"input", Kind::Field, "nickname", 200, 100, 300, 40});
    rows.push_back({"nickname_ok", Kind::Button, "nickname", 200, 40, 120, 40, {0, 200, 0}});
    rows.push_back({"main_cover", Kind::Panel, "", 0, 0, 10, 10, {0, 0, 0}});
    rows.push_back({"hander", Kind::Image, "", 0, 0, 40, 40, {255, 128, 0}});
    rows.push_back({"shade", Kind::Panel, "", 0, 0, 1136, 640, {0, 0, 0}});
    // The three preface lines share one spot, the middle of the shade: 1136 / 2 = 568 and 640 / 2
    // = 320.
    for (const char* line : {"say1", "say2", "say3"}) rows.push_back({line, Kind::Label, "shade", 568, 320, 600, 30});
    return rows;
}

class FirstGuideTest : public ScreenTest {
protected:
    // Prepares only files and logs; the game itself starts in startGame(), so a test can still
    // write its own bundle files or choose other screens. After a skipped or failed base set-up
    // nothing more is prepared.
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        noted().clear();
        writeScreen("FirstGuideState.ejson", overlayLayout(), kStateColour, false);
        // Each text reads as its own id, so a test can compare a label directly with
        // "TID_PRESAY_HUMAN" and does not depend on any translation.
        writeLanguage(skyfort::test::identityTexts({{"TID_NAME_LEG"}, {"TID_PRESAY_HUMAN"}, {"TID_PRESAY_ORC"},
                                                    {"TID_CHOOSE_BEFOER1"}, {"TID_PRESAY1"}, {"TID_PRESAY2"}}));
    }
    void TearDown() override {
        // A voice test's output lives on its stack.
        SoundController::instance()->clear();
        // The sound controller is shared by all tests while voice_ belongs to this fixture object.
        // Without the reset the controller would keep a pointer to an output that is destroyed
        // with the fixture.
        SoundController::instance()->setOutput(nullptr);
        // train_ is set only when startGame() made the window itself, so a window that was already
        // there is not released here. Setting it to null matters because one test calls TearDown()
        // by hand and the framework calls it once more at the end.
        if (train_) train_->release();
        train_ = nullptr;
        ScreenTest::TearDown();
    }

    // The start-up with test screens in place of those the tutorial cannot bind yet;
    // `plainShop` files a shop that does not answer the tutorial, `noDaily` none.
    void startGame(bool plainShop = false, bool noDaily = false, bool withTrainWindow = true) {
        // The order counts: the scripts and the app come first, then the test screens are
        // registered under the state names, then initLogic() runs. The recorder goes in last, so
        // calls the scripts get during the start-up are not in the log when a test begins.
        clearWordCaches();
        app_ = startWithScripts();
        ASSERT_NE(app_, nullptr);
        app_->registerState(new GuideHome(app_, "HomeState", "main.ejson"));
        app_->registerState(new GuideDefence(app_, "DefendState", "BattleDefend.ejson"));
        app_->registerState(new GuideWar(app_, "WarState", "WarState.ejson"));
        app_->registerState(new GuideMap(app_, "BigMapState", "BigMap.ejson"));
        if (plainShop) app_->registerState(new BaseAppState(app_, "ShopState", "ShopState.ejson"));
        if (noDaily) app_->registerState(new BaseAppState(app_, "DailyTaskState", "DailyTaskState.ejson"));
        app_->initLogic();
        // At most one window with this id is wanted, so an existing one is used and train_ stays
        // null.
        if (withTrainWindow && !BuildingPopWindow::findWindow(TrainTroopsWindow::kWindowId)) train_ = new TrainTroopsWindow();
        runLua(skyfort::test::kRecorderScript);
        // Only functions named here show up in calls(). A test that cares about another one adds
        // it with a further record(), as the pause test does for FirstGuide.runGuideIfNeed.
        record({"FirstGuide.nextStep", "FirstGuide.initRouteController", "StepGuideDefend.isGuide",
                "StepGuideDefend.start", "FirstGuide.updateNickname", "FirstGuide.donateFreeTroop",
                "UserManage.getMeCamp", "LuaEntry.buildHomeload", "TroopMgr.restoreSoliders"});
    }

    // Hands the event straight to the controller and does not go through the event queue, so its
    // effects are there on return. The result tells whether the controller consumed the event.
    // Events the controller posts itself still wait in the queue until drainEvents().
    bool event(int32_t code, int32_t d0 = 0) {
        kestrel::XEvent e;
        e.m_type = kestrel::EVT_USER;
        e.m_data.m_user = {code, d0, 0, 0};
        return FirstGuide::instance()->onUserEvent(&e);
    }

    // The calls of the recorded script functions, their userdata arguments shown as
    // "v" (the controller as its visitor).
    std::vector<std::string> scriptCalls() {
        // Lua prints a userdata with its address, which differs from run to run, so the text from
        // "userdata: " up to the next comma or bracket is replaced. "FirstGuide.nextStep(userdata:
        // 0x1234)" becomes "FirstGuide.nextStep(v)", and arguments after a comma stay. Only the
        // first userdata of a call is replaced.
        std::vector<std::string> out;
        for (std::string call : calls()) {
            const size_t at = call.find("userdata: ");
            if (at != std::string::npos) {
                const size_t end = call.find_first_of(",)", at);
                call.replace(at, end - at, "v");
            }
            out.push_back(call);
        }
        return out;
    }

    FirstGuideState* overlay() const { return FirstGuide::instance()->overlay(); }

    AppGame* app_ = nullptr;
    TrainTroopsWindow* train_ = nullptr;
    // Where a voice test's sounds go; the table lets go of it before it goes.
    SilentSoundOutput voice_;
};

// ---- start and end -------------------------------------------------------------------------

TEST_F(FirstGuideTest, StartBindsEveryScreenAndLaysTheOverlayOverTheScene) {
    startGame();
    FirstGuide* guide = FirstGuide::instance();
    EXPECT_TRUE(event(USER_EVT_FIRST_GUIDE_INIT));
    EXPECT_TRUE(guide->isRunning());
    ASSERT_NE(overlay(), nullptr);
    ASSERT_NE(overlay()->root(), nullptr);
    EXPECT_EQ(overlay()->root()->getParent(), app_->getScene());
    EXPECT_EQ(overlay()->root()->getLocalZOrder(), 10000);
    const std::vector<std::string> made = scriptCalls();
    // The entries are read by index below, so a shorter list has to stop the test here.
    ASSERT_GE(made.size(), 2u);
    EXPECT_EQ(made[0], "StepGuideDefend.isGuide()");
    // rfind with start position 0 can match only at the very beginning, which makes this a prefix
    // test; the arguments of the call are left out of the comparison.
    EXPECT_EQ(made[1].rfind("FirstGuide.initRouteController(", 0), 0u) << made[1];
    EXPECT_EQ(queuedEvents(), 0) << "no defence tutorial without StepGuideDefend.isGuide";

    // The end: the home screen gets its buttons back in this order, the overlay goes,
    // and the controller hears no further event.
    noted().clear();
    EXPECT_TRUE(event(USER_EVT_FIRST_GUIDE_END));
    EXPECT_FALSE(guide->isRunning());
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(noted(), (std::vector<std::string>{"openDailyTasks", "restoreSidePanels 1", "setAllButtonsTouchEnabled 1",
                                                  "setMainButtonsEnabled 1", "setShopButtonEnabled 1"}));
    EXPECT_TRUE(guide->isUserEventRemoved());
}

TEST_F(FirstGuideTest, BindingNeedsEveryRequiredScreen) {
    struct Row {
        const char* what;
        bool plainShop, noDaily, trainWindow;
        bool running;
    };
    const Row rows[] = {
        {"every screen", false, false, true, true},
        {"a shop that does not answer the tutorial", true, false, true, false},
        {"no daily tasks (not required)", false, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The first row uses the fixture the framework has already set up. Every later row needs a
        // new game, since screens are registered for the life of the app, so the old one is torn
        // down and set up by hand. The pointer comparison is enough because row refers to an
        // element of rows itself. The framework's own TearDown() then closes the last row.
        if (row.what != rows[0].what) {
            TearDown();
            SetUp();
        }
        startGame(row.plainShop, row.noDaily, row.trainWindow);
        event(USER_EVT_FIRST_GUIDE_INIT);
        EXPECT_EQ(FirstGuide::instance()->isRunning(), row.running);
    }
}

TEST_F(FirstGuideTest, DefenceTutorialIsPostedForALaterFrame) {
    startGame();
    // Has to be set before the start event, because the controller asks StepGuideDefend.isGuide
    // while it handles that event.
    answer("StepGuideDefend.isGuide", "true");
    event(USER_EVT_FIRST_GUIDE_INIT);
    EXPECT_EQ(queuedEvents(), 1);
    // Drops what the start itself caused, so the lists below hold only the effects of the queued
    // event. The defence mode is not entered until drainEvents() delivers it.
    calls();
    noted().clear();
    drainEvents();
    EXPECT_EQ(FirstGuide::instance()->getGuideMode(), 2);
    EXPECT_EQ(noted(), (std::vector<std::string>{"setHudEnabled 0", "setMapEnabled 0"}));
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"StepGuideDefend.start(v)", "FirstGuide.nextStep(v)"}));
}

TEST_F(FirstGuideTest, EventsBeforeTheStartOrAfterTheEnd) {
    startGame();
    calls();
    // 26 without an overlay, 27 and 63 while not running: consumed, nothing done.
    EXPECT_TRUE(event(USER_EVT_FIRST_GUIDE_START));
    EXPECT_TRUE(event(USER_EVT_FIRST_GUIDE_END));
    EXPECT_TRUE(event(USER_EVT_DEFENSE_GUIDE_END));
    // A code the tutorial does not handle answers false. The three above answer true although they
    // changed nothing, so the answer means "mine", not "done".
    EXPECT_FALSE(event(24));
    EXPECT_TRUE(scriptCalls().empty());
    EXPECT_TRUE(noted().empty());
    // 62 before any 25: no listener bound yet, only the mode and the scripts.
    EXPECT_TRUE(event(USER_EVT_DEFENSE_GUIDE_START, 2));
    EXPECT_EQ(FirstGuide::instance()->getGuideMode(), 2);
    EXPECT_TRUE(noted().empty());
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"StepGuideDefend.start(v)", "FirstGuide.nextStep(v)"}));
}

TEST_F(FirstGuideTest, DefenceAfterAFailedBindingStillSwitchesTheScreensOff) {
    // The plain shop makes the binding fail, yet the home and map screens are known to the
    // controller afterwards, unlike in the test before, where no start event was sent and nothing
    // was noted. noted() is not cleared in between, so the exact list also shows that the failed
    // start itself left no note.
    startGame(true);
    event(USER_EVT_FIRST_GUIDE_INIT);
    ASSERT_FALSE(FirstGuide::instance()->isRunning());
    calls();
    event(USER_EVT_DEFENSE_GUIDE_START, 2);
    EXPECT_EQ(noted(), (std::vector<std::string>{"setHudEnabled 0", "setMapEnabled 0"}));
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"StepGuideDefend.start(v)", "FirstGuide.nextStep(v)"}));
}

// ---- the battle's clocks -------------------------------------------------------------------

TEST_F(FirstGuideTest, PauseAndResumeTheBattleOnce) {
    startGame();
    kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    ASSERT_NE(time, nullptr);
    // The pause acts on the battle's timer, so one has to be registered for FightModel before
    // paused() may look it up; find() is dereferenced without a check. The timer is removed at the
    // end because FightModel is shared and would otherwise stay in the time system.
    time->addTimer(&FightModel::instance(), 50, true);
    FirstGuide* guide = FirstGuide::instance();
    auto paused = [&] { return time->find(&FightModel::instance())->paused; };

    guide->resumeWorld();
    EXPECT_FALSE(paused()) << "a resume without a pause does nothing";
    guide->pauseWorld();
    EXPECT_TRUE(paused());
    EXPECT_FALSE(guide->isWorldRunning());
    // Pausing is a state and not a count: the second pause adds nothing, so a single resume is
    // enough.
    guide->pauseWorld();
    guide->resumeWorld();
    EXPECT_FALSE(paused()) << "two pauses are undone by one resume";

    event(USER_EVT_FIRST_GUIDE_INIT);
    // This first run happens before the function is recorded and leaves no trace in the log. The
    // one call expected below is therefore the run after reset(), which also has to lift the pause
    // set in between.
    guide->runGuideIfNeed();
    guide->pauseWorld();
    record({"FirstGuide.runGuideIfNeed"});
    calls();
    guide->reset();
    EXPECT_FALSE(paused());
    EXPECT_TRUE(guide->isRunning()) << "a reset keeps the tutorial running";
    guide->runGuideIfNeed();
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.runGuideIfNeed()"}));
    time->removeTimer(&FightModel::instance());
}

TEST_F(FirstGuideTest, StepTimerCountsBattleTicks) {
    startGame();
    FirstGuide* guide = FirstGuide::instance();
    struct Row {
        const char* what;
        int length;
        bool airShips, freeTroop;
        int ticksBefore;  // ticks without a call
        int calls;        // next steps on the tick after
    };
    // A tick is 50 ms, so the step falls due on tick length / 50. 13000 / 50 = 260 gives 259
    // silent ticks and a call on the next one; 1000 / 50 = 20 gives 19. With both flags set the
    // same tick asks for the next step twice, and a length of 0 means the timer is off, however
    // many ticks pass.
    const Row rows[] = {
        {"13 s", 13000, false, true, 259, 1},
        {"both flags", 1000, true, true, 19, 2},
        {"off", 0, false, true, 400, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        guide->setStepTimerForTest(row.length, row.airShips, row.freeTroop);
        calls();
        for (int i = 0; i < row.ticksBefore; ++i) guide->onBattleTick(50);
        EXPECT_TRUE(calls().empty());
        guide->onBattleTick(50);
        EXPECT_EQ(calls().size(), static_cast<size_t>(row.calls));
    }

    // The free troop: the scripts get the archers' key at once, the next step 5 s later.
    guide->donateFreeTroop();
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.donateFreeTroop(" +
                                                        std::to_string(kestrel::HashString("Archers").id()) + ")"}));
    // 5 s are 5000 / 50 = 100 ticks, so 99 pass in silence and the hundredth brings the step.
    for (int i = 0; i < 99; ++i) guide->onBattleTick(50);
    EXPECT_TRUE(calls().empty());
    guide->onBattleTick(50);
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.nextStep(v)"}));
}

// ---- the scripts' steps --------------------------------------------------------------------

TEST_F(FirstGuideTest, StepsFromTheScripts) {
    startGame();
    FirstGuide* guide = FirstGuide::instance();
    // Not running: no dialog.
    guide->onReceiveDialog("", "", 7, true, 0.0f, true);
    EXPECT_EQ(overlay(), nullptr);

    event(USER_EVT_FIRST_GUIDE_INIT);
    ASSERT_TRUE(guide->isRunning());
    ASSERT_NE(overlay(), nullptr);
    // The scripts' own order: image, frame, text id, left, delay, advance.
    answer("FirstGuide.nextStep", "function(v) v:onReceiveDialog('', '', 7, false, 0.5, false) end");
    // The controller passes itself to the script as v, and the answer calls back into it, so the
    // dialog is opened from inside this call. The answer is set back to nil right after it, or any
    // later next step would open the dialog again.
    guide->nextStep();
    answer("FirstGuide.nextStep", "nil");
    EXPECT_TRUE(overlay()->isDialogShowing());
    EXPECT_TRUE(overlay()->holdStep()) << "advance false";

    calls();
    noted().clear();
    guide->onReceiveGuideBattleSearch();
    EXPECT_EQ(guide->getGuideMode(), 2);
    EXPECT_EQ(noted(), (std::vector<std::string>{"setMainButtonsEnabled 1", "setOtherButtonsTouchEnabled 0"}));
    // The arrow comes with a delay: after 0.3 s it is still hidden, after 0.6 s in all it is
    // there.
    stepSeconds(0.3);
    EXPECT_FALSE(overlay()->arrow()->isVisible());
    stepSeconds(0.3);
    EXPECT_TRUE(overlay()->arrow()->isVisible());
    EXPECT_FLOAT_EQ(overlay()->arrow()->getPositionX(), 300.0f);

    guide->onReceiveGuideToHome();
    // Going home sets the game controller's mode to 0 but leaves the tutorial's own mode at 2; the
    // two are separate values.
    EXPECT_EQ(guide->getGuideMode(), 2);
    EXPECT_EQ(GameController::instance().getGameMode(), 0);
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"LuaEntry.buildHomeload()", "TroopMgr.restoreSoliders()"}));
    EXPECT_FALSE(overlay()->arrow()->isVisible());

    // Not a daily task screen of the tutorial's: the script hears false.
    EXPECT_FALSE(guide->onReceiveGuideNeedFinishTask(3));
    EXPECT_TRUE(guide->notifyCreateBuildingEnd(0));

    guide->onReceiveUpdateNicknameFinish(nullptr);
    // A null name is treated as empty, so the note ends right after its space.
    EXPECT_EQ(noted().back(), "setPlayerName ");
}

// The scripts may call the steps that talk to the overlay before the tutorial starts or
// after it ended: nothing happens then, and missing texts count as empty.
TEST_F(FirstGuideTest, OverlayStepsWithoutAnOverlay) {
    startGame();
    FirstGuide* guide = FirstGuide::instance();
    // The same calls run once before the start and once after the end. Getting through them
    // without an overlay is the main check; the null checks show in addition that none of them
    // creates one.
    auto steps = [guide] {
        guide->onReceiveGuideTroopArmys();
        guide->onReceiveGuideToHome();
        guide->onReceiveRunPrelude();
        guide->onReceiveUpdateNicknameFinish(nullptr);
        guide->onReceiveGuideUpdateNickname();
        guide->onReceiveGuideBuildingFinishNow(kestrel::HashString("Tower").id());
        guide->onDialogClosed();
    };
    steps();
    EXPECT_EQ(guide->overlay(), nullptr);
    event(USER_EVT_FIRST_GUIDE_INIT);
    ASSERT_NE(guide->overlay(), nullptr);
    event(USER_EVT_FIRST_GUIDE_END);
    ASSERT_EQ(guide->overlay(), nullptr);
    steps();
    EXPECT_EQ(guide->overlay(), nullptr);
}

// ---- the overlay ---------------------------------------------------------------------------

TEST_F(FirstGuideTest, DialogSlidesInSpeaksAndAdvancesOnItsTap) {
    startGame();
    // The spoken lines: the tutorial's voice type, by text id, in the UI language.
    writeBundle("datafiles/test/voice.wav", "RIFF");
    // The table entry needs the app's language, so the sound files are written only after
    // startGame(). The dialog finds its line because the text id it is given is the hash of the
    // entry's id, TID_GUIDE_HELLO.
    writeBundle("datafiles/sound.xml", "<g type='freshman' lan='" + std::to_string(app_->getAppLanguange()) +
                                           "'><s id='TID_GUIDE_HELLO' file='datafiles/test/voice.wav'/></g>");
    SilentSoundOutput& voice = voice_;
    SoundController* sounds = SoundController::instance();
    sounds->clear();
    sounds->setOutput(&voice);
    sounds->load(SoundController::kTableFile);
    const uint32_t hello = kestrel::HashString("TID_GUIDE_HELLO").id();
    ASSERT_EQ(sounds->sounds().size(), 1u);
    event(USER_EVT_FIRST_GUIDE_INIT);
    FirstGuideState* o = overlay();
    ASSERT_NE(o, nullptr);
    auto* left = find(o->root(), "dialog_left");
    auto* cover = find(o->root(), "cover");
    calls();

    struct Row {
        const char* what;
        bool advance;
        float delay;
        bool nextStep;
    };
    const Row rows[] = {{"advancing", true, 0.0f, true}, {"not advancing", false, 0.0f, false}, {"delayed", true, 0.5f, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The dialog starts one window width to the left. Counted from the end of the delay, at
        // 0.5 s it is still sliding and the overlay takes no touch; by 0.65 s the cover is up, the
        // battle is paused and the voice has started; by 0.85 s it stands at its home place. In
        // the delayed row these checks fall at 1.0, 1.15 and 1.35 s.
        o->notifyDialogShow("", "", hello, true, row.advance, row.delay);
        EXPECT_FLOAT_EQ(left->getPositionX(), -1136.0f);
        // The output's counter runs on through the rows, so each row compares with the value
        // before its own dialog.
        const uint32_t played = voice.played;
        stepSeconds(row.delay + 0.5);
        EXPECT_FALSE(cover->isVisible());
        EXPECT_FALSE(o->root()->isTouchEnabled());
        stepSeconds(0.15);
        EXPECT_TRUE(cover->isVisible());
        EXPECT_TRUE(o->root()->isTouchEnabled());
        EXPECT_FALSE(FirstGuide::instance()->isWorldRunning());
        EXPECT_EQ(o->voiceId(), hello);
        EXPECT_EQ(voice.played, played + 1) << "the spoken line";
        stepSeconds(0.2);
        EXPECT_FLOAT_EQ(left->getPositionX(), o->leftHome().x);
        tap(left);
        EXPECT_EQ(o->voiceId(), 0u);
        EXPECT_TRUE(FirstGuide::instance()->isWorldRunning());
        EXPECT_FALSE(left->isVisible());
        EXPECT_EQ(scriptCalls(), row.nextStep ? std::vector<std::string>{"FirstGuide.nextStep(v)"} : std::vector<std::string>{});
        tap(left);
        EXPECT_TRUE(calls().empty()) << "a second tap does nothing";
    }

    // The naming panel shown after an advancing dialog keeps it from advancing.
    o->notifyDialogShow("", "", hello, true, true, 0.0f);
    o->notifyNicknameShow(true);
    stepSeconds(0.8);
    // Touch is switched on by hand so that the tap surely reaches the overlay. It would then pass
    // even if the panel had kept touch off; what is checked is that the tap brings no next step.
    // The point in the corner lies clear of the dialog and the naming panel.
    o->root()->setTouchEnabled(true);
    tapAt(wren::Vec2(5.0f, 630.0f));
    EXPECT_TRUE(calls().empty());
}

TEST_F(FirstGuideTest, ArrowsComeBackAndCount) {
    startGame();
    event(USER_EVT_FIRST_GUIDE_INIT);
    FirstGuideState* o = overlay();
    ASSERT_NE(o, nullptr);
    auto* dialogs = find(o->root(), "dialog_left")->getParent();
    wren::ui::Widget* arrow = o->lendArrow();
    arrow->removeFromParent();
    auto* elsewhere = find(o->root(), "nickname");
    elsewhere->addChild(arrow);
    o->notifyArrowShow(wren::Vec2(100.0f, 100.0f), 0.0f);
    // Showing the arrow brings it back to the node that also holds the dialogs, wherever it was
    // hung before; its position is given in that node's space.
    EXPECT_EQ(arrow->getParent(), dialogs);
    o->notifyArrowNum(3, 10);
    EXPECT_EQ(skyfort::test::widgetText(find(arrow, "num")), "3/10");
    for (int i = 0; i < 4; ++i) o->notifyCloneArrowShow(wren::Vec2(100.0f * i, 200.0f));
    ASSERT_EQ(o->arrowCopies().size(), 4u);
    EXPECT_FLOAT_EQ(o->arrowCopies()[0]->getScaleX(), 0.35f);
    EXPECT_EQ(o->arrowCopies()[0]->getColor(), wren::Color3B(255, 0, 0));

    // The end takes the arrow off whatever screen it hangs on.
    auto* screenWidget = wren::ui::Layout::create();
    app_->getScene()->addChild(screenWidget);
    // The retain and release pair keeps the arrow alive between leaving one parent and joining the
    // next, and leaves its reference count balanced.
    arrow->retain();
    arrow->removeFromParent();
    screenWidget->addChild(arrow);
    arrow->release();
    event(USER_EVT_FIRST_GUIDE_END);
    EXPECT_TRUE(screenWidget->getChildren().empty());
}

TEST_F(FirstGuideTest, PrefaceLinesAndCamp) {
    startGame();
    event(USER_EVT_FIRST_GUIDE_INIT);
    FirstGuideState* o = overlay();
    ASSERT_NE(o, nullptr);
    auto* say1 = find(o->root(), "say1");
    auto* say2 = find(o->root(), "say2");
    auto* say3 = find(o->root(), "say3");
    auto* shade = find(o->root(), "shade");
    struct Camp {
        const char* answer;
        const char* line;
    };
    for (const Camp& camp : {Camp{"1", "TID_PRESAY_HUMAN"}, Camp{"2", "TID_PRESAY_ORC"}}) {
        answer("UserManage.getMeCamp", camp.answer);
        // The camp is asked for at each start, so the answer has to be set first. The second round
        // starts the preface anew, and the times below count from that start.
        o->startPreface();
        EXPECT_EQ(skyfort::test::widgetText(say1), camp.line);
    }
    // Without taps: 2.5 s a line, then it waits.
    stepSeconds(2.6);
    EXPECT_TRUE(say2->isVisible());
    EXPECT_FALSE(say3->isVisible());
    stepSeconds(2.5);
    EXPECT_TRUE(say3->isVisible());
    // By now 2.6 + 2.5 + 5.0 = 10.1 s have passed, far beyond the three lines, and the shade is
    // still up: the last line waits for a tap.
    stepSeconds(5.0);
    EXPECT_TRUE(shade->isVisible());
    calls();
    tap(shade);
    EXPECT_EQ(o->prefaceStep(), 4u);
    // After the tap another 2.5 s go by before the shade leaves and the next step comes; 2.4 s is
    // just short of it and 2.6 s just past.
    stepSeconds(2.4);
    EXPECT_TRUE(calls().empty());
    stepSeconds(0.2);
    EXPECT_FALSE(shade->isVisible());
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"FirstGuide.nextStep(v)"}));
}

TEST_F(FirstGuideTest, NamingTrimsAndRefusesWhatTheScriptsMustNotGet) {
    startGame();
    event(USER_EVT_FIRST_GUIDE_INIT);
    FirstGuideState* o = overlay();
    ASSERT_NE(o, nullptr);
    auto* input = dynamic_cast<wren::ui::TextField*>(find(o->root(), "input"));
    auto* ok = find(o->root(), "nickname_ok");
    ASSERT_NE(input, nullptr);
    struct Row {
        const char* what;
        std::string typed;
        std::string call;  // empty: the tip instead
    };
    // A name is trimmed first and checked afterwards, so only spaces end up as an empty name and
    // are refused, while the tab stands inside the name, where trimming cannot reach it. The limit
    // counts bytes, not letters: 255 pass, 256 do not. The quote row shows that a name reaches the
    // script as one argument and cannot end the string early.
    const Row rows[] = {
        {"spaces round", "  Bob  ", "FirstGuide.updateNickname(\"Bob\")"},
        {"only spaces", "   ", ""},
        {"invalid UTF-8", "Bo\xff", ""},
        {"a control character", "Bo\tb", ""},
        {"256 bytes", std::string(256, 'a'), ""},
        {"255 bytes", std::string(255, 'a'), "FirstGuide.updateNickname(\"" + std::string(255, 'a') + "\")"},
        {"a quote goes as text", "a\")x", "FirstGuide.updateNickname(\"a\\\")x\")"},
        {"two-byte letters", "\xc3\xa9t\xc3\xa9", "FirstGuide.updateNickname(\"\xc3\xa9t\xc3\xa9\")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        o->notifyNicknameShow(true);
        input->setText(row.typed);
        calls();
        // Tips pile up over the rows, so a refusal is recognised by exactly one more line than
        // before the tap.
        const size_t tips = tipLines().size();
        tap(ok);
        if (row.call.empty()) {
            EXPECT_TRUE(calls().empty());
            ASSERT_EQ(tipLines().size(), tips + 1);
            EXPECT_EQ(tipLines().back().text, "TID_NAME_LEG");
        } else {
            EXPECT_EQ(calls(), (std::vector<std::string>{row.call}));
        }
    }
}

// Needs no game, because soldierNodeFile() is called without an overlay object. Race 1 leads to
// the mankind folder and 2 to orc; any other race gives an empty path. The name becomes part of
// the path, so one with dots, slashes or percent signs, or none at all, gives an empty path too,
// while letters, digits and the underscore pass with their case kept.
TEST(FirstGuideSoldier, NodeFileOnlyForKnownRacesAndPlainNames) {
    struct Row {
        int race;
        const char* name;
        const char* file;
    };
    const Row rows[] = {
        {1, "footman", "datafiles/scene/nodes/mankind/footman.x"},
        {2, "Grunt_2", "datafiles/scene/nodes/orc/Grunt_2.x"},
        {3, "footman", ""},
        {0, "footman", ""},
        {1, "../../x", ""},
        {1, "%s%n", ""},
        {1, "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FirstGuideState::soldierNodeFile(row.race, row.name), row.file) << row.race << " " << row.name;
    }
}

TEST_F(FirstGuideTest, HandWaypointsFollowTheWindow) {
    startGame();
    event(USER_EVT_FIRST_GUIDE_INIT);
    ASSERT_NE(overlay(), nullptr);
    // The points are shares of the 1136 by 640 window: the first is 0.35 * 1136 = 397.6 and 0.35 *
    // 640 = 224, the third 0.62 * 1136 = 704.32, and the last the lower right corner. Another
    // window size in the harness changes all of these but the zero.
    const std::vector<wren::Vec2> expected{{397.6f, 224.0f}, {568.0f, 192.0f}, {704.32f, 224.0f},
                                           {363.52f, 192.0f}, {238.56f, 179.2f}, {1136.0f, 0.0f}};
    const std::vector<wren::Vec2>& got = overlay()->handWaypoints();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 0.01f) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 0.01f) << i;
    }
}

}  // namespace
