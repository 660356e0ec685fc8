/*
 * Drives the ranking screen against a layout, texts and script answers written by the fixture, and
 * checks what the widgets then show. SetUp writes the files, starts the app and answers the Rank
 * calls from Lua; a test opens the screen and, where it needs rows, posts an event whose number
 * says which answer has arrived. The source that number belongs to then fills its page from the
 * Lua answers. Lua globals such as HUMAN and WINNER are the shared state, so they have to be set
 * before the event whose handling reads them.
 */
#include "src/state/social/GameRankState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/state/social/CampItemSource.h"
#include "src/state/social/GuildItemSource.h"
#include "src/state/social/PlayerItemSource.h"
#include "src/state/social/RankRows.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "tests/support/ScreenHarness.h"
#include "wren/base/Director.h"
#include "wren/extension/TableViewCell.h"
#include "wren/platform/GLView.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::FixtureWidget;
using skyfort::test::Rgb;
using Kind = FixtureWidget::Kind;
using wren::ui::Widget;

// A buff text between two and three buff-list widths wide in the fixture's font.
constexpr const char* kRankLongBuff =
    "more gold and more elixir from every mine of the camp";
// These widths feed both the layout and the expected values, so changing one moves both sides
// together. The buff text is the exception: it has to stay between 640 and 960 wide, which is two
// to three lists of 320, or the wrap test stops at its own check.
constexpr float kRankBarWidth = 600, kRankHeadWidth = 40, kRankBuffListWidth = 320;

