#include "src/state/battle/DefendTimeState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/state/shell/WaittingState.h"
#include "src/fight/BattleCenter.h"
#include "src/world/GameWorld.h"
#include "tests/support/WindowScreens.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::ScreenTest;

// The server time the schedule's tests start at.
constexpr double kScheduleStartMs = 1.0e6;

class DefenceScheduleTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("DefendTimeState.ejson", skyfort::test::scheduleLayout());
        writeLanguage(skyfort::test::scheduleTexts());
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        record({"BattleDeployedUpdater.deployedRespond", "BattleMgr.isInsertFlag", "BattleSearch.checkLockBattleMode",
                "StepGuideDefend.checkIsGuide"});
        app_->openState("DefendTimeState", STATE_ACTION_NONE);
        schedule_ = dynamic_cast<DefendTimeState*>(app_->findState("DefendTimeState"));
        ASSERT_NE(schedule_, nullptr);
        ASSERT_TRUE(schedule_->isActive());
        ASSERT_NE(schedule_->panel(), nullptr);
        start_ = clock_.micros();
        at(0.0);
        calls();
    }

    // The wall clock (and the server's with it) `seconds` after the start.
    void at(double seconds) {
        clock_.setMicros(start_ + static_cast<int64_t>(seconds * 1e6));
        GameClient::instance().notifySysncTime(kScheduleStartMs + seconds * 1000.0);
    }
    void notice(const char* name, double id, uint32_t remaining, int32_t delayLocked = 0) {
        schedule_->onReceivedDeployedState(name, 0, id, remaining, delayLocked, 1, 2, 3);
    }
    void tick() { schedule_->onTick(0); }
    std::string panelText(const char* name) const {
        auto* label = dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(schedule_->panel(), name));
        return label ? label->getString() : "(none)";
    }
    wren::Color3B panelColour(const char* name) const {
        wren::ui::Widget* label = wren::ui::findWidgetByName(schedule_->panel(), name);
        return label ? label->getColor() : wren::Color3B{1, 2, 3};
    }
    std::vector<int64_t> ids() const {
        std::vector<int64_t> out;
        for (const auto& e : schedule_->entries()) out.push_back(e.id);
        return out;
    }
    // Opens the details from the summary panel once it has slid in: the cells are made.
    void openDetails() {
        stepSeconds(DefendTimeState::kSlideSeconds);
        tap(schedule_->panel());
        step();
    }
    // A cell's six digits, as the images name them.
    static std::string cellDigits(wren::ui::Widget* cell) {
        std::string out;
        for (const char* name : {"H1", "H2", "M1", "M2", "S1", "S2"}) {
            auto* image = dynamic_cast<wren::ui::ImageView*>(wren::ui::findWidgetByName(cell, name));
            const std::string file = image ? image->getTextureFile() : "";
            // "countdown_time_N.png"
            out += file.size() > 4 ? file.substr(file.size() - 5, 1) : "?";
        }
        return out;
    }

    AppGame* app_ = nullptr;
    DefendTimeState* schedule_ = nullptr;
    int64_t start_ = 0;
};

