// The battle log beside the home screen: its panel behind the right edge and its tab,
// the cells of each kind with their countdowns and results, the scripts' refresh and
// acceptance events, and accepting or collecting an entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/GameClient.h"
#include "src/fight/BattleCenter.h"
#include "src/state/shell/GameScene.h"
#include "src/state/shell/WaittingState.h"
#include "src/ui/FormatHelpers.h"
#include "src/world/GameWorld.h"
#include "tests/src/state/home/HomeScreenFixture.h"
#include "wren/ui/ListView.h"

namespace hometest {
namespace {

// The window's width plus the panel's and its margin: where an empty log waits.
constexpr float kLogWindow = 1136.0f;

class BattleLogTest : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        GameClient::instance().notifySysncTime(0.0);
        ASSERT_NE(enterHome(), nullptr);
        log_ = battleLog();
        ASSERT_NE(log_, nullptr);
        ASSERT_TRUE(log_->isActive()) << "the log opens beside the home screen";
        ASSERT_NE(log_->list(), nullptr);
        scriptCalls();
    }
    wren::ui::Widget* w(const char* name) const { return find(log_, name); }
    size_t cells() const { return log_->list()->getItems().size(); }
    wren::ui::Widget* cell(size_t i) const { return log_->list()->getItem(static_cast<ssize_t>(i)); }
    static wren::ui::Widget* in(wren::ui::Widget* parent, const char* name) {
        return parent ? wren::ui::findWidgetByName(parent, name) : nullptr;
    }
    void entry(int32_t kind, double timeMs, int32_t id, int32_t ring = 0, int32_t stars = 0) {
        log_->onReceiveTrophiesInfo(kind, 0, "Foe", 1, nullptr, 0, timeMs);
        log_->onReceiveTrophiesResult(100, 200, ring, stars, 55, id);
    }
    bool send(int32_t code, int32_t d1 = 0, int32_t d2 = 0) {
        kestrel::XEvent e;
        e.m_type = kestrel::EVT_USER;
        e.m_data.m_user = {code, d1, d2, 0};
        return log_->onUserEvent(&e);
    }
    // The tab tapped where a finger can reach it; the panel then slides from there to
    // where the tab puts it.
    void tapTab() {
        log_->panel()->setPositionX(600.0f);
        tap(w("Button_trophies"));
        step(30);
    }
    // The panel in sight with its list laid out, so that a cell's button can be tapped.
    void bringIntoView() {
        log_->panel()->stopAllActions();
        log_->panel()->setPosition(wren::Vec2(400.0f, 100.0f));
        log_->list()->refreshView();
        step(1);
    }
    float panelX() const { return log_->panel()->getPositionX(); }

    BattleInfoState* log_ = nullptr;
};

// Empty, the panel waits past the edge with its badge hidden; with entries a tap on the
// tab shows the tab and count at the edge, a second slides the panel in and asks the
// scripts for the list again.
TEST_F(BattleLogTest, ThePanelAndItsTab) {
    wren::ui::Widget* badge = w("bg_new");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FLOAT_EQ(panelX(), kLogWindow + kLogPanelWidth + BattleInfoState::kEmptyMargin);

    entry(0, 65000.0, 1);
    entry(4, 0.0, 2);
    entry(5, 0.0, 3);
    EXPECT_EQ(cells(), 3u);
    tapTab();
    EXPECT_FLOAT_EQ(panelX(), kLogWindow + kLogPanelWidth / 2);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(textOf(in(badge, "new_num")), "3");
    scriptCalls();
    tapTab();
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"Trophies.reset()", "Trophies.refreshList()"}));
    EXPECT_FLOAT_EQ(panelX(), kLogWindow - kLogPanelWidth / 2);
    tapTab();
    EXPECT_FLOAT_EQ(panelX(), kLogWindow + kLogPanelWidth / 2) << "a third tap folds it back";
}

