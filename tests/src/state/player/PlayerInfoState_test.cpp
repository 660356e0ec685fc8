/*
 * Tests the player's own profile screen against scripted answers: its data, invitation code, icon
 * choice, VIP bar and closing. Opening the screen sends its requests and fills the player's data
 * at once, while the pages stay hidden until both the statistics and the VIP events have been
 * posted and drained. Tests that work on the visible pages therefore start with openShown, the
 * others with open and the events they need. Reading calls() empties the record, so a bare calls()
 * discards earlier calls before the step under test, whereas tipLines() keeps growing. Widget
 * lookups go through the layout stored by the last open.
 */
#include "src/state/player/PlayerInfoState.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "src/state/player/VipInfoWindow.h"
#include "tests/support/PlayerScreens.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/TextField.h"

namespace {

using skyfort::test::PlayerScreenTest;
using skyfort::test::vipFile;

// The default player has guild 7, camp 2, post 4 and seven icons to choose from; tests change
// single answers before they open the screen.
class ProfileTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        // Returning from the base SetUp does not end this one, so a skip or fatal failure there
        // has to be checked before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        startScreens();
        record({"DataConfig.visibleAtInviteCode", "UserAccout.userId", "FightAndArmNum.getFightAndArmNum",
                "FightAndArmNum.getFightAndArmNumList", "VIP.getVIPInfo", "UserManage.getMeName",
                "GuildManage.getMeGuildId", "GuildManage.getMeGuildName", "GuildManage.getMeGuildFlag",
                "UserManage.getMePt", "UserManage.getMeInviteNum", "UserManage.getMeLv", "UserManage.getMeCamp",
                "UserManage.getMeId", "UserManage.getMeIcon", "Texture.getNumPlayerIcon", "Texture.getPlayerIconBg",
                "UserManage.setMeIcon", "UserManage.useInviteNum"});
        answer("DataConfig.visibleAtInviteCode", "true");
        // The account id 42 and the id 1001 answered further down differ on purpose of telling
        // them apart: the first goes into the statistics request, the second onto the label.
        answer("UserAccout.userId", "42");
        answer("UserManage.getMeName", "\"<b>Ann%s</b>\"");
        answer("GuildManage.getMeGuildId", "7");
        answer("GuildManage.getMeGuildName", "\"Hawks\"");
        answer("UserManage.getMePt", "4");
        answer("UserManage.getMeInviteNum", "\"X7%d\"");
        answer("UserManage.getMeLv", "12");
        answer("UserManage.getMeCamp", "2");
        answer("UserManage.getMeId", "\"1001\"");
        answer("Texture.getNumPlayerIcon", "7");
        // The four numbers are all different, so a value written to the wrong label would be
        // noticed.
        answer("FightAndArmNum.getFightAndArmNumList", "function(v) v:onReceiveFightAndArmNum(5, 6, 7, 8) end");
        pushHomeBottom();
    }
    PlayerInfoState* open() {
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer. A failure is therefore only noted here, and the callers stop on null
        // themselves.
        PlayerInfoState* profile = openPopup<PlayerInfoState>("PlayerInfoState");
        EXPECT_NE(profile, nullptr);
        layout_ = profile ? profile->root() : nullptr;
        return profile;
    }
    // Opened, with both answers in: the pages show.
    PlayerInfoState* openShown() {
        PlayerInfoState* profile = open();
        post(PlayerInfoState::kFightNumEvent);
        // The two numbers are the VIP level and the points, here level 0 with 50 points.
        post(PlayerInfoState::kLoadVipInfoEvent, 0, 50);
        drainEvents();
        return profile;
    }
    wren::ui::Widget* widget(const char* name) { return find(layout_, name); }
    std::string text(const char* name) { return textOf(widget(name)); }

    wren::ui::Layout* layout_ = nullptr;
};