TEST_F(DefenceScheduleTest, ANoticeSlidesThePanelInWithTheShortestCountdown) {
    wren::ui::Widget* panel = schedule_->panel();
    const float width = panel->getContentSize().width;
    EXPECT_FALSE(panel->isVisible());
    notice("A", 42, 400);
    tick();
    EXPECT_EQ(panel->getTag(), 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FLOAT_EQ(panel->getPositionX(), -width);
    EXPECT_EQ(panelText("countdown"), "00:06:40");
    EXPECT_EQ(panelColour("countdown"), (wren::Color3B{255, 255, 255}));
    EXPECT_EQ(panelText("num"), "1");
    stepSeconds(DefendTimeState::kSlideSeconds);
    EXPECT_NEAR(panel->getPositionX(), 0.6f * width, 0.5f);

    // Red from 300 s left; 301 still white.
    at(99.0);
    tick();
    EXPECT_EQ(panelText("countdown"), "00:05:01");
    EXPECT_EQ(panelColour("countdown"), (wren::Color3B{255, 255, 255}));
    at(100.0);
    tick();
    EXPECT_EQ(panelText("countdown"), "00:05:00");
    EXPECT_EQ(panelColour("countdown"), (wren::Color3B{255, 0, 0}));
    // Within a second of the last run nothing is counted.
    at(100.5);
    tick();
    EXPECT_EQ(panelText("countdown"), "00:05:00");

    // The last expiry slides the panel out; it stays visible.
    at(401.0);
    tick();
    EXPECT_TRUE(schedule_->entries().empty());
    EXPECT_EQ(panel->getTag(), 0);
    stepSeconds(DefendTimeState::kSlideSeconds);
    EXPECT_NEAR(panel->getPositionX(), -width, 0.5f);
    EXPECT_TRUE(panel->isVisible());
}

// An attack announced while a building window has the panel out of its way leaves it
// there, off the screen's left edge; the window closed, the panel slides in.
TEST_F(DefenceScheduleTest, AnAttackAnnouncedUnderAWindowWaitsForItToClose) {
    wren::ui::Widget* panel = schedule_->panel();
    const float width = panel->getContentSize().width;
    schedule_->setPanelHidden(true);
    notice("A", 42, 400);
    tick();
    stepSeconds(DefendTimeState::kSlideSeconds * 2);
    EXPECT_EQ(panel->getTag(), 1);
    EXPECT_LE(panel->getPositionX() + 0.5f * width, 0.0f) << "the panel stands over the window";
    at(2.0);
    tick();
    stepSeconds(DefendTimeState::kSlideSeconds * 2);
    EXPECT_LE(panel->getPositionX() + 0.5f * width, 0.0f) << "the countdown brought the panel over the window";
    schedule_->setPanelHidden(false);
    stepSeconds(DefendTimeState::kSlideSeconds);
    EXPECT_NEAR(panel->getPositionX(), 0.6f * width, 0.5f);
    EXPECT_EQ(panelText("countdown"), "00:06:38");
}

// The countdown is the arrival by the wall clock: a clock set forward or back within
// the run shows at the next run of the countdowns, however few ticks came between.
TEST_F(DefenceScheduleTest, TheCountdownFollowsTheWallClockWhenItJumps) {
    notice("A", 42, 1500);
    tick();
    EXPECT_EQ(panelText("countdown"), "00:25:00");
    struct Jump {
        double to;
        const char* shown;
    };
    const Jump jumps[] = {{600.0, "00:15:00"}, {1497.0, "00:00:03"}, {900.0, "00:10:00"}, {900.4, "00:10:00"}};
    for (const Jump& jump : jumps) {
        at(jump.to);
        tick();
        EXPECT_EQ(panelText("countdown"), jump.shown) << "at " << jump.to << " s";
    }
    // Past the arrival the attack is no longer counted.
    at(1501.0);
    tick();
    EXPECT_TRUE(schedule_->entries().empty());
}

// The schedule follows the battle centre while it is open.
TEST_F(DefenceScheduleTest, FollowsTheBattleCentreWhileOpen) {
    BattleCenter* battle = GameWorld::instance().battleCenter();
    ASSERT_NE(battle, nullptr);
    const auto listening = [&] {
        const auto& all = battle->defenseListeners();
        return std::find(all.begin(), all.end(), schedule_) != all.end();
    };
    EXPECT_TRUE(listening());
    battle->onReceivedDeployedState("A", 0, 42, 400, 0, 1, 2, 3);
    battle->onTimer(BattleCenter::kTickMs);
    EXPECT_EQ(schedule_->entries().size(), 1u);
    EXPECT_EQ(schedule_->panel()->getTag(), 1);
    app_->closeState(schedule_);
    step();
    ASSERT_FALSE(schedule_->isActive());
    EXPECT_FALSE(listening());
}

// A shield keeps the attacks away: the attacks announced before it go, the panel slides
// out; the shield's end (0 s) and a notice after it leave the schedule as it is.
TEST_F(DefenceScheduleTest, AShieldTurnsTheAnnouncedAttacksAway) {
    notice("A", 42, 400);
    notice("B", 43, 900);
    tick();
    openDetails();
    ASSERT_EQ(schedule_->cells().size(), 2u);
    ASSERT_EQ(schedule_->panel()->getTag(), 1);
    schedule_->onShieldTime(0);
    EXPECT_EQ(schedule_->entries().size(), 2u) << "no shield turned them away";
    schedule_->onShieldTime(86399);
    EXPECT_TRUE(schedule_->entries().empty());
    EXPECT_TRUE(schedule_->cells().empty());
    EXPECT_FALSE(wren::ui::findWidgetByName(schedule_->root(), "defense_time_details")->isVisible())
        << "the details of attacks gone stay open";
    EXPECT_EQ(schedule_->panel()->getTag(), 0) << "the panel stays in";
    // The shield's seconds as the battle centre tells them, while nothing is announced.
    schedule_->onShieldTime(86398);
    EXPECT_TRUE(schedule_->entries().empty());
}

// The tutorial's defence step: its popups close when the panel first slides in, and
// it finds the panel and the first defend-now button; the defence's data starts the
// transition.
TEST_F(DefenceScheduleTest, TheTutorialFindsThePanelAndItsButton) {
    answer("StepGuideDefend.checkIsGuide", "true");
    // A popup the guided defence may not start under: any layout will do for the help.
    writeScreen("GameHelp.ejson", {{"Image_Help_Bg", skyfort::test::FixtureWidget::Kind::Panel, "", 100, 100, 400,
                                    300, {40, 40, 40}}});
    app_->openState("GameHelp", STATE_ACTION_NONE);
    step();
    ASSERT_TRUE(app_->findState("GameHelp")->isActive());
    ASSERT_TRUE(schedule_->isActive());
    notice("A", 42, 400);
    tick();
    // The help slides out.
    stepSeconds(1.0);
    EXPECT_FALSE(app_->findState("GameHelp")->isActive());
    EXPECT_EQ(schedule_->getDefenseTimeWidget(), schedule_->panel());
    wren::ui::Widget* now = wren::ui::findWidgetByName(schedule_->detailsPanel(), "btn_now_defense");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(schedule_->getDefendNowButtonPosition(), now->convertToWorldSpaceAR(wren::Vec2::ZERO));

    ASSERT_TRUE(post(DefendTimeState::kDefendDataEvent));
    drainEvents();
    EXPECT_EQ(WaittingState::instance()->type(), 2);
    WaittingState::instance()->hide();
}

TEST_F(DefenceScheduleTest, NoticesAreKeptByIdAndSortedWhenNew) {
    notice("short", 1, 1);
    EXPECT_TRUE(schedule_->entries().empty()) << "a notice of 1 s is ignored";
    notice("A", 1, 400);
    notice("B", 2, 500);
    EXPECT_EQ(ids(), (std::vector<int64_t>{1, 2}));
    // The same id: updated in place, not sorted again.
    notice("B", 2, 100);
    EXPECT_EQ(ids(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(schedule_->entries()[1].remaining, 100);
    // A new one sorts them all.
    notice("C", 3, 450);
    EXPECT_EQ(ids(), (std::vector<int64_t>{2, 1, 3}));
    tick();
    EXPECT_EQ(panelText("num"), "3");
    EXPECT_EQ(panelText("countdown"), "00:01:40");
}

// Ids arrive as script numbers: only finite ones inside 64 bits name an attack, and a
// missing name is empty.
TEST_F(DefenceScheduleTest, NoticeIdsMustNameA64BitNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::nan(""), inf, -inf, 9223372036854775808.0, -1.0e19}) {
        notice("X", bad, 400);
    }
    EXPECT_TRUE(schedule_->entries().empty());
    notice(nullptr, 7, 400);
    ASSERT_EQ(schedule_->entries().size(), 1u);
    EXPECT_EQ(schedule_->entries()[0].name, "");
}

// Defend-now sends the full id of the cell's attack, whatever its widget tag holds.
TEST_F(DefenceScheduleTest, DefendNowAnswersForTheCellsAttack) {
    const struct {
        double id;
        const char* sent;
    } rows[] = {
        {42, "BattleDeployedUpdater.deployedRespond(42, 2, 1, 2, 3)"},
        {2147483648.0 + 5, "BattleDeployedUpdater.deployedRespond(2147483653, 2, 1, 2, 3)"},
        {4294967296.0 + 5, "BattleDeployedUpdater.deployedRespond(4294967301, 2, 1, 2, 3)"},
    };
    double t = 0.0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.sent);
        // Each row a few seconds on: the countdown runs once a second.
        at(t += 5.0);
        // A small id beside it: 2^32 + 5 and 5 share the low 32 bits.
        notice("other", 5, 900);
        notice("A", r.id, 400);
        tick();
        openDetails();
        ASSERT_EQ(schedule_->cells().size(), 2u);
        const DefendTimeState::Cell& cell = schedule_->cells()[0];
        EXPECT_EQ(cell.id, static_cast<int64_t>(r.id));
        calls();
        tap(wren::ui::findWidgetByName(cell.widget, "btn_now_defense"));
        EXPECT_EQ(calls(), std::vector<std::string>{r.sent});
        EXPECT_TRUE(schedule_->entries().empty());
        EXPECT_TRUE(schedule_->cells().empty());
        EXPECT_FALSE(schedule_->panel()->isVisible());
        EXPECT_EQ(schedule_->panel()->getTag(), 0);
    }
}