// The ranking screen: the tabs over the three pages, the camp page's bar, lists and
// buff pop-up, the two tables' row templates and the player menu.
const FixtureLayout& rankLayout() {
    const Rgb white{255, 255, 255};
    const Rgb grey{90, 90, 90};
    // Built once, on the first call. The colours are captured by reference but needed only while
    // the lambda runs, so later calls can return the static rows although those locals are gone.
    static const FixtureLayout rows = [&] {
        FixtureLayout r = {
            {"mainCover", Kind::Panel, "", 0, 0, 1136, 640, {10, 10, 10}, "", true, 0.5f, 0.5f, true},
            {"BgImage", Kind::Panel, "", 100, 20, 936, 600, {40, 40, 60}},
            {"CampLable", Kind::Label, "BgImage", 150, 570, 0, 0, white, "c"},
            {"GuildLable", Kind::Label, "BgImage", 350, 570, 0, 0, white, "g"},
            {"PlayerLable", Kind::Label, "BgImage", 550, 570, 0, 0, white, "p"},
            {"title", Kind::Label, "BgImage", 800, 570, 0, 0, white, "t"},
            {"select_camp_bg1", Kind::Image, "BgImage", 150, 550, 100, 6, white, "", false},
            {"select_guild_bg1", Kind::Image, "BgImage", 350, 550, 100, 6, white, "", false},
            {"select_player_bg1", Kind::Image, "BgImage", 550, 550, 100, 6, white, "", false},
            {"line_campbt", Kind::Image, "BgImage", 150, 545, 100, 2, white},
            {"line_guildbt", Kind::Image, "BgImage", 350, 545, 100, 2, white},
            {"line_playerbt", Kind::Image, "BgImage", 550, 545, 100, 2, white},
            {"CampButton", Kind::Button, "BgImage", 150, 570, 160, 40, grey},
            {"GuildButton", Kind::Button, "BgImage", 350, 570, 160, 40, grey},
            {"PlayerButton", Kind::Button, "BgImage", 550, 570, 160, 40, grey},
            {"CloseButton", Kind::Button, "BgImage", 900, 570, 40, 40, {200, 40, 40}},
            {"CampPanel", Kind::Panel, "BgImage", 20, 20, 896, 500, {50, 50, 80}},
            {"bg_loading_ring", Kind::Panel, "CampPanel", 100, 420, kRankBarWidth, 40, {30, 30, 30}},
            {"name", Kind::Label, "bg_loading_ring", 300, 50, 0, 0, white, "n"},
            {"loading_mankind", Kind::Bar, "bg_loading_ring", 300, 20, kRankBarWidth, 20, {60, 120, 220}},
            {"loading_mankind1", Kind::Bar, "bg_loading_ring", 300, 20, kRankBarWidth, 20, {60, 120, 220}},
            {"loading_orc", Kind::Bar, "bg_loading_ring", 300, 20, kRankBarWidth, 20, {220, 60, 60}},
            {"loading_orc1", Kind::Bar, "bg_loading_ring", 300, 20, kRankBarWidth, 20, {220, 60, 60}},
            {"manking_score", Kind::Label, "bg_loading_ring", 100, 20, 0, 0, white, "layout"},
            {"orc_score", Kind::Label, "bg_loading_ring", 500, 20, 0, 0, white, "layout"},
            {"mankind_head", Kind::Image, "bg_loading_ring", 0, 20, kRankHeadWidth, 40, {60, 120, 220}},
            {"orc_head", Kind::Image, "bg_loading_ring", kRankBarWidth, 20, kRankHeadWidth, 40, {220, 60, 60}},
            {"cursor", Kind::Image, "bg_loading_ring", 300, 20, 12, 30, white},
            {"camp_first", Kind::Label, "CampPanel", 100, 380, 0, 0, white, "-"},
            {"camp_second", Kind::Label, "CampPanel", 300, 380, 0, 0, white, "-"},
            {"camp_third", Kind::Label, "CampPanel", 500, 380, 0, 0, white, "-"},
            {"camp_countDown", Kind::Label, "CampPanel", 700, 380, 0, 0, white, "-"},
            {"BitmapLabel_orc", Kind::Label, "CampPanel", 750, 470, 0, 0, white, "-"},
            {"BitmapLabel_human", Kind::Label, "CampPanel", 150, 470, 0, 0, white, "-"},
            {"List_Human", Kind::List, "CampPanel", 20, 20, 400, 340},
            {"List_Orc", Kind::List, "CampPanel", 460, 20, 400, 340},
            {"Panel_cell", Kind::Panel, "CampPanel", 0, 0, 400, 40, {70, 70, 70}},
            {"Label_Username", Kind::Label, "Panel_cell", 200, 20, 0, 0, white, "-"},
            {"Label_Rank", Kind::Label, "Panel_cell", 20, 20, 0, 0, white, "-"},
            {"image_point", Kind::Image, "Panel_cell", 380, 20, 10, 10, white},
            {"Panel_Buff", Kind::Panel, "CampPanel", 200, 60, 400, 300, {20, 60, 20}},
            {"Image_Buff", Kind::Image, "Panel_Buff", 200, 150, 380, 280, {30, 80, 30}},
            {"List_Buff", Kind::List, "Panel_Buff", 40, 40, kRankBuffListWidth, 200},
            {"Label_Buff_Cell", Kind::Label, "Panel_Buff", 200, 20, 0, 0, white, "-"},
            {"Button_Close_Buff", Kind::Button, "Panel_Buff", 380, 280, 30, 30, {200, 40, 40}},
            {"PlayerPanel", Kind::Panel, "BgImage", 20, 20, 896, 500, {50, 80, 50}},
            {"PlayerItem", Kind::Panel, "PlayerPanel", 0, 0, 700, 60, {80, 80, 80}},
            {"GuildPanel", Kind::Panel, "BgImage", 20, 20, 896, 500, {80, 50, 50}},
            {"GuildItem", Kind::Panel, "GuildPanel", 0, 0, 700, 60, {80, 80, 80}},
            {"TableSize", Kind::Panel, "BgImage", 0, 0, 700, 480, {0, 0, 0}, "", false},
            {"Image_Check_Bg", Kind::Panel, "", 900, 300, 200, 200, {100, 100, 100}},
            {"Button_Check_Info", Kind::Button, "Image_Check_Bg", 100, 170, 160, 36, grey},
            {"Button_Check_Guild", Kind::Button, "Image_Check_Bg", 100, 125, 160, 36, grey},
            {"Button_Visit", Kind::Button, "Image_Check_Bg", 100, 80, 160, 36, grey},
            {"Button_Invite", Kind::Button, "Image_Check_Bg", 100, 35, 160, 36, grey},
            {"Image_Invite_Bg", Kind::Image, "Image_Check_Bg", 100, 35, 160, 36, white},
            {"image_check_guild2_down", Kind::Image, "Image_Check_Bg", 100, 125, 160, 36, white},
            {"Image_Triangle", Kind::Image, "Image_Check_Bg", -10, 100, 20, 20, white},
            // The menu's own background shares its name: it comes last, after the
            // menu's other parts.
            {"Image_Check_Bg", Kind::Image, "Image_Check_Bg", 100, 100, 190, 190, white},
        };
        // Even the pictures, such as RankImage, are plain labels here: the tests look at a part's
        // visibility, colour or text and not at its image.
        for (const char* name : {"RankImage", "PlayerRank", "cell_mark", "Rank_Status", "PlayerName", "Player_Lv",
                                 "Player_Ring_Num", "Player_Ring", "changeNum", "Label_Lv", "Label_Guild",
                                 "Image_Guild_Icon", "bg_cell_select_left", "bg_cell_select_right"}) {
            r.push_back({name, Kind::Label, "PlayerItem", 50, 30, 0, 0, white, "-"});
        }
        // The two row templates share names such as cell_mark, so a lookup for a row's part has to
        // start at that row and not at the screen's root.
        for (const char* name : {"GradeImage", "GradeRank", "cell_mark", "GuildName", "GuildMember", "GuildMem",
                                 "GuildRing", "label_ring", "changeNUm", "icon_guild", "grade_status",
                                 "bg_cell_select_left"}) {
            r.push_back({name, Kind::Label, "GuildItem", 50, 30, 0, 0, white, "-"});
        }
        return r;
    }();
    return rows;
}