TEST_F(ProfileTest, OpeningAsksAndFillsThePlayerData) {
    PlayerInfoState* profile = open();
    ASSERT_NE(profile, nullptr);
    const std::vector<std::string> asked = calls();
    // The comparison covers order and number as well. The icon count is recorded too but absent
    // here, since it is not asked for on opening, and neither is the statistics list, which waits
    // for its event.
    const std::vector<std::string> expected = {
        "DataConfig.visibleAtInviteCode()", "UserAccout.userId()", "FightAndArmNum.getFightAndArmNum(42)",
        "VIP.getVIPInfo()", "UserManage.getMeName()", "GuildManage.getMeGuildId()", "GuildManage.getMeGuildName()",
        "GuildManage.getMeGuildFlag()", "UserManage.getMePt()", "UserManage.getMeInviteNum()", "UserManage.getMeLv()",
        "UserManage.getMeCamp()", "UserManage.getMeId()", "UserManage.getMeIcon()"};
    EXPECT_EQ(asked, expected);
    // Names and codes are shown as they stand: no format, no markup.
    EXPECT_EQ(text("Label_User_Name"), "<b>Ann%s</b>");
    EXPECT_EQ(text("Label_Invite_Num"), "X7%d");
    EXPECT_EQ(text("Label_Guild_Name"), "Hawks");
    EXPECT_EQ(text("Label_Pt"), "Leader");
    EXPECT_EQ(text("Label_Lv_Num"), "12");
    EXPECT_EQ(text("Label_Camp_Name"), "TID_ORC_NAME");
    EXPECT_EQ(text("Label_User_Id_Num"), "1001");
    EXPECT_EQ(text("Label_Attack"), "TID_ATTACK_WIN");
    EXPECT_EQ(textOf(find(widget("Player_Bg"), "title")), "TID_PLAYER_INFO");
    EXPECT_EQ(backStack().size(), 2u);
}

