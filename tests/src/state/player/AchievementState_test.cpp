/*
 * Checks the achievements popup by opening it above a home entry on the back stack and feeding its
 * rows from a scripted Achievement.visit. A test opens the popup, runs the load event, then looks
 * up rows by position and their widgets by name. Script calls are recorded, and reading them with
 * calls() also empties the record, so a test reads once to discard old calls before the tap it
 * wants to judge. The VIP level is a script global read when the rows are handed over, so it has
 * to be set before the load.
 */
#include "src/state/player/AchievementState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/state/player/PlayerInfoState.h"
#include "src/state/player/VipInfoWindow.h"
#include "src/state/shell/XMessageBox.h"
#include "tests/support/PlayerScreens.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"

namespace {

using skyfort::test::PlayerScreenTest;

// The rows the fixture's scripts hand over: the VIP gift row comes last and stands first.
constexpr const char* kAchievementRows =
    "function(v, a, b) "
    "v:onReceiveAchievement(1, 'Builder', 'Build 10', 3, 10, 10, 3, 0, 0) "
    "v:onReceiveAchievement(2, 'Raider', 'Raid 5', 2, 1, 5, 1, 7, 8) "
    "v:onReceiveAchievement(3, 'Hoarder', 'Keep 100', 1, 30, 100, 1, 5, 6) "
    "v:onReceiveAchievement(4, 'Nobody', 'None', 0, 4, 0, 0, 1, 2) "
    "v:onReceiveVipAchievement(VIP_LEVEL, false, 5, 300, 400) end";

class AchievementsTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        // A skip or fatal failure in the base fixture ends only the base's SetUp, so it is checked
        // again before any screen is started.
        if (IsSkipped() || HasFatalFailure()) return;
        startScreens();
        record({"Achievement.getAchievementList", "Achievement.visit", "Achievement.getReward",
                "Achievement.getVipReward", "VIP.getVIPInfo"});
        // Level 0 stands for a player without VIP; a test that needs a VIP sets another level
        // before load().
        vipLevel(0);
        answer("Achievement.visit", kAchievementRows);
        // Puts one entry under the popup on the back stack, which the closing test counts on: 2
        // entries while it is open, 1 afterwards.
        pushHomeBottom();
    }
    void vipLevel(int level) { runLua("VIP_LEVEL = " + std::to_string(level)); }
    // Leaves layout_ at the new popup's root, or null if it did not open. EXPECT is used because a
    // fatal ASSERT cannot stand in a function that returns a value.
    AchievementState* open() {
        auto* screen = openPopup<AchievementState>("AchievementState");
        EXPECT_NE(screen, nullptr);
        layout_ = screen ? screen->root() : nullptr;
        return screen;
    }
    // The load event, then a frame so that the list lays its rows out.
    void load() {
        post(AchievementState::kLoadAchievementsEvent);
        drainEvents();
        step();
    }
    // With the default rows the VIP row is item 0, so achievement n sits at index n. An answer
    // without a VIP row starts its achievements at 0.
    wren::ui::Widget* row(AchievementState* screen, int index) {
        return screen->list()->getItem(index);
    }
    static std::string childText(wren::ui::Widget* row, const char* name) {
        return textOf(row->getChildWidgetByName(name));
    }
    // The named child has to exist in the row, since its pointer is used unchecked.
    static bool childShown(wren::ui::Widget* row, const char* name) {
        return row->getChildWidgetByName(name)->isVisible();
    }

    wren::ui::Layout* layout_ = nullptr;
};

