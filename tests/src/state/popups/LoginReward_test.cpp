/*
 * Checks the login reward list from loading to claim result, with the scripts' side played by
 * canned Lua functions. SetUp opens the screen with three days in different claim states, and most
 * tests then tap the reward of day 2. The screen remembers the tapped button and its cell, and a
 * posted kResultEvent later settles how that button looks and which tip appears. Closing the
 * screen drops both, so a late result finds nothing to change.
 */
#include "src/state/popups/LoginReward.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/ui/Tips.h"
#include "tests/support/ScreenHarness.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::FixtureWidget;
using skyfort::test::Rgb;
using testing::Contains;
using testing::ElementsAre;
using Kind = FixtureWidget::Kind;

// Built once and shared by reference, as the rows never change. The final false on the reward row
// makes the button start hidden; a day whose state does not show it keeps it that way.
const FixtureLayout& loginRewardLayout() {
    const Rgb white{255, 255, 255};
    static const FixtureLayout rows = {
        {"title", Kind::Label, "", 568, 600, 0, 0, white, "-"},
        {"label_content", Kind::Label, "", 568, 560, 0, 0, white, "-"},
        {"close", Kind::Button, "", 1050, 590, 60, 60, {200, 40, 40}},
        {"list", Kind::List, "", 168, 40, 800, 480, {40, 40, 60}},
        {"cell", Kind::Panel, "", 0, 0, 800, 100, {80, 80, 120}},
        {"bg_cell", Kind::Image, "cell", 400, 50, 790, 90, {90, 90, 90}},
        {"day", Kind::Label, "cell", 100, 50, 0, 0, white, "-"},
        {"desc", Kind::Label, "cell", 400, 50, 0, 0, white, "-"},
        {"icon", Kind::Image, "cell", 250, 50, 60, 60, white},
        {"reward", Kind::Button, "cell", 700, 50, 140, 60, {60, 200, 60}, "", false},
    };
    return rows;
}

// Notes the user events that reach it, after the screen in the dispatch order.
class LoginRewardLaterListener : public kestrel::UserEventListener {
public:
    bool onUserEvent(kestrel::XEvent* event) override {
        if (event->m_type == kestrel::EVT_USER) codes.push_back(event->m_data.m_user.m_u0);
        // Never consumes an event, so listening does not disturb the dispatch it observes.
        return false;
    }
    std::vector<int32_t> codes;
};

class LoginRewardTest : public skyfort::test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("LoginReward.ejson", loginRewardLayout());
        // Texts read as their own key, which lets a test compare with the key. TID_X also takes a
        // number, so an amount of 300 is expected as "TID_X 300".
        writeLanguage(skyfort::test::identityTexts({{"TID_LOGIN_REWARD"},
                                                    {"TID_LOGIN_DAY"},
                                                    {"TID_CONSECUTIVE_DAY1"},
                                                    {"TID_CONSECUTIVE_DAY2"},
                                                    {"TID_CONSECUTIVE_DAY3"},
                                                    {"TID_X", "%d"},
                                                    {"TID_ACHIEVEMENT_ACCEPT"},
                                                    {"TID_LOGIN_HAD"},
                                                    {"TID_ACCEPT_RESOUCE_SUCCESS"},
                                                    {"TID_LOGIN_FAIL"}}));
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        // Recorded and answered before openState, because the list is loaded during the opening.
        // The last argument of loadListCell is the claim state: 2 for claimed, 1 for claimable, 0
        // for still to come.
        record({"loadLoginRewardList", "LoginReward.get"});
        // Day 1 claimed, day 2 claimable, day 3 still to come.
        answer("loadLoginRewardList",
               "function(v) v:loadListCell(1, 'gem.png', 10, 2) v:loadListCell(2, 'gem.png', 20, 1) "
               "v:loadListCell(3, 'crystal.png', 300, 0) end");
        // The screen is registered as GameActivityState, not under its class name, and must be
        // found and opened by that name.
        screen_ = dynamic_cast<LoginReward*>(app_->findState("GameActivityState"));
        ASSERT_NE(screen_, nullptr);
        app_->openState("GameActivityState", STATE_ACTION_NONE);
        ASSERT_TRUE(screen_->isActive());
        ASSERT_NE(screen_->list(), nullptr);
        screen_->list()->refreshView();
        step();
        // Empties the log of the calls made by loading, so that a test can demand an empty log or
        // exactly one call.
        calls();
    }
    void TearDown() override {
        // The listener is a member of the fixture: left registered, it would be called after its
        // destruction.
        if (listening_) kestrel::Kestrel::removeUserEventListener(&later_);
        ScreenTest::TearDown();
    }

    // Days count from 1 and list items from 0, so day 2 is item 1.
    wren::ui::Widget* cell(int day) const {
        return screen_->list()->getItem(day - 1);
    }
    // The cells are copies that share their widget names, so a search has to start from one cell;
    // from the screen's root it could find another day's button.
    static wren::ui::Widget* in(wren::ui::Widget* cell, const char* name) {
        return wren::ui::findWidgetByName(cell, name);
    }
    void claimDayTwo() {
        tap(in(cell(2), "reward"));
        ASSERT_EQ(screen_->rewardButton(), in(cell(2), "reward"));
    }
    void listenAfter() {
        // Registering after the screen has opened puts this listener behind it, so it sees just
        // the events the screen lets through.
        kestrel::Kestrel::addUserEventListener(&later_);
        listening_ = true;
    }

    AppGame* app_ = nullptr;
    LoginReward* screen_ = nullptr;
    LoginRewardLaterListener later_;
    bool listening_ = false;
};

