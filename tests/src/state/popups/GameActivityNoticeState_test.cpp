/*
 * Runs the notice board screen in a started app with recorded script functions, checking where its
 * web page is placed, what closes it and when the login reward follows. A test calls start()
 * first, which writes the board's layout, starts the app and looks up both states; openBoard() and
 * closeBoard() then drive the screen, while calls() and openedAt() read the log of script calls. A
 * read empties that log, so the order of reads decides which calls a check sees. Answers for the
 * scripts have to be set before the open or close that asks for them.
 */
#include "src/state/popups/GameActivityNoticeState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/state/popups/LoginReward.h"
#include "tests/support/ScreenHarness.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::FixtureWidget;
using testing::Contains;
using testing::Not;
using Kind = FixtureWidget::Kind;

// The board is laid out for a 960 x 640 design shown on the 1136 x 640 frame.
constexpr int kNoticeDesignWidth = 960;
constexpr int kNoticeDesignHeight = 640;
// File names are appended directly, so the trailing slash has to stay.
constexpr const char* kNoticeFolder = "datafiles/ui/layout/960_640_ENG/";

// contentY is the bottom edge of bg_content, counted up from the bottom of the design. With 100
// the top edge lies at 100 + 440 = 540, leaving 100 points above it.
FixtureLayout noticeBoardLayout(float contentY) {
    return {
        {"title", Kind::Label, "", 480, 600, 0, 0, {255, 255, 255}, "-"},
        {"bg_content", Kind::Panel, "", 100, contentY, 760, 440, {30, 30, 30}},
        {"Button_6", Kind::Button, "", 920, 600, 60, 60, {200, 40, 40}},
    };
}

class NoticeBoardTest : public skyfort::test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip or failed ASSERT in the base SetUp returns from that function alone, so its
        // outcome is tested again before anything is written.
        if (IsSkipped() || HasFatalFailure()) return;
        // The size and language match the folder name in kNoticeFolder; change them together.
        writeBundle("datafiles/ui/gui.cfg",
                    "<gui><DesignResolutions><r width=\"960\" height=\"640\" language=\"ENG\"/></DesignResolutions>"
                    "<tips><color rgba=\"255,255,0,200\"/><maxDispLine value=\"6\"/></tips></gui>");
        // A bare panel is enough for these two layouts. NoticeState.ejson is left to start(),
        // because its content area differs between tests.
        const std::string plain =
            skyfort::test::panelLayout(kNoticeDesignWidth, kNoticeDesignHeight, kStateColour);
        writeBundle(std::string(kNoticeFolder) + "LoadingBar.ejson", plain);
        writeBundle(std::string(kNoticeFolder) + "LoginReward.ejson", plain);
        writeLanguage(skyfort::test::identityTexts({{"TID_HELP_NEWS"}}));
    }
    // Listeners still registered are dropped before the base class tears down, so that none is
    // carried into the next run.
    void TearDown() override {
        while (!backStack().empty()) KeyBackController::instance()->dropTop();
        ScreenTest::TearDown();
    }

    // The layout has to be on disk before startScreens(). The pointers are looked up anew on each
    // call, since a test may go through several runs of the app. A failed ASSERT leaves this
    // helper but not the calling test.
    void start(float contentY = 100) {
        writeBundle(std::string(kNoticeFolder) + "NoticeState.ejson",
                    skyfort::test::fixtureLayout(noticeBoardLayout(contentY), kNoticeDesignWidth, kNoticeDesignHeight,
                                                 kStateColour));
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        record({"NoticesBoard.open", "NoticesBoard.close", "NoticesBoard.isOpened", "StepGuideDefend.isGuide",
                "LoginReward.isVaild"});
        board_ = dynamic_cast<GameActivityNoticeState*>(app_->findState("GameActivityNoticeState"));
        ASSERT_NE(board_, nullptr);
        reward_ = app_->findState("GameActivityState");
        ASSERT_NE(reward_, nullptr);
    }
    void openBoard() {
        app_->openState("GameActivityNoticeState", STATE_ACTION_NONE);
        ASSERT_TRUE(board_->isActive());
    }
    // The close is not complete when closeState() returns: events are drained and half a second is
    // stepped before the board is expected to be inactive.
    void closeBoard() {
        app_->closeState(board_);
        drainEvents();
        stepSeconds(0.5);
        ASSERT_FALSE(board_->isActive());
    }
    // Does nothing when the reward is not showing, so tests can call it after a close whether or
    // not one was offered.
    void closeReward() {
        if (!reward_->isActive()) return;
        app_->closeState(reward_);
        drainEvents();
        stepSeconds(0.5);
    }
    // The numbers of the first "NoticesBoard.open" call since the last read.
    std::vector<double> openedAt() {
        // A call counts when all five fields are read; other functions' calls stop matching at the
        // name. The width 15 leaves room in rest for the terminating zero.
        for (const std::string& call : calls()) {
            double x, y, w, h;
            char rest[16] = {};
            if (std::sscanf(call.c_str(), "NoticesBoard.open(%lf, %lf, %lf, %lf, %15[^)])", &x, &y, &w, &h, rest) ==
                5) {
                // EXPECT is used because ASSERT cannot appear in a function that returns a value.
                EXPECT_STREQ(rest, "nil") << "no listener for the scripts";
                return {x, y, w, h};
            }
        }
        // An empty result means no matching call, which is why callers check the size before
        // indexing.
        return {};
    }

    AppGame* app_ = nullptr;
    GameActivityNoticeState* board_ = nullptr;
    BaseAppState* reward_ = nullptr;
};