TEST_F(AchievementsTest, RowsShowStarsProgressAndRewards) {
    AchievementState* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Achievement.getAchievementList(0)"}));
    EXPECT_FALSE(find(layout_, "window")->isVisible());
    load();
    EXPECT_TRUE(find(layout_, "window")->isVisible());
    ASSERT_EQ(screen->list()->getItems().size(), 5u);
    // The stars earned and collected pick a row's look: 3 and 3 give the stamp, more earned than
    // collected gives the button, and equal counts below 3 give progress, bar and award. 30 of 100
    // fills the bar to 30 percent, while a target of 0 counts as reached and fills it to 100.
    struct Case {
        const char* what;
        int index;
        bool stamp, button, schedule, award, bar;
        std::string scheduleText, awardText;
        float percent;
    } cases[] = {
        {"3 earned, 3 collected", 1, true, false, false, false, false, "tmpl", "tmpl", 0},
        {"2 earned, 1 collected", 2, false, true, true, false, false, "tmpl", "tmpl", 0},
        {"1 and 1 at 30 of 100", 3, false, false, true, true, true, "30/100", "TID_ACHIEVEMENT_AWARD 5 6", 30},
        {"a target of 0", 4, false, false, true, true, true, "4/0", "TID_ACHIEVEMENT_AWARD 1 2", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wren::ui::Widget* r = row(screen, c.index);
        EXPECT_EQ(r->getName(), "cloneCell");
        // The tag carries the achievement's id; it equals the index here only because ids 1 to 4
        // follow the VIP row in order.
        EXPECT_EQ(r->getTag(), c.index);
        EXPECT_EQ(childShown(r, "Achieve_finish"), c.stamp);
        EXPECT_EQ(childShown(r, "btn_accept"), c.button);
        EXPECT_EQ(childShown(r, "schedule"), c.schedule);
        // Texts are compared on hidden widgets too: "tmpl" means that the row still has the
        // template's text.
        EXPECT_EQ(childText(r, "schedule"), c.scheduleText);
        EXPECT_EQ(childShown(r, "award"), c.award);
        EXPECT_EQ(childShown(r, "award_bg"), c.award);
        EXPECT_EQ(childText(r, "award"), c.awardText);
        EXPECT_EQ(childShown(r, "loading"), c.bar);
        EXPECT_EQ(childShown(r, "bg_loading"), c.bar);
        // For rows without a bar the table's percent is a filler and is not compared.
        if (c.bar) {
            EXPECT_FLOAT_EQ(static_cast<wren::ui::LoadingBar*>(r->getChildWidgetByName("loading"))->getPercent(),
                            c.percent);
        }
    }
    EXPECT_EQ(childText(row(screen, 1), "name"), "Builder");
}

TEST_F(AchievementsTest, TheVipRowStandsFirstAndEveryLoadRebuilds) {
    vipLevel(3);
    AchievementState* screen = open();
    load();
    load();
    // Still five after two loads, not ten: a load replaces the rows instead of adding to them.
    ASSERT_EQ(screen->list()->getItems().size(), 5u);
    wren::ui::Widget* vip = row(screen, 0);
    EXPECT_NE(vip->getChildWidgetByName("btn_vip_accept"), nullptr);
    // The button's tag is the player's VIP level, or -1 for a player without VIP.
    EXPECT_EQ(vip->getChildWidgetByName("btn_vip_accept")->getTag(), 3);
    EXPECT_TRUE(childShown(vip, "shiled_num"));
    EXPECT_EQ(childText(vip, "crystal"), "300");
    EXPECT_EQ(childText(vip, "magicspring"), "400");
    calls();
    tap(vip->getChildWidgetByName("btn_vip_accept"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Achievement.getVipReward()"}));
}

// The second answer reverses the order: the finished achievement came first and now comes last. A
// row that kept anything from the load before would show the stamp beside the button, or the wrong
// progress text.
TEST_F(AchievementsTest, AReloadFillsItsRowsAsNew) {
    AchievementState* screen = open();
    load();
    // The first row now waits for its reward, and the second has all its stars.
    answer("Achievement.visit",
           "function(v) v:onReceiveAchievement(5, 'Raider', 'Raid 5', 2, 1, 5, 1, 7, 8) "
           "v:onReceiveAchievement(6, 'Builder', 'Build 10', 3, 10, 10, 3, 0, 0) end");
    load();
    ASSERT_EQ(screen->list()->getItems().size(), 2u);
    wren::ui::Widget* waiting = row(screen, 0);
    EXPECT_EQ(waiting->getTag(), 5);
    EXPECT_TRUE(childShown(waiting, "btn_accept"));
    // As a fresh row has it: the template's progress text.
    EXPECT_EQ(childText(waiting, "schedule"), "tmpl");
    EXPECT_FALSE(childShown(waiting, "Achieve_finish"));
    wren::ui::Widget* done = row(screen, 1);
    EXPECT_TRUE(childShown(done, "Achieve_finish"));
    EXPECT_FALSE(childShown(done, "btn_accept"));
    EXPECT_EQ(childText(done, "name"), "Builder");
}

TEST_F(AchievementsTest, UpdatesReachOnlyTheirRow) {
    AchievementState* screen = open();
    load();
    // An id that is not listed changes nothing.
    screen->onUpdateAchievement(77, "X", 3, 1, 1, 3, 0, 0);
    // Starts at 1 to pass over the VIP row.
    for (int i = 1; i <= 4; ++i) EXPECT_NE(childText(row(screen, i), "condition"), "X") << i;
    // An update carries no name, so the row keeps "Hoarder" while the condition and progress
    // change; 50 of 200 moves the bar from 30 to 25 percent.
    screen->onUpdateAchievement(3, "Keep 200", 1, 50, 200, 1, 9, 9);
    wren::ui::Widget* r = row(screen, 3);
    EXPECT_EQ(childText(r, "name"), "Hoarder");
    EXPECT_EQ(childText(r, "condition"), "Keep 200");
    EXPECT_EQ(childText(r, "schedule"), "50/200");
    EXPECT_FLOAT_EQ(static_cast<wren::ui::LoadingBar*>(r->getChildWidgetByName("loading"))->getPercent(), 25.0f);
}

TEST_F(AchievementsTest, CollectingWaitsForTheAnswer) {
    AchievementState* screen = open();
    load();
    // Row 2 has 2 stars earned and 1 collected, so its button is showing.
    wren::ui::Widget* button = row(screen, 2)->getChildWidgetByName("btn_accept");
    calls();
    tap(button);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Achievement.getReward(2)"}));
    // The tapped button is held as pending with its touch off until onReceiveUpdateState, which is
    // what keeps one reward from being asked for twice.
    EXPECT_EQ(screen->pendingButton(), button);
    EXPECT_FALSE(button->isTouchEnabled());
    // A second touch before the answer sends nothing.
    tap(button);
    EXPECT_TRUE(calls().empty());
    screen->onReceiveUpdateState();
    EXPECT_TRUE(button->isTouchEnabled());
}

TEST_F(AchievementsTest, ANonVipPlayerIsAskedToBecomeOne) {
    AchievementState* screen = open();
    load();
    wren::ui::Widget* vip = row(screen, 0);
    wren::ui::Widget* button = vip->getChildWidgetByName("btn_vip_accept");
    EXPECT_EQ(button->getTag(), -1);
    EXPECT_FALSE(childShown(vip, "shiled_num"));
    EXPECT_FALSE(childShown(vip, "label_shiled"));
    // The text is filled in from the 5 handed over, even though the label is hidden at this level.
    EXPECT_EQ(childText(vip, "shiled_num"), "5 hours");
    calls();
    tap(button);
    XMessageBox* box = XMessageBox::instance();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isActive());
    EXPECT_EQ(textOf(find(find(box->root(), "okCancel"), "content")), "TID_IS_VIP");
    // The question replaces the request: no reward is asked for at VIP level 0.
    EXPECT_TRUE(calls().empty());
    tap(find(box->root(), "btn_ok"));
    step(16);
    auto* profile = dynamic_cast<PlayerInfoState*>(AppGame::instance()->findState("PlayerInfoState"));
    ASSERT_TRUE(profile->isActive());
    ASSERT_NE(profile->vipWindow(), nullptr);
    EXPECT_TRUE(profile->vipWindow()->openedDirectly());
}

TEST_F(AchievementsTest, ClosingLeavesTheStackAndListenersBalanced) {
    // Counted before the first opening, so the second round also shows that the first one left no
    // listener behind.
    const size_t listeners = userListeners();
    for (const char* button : {"exit", "return"}) {
        SCOPED_TRACE(button);
        AchievementState* screen = open();
        EXPECT_EQ(userListeners(), listeners + 1);
        EXPECT_EQ(backStack().size(), 2u);
        tap(find(layout_, button));
        step(20);
        EXPECT_FALSE(screen->isActive());
        EXPECT_EQ(backStack().size(), 1u);
        EXPECT_EQ(userListeners(), listeners);
    }
}

}  // namespace