TEST_F(ProfileTest, PagesShowOnlyOnceBothAnswersArrived) {
    // Either order of the two answers shows the pages. The last case guards against merely
    // counting events: code 5 and the statistics make two, yet the VIP answer is still
    // outstanding.
    struct Case {
        const char* what;
        std::vector<int> events;
        bool shown;
    } cases[] = {
        {"statistics only", {PlayerInfoState::kFightNumEvent}, false},
        {"VIP information only", {PlayerInfoState::kLoadVipInfoEvent}, false},
        {"both", {PlayerInfoState::kFightNumEvent, PlayerInfoState::kLoadVipInfoEvent}, true},
        {"both, the other way round", {PlayerInfoState::kLoadVipInfoEvent, PlayerInfoState::kFightNumEvent}, true},
        {"another event first", {5, PlayerInfoState::kFightNumEvent}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerInfoState* profile = open();
        ASSERT_NE(profile, nullptr);
        for (int code : c.events) post(code, 0, 50);
        drainEvents();
        EXPECT_EQ(widget("InfoPage")->isVisible(), c.shown);
        EXPECT_EQ(widget("Image_Player_Bg")->isVisible(), c.shown);
        EXPECT_EQ(widget("Player_Bg")->isVisible(), c.shown);
        // The VIP page stays hidden in every case, even when the other pages appear.
        EXPECT_FALSE(widget("VipPage")->isVisible());
        AppGame::instance()->closeState(profile);
        step(20);
        ASSERT_FALSE(profile->isActive());
        // The same screen object may serve the next case, so an arrival left over from this one
        // would let a single event show the pages.
        EXPECT_EQ(profile->arrivals(), 0u);
    }
    // The statistics went into their labels.
    PlayerInfoState* profile = open();
    // Only the statistics are posted, which shows that the labels are filled on arrival and do not
    // wait for the VIP answer. The first and last of the four numbers, 5 and 8, are checked.
    post(PlayerInfoState::kFightNumEvent);
    drainEvents();
    EXPECT_EQ(text("Label_Attack_Num"), "5");
    EXPECT_EQ(text("Label_Get_Num"), "8");
    (void)profile;
}

TEST_F(ProfileTest, GuildAndInvitationLinesFollowTheScripts) {
    // Guild id 1 stands for no guild and hides the guild line. An invitation answer of nil counts
    // as false, so the line shows only on a real true.
    struct Case {
        const char* what;
        const char* guildId;
        const char* inviteVisible;
        bool guildShown, inviteShown;
    } cases[] = {
        {"a guild, codes on", "7", "true", true, true},
        {"no guild", "1", "true", false, true},
        {"codes off", "7", "false", true, false},
        {"codes answered with no boolean", "7", "nil", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer("GuildManage.getMeGuildId", c.guildId);
        answer("DataConfig.visibleAtInviteCode", c.inviteVisible);
        PlayerInfoState* profile = open();
        ASSERT_NE(profile, nullptr);
        for (const char* name : {"Image_Guild_Flag", "Label_Guild_Name", "Label_Pt"}) {
            EXPECT_EQ(widget(name)->isVisible(), c.guildShown) << name;
        }
        for (const char* name : {"Image_Invite_Bg", "Button_Sure_Invite", "Image_Line_Four"}) {
            EXPECT_EQ(widget(name)->isVisible(), c.inviteShown) << name;
        }
        // With a code typed in, an active button would call the script, and with an empty field it
        // would show a tip. Expecting neither proves that the tap is ignored, not just that the
        // text was refused.
        if (!c.inviteShown) {
            // The button does not react, even when reached.
            static_cast<wren::ui::TextField*>(widget("Text_Invite"))->setText("CODE");
            // Shown by hand, because otherwise the tap might miss merely because the button is
            // hidden.
            widget("Button_Sure_Invite")->setVisible(true);
            calls();
            tap(widget("Button_Sure_Invite"));
            EXPECT_TRUE(calls().empty());
            EXPECT_TRUE(tipLines().empty());
        }
        AppGame::instance()->closeState(profile);
        step(20);
    }
}

TEST_F(ProfileTest, InvitationCodeGoesAsAPlainString) {
    PlayerInfoState* profile = openShown();
    ASSERT_NE(profile, nullptr);
    calls();
    // The field is still empty: the screen answers with a tip and sends nothing to the scripts.
    tap(widget("Button_Sure_Invite"));
    EXPECT_TRUE(calls().empty());
    ASSERT_EQ(tipLines().size(), 1u);
    EXPECT_EQ(tipLines()[0].text, "TID_INVITE_CODE_NULL");
    // The quote, bracket and comment dashes would end the argument early if the text were pasted
    // into script source, and %s would be replaced by a format call. One call with the whole text
    // as its single argument is expected, the quote being escaped only in the record.
    static_cast<wren::ui::TextField*>(widget("Text_Invite"))->setText("a\") os.exit() --%s");
    tap(widget("Button_Sure_Invite"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"UserManage.useInviteNum(\"a\\\") os.exit() --%s\")"}));
    // The success tip comes with this event, not with the tap, so until now there was only the tip
    // about the empty field.
    post(PlayerInfoState::kInviteUsedEvent);
    drainEvents();
    ASSERT_EQ(tipLines().size(), 2u);
    EXPECT_EQ(tipLines()[1].text, "TID_USE_INVITE_OK");
}

TEST_F(ProfileTest, SevenIconsFillTwoRowsAndTheFirstStartsSelected) {
    PlayerInfoState* profile = openShown();
    ASSERT_NE(profile, nullptr);
    tap(widget("Image_Player_Head"));
    EXPECT_TRUE(widget("Image_Choice_Icon_Bg")->isVisible());
    EXPECT_FALSE(widget("InfoPage")->isVisible());
    EXPECT_TRUE(widget("Button_Back")->isVisible());
    EXPECT_EQ(textOf(find(widget("Player_Bg"), "title")), "TID_EDIT_ICON");
    auto* list = static_cast<wren::ui::ListView*>(widget("List_Head_Icon"));
    ASSERT_EQ(list->getItems().size(), 2u);
    for (int row = 0; row < 2; ++row) {
        for (int place = 1; place <= 5; ++place) {
            wren::ui::Widget* cell = list->getItem(row)->getChildWidgetByName("Image_bg" + std::to_string(place));
            // Icons are numbered from 1 in rows of five: row 1, place 2 is 1 * 5 + 2 = 7. Places 3
            // to 5 of that row would be icons 8 to 10, so they must not exist.
            const int icon = row * 5 + place;
            if (icon > 7) {
                EXPECT_EQ(cell, nullptr) << icon;
                continue;
            }
            ASSERT_NE(cell, nullptr) << icon;
            // The tag carries the icon number that is later sent to the script, while the widget
            // names repeat in each row and only tell the place.
            EXPECT_EQ(cell->getChildWidgetByName("Image_head" + std::to_string(place))->getTag(), icon);
        }
    }
    ASSERT_NE(profile->selectedHead(), nullptr);
    EXPECT_EQ(profile->selectedHead()->getTag(), 1);
    calls();
    // Confirming without touching an icon sends the preselected first one, closes the chooser and
    // empties the list, so the next opening has to build the rows again.
    tap(widget("Button_Sure_Icon"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"UserManage.setMeIcon(1)"}));
    EXPECT_FALSE(widget("Image_Choice_Icon_Bg")->isVisible());
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(textOf(find(widget("Player_Bg"), "title")), "TID_PLAYER_INFO");

    // Another icon, chosen by touch.
    tap(widget("Image_Player_Head"));
    // Row index 1 and place 2 lead to icon 7, the last one there is.
    tap(list->getItem(1)->getChildWidgetByName("Image_bg2")->getChildWidgetByName("Image_head2"));
    EXPECT_EQ(profile->selectedHead()->getTag(), 7);
    calls();
    tap(widget("Button_Sure_Icon"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"UserManage.setMeIcon(7)"}));
}