TEST_F(DefenceScheduleTest, DefendLaterIsHiddenWhenLockedOrInserted) {
    const struct {
        int32_t delayLocked;
        const char* inserted;
        bool later;
    } rows[] = {{0, "false", true}, {1, "false", false}, {0, "true", false}};
    double t = 0.0;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.delayLocked) + " " + r.inserted);
        at(t += 5.0);
        answer("BattleMgr.isInsertFlag", r.inserted);
        notice("A", 9, 400, r.delayLocked);
        tick();
        openDetails();
        ASSERT_EQ(schedule_->cells().size(), 1u);
        wren::ui::Widget* later = wren::ui::findWidgetByName(schedule_->cells()[0].widget, "btn_delay_defense");
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(later->isVisible(), r.later);
        // Defend-later only closes the details.
        if (r.later) {
            tap(later);
            EXPECT_FALSE(schedule_->detailsPanel()->isVisible());
            EXPECT_EQ(schedule_->entries().size(), 1u);
            openDetails();
        }
        ASSERT_EQ(schedule_->cells().size(), 1u);
        tap(wren::ui::findWidgetByName(schedule_->cells()[0].widget, "btn_now_defense"));
        EXPECT_TRUE(schedule_->entries().empty());
        calls();
    }
}

// A cell's digits show at most 99:59:59: 102 hours is not 02:00:00.
TEST_F(DefenceScheduleTest, CellDigitsStopAt99Hours) {
    const struct {
        uint32_t seconds;
        const char* digits;
    } rows[] = {{400, "000640"}, {102 * 3600, "995959"}, {99 * 3600 + 59 * 60 + 59, "995959"}, {36000, "100000"}};
    int64_t id = 100;
    double t = 0.0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.digits);
        at(t += 5.0);
        notice("A", double(++id), r.seconds);
        tick();
        openDetails();
        ASSERT_EQ(schedule_->cells().size(), 1u);
        EXPECT_EQ(cellDigits(schedule_->cells()[0].widget), r.digits);
        tap(wren::ui::findWidgetByName(schedule_->cells()[0].widget, "btn_now_defense"));
        calls();
    }
}

}  // namespace
