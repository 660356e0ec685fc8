// The home screen's counters and badges: resources counting with their bars and
// capacity, icon pulses, gems and rings, level and experience, workers, shield, the camp
// comparison, and what the scripts' reports do while the screen is closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/GameClient.h"
#include "src/data/DataKeys.h"
#include "src/ui/FormatHelpers.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"
#include "tests/src/state/home/HomeScreenFixture.h"

namespace hometest {
namespace {

class HudTest : public OpenHomeTest {
protected:
    std::string text(const char* name) const { return textOf(w(name)); }
    float scaleOf(const char* name) const { return w(name) ? w(name)->getScaleX() : -1.0f; }
    // The counters' time, plus the frame on which an action takes its first step.
    void runCounter() { step(static_cast<int>(HomeState::kCounterSeconds * 60.0f) + 1); }
};

// Crystal: the first report counts up from nothing without a pulse; a rise counts from
// the value shown and pulses the icon (1.2 at 0.3 s, back to 1 at 0.8 s); a fall counts
// down without one; large amounts are grouped by threes; a capacity of 0 is an empty bar.
TEST_F(HudTest, ResourceCountersCountToTheirAmountsAndPulseOnRises) {
    home_->updateCrystal(500, 1000);
    step();
    EXPECT_LT(std::stoi(text("me_crystal")), 500) << "counts up from nothing";
    EXPECT_FLOAT_EQ(scaleOf("bgicon_me_crystal"), 1.0f);
    runCounter();
    EXPECT_EQ(text("me_crystal"), "500");
    EXPECT_FLOAT_EQ(percentOf(w("LoadingBar_me_crystal")), 50.0f);
    EXPECT_EQ(text("maxCapacity_crystal"), "max 1000");
    EXPECT_FLOAT_EQ(scaleOf("bgicon_me_crystal"), 1.0f) << "no pulse on the first report";

    home_->updateCrystal(600, 1000);
    step(2);
    const int shown = std::stoi(text("me_crystal"));
    EXPECT_GE(shown, 500) << "counts from the value shown";
    EXPECT_LT(shown, 600);
    step(17);
    EXPECT_NEAR(scaleOf("bgicon_me_crystal"), HomeState::kPulseScale, 0.01f) << "at 0.3 s";
    step(30);
    EXPECT_EQ(text("me_crystal"), "600");
    EXPECT_FLOAT_EQ(percentOf(w("LoadingBar_me_crystal")), 60.0f);
    EXPECT_NEAR(scaleOf("bgicon_me_crystal"), 1.0f, 1e-4f) << "at 0.8 s";

    home_->updateCrystal(550, 1000);
    for (int i = 0; i < 50; ++i) {
        step();
        ASSERT_FLOAT_EQ(scaleOf("bgicon_me_crystal"), 1.0f) << "no pulse on a fall, frame " << i;
    }
    EXPECT_EQ(text("me_crystal"), "550");

    home_->updateCrystal(1234567, 2000000);
    runCounter();
    EXPECT_EQ(text("me_crystal"), "1 234 567");

    // Nothing can be stored: the bar is empty, the amount still shown.
    home_->updateCrystal(20, 0);
    runCounter();
    EXPECT_FLOAT_EQ(percentOf(w("LoadingBar_me_crystal")), 0.0f);
    EXPECT_EQ(text("me_crystal"), "20");
    EXPECT_EQ(text("maxCapacity_crystal"), "max 0");
    // Past the capacity the bar keeps the last share it could show on the way.
    home_->updateCrystal(3000, 1000);
    runCounter();
    EXPECT_GT(percentOf(w("LoadingBar_me_crystal")), 0.0f);
    EXPECT_LE(percentOf(w("LoadingBar_me_crystal")), 100.0f);
    EXPECT_EQ(text("me_crystal"), "3 000");
}

// The scripts' reports reach the counters by the resources' keys; magic water has its
// own widgets; a key the screen does not show changes nothing.
TEST_F(HudTest, ResourceReportsGoToTheirCounters) {
    struct Case {
        const char* resource;
        uint32_t amount, capacity;
        const char* widget;
        const char* shown;
    } cases[] = {
        {"magicspring", 250, 1000, "me_magicspring", "250"},
        {"crystal", 700, 1000, "me_crystal", "700"},
        {"Diamond", 30, 0, "gems_num", "30"},
        {"RING", 12, 0, "ring_num", "12"},
        {"EXP", 7, 70, "level", "Lv.7"},
    };
    // The experience bar runs against the level's total from the scripts.
    answer("UserData.getTotalExpByLevel", "function(level) return level == 8 and 100 or 0 end");
    for (const Case& c : cases) {
        runLua(std::string("ANSWERS['ResouceMgr.visitResouce'] = function(v) v:onUpdateResource(kestrel.HashString('") +
               c.resource + "'):u_id(), " + std::to_string(c.amount) + ", " + std::to_string(c.capacity) + ") end");
        ResouceVisitor::visitResouce(home_, true);
        runCounter();
        EXPECT_EQ(text(c.widget), c.shown) << c.resource;
    }
    EXPECT_FLOAT_EQ(percentOf(w("LoadingBar_me_magicspring")), 25.0f);
    EXPECT_FLOAT_EQ(percentOf(w("ExpLoadingbar")), 70.0f);
    home_->onUpdateResource(kestrel::HashString("obsidian").id(), 99, 99);
    runCounter();
    for (const Case& c : cases) EXPECT_EQ(text(c.widget), c.shown) << c.resource;
}

// Gems and rings: the first number at once, later ones over 0.8 s with a pulse on
// every change; the scripts hear of the rings even without a ring label.
TEST_F(HudTest, GemsAndRingsShowAtOnceFirstThenCountAndPulse) {
    home_->updateGems(20);
    EXPECT_EQ(text("gems_num"), "20") << "at once";
    step(20);
    EXPECT_FLOAT_EQ(scaleOf("gems"), 1.0f);
    home_->updateGems(25);
    step(19);
    EXPECT_NEAR(scaleOf("gems"), HomeState::kPulseScale, 0.01f);
    step(30);
    EXPECT_EQ(text("gems_num"), "25");
    home_->updateGems(10);
    step(19);
    EXPECT_NEAR(scaleOf("gems"), HomeState::kPulseScale, 0.01f) << "a fall pulses too";
    step(30);
    EXPECT_EQ(text("gems_num"), "10");

    home_->updateRing(3);
    EXPECT_EQ(text("ring_num"), "3");
    w("ring_num")->removeFromParent();
    scriptCalls();
    home_->updateRing(7);
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{"UserManage.setMeRing(7)"});
}

// The level and its bar; a needed experience of 0 is the level's total from the
// scripts, and a level with no experience to reach shows an empty bar.
TEST_F(HudTest, LevelAndExperienceBar) {
    answer("UserData.getTotalExpByLevel", "function(level) return ({[6] = 120, [9] = 0})[level] end");
    struct Case {
        uint32_t level, experience;
        int32_t needed;
        const char* shown;
        float percent;
        std::vector<std::string> scripts;
    } cases[] = {
        {5, 30, 60, "Lv.5", 50.0f, {}},
        {5, 30, 0, "Lv.5", 25.0f, {"UserData.getTotalExpByLevel(6)"}},
        {8, 30, 0, "Lv.8", 0.0f, {"UserData.getTotalExpByLevel(9)"}},
        {8, 30, -4, "Lv.8", 0.0f, {}},
    };
    for (const Case& c : cases) {
        home_->updateLevel(50, 1, 2);
        scriptCalls();
        home_->updateLevel(c.level, c.experience, c.needed);
        EXPECT_EQ(text("level"), c.shown) << c.needed;
        EXPECT_FLOAT_EQ(percentOf(w("ExpLoadingbar")), c.percent) << c.needed;
        EXPECT_EQ(scriptCalls(), c.scripts) << c.needed;
    }
}

TEST_F(HudTest, WorkersShieldAndPlayer) {
    building("WorkerHut", 2, 2);
    building("WorkerHut", 6, 2)->setStatus(STATUS_WORKING);
    home_->updateWorkers();
    EXPECT_EQ(text("WorkerNumber"), "1/2");

    home_->onShieldTime(0);
    EXPECT_EQ(text("ShieldNumber"), "TID_NOTHING");
    home_->onShieldTime(90);
    EXPECT_EQ(text("ShieldNumber"), formatTimeSpan(90));
    EXPECT_EQ(GameClient::instance().shieldSeconds(), 90);

    answer("UserManage.getMeName", "'Aldo'");
    home_->refreshPlayerInfo();
    EXPECT_EQ(text("PlayerName"), "Aldo");
    home_->setPlayerName("Berta");
    EXPECT_EQ(text("PlayerName"), "Berta");
}

// The camp comparison: each share kept within 30 to 70, the cursor at the boundary of
// the two bars, and the panel sliding in past the player's panel, then settling on it.
TEST_F(HudTest, CampComparisonSharesAndSlide) {
    wren::ui::Widget* camp = w("camp_compare");
    EXPECT_FALSE(camp->isVisible());
    EXPECT_FLOAT_EQ(camp->getPositionX(), -kCampWidth) << "off the left edge at entry";
    answer("Rank.getHumanRing", "10");
    answer("Rank.getOrcRing", "90");
    ASSERT_TRUE(post(HomeState::kEventCampRank));
    drainEvents();
    EXPECT_TRUE(camp->isVisible());
    EXPECT_EQ(text("ring_orc"), "30");
    EXPECT_EQ(text("ring_mankind"), "70");
    EXPECT_FLOAT_EQ(percentOf(w("loading_orc")), 30.0f);
    EXPECT_FLOAT_EQ(percentOf(w("loading_mankind")), 70.0f);
    EXPECT_FLOAT_EQ(w("cursor")->getPositionX(), 58.0f);
    // An action takes its first step a frame late.
    step(16);
    EXPECT_NEAR(camp->getPositionX(), kPlayerInfoX + 0.1f * kCampWidth, 0.5f) << "past its place at 0.25 s";
    // The exponential ease-in stops a thousandth short of its end.
    step(9);
    EXPECT_NEAR(camp->getPositionX(), kPlayerInfoX, 0.05f) << "settled at 0.35 s";

    // Two zeros from the scripts: shown, not moved.
    HomeState* again = enterHome();
    camp = find(again, "camp_compare");
    answer("Rank.getHumanRing", "0");
    answer("Rank.getOrcRing", "0");
    again->fetchCampRings();
    step(30);
    EXPECT_TRUE(camp->isVisible());
    EXPECT_FLOAT_EQ(camp->getPositionX(), -kCampWidth);
    EXPECT_EQ(textOf(find(again, "ring_orc")), "0");

    // Two zeros from another screen share evenly.
    again->updateCampCompare(0, 0, false);
    EXPECT_FLOAT_EQ(percentOf(find(again, "loading_orc")), 50.0f);
    EXPECT_FLOAT_EQ(percentOf(find(again, "loading_mankind")), 50.0f);
    EXPECT_EQ(textOf(find(again, "ring_mankind")), "0");
    again->updateCampCompare(-5, 0, false);
    EXPECT_FLOAT_EQ(percentOf(find(again, "loading_orc")), HomeState::kCampShareMax);
}

// Badges show their count from 1 and hide below; the daily tasks' badge keeps its
// number and is switched off at 0.
TEST_F(HudTest, Badges) {
    answer("DailyTask.getShowNum", "0");
    ASSERT_TRUE(post(HomeState::kEventCornerMarks, 3, 0, 2));
    drainEvents();
    EXPECT_TRUE(w("bg_new_knapsack")->isVisible());
    EXPECT_EQ(textOf(HomeState::child(w("bg_new_knapsack"), "new_num")), "3");
    EXPECT_EQ(w("bg_new_knapsack")->getTag(), 3);
    EXPECT_FALSE(w("bg_new_building")->isVisible());
    EXPECT_TRUE(w("bg_new_achievement")->isVisible());
    EXPECT_EQ(textOf(HomeState::child(w("bg_new_achievement"), "new_num")), "2");
    EXPECT_FALSE(w("bg_new")->isVisible());
    EXPECT_FALSE(w("bg_new")->isEnabled());

    answer("DailyTask.getShowNum", "4");
    home_->updateDailyTaskBadge();
    EXPECT_TRUE(w("bg_new")->isVisible());
    EXPECT_EQ(textOf(HomeState::child(w("bg_new"), "new_num")), "4");

    ASSERT_TRUE(post(HomeState::kEventNewMail, 5));
    drainEvents();
    EXPECT_TRUE(w("bg_new_mail")->isVisible());
    EXPECT_EQ(textOf(HomeState::child(w("bg_new_mail"), "new_num")), "5");
    ASSERT_TRUE(post(HomeState::kEventNewMail, 0));
    drainEvents();
    EXPECT_FALSE(w("bg_new_mail")->isVisible());
}

// The scripts keep the visitor: a report after the screen has gone changes nothing and
// reaches nothing.
TEST_F(HudTest, ReportsWhileClosedDoNothing) {
    home_->closeState(STATE_ACTION_NONE);
    ASSERT_EQ(home_->root(), nullptr);
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{"ResouceMgr.setVisitor(nil)"});
    home_->onUpdateResource(DataKeys::crystal, 5, 10);
    home_->onUpdateResource(DataKeys::RING, 5, 0);
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{}) << "not even the rings' report";
    home_->updateCampCompare(1, 2, true);
    home_->onShieldTime(5);
    home_->fetchCampRings();
}

}  // namespace
}  // namespace hometest