// Starts the app on the ranking layout with scripted answers, and holds the steps the tests share:
// opening the screen, delivering an answer's event and setting the camp's scores.
class RankTest : public skyfort::test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A return or failure inside the base SetUp ends only that function, so the state has to
        // be asked for here before the rest of the set-up uses what the base prepared.
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("GameRankState.ejson", rankLayout());
        // With identityTexts a text shows its own key followed by the given format, so an expected
        // label reads as key and value: TID_FIRST filled with 200 becomes TID_FIRST 200.
        writeLanguage(skyfort::test::identityTexts({{"TID_FIRST", "%d"},
                                                    {"TID_SENCOND_THREE", "%d"},
                                                    {"TID_FOUR_TEN", "%d"},
                                                    {"TID_RANK_DAOJISHI", "%s"},
                                                    {"TID_CAMP_RANK_NAME"},
                                                    {"TID_BUFF_LONG", kRankLongBuff}}));
        // Started only after the layout and language files are written, so that the app finds
        // them.
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        // Calls to these script functions are noted as text and handed out by calls(), which also
        // empties the list.
        record({"Rank.getCampRankList", "Rank.getPlayerRankList", "Rank.getGuildRankList", "Rank.visitCampRank",
                "Rank.visitPlayerRank", "Rank.visitGuildRank", "Rank.getWhoisWinner", "Rank.getWinnerBuff",
                "Rank.getLoserBuff", "UserManage.getMeId", "UserManage.getMePt", "GuildManage.getMeGuildId",
                "GuildManage.inviteJoin"});
        // The answers below read these globals each time they run, so a test changes a reply by
        // assigning them and does not have to register the answer again.
        runLua("HUMAN = 0 ORC = 0 WINNER = 0 BUFF = ''");
        // One visit delivers both scores, the winner's source data and a single row for each camp:
        // Ann for the humans and Orm for the orcs.
        answer("Rank.visitCampRank",
               "function(v) v:onReceiveOtherData('a', 'b', HUMAN, ORC) v:onReceiveHumanCampRank(1, 'Ann', 0, 0, 1) "
               "v:onReceiveOrcCampRank(2, 'Orm', 0, 0, 1) end");
        answer("Rank.getWhoisWinner", "function() return WINNER end");
        // Winner and loser get the same buff on purpose of the check below: the tests tell the two
        // apart by the function called, not by what it returns.
        answer("Rank.getWinnerBuff", "function(v) v:onReceiveBuff(BUFF_ID, 1) end");
        answer("Rank.getLoserBuff", "function(v) v:onReceiveBuff(BUFF_ID, 1) end");
        // The scripts hand a text over as the numeric id of its hash. Setting it after the answers
        // is early enough, because they look BUFF_ID up only when called.
        runLua("BUFF_ID = " + std::to_string(kestrel::HashString("TID_BUFF_LONG").id()));
        answer("UserManage.getMeId", "7");
        // Unless a test sets MY_GUILD the viewer is in guild 1, the id the menu test takes for
        // having no guild; MY_POST falls back to 1 in the same way.
        answer("GuildManage.getMeGuildId", "function() return MY_GUILD or 1 end");
        answer("UserManage.getMePt", "function() return MY_POST or 1 end");
        // Ranks: players 7 (the viewer), 8 (guildless), 9 (in guild 30) and 10.
        answer("Rank.visitPlayerRank",
               "function(v) for i, p in ipairs({{7, 1}, {8, 1}, {9, 30}, {10, 31}}) do "
               "v:onReceivePlayerRank(p[1], 'P' .. p[1], 10 + i, 0, p[2], 'G', 2, 100 * i, 0, i % 3, i) end end");
        answer("Rank.visitGuildRank",
               "function(v) for i = 1, 4 do v:onReceiveGuildRank(40 + i, 2, 'G' .. i, 0, 50 * i, 10, 0, 0, i) end end");
        // Looked up once. The same state object serves again after the screen is closed and
        // reopened, which is why the tests can keep using this pointer.
        rank_ = dynamic_cast<GameRankState*>(app_->findState("GameRankState"));
        ASSERT_NE(rank_, nullptr);
    }
    // Opening puts one entry on the back stack, so the tests that open the screen twice leave it
    // in between. One frame runs before the caller reads the widgets.
    void open() {
        app_->openState("GameRankState", STATE_ACTION_NONE);
        ASSERT_TRUE(rank_->isActive());
        step();
    }
    Widget* widget(const char* name) const { return wren::ui::findWidgetByName(rank_->root(), name); }
    static std::string text(Widget* w) { return skyfort::test::widgetText(w); }
    // A posted event waits until drainEvents hands it out, so nothing has changed yet after post()
    // alone. The frame that follows comes before the test reads rows or labels.
    void deliver(int data) {
        post(CampItemSource::kRankEvent, data);
        drainEvents();
        step();
    }
    // The camp data with these scores and winner.
    void camp(int human, int orc, int winner) {
        // The globals go first: the request or the event after it may run the visitCampRank
        // answer, which reads them at that moment.
        runLua("HUMAN = " + std::to_string(human) + " ORC = " + std::to_string(orc) +
               " WINNER = " + std::to_string(winner));
        rank_->campSource()->request();
        deliver(CampItemSource::kCampData);
    }
    // A missing bar gives -1, which no expected fill in these tests equals, so a wrong name fails
    // the comparison instead of crashing.
    float bar(const char* name) const {
        auto* loading = dynamic_cast<wren::ui::LoadingBar*>(widget(name));
        return loading ? loading->getPercent() : -1.0f;
    }
    // Null when the table has no cell for this index or the cell is still empty. The row's widget
    // is the cell's first child, and its parts have to be looked up from there.
    Widget* playerRow(int index) const {
        wren::extension::TableViewCell* cell = rank_->playerSource()->tableView()->cellAtIndex(index);
        return cell && !cell->getChildren().empty() ? dynamic_cast<Widget*>(cell->getChildren().at(0)) : nullptr;
    }

    AppGame* app_ = nullptr;
    GameRankState* rank_ = nullptr;
};

