// The home screen's entry and leave (the scripts asked in order, the side panels, the
// polls), its buttons and knapsack menu, and what the tutorial may call on it, also
// while its layout is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/state/player/PlayerInfoState.h"
#include "src/state/popups/GameActivityNoticeState.h"
#include "src/state/shell/GameScene.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/shop/ShopState.h"
#include "src/state/social/ChatState.h"
#include "src/ui/ScreenWidgets.h"
#include "tests/src/state/home/HomeScreenFixture.h"
#include "tests/support/PlayerScreens.h"
#include "wren/ui/ImageView.h"

namespace hometest {
namespace {

class HomeEntryTest : public HomeScreenTest {
protected:
    wren::ui::Widget* w(const char* name) const { return find(home_, name); }
    bool active(const char* state) const {
        const BaseAppState* s = app_->findState(state);
        return s && s->isActive();
    }
    // The recorded calls of that function among `got`.
    static size_t count(const std::vector<std::string>& got, const std::string& call) {
        return static_cast<size_t>(std::count(got.begin(), got.end(), call));
    }
    // A finger down on the widget and taken away again without an end.
    void pressOnly(const wren::ui::Widget* widget) {
        ASSERT_NE(widget, nullptr);
        const wren::Size size = widget->getContentSize();
        const wren::Vec2 at = widget->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
        wren::GLView* view = director_->getOpenGLView();
        intptr_t finger = 1;
        const float x = at.x, y = static_cast<float>(kFrameHeight) - at.y;
        view->handleTouchesBegin(1, &finger, &x, &y);
        view->handleTouchesCancel(1, &finger, &x, &y);
    }

    // Long stretches of time in frames of a fifth of a second: the polls' schedule is
    // checked to a second (a repeating poll may run late by up to a frame each time),
    // and 1/60 s frames would take minutes here.
    void leap(double seconds) {
        for (int i = static_cast<int>(seconds * 5.0 + 0.5); i > 0; --i) {
            beforeFrame();
            clock_.advanceMicros(200000);
            director_->mainLoop();
        }
    }

    // The chat's tab and a button of its panel, for what the home screen asks of the chat.
    void writeChatTab() {
        using Kind = skyfort::test::FixtureWidget::Kind;
        writeScreen("ChatState.ejson", {{"ChatPanel", Kind::Panel, "", 0, 0, 560, 300, {30, 40, 60}},
                                        {"SendButton", Kind::Button, "ChatPanel", 500, 40, 80, 40, {60, 160, 60}},
                                        {"chat_cursor", Kind::Button, "ChatPanel", 280, 320, 80, 40, {200, 140, 40}}});
    }
    wren::ui::Widget* chatWidget(const char* name) const {
        const BaseAppState* chat = app_->findState("ChatState");
        return chat ? screen::find(chat->root(), name) : nullptr;
    }

