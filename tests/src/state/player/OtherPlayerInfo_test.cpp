/*
 * Tests the screen showing another player's profile, with the game scripts replaced by recorded
 * calls and canned answers. A test opens the profile for player 77, then posts event codes and
 * drains them; the screen reads the answers on those events and fills widgets that the tests look
 * up by name. The fixture keeps the layout found at the last open, so open has to run before any
 * widget lookup. Tests that open the screen in a loop end each round with it closed, so that the
 * next round starts without earlier answers.
 */
#include "src/state/player/OtherPlayerInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/state/social/GuildViewState.h"
#include "tests/support/PlayerScreens.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"

namespace {

using skyfort::test::PlayerScreenTest;

// Unless a test overrides an answer before opening, the viewed player is in guild 9, holds post 4
// and belongs to camp 2.
class OtherProfileTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        // A skip or failed ASSERT in the base SetUp returns only from that function, so it has to
        // be asked about here before the screens are started.
        if (IsSkipped() || HasFatalFailure()) return;
        startScreens();
        record({"OtherPlayerInfo.getOtherPlayerInfo", "Achievement.getAchievementList",
                "FightAndArmNum.getFightAndArmNum", "OtherPlayerInfo.getOtherPlayerGuildId",
                "OtherPlayerInfo.getOtherPlayerGuildInfo", "OtherPlayerInfo.getOtherPlayerHd",
                "OtherPlayerInfo.getOtherPlayerCd", "OtherPlayerInfo.getOtherPlayerPt", "OtherPlayerInfo.clearData",
                "OtherPlayerInfo.visitOtherPlayerBaseInfo", "OtherPlayerInfo.visitOtherPlayerGuildInfo",
                "Achievement.visit", "FightAndArmNum.getFightAndArmNumList"});
        answer("OtherPlayerInfo.getOtherPlayerGuildId", "9");
        // An answer is script source: a string needs its own quotes inside the C++ ones, while a
        // number such as 4 stands bare.
        answer("OtherPlayerInfo.getOtherPlayerCd", "\"Q%sZ\"");
        answer("OtherPlayerInfo.getOtherPlayerPt", "4");
        camp(2);
        // The visit answers are functions that deliver their data by calling back into the object
        // passed as v, not by returning a value.
        answer("OtherPlayerInfo.visitOtherPlayerGuildInfo", "function(v) v:onReceiveOtherPlayerGuildInfo('<i>Owls', 3) end");
        answer("FightAndArmNum.getFightAndArmNumList", "function(v) v:onReceiveFightAndArmNum(1, 2, 3, 4) end");
        // The fifth and sixth arguments become progress and target: 3 of 5, 5 of 5, and 4 of 0,
        // which covers a part, a full and a zero target.
        answer("Achievement.visit",
               "function(v, a, b) v:onReceiveAchievement(1, 'Builder', 'Build', 1, 3, 5, 0, 0, 0) "
               "v:onReceiveAchievement(2, 'Raider', 'Raid', 2, 5, 5, 0, 0, 0) "
               "v:onReceiveAchievement(3, 'Odd', 'None', 0, 4, 0, 0, 0, 0) end");
        pushHomeBottom();
        // The cast gives null both for a missing state and for one of another type, and the ASSERT
        // stops the test before it is used.
        profile_ = dynamic_cast<OtherPlayerInfo*>(AppGame::instance()->findState("OtherPlayerInfo"));
        ASSERT_NE(profile_, nullptr);
    }
    // Splices the camp into the script source, so camp(1) ends the callback's arguments with 1200,
    // 1, 77. It replaces the earlier answer and takes effect when the screen next asks.
    void camp(int camp) {
        answer("OtherPlayerInfo.visitOtherPlayerBaseInfo",
               "function(v) v:onReceiveOtherPlayerInfo('%d<b>Kit', 30, 1200, " + std::to_string(camp) + ", 77) end");
    }
    void open(bool hideGuildButton = false, bool flag = false) {
        PushOtherPlayerState::open(77, hideGuildButton, flag);
        // A failed ASSERT leaves only this helper; layout_ and panel_ would then keep their values
        // from before.
        ASSERT_TRUE(profile_->isActive());
        layout_ = profile_->root();
        panel_ = find(layout_, "Image_Playerinfo_Bg");
    }
    void close() {
        AppGame::instance()->closeState(profile_);
        step(20);
    }
    wren::ui::Widget* widget(const char* name) { return find(layout_, name); }
    std::string text(const char* name) { return textOf(widget(name)); }

    OtherPlayerInfo* profile_ = nullptr;
    wren::ui::Layout* layout_ = nullptr;
    wren::ui::Widget* panel_ = nullptr;
};