TEST_F(NoticeBoardTest, ThePageCoversTheContentAreaInFramePoints) {
    start();
    openBoard();
    const std::vector<double> rect = openedAt();
    ASSERT_EQ(rect.size(), 4u);
    // x = 100 / 960 x 1136, y = (1 - 540 / 640) x 640, width = 760 / 960 x 1136.
    EXPECT_NEAR(rect[0], 118.33, 0.01);
    EXPECT_NEAR(rect[1], 100.0, 0.01);
    EXPECT_NEAR(rect[2], 899.33, 0.01);
    EXPECT_NEAR(rect[3], 440.0, 0.01);
    EXPECT_EQ(dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(board_->root(), "title"))->getString(),
              "TID_HELP_NEWS");
    EXPECT_THAT(backStack(), Contains(static_cast<KeyBackListener*>(board_)));
    // Kept for the run: the second opening asks for the same place.
    closeBoard();
    closeReward();
    openBoard();
    EXPECT_EQ(openedAt(), rect);
}

TEST_F(NoticeBoardTest, AnAreaAtTheTopOfTheDesignStartsAtTheTopOfTheView) {
    // The top edge is now 200 + 440 = 640, the full design height, so y = (1 - 640 / 640) x 640 =
    // 0.
    start(200);
    openBoard();
    const std::vector<double> rect = openedAt();
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_NEAR(rect[1], 0.0, 0.01);
    EXPECT_NEAR(rect[3], 440.0, 0.01);
}

TEST_F(NoticeBoardTest, WithoutTheScriptsOnlyTheFrameShows) {
    start();
    // Has to follow start(), which passes the same function name to record().
    runLua("NoticesBoard.open = nil");
    openBoard();
    EXPECT_TRUE(openedAt().empty());
    EXPECT_EQ(board_->webRect(), wren::Rect()) << "not measured";
}