TEST_F(RankTest, TabsActOnTouchEndAndOpeningShowsTheCamp) {
    open();
    EXPECT_TRUE(rank_->campPanel()->isVisible());
    EXPECT_FALSE(rank_->playerPanel()->isVisible());
    EXPECT_EQ(text(widget("camp_first")), "TID_FIRST 200");
    EXPECT_EQ(text(widget("camp_second")), "TID_SENCOND_THREE 100");
    EXPECT_EQ(text(widget("camp_third")), "TID_FOUR_TEN 50");

    // A touch that only begins does nothing.
    Widget* player = widget("PlayerButton");
    // The point (80, 20) is the middle of the 160 by 40 button.
    const wren::Vec2 at = player->convertToWorldSpace(wren::Vec2(80, 20));
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    intptr_t finger = 2;
    // Touches count y from the top of the view while the scene counts it from the bottom, so in
    // the 640 high view a point at world height 600 is touched at 40.
    const float x = at.x, y = 640 - at.y;
    view->handleTouchesBegin(1, &finger, &x, &y);
    EXPECT_FALSE(rank_->playerPanel()->isVisible());
    view->handleTouchesEnd(1, &finger, &x, &y);
    EXPECT_TRUE(rank_->playerPanel()->isVisible());
    EXPECT_FALSE(rank_->campPanel()->isVisible());
    EXPECT_FALSE(player->isVisible()) << "the selected tab's button hides";
    EXPECT_TRUE(widget("select_player_bg1")->isVisible());
    EXPECT_FALSE(widget("line_playerbt")->isVisible());

    // The screen is left while the player page is selected, so the reopening below shows that the
    // choice of tab is not carried over.
    app_->popState("GameRankState");
    drainEvents();
    stepSeconds(0.5);
    open();
    EXPECT_TRUE(rank_->campPanel()->isVisible()) << "the camp again";
    EXPECT_FALSE(rank_->playerPanel()->isVisible());
}