TEST_F(LoginRewardTest, ADayReadsItsTextsAndItsClaimState) {
    ASSERT_EQ(screen_->list()->getItems().size(), 3u);
    // List entries are clones of the hidden template cell. A clone has to be made visible itself,
    // while the template stays hidden, as the last check confirms.
    EXPECT_EQ(cell(3)->getName(), "clone");
    EXPECT_TRUE(cell(3)->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(in(cell(3), "day")), "TID_CONSECUTIVE_DAY3");
    EXPECT_EQ(skyfort::test::widgetText(in(cell(3), "desc")), "TID_X 300");
    EXPECT_EQ(skyfort::test::widgetText(in(cell(3), "reward")), "TID_ACHIEVEMENT_ACCEPT");
    EXPECT_FALSE(in(cell(3), "reward")->isVisible()) << "state 0 keeps the template's";
    // Claimed: grey and untouchable.
    wren::ui::Widget* claimed = in(cell(1), "reward");
    EXPECT_TRUE(claimed->isVisible());
    EXPECT_FALSE(claimed->isTouchEnabled());
    EXPECT_EQ(claimed->getColor(), wren::Color3B(166, 166, 166));
    // The tap goes to a button that takes no touch, so no LoginReward.get() may follow.
    tap(claimed);
    EXPECT_THAT(calls(), testing::IsEmpty()) << "no claim";
    EXPECT_EQ(skyfort::test::widgetText(screen_->root()->getChildWidgetByName("title")), "TID_LOGIN_REWARD");
    EXPECT_FALSE(screen_->root()->getChildWidgetByName("cell")->isVisible());
}

TEST_F(LoginRewardTest, AClaimHighlightsItsCellAndAsksTheScripts) {
    EXPECT_EQ(screen_->selectedCell(), nullptr);
    claimDayTwo();
    EXPECT_EQ(screen_->selectedCell(), cell(2));
    EXPECT_THAT(calls(), ElementsAre("LoginReward.get()"));
    wren::ui::Widget* button = in(cell(2), "reward");
    // The button locks as soon as it is tapped, before a result comes, so a second tap cannot send
    // the same claim again.
    EXPECT_FALSE(button->isTouchEnabled());
    EXPECT_EQ(button->getColor(), wren::Color3B(166, 166, 166));
}