TEST_F(ProfileTest, IconCountsAreCheckedBeforeUse) {
    // Rows are rounded up, so 5 icons need one and 6 need two. Zero and negative counts give none,
    // and a huge count is cut to kMaxPlayerIcons; the expected quotient fits because a full list
    // has no partly filled row.
    struct Case {
        const char* count;
        size_t rows;
    } cases[] = {{"0", 0}, {"-3", 0}, {"5", 1}, {"6", 2}, {"100000", PlayerInfoState::kMaxPlayerIcons / 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        answer("Texture.getNumPlayerIcon", c.count);
        PlayerInfoState* profile = openShown();
        ASSERT_NE(profile, nullptr);
        tap(widget("Image_Player_Head"));
        EXPECT_EQ(static_cast<wren::ui::ListView*>(widget("List_Head_Icon"))->getItems().size(), c.rows);
        calls();
        tap(widget("Button_Sure_Icon"));
        // With no icon there is nothing to store.
        EXPECT_EQ(calls().size(), c.rows == 0 ? 0u : 1u);
        AppGame::instance()->closeState(profile);
        step(20);
    }
}

TEST_F(ProfileTest, VipBarReadsTheFileAgain) {
    // The bar compares the points with the threshold of the next level: 50 of 100 and 1000 of 2000
    // both give 50. Levels outside the table find a threshold of 0. Above it the next label stays
    // at 5, while below it the label is still the level plus one, so -5 gives -4.
    struct Case {
        const char* what;
        int level, points;
        std::string num, next;
        float bar;
    } cases[] = {
        {"level 0 with 50 points", 0, 50, "50/100", "TID_VIP 1", 50.0f},
        {"level 2", 2, 1000, "1000/2000", "TID_VIP 3", 50.0f},
        {"level 5 of five", 5, 12000, "12000/0", "TID_VIP 5", 0.0f},
        {"a level past the table", 40, 7, "7/0", "TID_VIP 5", 0.0f},
        {"a negative level", -5, 7, "7/0", "TID_VIP -4", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerInfoState* profile = open();
        ASSERT_NE(profile, nullptr);
        post(PlayerInfoState::kLoadVipInfoEvent, c.level, c.points);
        drainEvents();
        wren::ui::Widget* group = find(widget("Image_Player_Bg"), "bg_loading");
        // The current level is shown just as it was posted, even 40 or -5; only the next level is
        // limited, and only at the top.
        EXPECT_EQ(textOf(group->getChildWidgetByName("vip_cur")), "TID_VIP " + std::to_string(c.level));
        EXPECT_EQ(textOf(group->getChildWidgetByName("vip_next")), c.next);
        EXPECT_EQ(textOf(group->getChildWidgetByName("num")), c.num);
        // A threshold of 0 leaves the bar as the layout has it.
        EXPECT_FLOAT_EQ(static_cast<wren::ui::LoadingBar*>(group->getChildWidgetByName("loading"))->getPercent(), c.bar);
        AppGame::instance()->closeState(profile);
        step(20);
    }
}

// Needs no fixture, since the table is read by a static function from a document held in memory.
TEST(ProfileVipTable, FifteenLevelsAtMost) {
    std::vector<int> thresholds;
    // Twenty entries are more than the table is meant to take, so reading has to stop at the
    // fifteenth, whose value is 15 * 10 = 150. Index 0 has no entry in the file and stays 0.
    for (int i = 1; i <= 20; ++i) thresholds.push_back(i * 10);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(vipFile(thresholds).c_str()));
    const auto table = PlayerInfoState::readVipThresholds(document);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 10);
    EXPECT_EQ(table[15], 150);
    // Loading replaces the document's earlier content. An entry without the gems attribute gets
    // kMissingVipGems, which keeps it apart from a level with no entry at all, whose value is 0.
    ASSERT_TRUE(document.load_string("<vip><privilege/><privilege gems='7'/></vip>"));
    const auto missing = PlayerInfoState::readVipThresholds(document);
    EXPECT_EQ(missing[1], PlayerInfoState::kMissingVipGems);
    EXPECT_EQ(missing[2], 7);
    EXPECT_EQ(missing[3], 0);
}

TEST_F(ProfileTest, ClosingLeavesListenersAndTheBackStackAsTheyWere) {
    const size_t listeners = userListeners();
    // The second round would reveal a listener or back entry left behind by the first, and it
    // shows that the screen can be opened again.
    for (int round = 0; round < 2; ++round) {
        PlayerInfoState* profile = open();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(userListeners(), listeners + 1);
        // Into the VIP window and out by the back key twice.
        tap(widget("Image_Vip_Lv"));
        // Home, profile and VIP window. The first back key takes the window away and the second
        // the profile, with no frames stepped in between.
        EXPECT_EQ(backStack().size(), 3u);
        KeyBackController::instance()->back();
        KeyBackController::instance()->back();
        step(20);
        EXPECT_FALSE(profile->isActive());
        EXPECT_EQ(backStack().size(), 1u);
        EXPECT_EQ(userListeners(), listeners);
    }
}

}  // namespace