TEST_F(RankTest, CloseButtonAndBackKeyEachLeaveTheStackOnce) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "close button");
        const size_t before = backStack().size();
        open();
        ASSERT_EQ(backStack().size(), before + 1);
        if (byKey) {
            KeyBackController::instance()->back();
        } else {
            tap(widget("CloseButton"));
        }
        // The size is compared right after leaving and again after the events and half a second of
        // frames, so a second entry taken off late would show as well.
        EXPECT_EQ(backStack().size(), before);
        drainEvents();
        stepSeconds(0.5);
        EXPECT_FALSE(rank_->isActive());
        EXPECT_EQ(backStack().size(), before);
    }
}

TEST_F(RankTest, TheScoreBar) {
    open();
    // The expected shares are part of each case because they are not always the plain ratio: 90 to
    // 10 is shown as 70 and 30, in the score as well as the percentage, while 10 to 90 stays as it
    // is. The human label puts the score before the share, the orc label after it.
    struct Case {
        int human, orc;
        const char* humanText;
        const char* orcText;
        float humanShare, orcShare;
    } cases[] = {
        {90, 10, "70(70%)", "(30%)30", 70, 30},
        {10, 90, "10(10%)", "(90%)90", 10, 90},
        {50, 50, "50(50%)", "(50%)50", 50, 50},
    };
    // The order matters: the last case, 50 to 50, leaves the look that the totals further down
    // have to preserve.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.humanText);
        camp(c.human, c.orc, 0);
        EXPECT_EQ(text(widget("manking_score")), c.humanText);
        EXPECT_EQ(text(widget("orc_score")), c.orcText);
        EXPECT_FLOAT_EQ(bar("loading_mankind"), CampItemSource::barPercent(c.humanShare, kRankBarWidth, kRankHeadWidth));
        EXPECT_FLOAT_EQ(bar("loading_orc"), CampItemSource::barPercent(c.orcShare, kRankBarWidth, kRankHeadWidth));
    }
    // Half the share fills half the bar, but a share of 0 still fills 40 * 75 / 600 = 5 percent,
    // an amount that grows with the head's width.
    EXPECT_FLOAT_EQ(CampItemSource::barPercent(50, kRankBarWidth, kRankHeadWidth), 50.0f);
    EXPECT_FLOAT_EQ(CampItemSource::barPercent(0, kRankBarWidth, kRankHeadWidth), 40 * 75.0f / 600);

    // Totals of nothing (or less) keep the last look and divide nothing.
    for (auto [human, orc] : {std::pair{0, 0}, std::pair{-5, 3}, std::pair{-10, 0}}) {
        // The sums are 0, -2 and -10. The middle pair has one positive score, so it shows that the
        // total decides and not each score alone.
        camp(human, orc, 0);
        EXPECT_EQ(text(widget("manking_score")), "50(50%)");
        EXPECT_FLOAT_EQ(bar("loading_mankind"), 50.0f);
    }
    // The source stores the scores it was sent even when it leaves the bar and labels untouched.
    EXPECT_EQ(rank_->campSource()->humanScore(), -10);
    EXPECT_EQ(rank_->campPanel()->isVisible(), true);
}