TEST_F(LoginRewardTest, TheClaimResultShowsOnTheButton) {
    struct Row {
        int32_t result;
        const char* tip;
        wren::Color3B tipColour;
        bool touchable;
        wren::Color3B colour;
        const char* title;
    };
    const wren::Color3B grey(166, 166, 166), white(255, 255, 255);
    // Result 0 keeps the button locked and changes its title; 1 keeps it locked but leaves the
    // title; 7 takes the failure path, which unlocks it and restores white so that the player can
    // try again.
    const Row rows[] = {
        {0, "TID_ACCEPT_RESOUCE_SUCCESS", Tips::kPlainColour, false, grey, "TID_LOGIN_HAD"},
        {1, "TID_LOGIN_HAD", Tips::kImportantColour, false, grey, "TID_ACHIEVEMENT_ACCEPT"},
        {7, "TID_LOGIN_FAIL", Tips::kImportantColour, true, white, "TID_ACHIEVEMENT_ACCEPT"},
    };
    for (const Row& r : rows) {
        wren::ui::Widget* button = in(cell(2), "reward");
        // All rows use the same button. After the first it is locked and titled TID_LOGIN_HAD, so
        // without this reset the next tap would do nothing and the title check would fail.
        button->setTouchEnabled(true);
        static_cast<wren::ui::Button*>(button)->setTitleText("TID_ACHIEVEMENT_ACCEPT");
        claimDayTwo();
        post(LoginReward::kResultEvent, r.result);
        drainEvents();
        ASSERT_FALSE(tipLines().empty()) << r.result;
        EXPECT_EQ(tipLines().back().text, r.tip) << r.result;
        EXPECT_EQ(tipLines().back().colour, r.tipColour) << r.result;
        EXPECT_EQ(button->isTouchEnabled(), r.touchable) << r.result;
        EXPECT_EQ(button->getColor(), r.colour) << r.result;
        EXPECT_EQ(skyfort::test::widgetText(button), r.title) << r.result;
    }
}

TEST_F(LoginRewardTest, OnlyTheClaimResultIsConsumed) {
    listenAfter();
    // No claim is waiting here, yet the screen still consumes its own result event; 46 and 60 go
    // on to the later listener.
    post(LoginReward::kResultEvent, 0);
    post(46);
    post(60, 1);
    drainEvents();
    EXPECT_EQ(later_.codes, (std::vector<int32_t>{46, 60})) << "other screens' answers pass";
}

TEST_F(LoginRewardTest, AResultAfterTheCloseTouchesNothing) {
    claimDayTwo();
    tap(screen_->root()->getChildWidgetByName("close"));
    stepSeconds(0.5);
    EXPECT_FALSE(screen_->isActive());
    EXPECT_EQ(screen_->rewardButton(), nullptr);
    EXPECT_EQ(screen_->selectedCell(), nullptr);
    EXPECT_THAT(backStack(), testing::Not(Contains(static_cast<KeyBackListener*>(screen_))));
    // Compares counts instead of asking for an empty list, so tips shown earlier do not matter.
    const size_t tips = tipLines().size();
    post(LoginReward::kResultEvent, 0);
    drainEvents();
    EXPECT_EQ(tipLines().size(), tips);
}

// The sample game's scripts (assets/datafiles/script/small_screens.lua): seven days,
// the second claimable; a claim answers with its result.
TEST_F(LoginRewardTest, TheSampleScriptsOfferSevenDays) {
    // SetUp has already filled the list from the canned answers. The screen must close fully and
    // open again to load the days from the sample script.
    screen_->closeState(STATE_ACTION_NONE);
    step(20);
    runSampleScript("datafiles/script/small_screens.lua");
    EXPECT_TRUE(LoginReward::isValid());
    app_->openState("GameActivityState", STATE_ACTION_NONE);
    ASSERT_TRUE(screen_->isActive());
    ASSERT_EQ(screen_->list()->getItems().size(), 7u);
    EXPECT_EQ(skyfort::test::widgetText(in(cell(7), "desc")), "TID_X 500");
    tap(in(cell(2), "reward"));
    // No result is posted by the test: the script answers the claim itself, and its event is
    // waiting in the queue.
    drainEvents();
    ASSERT_FALSE(tipLines().empty());
    EXPECT_EQ(tipLines().back().text, "TID_ACCEPT_RESOUCE_SUCCESS");
    EXPECT_FALSE(LoginReward::isValid()) << "nothing left to claim";
}

TEST_F(LoginRewardTest, ValidOnlyWhenTheScriptsSaySo) {
    EXPECT_FALSE(LoginReward::isValid()) << "no function";
    // Recording brings the script function into being; before that, isValid() falls back to false
    // instead of failing.
    record({"LoginReward.isVaild"});
    answer("LoginReward.isVaild", "true");
    EXPECT_TRUE(LoginReward::isValid());
    answer("LoginReward.isVaild", "false");
    EXPECT_FALSE(LoginReward::isValid());
}

}  // namespace