// A battle's countdown runs on the client's clock, shows 0 for one tick, then the
// battle goes and the scripts are asked for the list again.
TEST_F(BattleLogTest, ABattlesCountdown) {
    entry(0, 65000.0, 1);
    wren::ui::Widget* time = in(cell(0), "time");
    EXPECT_EQ(textOf(time), formatTimeSpan(65));
    EXPECT_EQ(textOf(in(cell(0), "label_trophies")), "TID_GO_BATTLEING");
    GameClient::instance().notifySysncTime(64000.0);
    step(12);
    EXPECT_EQ(textOf(time), formatTimeSpan(1));
    GameClient::instance().notifySysncTime(65000.0);
    step(12);
    EXPECT_EQ(textOf(time), formatTimeSpan(0));
    EXPECT_EQ(log_->countdowns().size(), 1u) << "0 stays for a tick";
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{});
    step(12);
    EXPECT_TRUE(log_->countdowns().empty());
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"Trophies.reset()", "Trophies.refreshList()"}));

    // A battle without time is running now.
    entry(1, 0.0, 2);
    EXPECT_EQ(textOf(in(cell(1), "time")), "TID_BATTLEING");
    EXPECT_TRUE(log_->countdowns().empty());
}

// A battle listed with less than a second left shows 0 and goes at the next tick: the
// list is not asked for again while the scripts list it (they would list it again, in
// the same round of events, for ever).
TEST_F(BattleLogTest, ABattleListedAtItsEndGoesAtTheNextTick) {
    for (const double left : {1.0, 999.0}) {
        SCOPED_TRACE(left);
        entry(0, left, 1);
        EXPECT_EQ(textOf(in(cell(0), "time")), formatTimeSpan(0));
        EXPECT_EQ(log_->countdowns().size(), 1u);
        EXPECT_EQ(scriptCalls(), std::vector<std::string>{}) << "the list asked for while it is listed";
        step(12);
        EXPECT_TRUE(log_->countdowns().empty());
        EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"Trophies.reset()", "Trophies.refreshList()"}));
        EXPECT_TRUE(send(BattleInfoState::kEventRefresh, 0, 0)) << "the list emptied";
    }
}

// A trophy's results: the ring's sign, the stars' mask, the percentage; a lost war
// says so on its banner.
TEST_F(BattleLogTest, ResultsOnTheCells) {
    struct Case {
        int32_t ring, stars;
        const char* ringText;
        const char* starsText;
    } cases[] = {
        {0, 2, "0", "110"},
        {12, 3, "+12", "111"},
        {-5, 4, "-5", "000"},
    };
    size_t i = 0;
    for (const Case& c : cases) {
        entry(5, 0.0, 10, c.ring, c.stars);
        wren::ui::Widget* made = cell(i++);
        EXPECT_EQ(textOf(in(made, "ring")), c.ringText) << c.ring;
        EXPECT_EQ(textOf(in(made, "BitmapLabel_starts")), c.starsText) << c.stars;
        EXPECT_EQ(textOf(in(made, "percent")), "55%");
        EXPECT_EQ(textOf(in(made, "crystal")), "100");
    }
    // The time since the battle goes through the checked formatter: a translation with a
    // conversion the screen does not fill is shown as it stands, never as a format.
    EXPECT_EQ(textOf(in(cell(0), "time")), "%s ago %n");

    entry(4, 0.0, 11);
    EXPECT_EQ(textOf(in(cell(i), "label_trophies")), "TID_WAR_LOSE");
    EXPECT_EQ(textOf(in(cell(i), "accept")), "TID_ACHIEVEMENT_ACCEPT");
}