TEST_F(OtherProfileTest, AsksForThePlayerThenFillsThePanel) {
    open();
    // The exact comparison also proves that nothing else on the recorded list is called before the
    // first event arrives.
    EXPECT_EQ(calls(), (std::vector<std::string>{"OtherPlayerInfo.getOtherPlayerInfo(77)",
                                                 "Achievement.getAchievementList(77)",
                                                 "FightAndArmNum.getFightAndArmNum(77)"}));
    EXPECT_EQ(text("Label_Title"), "TID_OTHER_PLAYERINFO");
    EXPECT_EQ(text("Label_Recent_Prevent"), "TID_DONATE");
    post(OtherPlayerInfo::kPlayerInfoEvent);
    drainEvents();
    // Names and codes are shown as they stand.
    EXPECT_EQ(text("Label_User_Name"), "%d<b>Kit");
    EXPECT_EQ(text("Label_Invite_Num"), "Q%sZ");
    EXPECT_EQ(text("Label_Lv"), "30");
    EXPECT_EQ(text("Label_User_Id"), "77");
    EXPECT_EQ(text("Label_Ring"), "1200");
    EXPECT_EQ(text("Label_Pt"), "Leader");
    EXPECT_TRUE(widget("Label_Pt")->isVisible());
    post(OtherPlayerInfo::kGuildLoadedEvent);
    drainEvents();
    EXPECT_EQ(text("Label_Guild_Name"), "<i>Owls");
}