// The fixture's score labels start out with the word layout, so finding it afterwards proves that
// nothing was written. HUMAN and ORC start at 0, so opening the screen gives no usable total
// before this one either.
TEST_F(RankTest, BothScoresNothingKeepTheLayoutsLook) {
    open();
    camp(0, 0, 0);
    EXPECT_EQ(text(widget("manking_score")), "layout");
    EXPECT_EQ(text(widget("orc_score")), "layout");
}

TEST_F(RankTest, TheHeadsAskForTheWinnersOrTheLosersBuffs) {
    open();
    // With winner 0 both heads ask for the winner's buffs. With winner 1 the human head still
    // does, while the orc head asks for the loser's.
    struct Case {
        int winner;
        const char* human;
        const char* orc;
    } cases[] = {{0, "Rank.getWinnerBuff", "Rank.getWinnerBuff"},
                 {1, "Rank.getWinnerBuff", "Rank.getLoserBuff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winner);
        camp(60, 40, c.winner);
        for (auto [head, expected] : {std::pair{"mankind_head", c.human}, std::pair{"orc_head", c.orc}}) {
            // Drops the calls made by camp(), so that the first one noted afterwards comes from
            // the tap.
            calls();
            tap(widget(head));
            const std::vector<std::string> made = calls();
            ASSERT_FALSE(made.empty());
            // A noted call reads as name, bracket, arguments. Cutting at the bracket leaves the
            // name, which is enough here because the argument is a visitor object.
            EXPECT_EQ(made.front().substr(0, made.front().find('(')), expected) << head;
            // The pop-up is closed and given time to go, so the next head is tapped from the same
            // starting point.
            rank_->campSource()->onClickCloseBuff();
            stepSeconds(0.5);
        }
    }
    const int language = app_->getLanguage(true);
    // The label holds a single letter that counts up with the language, capitals for the humans
    // and small letters for the orcs: language 2 would give C and c.
    EXPECT_EQ(text(widget("BitmapLabel_human")), std::string(1, static_cast<char>('A' + language)));
    EXPECT_EQ(text(widget("BitmapLabel_orc")), std::string(1, static_cast<char>('a' + language)));
}

TEST_F(RankTest, ALongBuffWrapsAndTheCountdownShowsItsSpan) {
    open();
    camp(60, 40, 1);
    tap(widget("mankind_head"));
    auto* list = dynamic_cast<wren::ui::ListView*>(widget("List_Buff"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 1u);
    // The same line measured unwrapped with the template's label: as many lines as its
    // width ratio + 1, rounded down.
    // The template itself (the list's line, a clone, bears its name too).
    auto* probe = dynamic_cast<wren::ui::Text*>(screen::child(widget("Panel_Buff"), "Label_Buff_Cell"));
    ASSERT_NE(probe, nullptr);
    // The list numbers its lines, so the measured text needs the same number and dot in front to
    // have the same width.
    probe->setString("1." + translatedText("TID_BUFF_LONG"));
    // A text 800 wide covers 2.5 lists, and 2.5 + 1 cut to a whole number gives 3 lines. Widths
    // from 640 up to just under 960 give the same result.
    const int lines = static_cast<int>(probe->getContentSize().width / kRankBuffListWidth + 1.0f);
    ASSERT_EQ(lines, 3) << "the fixture's text is 2 to 3 list widths wide: " << probe->getContentSize().width;
    const wren::Size wrapped = list->getItems().at(0)->getContentSize();
    EXPECT_FLOAT_EQ(wrapped.width, kRankBuffListWidth);
    EXPECT_FLOAT_EQ(wrapped.height, 3 * probe->getContentSize().height);

    // The span arrives in milliseconds and is shown in whole seconds: 90500 becomes 90, with the
    // half second dropped.
    rank_->campSource()->onUpdataCount(90500.0);
    EXPECT_EQ(text(widget("camp_countDown")), "TID_RANK_DAOJISHI " + formatTimeSpan(90));
}

TEST_F(RankTest, TablesFillFromTheirOwnAnswer) {
    open();
    tap(widget("PlayerButton"));
    // Event number 2 announces the guild rows and 3 the player rows. The wrong one is sent first,
    // while the player table is still empty, so that a table reacting to both would be noticed.
    deliver(2);
    EXPECT_TRUE(rank_->playerSource()->rows().empty()) << "the guild answer fills no player table";
    deliver(3);
    ASSERT_EQ(rank_->playerSource()->rows().size(), 4u);
    EXPECT_TRUE(rank_->guildSource()->rows().empty());
    struct Badge {
        int index;
        bool picture;
        const char* number;
        wren::Color3B mark;
    } badges[] = {{0, true, "", {255, 215, 0}}, {1, true, "", {233, 233, 216}}, {2, true, "", {186, 110, 64}},
                  {3, false, "4", {0, 0, 0}}};
    // Ranks 1 to 3 show the picture and hide the number, each with its own mark colour; rank 4
    // does the reverse and has a black mark.
    for (const Badge& b : badges) {
        SCOPED_TRACE(b.index);
        Widget* row = playerRow(b.index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(wren::ui::findWidgetByName(row, "RankImage")->isVisible(), b.picture);
        EXPECT_EQ(wren::ui::findWidgetByName(row, "PlayerRank")->isVisible(), !b.picture);
        if (!b.picture) {
            EXPECT_EQ(text(wren::ui::findWidgetByName(row, "PlayerRank")), b.number);
        }
        EXPECT_EQ(wren::ui::findWidgetByName(row, "cell_mark")->getColor(), b.mark);
    }

    tap(widget("GuildButton"));
    // The same check the other way round: with the guild page in front, the player answer still
    // must not fill the guild table.
    deliver(3);
    EXPECT_TRUE(rank_->guildSource()->rows().empty());
    deliver(2);
    EXPECT_EQ(rank_->guildSource()->rows().size(), 4u);
}

TEST_F(RankTest, ThePlayerMenu) {
    open();
    tap(widget("PlayerButton"));
    deliver(3);
    // One menu serves the whole table, and a tap's result depends on the row tapped before it, so
    // the order of the taps below is part of the test. Rows 0 to 3 are the players 7 to 10 of the
    // scripted answer.
    Widget* menu = rank_->playerSource()->menu();
    ASSERT_NE(menu, nullptr);
    Widget* invite = wren::ui::findWidgetByName(menu, "Button_Invite");
    Widget* guild = wren::ui::findWidgetByName(menu, "Button_Check_Guild");

    // Row 1 (a guildless player) twice: shown, then hidden.
    tap(playerRow(1));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(guild->isVisible());
    EXPECT_FALSE(invite->isVisible()) << "the viewer has no guild";
    EXPECT_FALSE(wren::ui::findWidgetByName(menu, "Image_Invite_Bg")->isVisible());
    EXPECT_FALSE(wren::ui::findWidgetByName(menu, "image_check_guild2_down")->isVisible());
    tap(playerRow(1));
    EXPECT_FALSE(menu->isVisible());
    tap(playerRow(2));
    EXPECT_TRUE(menu->isVisible()) << "another row always shows it";
    EXPECT_TRUE(guild->isVisible());
    tap(playerRow(3));
    EXPECT_TRUE(menu->isVisible());

    // The own row never leaves the menu open.
    tap(playerRow(0));
    EXPECT_FALSE(menu->isVisible());

    // A chairman on a guildless row invites.
    runLua("MY_GUILD = 30 MY_POST = 4");
    tap(playerRow(1));
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(invite->isVisible());
    calls();
    tap(invite);
    std::vector<std::string> made = calls();
    // Searched for in the whole list, since the tap may make other calls too. The 8 is the id of
    // the player in row 1.
    EXPECT_NE(std::find(made.begin(), made.end(), "GuildManage.inviteJoin(8)"), made.end());
    EXPECT_FALSE(menu->isVisible());

    // Any scroll closes it.
    tap(playerRow(2));
    ASSERT_TRUE(menu->isVisible());
    // Moving the offset from the program counts as a scroll, so no drag has to be played.
    rank_->playerSource()->tableView()->setContentOffset(wren::Vec2(0, -5));
    EXPECT_FALSE(menu->isVisible());
}


// A table kind keeps its row template's size for one run of the game: a later template
// of another size does not change it, and the next run (the game shut down in between,
// as between two tests of one process) reads its own.
TEST_F(RankTest, ARowTemplateSizeIsKeptForOneRunOfTheGame) {
    Widget* wide = Widget::create();
    wide->setContentSize(wren::Size(760, 64));
    Widget* narrow = Widget::create();
    narrow->setContentSize(wren::Size(700, 60));
    // Starting the app may already have kept sizes from its own templates, and the first size kept
    // would win over the ones used here.
    rankrows::forgetTemplateSizes();
    EXPECT_EQ(rankrows::keptTemplateSize(rankrows::kPlayerRows, wide), wren::Size(760, 64));
    EXPECT_EQ(rankrows::keptTemplateSize(rankrows::kPlayerRows, narrow), wren::Size(760, 64));
    EXPECT_EQ(rankrows::keptTemplateSize(rankrows::kGuildRows, narrow), wren::Size(700, 60)) << "one per kind";
    // Shutting the game down forgets both kinds. The sizes are then taken the other way round, so
    // one left over from before would be seen.
    app_->destroy();
    EXPECT_EQ(rankrows::keptTemplateSize(rankrows::kPlayerRows, narrow), wren::Size(700, 60));
    EXPECT_EQ(rankrows::keptTemplateSize(rankrows::kGuildRows, wide), wren::Size(760, 64));
    // The kept sizes are shared by the whole process, so they are cleared for the test that runs
    // next.
    rankrows::forgetTemplateSizes();
}

}  // namespace