    HomeState* home_ = nullptr;
};

// The entry asks the scripts in this order (other calls between), opens the side
// panels and, on the first entry only, the notice board on its first page.
TEST_F(HomeEntryTest, EntryAsksTheScriptsInOrderAndOpensThePanels) {
    auto* notices = dynamic_cast<GameActivityNoticeState*>(app_->findState("GameActivityNoticeState"));
    ASSERT_NE(notices, nullptr);
    notices->setPageMode(1);
    home_ = enterHome();
    ASSERT_NE(home_, nullptr);
    const std::vector<std::string> got = scriptCalls();
    EXPECT_TRUE(inOrder(got, {"UserManage.getMeName()", "ResouceMgr.setVisitor(v)", "ResouceMgr.visitResouce(v, true)",
                              "DailyTask.getDailyTaskList()", "NoticesBoard.getNoticesBoardList(1)", "Trophies.reset()",
                              "CornerMark.getKnapsackMark()", "FirstGuide.runGuideIfNeed()", "BigMapMgr.setPreMode(0)"}))
        << ::testing::PrintToString(got);
    for (const char* panel : {"ChatState", "BattleInfoState", "DefendTimeState", "GameActivityNoticeState"}) {
        EXPECT_TRUE(active(panel)) << panel;
    }
    EXPECT_EQ(notices->pageMode(), 0) << "the board opens on its first page";
    EXPECT_TRUE(controller().touchEnabled);
    EXPECT_EQ(controller().listener(), home_);

    // Again: the guide's start and the notice board are once a run.
    app_->translateState("ShopState", false);
    app_->popState("GameActivityNoticeState");
    drainEvents();
    // The board slides out.
    stepSeconds(0.3);
    notices->setPageMode(1);
    scriptCalls();
    home_ = enterHome();
    const std::vector<std::string> again = scriptCalls();
    EXPECT_EQ(count(again, "FirstGuide.runGuideIfNeed()"), 0u);
    EXPECT_EQ(count(again, "ResouceMgr.visitResouce(v, true)"), 1u);
    EXPECT_EQ(notices->pageMode(), 1) << "the board is not opened again";
    EXPECT_FALSE(active("GameActivityNoticeState"));
}

// The polls after an entry: the assistance at 3 s, mail at 15 s and every 120 s after,
// the camp rank once at 30 s. Leaving stops them and takes the visitor back.
TEST_F(HomeEntryTest, PollsRunOnTheirScheduleAndLeavingStopsThem) {
    home_ = enterHome();
    ASSERT_NE(home_, nullptr);
    scriptCalls();
    struct Mark {
        double seconds;
        size_t assist, mail, rank;
    } marks[] = {
        {2.0, 0, 0, 0}, {4.0, 1, 0, 0}, {14.0, 1, 0, 0}, {16.0, 1, 1, 0}, {29.0, 1, 1, 0}, {31.0, 1, 1, 1},
        {134.0, 1, 1, 1}, {136.0, 1, 2, 1}, {254.0, 1, 2, 1}, {256.0, 1, 3, 1},
    };
    std::vector<std::string> got;
    double now = 0.0;
    for (const Mark& m : marks) {
        leap(m.seconds - now);
        now = m.seconds;
        const std::vector<std::string> more = scriptCalls();
        got.insert(got.end(), more.begin(), more.end());
        EXPECT_EQ(count(got, "GuildManage.getAssistinfo()"), m.assist) << m.seconds;
        EXPECT_EQ(count(got, "MailMgr.getNewMailNum()"), m.mail) << m.seconds;
        EXPECT_EQ(count(got, "Rank.getHomeCampRank()"), m.rank) << m.seconds;
    }

    app_->translateState("ShopState", false);
    EXPECT_FALSE(home_->isActive());
    EXPECT_TRUE(inOrder(scriptCalls(), {"ResouceMgr.setVisitor(nil)"}));
    EXPECT_EQ(controller().listener(), nullptr);
    leap(130.0);
    const std::vector<std::string> after = scriptCalls();
    EXPECT_EQ(count(after, "MailMgr.getNewMailNum()"), 0u) << "no poll outlives the screen";
    EXPECT_EQ(count(after, "GuildManage.refreshAssistance()"), 0u) << "nor its timer";
}

// Each button works on the end of a touch only, and does its one thing.
TEST_F(HomeEntryTest, ButtonsOpenTheirScreens) {
    home_ = enterHome();
    ASSERT_NE(home_, nullptr);
    // The world map's button takes touches once it has faded in.
    stepSeconds(HomeState::kGoManorFadeSeconds + 0.1);
    scriptCalls();

    // The ranking's button is in the knapsack menu.
    tap(w("knapsack"));
    step(30);
    pressOnly(w("btn_rank"));
    EXPECT_FALSE(active("GameRankState")) << "a touch that does not end does nothing";
    tap(w("btn_rank"));
    EXPECT_TRUE(active("GameRankState"));
    app_->popState("GameRankState");
    drainEvents();

    controller().tryBuilding(key("Tower"));
    ASSERT_TRUE(controller().isTryingBuilding());
    tap(w("addWorker"));
    EXPECT_FALSE(controller().isTryingBuilding()) << "the worker shop cancels the placing";
    auto* shop = dynamic_cast<ShopState*>(app_->findState("ShopState"));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isActive());
    EXPECT_EQ(shop->itemType(), ShopState::ITEM_WORKER_HUT);
    shop->closeState(STATE_ACTION_NONE);