TEST_F(NoticeBoardTest, TheLoginRewardIsOfferedAtTheFirstCloseOnly) {
    // The two script answers in force for one open and close, and whether the reward should then
    // appear.
    struct Close {
        bool guide;
        bool valid;
        bool offered;
        const char* why;
    };
    struct Row {
        std::vector<Close> closes;
        const char* why;
    };
    const std::vector<Row> rows = {
        {{{false, true, true, "first"}, {false, true, false, "second"}}, "offered once"},
        {{{false, false, false, "invalid"}, {false, true, false, "valid later"}}, "an invalid first offer counts"},
        {{{true, true, false, "defence tutorial"}, {false, true, true, "after it"}}, "the tutorial keeps the offer"},
    };
    for (const Row& r : rows) {
        start();
        for (const Close& c : r.closes) {
            answer("StepGuideDefend.isGuide", c.guide ? "true" : "false");
            answer("LoginReward.isVaild", c.valid ? "true" : "false");
            openBoard();
            closeBoard();
            EXPECT_EQ(reward_->isActive(), c.offered) << r.why << ": " << c.why;
            // The offer is used up by a close outside the tutorial, even if no reward was valid.
            // In the second row the first close sets the flag without showing a reward, so the
            // valid second close shows none.
            EXPECT_EQ(board_->loginRewardOffered(), !c.guide || c.offered) << r.why << ": " << c.why;
            // Otherwise a reward left open would be read as offered by the next close.
            closeReward();
        }
        // The next row is a new run.
        TearDown();
        // After the last row, this SetUp is paired with the TearDown that GoogleTest runs itself.
        SetUp();
    }
}

TEST_F(NoticeBoardTest, ClosingShutsAnOpenPage) {
    start();
    for (const bool opened : {false, true}) {
        answer("NoticesBoard.isOpened", opened ? "true" : "false");
        openBoard();
        // Discards the calls made by opening, so that the count below covers the close alone.
        calls();
        closeBoard();
        const std::vector<std::string> made = calls();
        EXPECT_EQ(std::count(made.begin(), made.end(), "NoticesBoard.close()"), opened ? 1 : 0) << opened;
        closeReward();
    }
    // The web view's own close.
    board_->notifyWebViewClosed();
    // The log was last read before this notification, and isOpened still answers true from the
    // final pass.
    EXPECT_THAT(calls(), Contains("NoticesBoard.close()"));
}

TEST_F(NoticeBoardTest, TheBackButtonAndANetworkErrorClose) {
    start();
    openBoard();
    // The touch comes in frame pixels: the design is stretched across the frame.
    tapAt(wren::Vec2(920.0f * kFrameWidth / kNoticeDesignWidth, 600.0f));
    drainEvents();
    stepSeconds(0.5);
    EXPECT_FALSE(board_->isActive());
    EXPECT_THAT(backStack(), Not(Contains(static_cast<KeyBackListener*>(board_))));
    closeReward();
    openBoard();
    post(GameActivityNoticeState::kNetworkErrorEvent);
    // Two passes, so that events raised while the posted one is handled are drained as well.
    drainEvents();
    drainEvents();
    stepSeconds(0.5);
    EXPECT_FALSE(board_->isActive());
}

// The sample game's scripts (assets/datafiles/script/small_screens.lua): the local page
// in the engine layer's web view, gone with the board; the login reward offered as the
// sample has one to claim.
TEST_F(NoticeBoardTest, TheSampleScriptsShowTheLocalPage) {
    start();
    runSampleScript("datafiles/script/small_screens.lua");
    openBoard();
    EXPECT_EQ(evalLua("NoticesBoard.isOpened()"), "true");
    closeBoard();
    EXPECT_EQ(evalLua("NoticesBoard.isOpened()"), "false");
    EXPECT_TRUE(reward_->isActive());
}

TEST_F(NoticeBoardTest, ThePageOwnLinksStayRefused) {
    start();
    // False means refused. The link is tried on the board directly and then through the general
    // navigation check with the board as its argument.
    EXPECT_FALSE(board_->notifyWebViewClickedLink("https://example.com/"));
    EXPECT_FALSE(kestrel::allowWebNavigation("https://example.com/", wren::WebNavigation::LinkClicked, board_));
    board_->setPageMode(2);
    EXPECT_EQ(board_->pageMode(), 2);
}

}  // namespace