TEST_F(OtherProfileTest, PanelWaitsForTheAnswersItNeeds) {
    // The guild id decides how many answers the panel waits for: with id 1 the player and the
    // statistics are enough, with id 9 the guild must arrive too. The order is free, and
    // achievements (18) never stand in for the statistics (29).
    struct Case {
        const char* what;
        const char* guildId;
        std::vector<int> events;
        bool shown;
    } cases[] = {
        {"no guild: player and statistics", "1", {30, 29}, true},
        {"no guild: the player only", "1", {30}, false},
        {"no guild: achievements do not count", "1", {30, 18}, false},
        {"a guild: player and statistics", "9", {30, 29}, false},
        {"a guild: and the guild", "9", {30, 29, 13}, true},
        {"a guild: in another order", "9", {13, 29, 30}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer("OtherPlayerInfo.getOtherPlayerGuildId", c.guildId);
        open();
        for (int code : c.events) post(code);
        drainEvents();
        EXPECT_EQ(panel_->isVisible(), c.shown);
        close();
        // Were these kept after closing, answers from one case would count towards the next and
        // could show its panel too early.
        EXPECT_EQ(profile_->answers(), 0);
        EXPECT_EQ(profile_->guildId(), OtherPlayerInfo::kNoGuild);
    }
}

TEST_F(OtherProfileTest, AGuildlessPlayerLosesTheGuildLine) {
    answer("OtherPlayerInfo.getOtherPlayerGuildId", "1");
    open();
    // Read before the event, because the ring line is expected to take over exactly this height
    // once the guild line is hidden.
    const float guildY = find(panel_, "Image_Guild_Name")->getPositionY();
    post(OtherPlayerInfo::kPlayerInfoEvent);
    drainEvents();
    EXPECT_FALSE(widget("Button_Check_Guild")->isVisible());
    EXPECT_FALSE(widget("Label_Guild_Name")->isVisible());
    EXPECT_FALSE(widget("Label_pt")->isVisible());
    EXPECT_FALSE(widget("Image_Guild_Name")->isVisible());
    EXPECT_FLOAT_EQ(widget("Image_Ring")->getPositionY(), guildY);
    // The opening parenthesis makes the pattern match both the get and the visit call for guild
    // information, but not getOtherPlayerGuildId, which is still needed to learn that there is no
    // guild.
    for (const std::string& call : calls()) EXPECT_EQ(call.find("GuildInfo("), std::string::npos) << call;
}

TEST_F(OtherProfileTest, CampPostAndGuildButtonFollowTheAnswers) {
    // Post 0 hides the post label, while 1 and 4 show it. The guild button depends on the argument
    // to open: all three players have guild 9, yet the last case hides it.
    struct Case {
        const char* what;
        int camp;
        const char* post;
        bool hideGuildButton;
        std::string campText;
        bool postShown, buttonShown;
    } cases[] = {
        {"a human chairman", 1, "4", false, "TID_MAN_NAME", true, true},
        {"an orc without post", 2, "0", false, "TID_ORC_NAME", false, true},
        {"opened from a guild menu", 2, "1", true, "TID_ORC_NAME", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camp(c.camp);
        answer("OtherPlayerInfo.getOtherPlayerPt", c.post);
        open(c.hideGuildButton);
        post(OtherPlayerInfo::kPlayerInfoEvent);
        drainEvents();
        EXPECT_EQ(text("Label_Camp_Name"), c.campText);
        EXPECT_EQ(widget("Label_Pt")->isVisible(), c.postShown);
        EXPECT_EQ(widget("Button_Check_Guild")->isVisible(), c.buttonShown);
        close();
    }
}

TEST_F(OtherProfileTest, AchievementRowsShowProgressAndTheFlag) {
    open();
    post(OtherPlayerInfo::kAchievementsEvent);
    drainEvents();
    auto* list = static_cast<wren::ui::ListView*>(widget("List_Achievement"));
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->getItems().size(), 3u);
    // The two bars add up to 100: 3 of 5 gives 60 and 40. A target of 0 cannot be divided by, so
    // 4/0 is expected as a full bar, and its hidden flag shows that a full bar alone does not
    // raise it.
    struct Row {
        std::string progress;
        float bar, rest;
        bool flag;
    } rows[] = {{"3/5", 60, 40, false}, {"5/5", 100, 0, true}, {"4/0", 100, 0, false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        wren::ui::Widget* row = list->getItem(static_cast<ssize_t>(i));
        EXPECT_TRUE(row->isVisible());
        EXPECT_EQ(textOf(row->getChildWidgetByName("Label_Loading")), rows[i].progress);
        EXPECT_FLOAT_EQ(static_cast<wren::ui::LoadingBar*>(row->getChildWidgetByName("Loading_Achievement"))->getPercent(),
                        rows[i].bar);
        EXPECT_FLOAT_EQ(
            static_cast<wren::ui::LoadingBar*>(row->getChildWidgetByName("Loading_Achievement_Bg"))->getPercent(),
            rows[i].rest);
        EXPECT_EQ(row->getChildWidgetByName("flag")->isVisible(), rows[i].flag);
    }
    EXPECT_EQ(textOf(list->getItem(0)->getChildWidgetByName("Label_Achievement_Name")), "Builder");
    close();
    EXPECT_EQ(calls().back(), "OtherPlayerInfo.clearData()");
}

TEST_F(OtherProfileTest, TheGuildButtonPassesTheViewedPlayersCamp) {
    // Taken before opening, so the test checks only the difference and does not depend on how many
    // listeners already exist.
    const size_t listeners = userListeners();
    open(false, true);
    EXPECT_EQ(userListeners(), listeners + 1);
    post(OtherPlayerInfo::kPlayerInfoEvent);
    drainEvents();
    tap(widget("Button_Check_Guild"));
    auto* guildView = dynamic_cast<GuildViewState*>(AppGame::instance()->findState("GuildViewState"));
    ASSERT_TRUE(guildView->isActive());
    EXPECT_EQ(guildView->viewedGuildId(), 9);
    EXPECT_EQ(guildView->viewedRace(), 2);
    // Deaf while the guild view is over it; the guild view listens.
    EXPECT_FALSE(profile_->isListening());
    EXPECT_EQ(userListeners(), listeners + 1);
    // Both screens have to leave together, the guild view and the profile beneath it, so only the
    // bottom entry stays on the back stack.
    KeyBackController::instance()->popToBottom();
    step(20);
    EXPECT_FALSE(guildView->isActive());
    EXPECT_FALSE(profile_->isActive());
    EXPECT_EQ(userListeners(), listeners);
    EXPECT_EQ(backStack().size(), 1u);
}

TEST_F(OtherProfileTest, ButtonsCloseItOnce) {
    struct Case {
        const char* button;
    } cases[] = {{"Button_Back"}, {"Button_Exit"}};
    const size_t listeners = userListeners();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        open();
        EXPECT_EQ(backStack().size(), 2u);
        tap(widget(c.button));
        // The entry goes at the tap itself, before the closing frames run. The count of
        // home_.backs then shows that the same tap did not also reach the home entry.
        EXPECT_EQ(backStack().size(), 1u);
        step(20);
        EXPECT_FALSE(profile_->isActive());
        EXPECT_EQ(userListeners(), listeners);
        EXPECT_EQ(home_.backs, 0);
    }
}

}  // namespace