    tap(w("me_crystal"));
    EXPECT_TRUE(shop->isActive());
    EXPECT_EQ(shop->itemType(), ShopState::ITEM_RESOURCE);
    shop->closeState(STATE_ACTION_NONE);

    const int queued = queuedEvents();
    tap(w("BtnGoManor"));
    EXPECT_FALSE(w("BtnGoManor")->isTouchEnabled());
    EXPECT_EQ(queuedEvents(), queued + 1) << "the world map goes through the event queue";
    drainEvents();
    EXPECT_EQ(app_->getScene()->currentState(), app_->findState("BigMapState"));
}

// The head opens the profile, whose chosen icon comes back to the head; the knapsack's
// achievement button opens the achievements.
TEST_F(HomeEntryTest, TheHeadOpensTheProfileWhoseIconComesBack) {
    using skyfort::test::AchievementColours;
    using skyfort::test::ProfileColours;
    writeScreen("PlayerInfoState.ejson", skyfort::test::profileLayout(), ProfileColours::kMain, false);
    writeScreen("AchievementState.ejson", skyfort::test::achievementLayout(), AchievementColours::kCover, false);
    record({"Texture.getNumPlayerIcon", "UserManage.setMeIcon"});
    answer("Texture.getNumPlayerIcon", "7");
    answer("Texture.getPlayerIcon", "function(id) return 'head_' .. id end");
    home_ = enterHome();
    ASSERT_NE(home_, nullptr);
    auto* head = dynamic_cast<wren::ui::ImageView*>(w("playerHead"));
    ASSERT_NE(head, nullptr);
    const std::string before = head->getTextureFile();

    tap(w("knapsack"));
    step(30);
    tap(w("btn_achievement"));
    EXPECT_TRUE(active("AchievementState"));
    app_->popState("AchievementState");
    drainEvents();
    step(30);

    tap(head);
    ASSERT_TRUE(active("PlayerInfoState"));
    auto* profile = dynamic_cast<PlayerInfoState*>(app_->findState("PlayerInfoState"));
    ASSERT_NE(profile, nullptr);
    // Slid in, with the answers it waits for.
    stepSeconds(1.0);
    post(PlayerInfoState::kFightNumEvent);
    post(PlayerInfoState::kLoadVipInfoEvent, 0, 50);
    drainEvents();
    tap(find(profile, "Image_Player_Head"));
    ASSERT_NE(profile->selectedHead(), nullptr);
    wren::ui::Widget* third = find(profile, "Image_head3");
    ASSERT_NE(third, nullptr);
    tap(third);
    tap(find(profile, "Button_Sure_Icon"));
    EXPECT_TRUE(inOrder(scriptCalls(), {"UserManage.setMeIcon(3)"}));
    EXPECT_EQ(head->getTextureFile(), "head_3") << "was " << before;
}

// The banquet button asks first (the energy box, kind 4); the answer 0 opens the energy
// screen, 1 nothing.
TEST_F(HomeEntryTest, TheBanquetAsksBeforeOpening) {
    record({"Energy.isShowPow"});
    answer("Energy.isShowPow", "true");
    home_ = enterHome();
    ASSERT_NE(home_, nullptr);
    XMessageBox* box = XMessageBox::instance();
    ASSERT_NE(box, nullptr);
    w("button_pow")->setVisible(true);
    tap(w("button_pow"));
    ASSERT_TRUE(box->isActive());
    EXPECT_EQ(box->kind(), HomeState::kEnergyBoxKind);
    tap(find(box, "btn_energy_close"));
    step(20);
    EXPECT_FALSE(active("PowState"));
    tap(w("button_pow"));
    ASSERT_TRUE(box->isActive());
    tap(find(box, "btn_energy_sure"));
    step(20);
    EXPECT_TRUE(active("PowState"));
}

// The knapsack opens (tag 1, lists slid in, the chat's cursor and the battle log out of
// the way, the badge hidden) and closes again (lists back out by their sizes, badge back
// only with marks); a touch on the scene closes only an open menu.
TEST_F(HomeEntryTest, TheKnapsackFoldsOutAndBack) {
    answer("CornerMark.getKnapsackMark", "2");
    writeChatTab();
    home_ = enterHome();
    ASSERT_NE(home_, nullptr);
    BattleInfoState* log = battleLog();
    ASSERT_NE(log, nullptr);
    wren::ui::Widget* knapsack = w("knapsack");
    wren::ui::Widget* leftList = HomeState::child(HomeState::child(knapsack, "left"), "list");
    wren::ui::Widget* upList = HomeState::child(HomeState::child(knapsack, "up"), "list");
    wren::ui::Widget* badge = w("bg_new_knapsack");
    ASSERT_TRUE(leftList && upList && badge);
    EXPECT_TRUE(badge->isVisible());

    tap(knapsack);
    step(30);
    EXPECT_EQ(knapsack->getTag(), 1);
    wren::ui::Widget* chatTab = chatWidget("chat_cursor");
    ASSERT_NE(chatTab, nullptr);
    EXPECT_FLOAT_EQ(chatTab->getScale(), 0.5f) << "the chat's tab shrinks";
    EXPECT_FALSE(chatTab->isTouchEnabled());
    EXPECT_EQ(leftList->getPosition(), wren::Vec2(0.0f, 0.0f));
    EXPECT_EQ(upList->getPosition(), wren::Vec2(0.0f, 0.0f));
    EXPECT_FALSE(badge->isVisible());
    // Out of the way: past the edge by half its width, its tab's and its badge's.
    EXPECT_FLOAT_EQ(log->panel()->getPositionX(), 1136.0f + kLogPanelWidth / 2 + 60.0f + 30.0f);

    tap(knapsack);
    step(30);
    EXPECT_EQ(knapsack->getTag(), 0);
    EXPECT_EQ(leftList->getPosition(), wren::Vec2(kLeftListWidth, 0.0f));
    EXPECT_EQ(upList->getPosition(), wren::Vec2(0.0f, -kUpListHeight));
    EXPECT_TRUE(badge->isVisible()) << "the knapsack's marks show again";
    EXPECT_EQ(log->panelState(), BattleInfoState::kPanelUnplaced) << "the empty battle log is back in its place";
    EXPECT_FLOAT_EQ(chatTab->getScale(), 1.0f);
    EXPECT_TRUE(chatTab->isTouchEnabled());

    // Without marks the badge stays hidden; the scene's touch closes an open menu only.
    badge->setTag(0);
    tap(knapsack);
    home_->onSceneTouchBegan();
    step(30);
    EXPECT_EQ(knapsack->getTag(), 0);
    EXPECT_FALSE(badge->isVisible());
    home_->onSceneTouchBegan();
    EXPECT_EQ(knapsack->getTag(), 0) << "a closed menu stays closed";
}

// After a change of language: the texts again, the resources asked for anew and the
// visitor kept, the chat's texts refreshed.
TEST_F(HomeEntryTest, ALanguageChangeRefreshesTheScreen) {
    writeChatTab();
    home_ = enterHome();
    ASSERT_NE(home_, nullptr);
    setWidgetText(chatWidget("SendButton"), "stale");
    setWidgetText(w("tip"), "stale");
    scriptCalls();
    home_->refreshForLanguage();
    EXPECT_EQ(textOf(w("tip")), "TID_DEFEND_ATTACK");
    EXPECT_TRUE(inOrder(scriptCalls(), {"ResouceMgr.visitResouce(v, true)", "ResouceMgr.setVisitor(v)"}));
    EXPECT_NE(textOf(chatWidget("SendButton")), "stale") << "the chat's texts are set again";
}

// The application's shutdown lets the screens go without a leave: the controller, the
// back key and the event queue keep no call to the home screen that went.
TEST_F(HomeEntryTest, TheShutdownLeavesNoCallToTheHomeScreen) {
    home_ = enterHome();
    ASSERT_NE(home_, nullptr);
    const KeyBackListener* asBackListener = home_;
    app_->destroy();
    EXPECT_EQ(controller().listener(), nullptr);
    const std::vector<KeyBackListener*>& stack = KeyBackController::instance()->listeners();
    EXPECT_EQ(std::find(stack.begin(), stack.end(), asBackListener), stack.end());
}

// What the tutorial sees: no guide runs and picks are free; the five main buttons go
// and come back together.
TEST_F(HomeEntryTest, TheTutorialsContract) {
    EXPECT_FALSE(FirstGuide::instance()->isRunning());
    EXPECT_TRUE(FirstGuide::instance()->isPickable(nullptr));
    home_ = enterHome();
    ASSERT_NE(home_, nullptr);
    FirstGuide::HomeStateListener* listener = home_;
    const char* const five[] = {"BtnGoManor", "mailButton", "btn_Login_reward", "Button_DailyTask",
                                "btn_Limit_privilege"};
    listener->setMainButtonsEnabled(false);
    for (const char* name : five) EXPECT_FALSE(w(name)->isVisible()) << name;
    EXPECT_TRUE(w("btn_shop")->isVisible()) << "the shop is not one of them";
    listener->setMainButtonsEnabled(true);
    for (const char* name : five) EXPECT_TRUE(w(name)->isVisible()) << name;
    EXPECT_NE(listener->getConfirmButton(), nullptr);
    EXPECT_EQ(listener->getKnapsackList(), HomeState::child(HomeState::child(w("knapsack"), "up"), "list"));
    EXPECT_NE(listener->getDailyTaskButtonPosition(), wren::Vec2());
}

// The tutorial may call at any time: with the layout gone every position is the zero
// point, every widget null, and the switches change nothing and touch no freed widget.
TEST_F(HomeEntryTest, TheTutorialsCallsWithTheLayoutGoneDoNothing) {
    home_ = enterHome();
    ASSERT_NE(home_, nullptr);
    app_->translateState("ShopState", false);
    ASSERT_FALSE(home_->isActive());
    ASSERT_EQ(home_->root(), nullptr);
    app_->popState("ChatState");
    drainEvents();
    FirstGuide::HomeStateListener* listener = home_;
    EXPECT_EQ(listener->getKnapsackTopPosition(), wren::Vec2());
    EXPECT_EQ(listener->getDailyTaskButtonPosition(), wren::Vec2());
    EXPECT_EQ(listener->getGoManorButtonPosition(), wren::Vec2());
    EXPECT_EQ(listener->getKnapsackList(), nullptr);
    EXPECT_EQ(listener->getConfirmButton(), nullptr);
    EXPECT_EQ(listener->getFinishNowButton(), nullptr);
    EXPECT_EQ(listener->getTrainTroopsButton(), nullptr);
    EXPECT_EQ(listener->getUpgradeTownHallButton(), nullptr);
    EXPECT_EQ(listener->getUpgradeBuildingButton(), nullptr);
    controller().touchEnabled = controller().moveEnabled = false;
    controller().tryBuilding(key("Tower"));
    const bool placing = controller().isTryingBuilding();
    for (bool on : {false, true}) {
        listener->setMainButtonsEnabled(on);
        listener->setShopButtonEnabled(on);
        listener->setHudVisible(on);
        listener->setLoginRewardButtonEnabled(on);
        listener->setLimitPrivilegeButtonEnabled(on);
        listener->setDailyTaskButtonEnabled(on);
        listener->restoreSidePanels(on);
        listener->setPowButtonEnabled(on);
        listener->setExtraButtonEnabled(on);
        listener->setKnapsackVisible(on);
        listener->setPlayerName("x");
        listener->setOtherButtonsTouchEnabled(on);
        listener->setAllButtonsTouchEnabled(on);
        listener->setKnapsackTouchEnabled(on);
        listener->setHudEnabled(on);
    }
    listener->cancelBuildingPlacement();
    listener->openDailyTasks();
    EXPECT_EQ(controller().isTryingBuilding(), placing) << "the placing is not the closed screen's to cancel";
    EXPECT_FALSE(active("DailyTaskState"));
    EXPECT_FALSE(controller().touchEnabled) << "no switch reached the scene";
    EXPECT_FALSE(active("ChatState")) << "no side panel opened for a closed screen";
    EXPECT_EQ(app_->getScene()->currentState(), app_->findState("ShopState"));
    EXPECT_EQ(home_->root(), nullptr);
}

}  // namespace
}  // namespace hometest