// Event 23: 0 with no entries empties and hides, 0 with a count sets the badge only,
// 1 fetches the list anew, 2 goes to the remains screen on the next tick.
TEST_F(BattleLogTest, TheScriptsRefreshEvents) {
    entry(5, 0.0, 1);
    entry(4, 0.0, 2);
    EXPECT_TRUE(send(BattleInfoState::kEventRefresh, 0, 5));
    EXPECT_EQ(cells(), 2u);
    EXPECT_EQ(textOf(in(w("bg_new"), "new_num")), "5");
    EXPECT_TRUE(send(BattleInfoState::kEventRefresh, 0, 0));
    EXPECT_EQ(cells(), 0u);
    EXPECT_FALSE(w("bg_new")->isVisible());
    EXPECT_EQ(log_->currentCell(), nullptr) << "no results go to a cell that has gone";
    log_->onReceiveTrophiesResult(1, 2, 3, 3, 50, 9);

    EXPECT_TRUE(send(BattleInfoState::kEventRefresh, 1));
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{"Trophies.visitTrophies(v)"});

    EXPECT_TRUE(send(BattleInfoState::kEventRefresh, 2));
    EXPECT_NE(app_->getScene()->currentState(), app_->findState("PickRemainsState"));
    step(2);
    EXPECT_EQ(app_->getScene()->currentState(), app_->findState("PickRemainsState"));
}

// Accepting a lost war asks the scripts; their event 43 takes that cell away and no
// other: not the last one made, and nothing once the list was emptied meanwhile.
TEST_F(BattleLogTest, AcceptingALostWar) {
    entry(4, 0.0, 7);
    entry(5, 0.0, 8);
    EXPECT_FALSE(send(BattleInfoState::kEventAccepted)) << "others hear of it too";
    EXPECT_EQ(cells(), 2u) << "nothing was asked for: nothing goes";

    bringIntoView();
    tap(in(cell(0), "accept"));
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{"Trophies.AcceptResouce(7)"});
    EXPECT_EQ(log_->pendingCell(), cell(0));
    entry(5, 0.0, 9);
    wren::ui::Widget* newest = log_->currentCell();
    send(BattleInfoState::kEventAccepted);
    ASSERT_EQ(cells(), 2u);
    EXPECT_EQ(textOf(in(cell(0), "accept")), "TID_HOME_BTN_GET") << "the lost war went, the trophies stay";
    EXPECT_EQ(log_->currentCell(), newest);
    EXPECT_EQ(log_->pendingCell(), nullptr);

    // Asked for, then the list emptied: the event finds nothing to take.
    entry(4, 0.0, 10);
    bringIntoView();
    tap(in(cell(2), "accept"));
    ASSERT_NE(log_->pendingCell(), nullptr);
    send(BattleInfoState::kEventRefresh, 0, 0);
    EXPECT_EQ(log_->pendingCell(), nullptr);
    send(BattleInfoState::kEventAccepted);
    EXPECT_EQ(cells(), 0u);
}

// Collecting a trophy names the war to the scripts and closes the curtain (kind 3);
// while the player's defence waits, only the tip shows.
TEST_F(BattleLogTest, CollectingATrophy) {
    entry(5, 0.0, 21);
    bringIntoView();
    BattleCenter* battle = GameWorld::instance().battleCenter();
    ASSERT_NE(battle, nullptr);
    battle->setWaitDefense(true);
    tap(in(cell(0), "accept"));
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{});
    EXPECT_FALSE(WaittingState::instance()->isShown());
    ASSERT_FALSE(tipLines().empty());
    EXPECT_EQ(tipLines().back().text, "TID_FIGHT");

    battle->setWaitDefense(false);
    tap(in(cell(0), "accept"));
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{"Trophies.setWarId(21)"});
    EXPECT_TRUE(WaittingState::instance()->isShown());
    EXPECT_EQ(WaittingState::instance()->type(), BattleInfoState::kRemainsCurtain);
}

// The scripts keep the visitor: entries and results for a closed log do nothing.
TEST_F(BattleLogTest, VisitorCallsWhileClosedDoNothing) {
    app_->popState("BattleInfoState");
    drainEvents();
    ASSERT_FALSE(log_->isActive());
    log_->onReceiveTrophiesInfo(5, 0, "Foe", 0, "Guild", 1, 0.0);
    log_->onReceiveTrophiesResult(1, 2, 3, 3, 50, 9);
    EXPECT_EQ(log_->list(), nullptr);
    EXPECT_EQ(log_->currentCell(), nullptr);
    EXPECT_FALSE(send(BattleInfoState::kEventAccepted));
    log_->setPanelHidden(true);
}

}  // namespace
}  // namespace hometest
