/*
 * Exercises the guild windows of the home screen: the castle's pages and member menu, creating and
 * editing a guild, the reinforcement request, the guild mail and the line count of wrapping
 * fields. A Lua script plays the server; a test changes its globals, posts an event to announce
 * data and drains the queue, upon which the window visits the scripts and rebuilds its rows. Event
 * 13 carries guild data and 14 the result of a creation, with the next value telling the kinds
 * apart. Noted calls pile up until calls() hands them over, so tests empty the list before the
 * step they check.
 */
#include "src/state/social/GuildCastleWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/data/DataKeys.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/operations/ContrllUnitSet.h"
#include "src/state/social/GuildViewState.h"
#include "src/state/social/ReinforceWindow.h"
#include "src/state/social/SendGuildMailState.h"
#include "src/ui/FormatHelpers.h"
#include "src/world/GameWorld.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "tests/support/GuildScreens.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/ListView.h"
#include "wren/ui/TextField.h"
#include "wren/ui/UIWRTextField.h"
#include "wren/ui/WidgetLookup.h"

namespace guildtest {
namespace {

using hometest::bar;
using TouchType = wren::ui::Widget::TouchEventType;
using skyfort::test::widgetText;

// Written both into the button table, as the id of the window to open, and into the layout rows,
// so the two cannot drift apart.
const char* const kCastlePanel = "guildPanel";

// Whether a call starts so (a visitor's argument prints as an address).
bool hasCall(const std::vector<std::string>& calls, const std::string& start) {
    // Searching backwards from position 0 can match only at the very start, so this is a plain
    // prefix test.
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; });
}
const char* const kReinforcePanel = "reinforcePanel";

// The scripts of a server that keeps one guild: seven members, the player among them
// as ME with post MY_POST; the guild list and the search answer from GUILDS.
const char* const kGuildScripts = R"lua(
ME_GUILD = 2
ME = 13
MY_POST = 2
GUILD = { id = 2, name = "Skyriders", icon = 5, ad = "", joinType = 2, needRing = 1400, total = 9000 }
MEMBERS = {
    { 11, "Ada", 30, 2400, 4, 10, 2 }, { 12, "Bo", 28, 2300, 3, 8, 1 }, { 13, "Cy", 25, 2000, 2, 5, 5 },
    { 14, "Di", 22, 1800, 2, 3, 0 }, { 15, "Ed", 20, 1500, 1, 0, 4 }, { 16, "Fa", 18, 1200, 1, 1, 1 },
    { 17, "Gu", 15, 900, 1, 0, 0 },
}
GUILDS = { { 2, "Skyriders", 5, "hi", 2, 1400, 7, 9000 }, { 3, "Moles", 2, "", 0, 0, 12, 4000 } }
ANSWERS["GuildManage.freshGuildState"] = function(v) v:onFreshSelfGuild() end
ANSWERS["GuildManage.getMeGuildId"] = function() return ME_GUILD end
ANSWERS["UserManage.getMeId"] = function() return ME end
ANSWERS["UserManage.getMePt"] = function() return MY_POST end
ANSWERS["GameSet.getMenuLabel"] = function(k)
    if k <= 8 then return kestrel.HashString("TID_MENU_" .. k):u_id() end
    return 0
end
ANSWERS["GuildManage.visitGuild"] = function(v)
    v:onReceiveGuildBaseInfo(GUILD.id, GUILD.name, GUILD.icon, GUILD.ad, GUILD.joinType, GUILD.needRing, #MEMBERS,
                             GUILD.total)
    v:onReceiveMeCareer(MY_POST)
    for _, m in ipairs(MEMBERS) do v:onReceiveMemberInfo(m[1], m[2], m[3], 0, m[4], m[5], m[6], m[7], 0) end
    v:onReceiveEnd()
end
ANSWERS["GuildManage.visitGuildList"] = function(v)
    for _, g in ipairs(GUILDS) do v:onReceiveGuildBaseInfo(g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8]) end
    v:onReceiveEnd()
end
ANSWERS["GuildManage.getCreatGuildCost"] = 500
CRYSTALS = 800
ANSWERS["ResouceMgr.getResouceWithId"] = function() return CRYSTALS end
ANSWERS["GuildInfo.getCreateGuildCost"] = 500
ANSWERS["Texture.getGuildIconNum"] = 15
ANSWERS["Texture.getNumGuildIcon"] = 15
ANSWERS["Texture.getGuildIcon"] = function(id) return "flag_" .. id end
ANSWERS["Texture.getGuildIconBg"] = function(chosen) return "flag_bg_" .. chosen end
ANSWERS["GuildManage.getMeGuildName"] = "Skyriders"
ANSWERS["GuildManage.getMeGuildBu"] = "Be kind"
)lua";

// Extends the home screen's fixture with the guild script, the castle and reinforcement layouts
// and the buttons that open them. Helpers call the window's handlers directly, while the mail test
// taps real widgets.
class GuildCastleTest : public hometest::HomeTest {
public:
    void SetUp() override {
        // Filled before the base SetUp runs, so that the guild texts are there when it prepares
        // the screen.
        moreTexts = skyfort::test::guildTexts();
        HomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("SendGuildMail.ejson", skyfort::test::guildMailRows());
        record({"GuildManage.freshGuildState", "GuildManage.getMeGuildId", "GuildManage.getGuildList",
                "GuildManage.loadGuildDetails", "GuildManage.searchGuild", "GuildManage.visitGuild",
                "GuildManage.visitGuildList", "GuildManage.deleteGuildInfo", "UserManage.getMeId",
                "UserManage.getMePt", "GameSet.getMenuLabel", "GuildManage.manageposition",
                "GuildManage.fireMember", "GuildManage.quitGuild", "GuildManage.getCreatGuildCost",
                "ResouceMgr.getResouceWithId", "GuildInfo.getCreateGuildCost", "ResouceMgr.costResouce",
                "Texture.getGuildIconNum", "Texture.getNumGuildIcon", "Texture.getGuildIcon",
                "Texture.getGuildIconBg", "GuildManage.setCreateGuildInfo", "GuildManage.costResouce",
                "GuildManage.getMeGuildName", "GuildManage.getMeGuildBu", "GuildManage.changeGuild",
                "GuildManage.assistance", "GuildManage.sendGuildMail"});
        // Posts in the script are 4 for the chairman, 3 for a vice chairman, 2 for an elder and 1
        // for a member. ME names the player's row and MY_POST the player's post separately, so a
        // test that changes one has to keep the other in step.
        runLua(kGuildScripts);
        // The bar wires its windows again with the menu's labels answered.
        bar().loadButtons(GameController::kButtonFile);
        ASSERT_NE(bar().layout(), nullptr);
        // The loaded layout may not be in the scene yet. It is added only when it has no parent,
        // because a widget can have just one.
        if (!bar().layout()->getParent()) app_->getScene()->addChild(bar().layout(), BuildingOperateSet::kLayoutZOrder);
        bar().layout()->setVisible(true);
        // The lookup by id returns the general window type. A cast to the wrong kind gives null,
        // which the assertions below catch before a test uses the pointer.
        castle_ = dynamic_cast<GuildCastleWindow*>(BuildingPopWindow::findWindow(GuildCastleWindow::kWindowId));
        reinforce_ = dynamic_cast<ReinforceWindow*>(BuildingPopWindow::findWindow(ReinforceWindow::kWindowId));
        ASSERT_NE(castle_, nullptr);
        ASSERT_NE(reinforce_, nullptr);
        ASSERT_NE(castle_->panel(), nullptr);
        ASSERT_NE(reinforce_->panel(), nullptr);
        // Multi-line fields keep the box of their layout (not the size of their text):
        // the renderer breaks their lines at the blanks the windows put in.
        keepBox(fieldOf(reinforce_->panel(), "input"));
        keepBox(fieldOf(find(castle_->panel(), "Panel_create_guild"), "input_guild_ad"));
        // Drops the calls made while the windows were wired, so each test starts with an empty
        // list.
        calls();
    }

    static void keepBox(wren::ui::TextField* f) {
        ASSERT_NE(f, nullptr);
        // Has to come before the size is set: while a field adapts to its content, its size
        // follows the text and the box would not hold.
        f->ignoreContentAdaptWithSize(false);
        f->setContentSize(wren::Size(skyfort::test::kWrapFieldWidth, 80));
    }

    void TearDown() override {
        // Runs after a skipped or failed SetUp too, when the pointer can still be null. An open
        // castle is closed while the game it belongs to still exists.
        if (castle_ && castle_->panel() && castle_->panel()->isVisible()) castle_->close();
        HomeTest::TearDown();
    }

    // Keeps the buttons of the shared bar and adds only the window wiring: OP_GUILD opens the
    // castle, and one more button at the end opens the reinforcement window.
    void writeButtonTable() override {
        std::string xml = "<Buttons>";
        for (const hometest::BarButton& b : hometest::barButtons()) {
            const std::string code = b.code;
            xml += std::string("<b id='") + b.widget + "' code='" + b.code + "' name='" + b.code + "'>";
            if (code == "OP_GUILD") xml += std::string("<TriggerWinodw type='7' id='") + kCastlePanel + "'/>";
            xml += "</b>";
        }
        xml += std::string("<b id='reinforce' code='OP_REINFORCE' name='OP_REINFORCE'><TriggerWinodw type='6' id='") +
               kReinforcePanel + "'/></b>";
        writeBundle(GameController::kButtonFile, xml + "</Buttons>");
    }
    // The button names are the ids written by writeButtonTable, which is how a widget and its
    // window find each other; a name changed in one place has to change in the other. The window
    // rows are appended to the same layout file as the buttons.
    void writeBarLayout() override {
        skyfort::test::FixtureLayout rows;
        float x = 60.0f;
        for (const hometest::BarButton& b : hometest::barButtons()) {
            rows.push_back({b.widget, hometest::Kind::Button, "", x, 60.0f, kButtonWidth, kButtonHeight, {40, 120, 220}});
            x += 10.0f;
        }
        rows.push_back({"reinforce", hometest::Kind::Button, "", x, 60.0f, kButtonWidth, kButtonHeight, {40, 120, 220}});
        rows.push_back({"MainCover", hometest::Kind::Panel, "", 0.0f, 0.0f, 1136.0f, 640.0f, {0, 0, 0}, "", false});
        for (const auto& row : skyfort::test::guildCastleRows(kCastlePanel)) rows.push_back(row);
        for (const auto& row : skyfort::test::reinforceRows(kReinforcePanel)) rows.push_back(row);
        writeScreen(BuildingOperateSet::kLayoutFile, rows, {0, 0, 0}, false);
    }

    // As the bar opens it.
    void openCastle() {
        castle_->open(nullptr, nullptr);
        castle_->setShown(true);
    }
    // Opened on the own guild, its rows loaded.
    void openOwnGuild(int me = 13, int myPost = 2) {
        // Set before the window opens, because the castle reads the player's id and post from the
        // scripts as it loads.
        runLua("ME = " + std::to_string(me) + "; MY_POST = " + std::to_string(myPost));
        openCastle();
        ASSERT_EQ(castle_->currentPage(), castle_->myGuildPanel());
        // Opening only asks for the guild. Its rows come with event 13 and value 1, once the queue
        // is drained, and the window then holds the script's seven members.
        ASSERT_TRUE(post(13, 1));
        drainEvents();
        ASSERT_EQ(castle_->members().size(), 7u);
        calls();
    }
    // A missing parent gives null instead of a crash, so lookups can be nested and the result
    // checked once at the end.
    wren::ui::Widget* find(wren::ui::Widget* parent, const char* name) const {
        return parent ? parent->getChildWidgetByName(name) : nullptr;
    }
    wren::ui::Widget* tab(const char* name) const { return find(find(castle_->panel(), "bg_btn"), name); }
    wren::extension::TableViewCell* memberRow(int index) const {
        return castle_->memberTable()->cellAtIndex(index);
    }
    // The row's widget is the cell's first child; null stands for a missing or still empty cell.
    static wren::ui::Widget* content(wren::extension::TableViewCell* cell) {
        return cell && !cell->getChildren().empty() ? dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0))
                                                    : nullptr;
    }
    void touchMember(int index) {
        wren::extension::TableViewCell* cell = memberRow(index);
        ASSERT_NE(cell, nullptr) << index;
        // Hands the touch to the window as the table would. No position is involved, so the row
        // needs a cell but does not have to be reachable by a finger.
        castle_->tableCellTouched(castle_->memberTable(), cell, nullptr);
    }
    // Tags count from 1 and the widget names from 0, so tag 8 is Button_Menu_7. The backgrounds
    // follow the same shift.
    wren::ui::Widget* menuButton(int tag) const {
        return find(castle_->memberMenu(), ("Button_Menu_" + std::to_string(tag - 1)).c_str());
    }
    wren::ui::Widget* menuBackground(int tag) const {
        return find(castle_->memberMenu(), ("Image_Bg_" + std::to_string(tag - 1)).c_str());
    }
    // Goes through the tags in rising order, so the result can be compared with a sorted list.
    std::vector<int> visibleTags() const {
        std::vector<int> tags;
        for (int tag = 1; tag <= 8; ++tag) {
            if (menuButton(tag)->isVisible()) tags.push_back(tag);
        }
        return tags;
    }
    // The slot a visible entry was placed in, by the menu's slot rule read backwards:
    // slot s stands at (2 s - 1) h / 2 - 30 s above the middle of Image_Bg_1.
    int slotOf(int tag) const {
        // Putting the slot rule in gives y - middle + h / 2 = s (h - 30), which is solved for s
        // below. With h = 50, slot 2 stands 75 - 60 = 15 above the middle, and (15 + 25) / 20
        // gives 2 again. Rounding takes up the small errors of the float positions.
        const float h = skyfort::test::kMenuEntryHeight;
        const float middle = menuBackground(2)->getPositionY() + h / 2;
        const float y = menuBackground(tag)->getPositionY();
        return static_cast<int>(std::lround((y - middle + h / 2) / (h - 30.0f)));
    }
    // Calls the handler with a finished touch and skips the hit test, so it would act on a hidden
    // or disabled widget too. Tests that care about that check visibility or touch state
    // themselves.
    void press(wren::ui::Widget* w, void (GuildCastleWindow::*handler)(wren::Ref*, TouchType)) {
        (castle_->*handler)(w, TouchType::ENDED);
    }
    wren::ui::TextField* fieldOf(wren::ui::Widget* page, const char* name) const {
        return dynamic_cast<wren::ui::TextField*>(find(page, name));
    }
    // Oldest first, so back() is the latest tip. Tips stay in the list, which is why a test may
    // have to compare counts to see a repeated one.
    std::vector<std::string> tipTexts() const {
        std::vector<std::string> out;
        for (const auto& line : tipLines()) out.push_back(line.text);
        return out;
    }
    // The flag lives in the game world and not in the window, so a test that sets it puts it back
    // before going on.
    void setWaiting(bool waiting) { GameWorld::instance().battleCenter()->setWaitDefense(waiting); }

    GuildCastleWindow* castle_ = nullptr;
    ReinforceWindow* reinforce_ = nullptr;
};

// ---- the castle's pages ------------------------------------------------------------------

TEST_F(GuildCastleTest, TheGuildIdChoosesTheTabs) {
    // Guild id 1 means no guild and brings the join and create tabs; a real id brings the own
    // guild's tab instead. The selected tab is missing from the shown ones in both rows.
    struct Row {
        int guildId;
        std::vector<const char*> shown;
        const char* selected;
    };
    const Row rows[] = {
        {1, {"btn_create_guild", "btn_search_guild"}, "btn_join_guild"},
        {2, {"btn_search_guild"}, "btn_my_guild"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.guildId);
        runLua("ME_GUILD = " + std::to_string(row.guildId));
        openCastle();
        std::vector<std::string> visible;
        for (const char* name : {"btn_join_guild", "btn_create_guild", "btn_my_guild", "btn_search_guild"}) {
            if (tab(name)->isVisible()) visible.push_back(name);
        }
        EXPECT_EQ(visible, std::vector<std::string>(row.shown.begin(), row.shown.end()))
            << "the selected tab hides under the strip";
        EXPECT_EQ(castle_->currentTab(), tab(row.selected));
        // Closed after each row, so that the next opening reads the new guild id.
        castle_->close();
    }
}

// Join types run from 0 to 2. The 3 set here has no text, so the label has to keep the dash that
// the layout gave it.
TEST_F(GuildCastleTest, TheOwnGuildLoadsOnItsEventAndShowsItsValues) {
    runLua("GUILD.joinType = 3");
    openCastle();
    EXPECT_FALSE(castle_->myGuildPanel()->isVisible()) << "hidden until the rows are in";
    const std::vector<std::string> asked = calls();
    // Opening sends a request that names the guild by id, here 2. The visit that reads the rows
    // comes only after the event.
    EXPECT_NE(std::find(asked.begin(), asked.end(), "GuildManage.loadGuildDetails(2)"), asked.end());
    ASSERT_TRUE(post(13, 1));
    drainEvents();
    const std::vector<std::string> visited = calls();
    EXPECT_TRUE(hasCall(visited, "GuildManage.visitGuild(")) << ::testing::PrintToString(visited);
    wren::ui::Widget* page = castle_->myGuildPanel();
    EXPECT_TRUE(page->isVisible());
    // Seven members from the script out of the 50 places the window shows.
    EXPECT_EQ(widgetText(find(page, "member_num")), "7/50");
    EXPECT_EQ(widgetText(find(page, "guild_type")), "-") << "join type 3 leaves the text";
    EXPECT_EQ(widgetText(find(page, "ad")), "TID_THE_CHAIRMAN_BUSY");
    EXPECT_EQ(widgetText(find(page, "guild_name")), "Skyriders");
    EXPECT_EQ(castle_->numberOfCellsInTableView(castle_->memberTable()), 7);
    // Another kind of load on this page is not the window's.
    ASSERT_TRUE(post(13, 2));
    drainEvents();
    EXPECT_TRUE(calls().empty());
}

TEST_F(GuildCastleTest, TheFirstThreeRowsWearRankMarks) {
    openOwnGuild();
    // The first three rows show an icon and their own mark colour and hide the number. From the
    // fourth on it is the other way round, so index 3 shows the number 4.
    struct Row {
        int index;
        bool icon;
        std::string grade;
        wren::Color3B mark;
    };
    const Row rows[] = {
        {0, true, "-", {255, 215, 0}},
        {1, true, "-", {233, 233, 216}},
        {2, true, "-", {186, 110, 64}},
        {3, false, "4", {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        wren::ui::Widget* cell = content(memberRow(row.index));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(find(cell, "grade_icon")->isVisible(), row.icon);
        EXPECT_EQ(find(cell, "grade")->isVisible(), !row.icon);
        if (!row.icon) {
            EXPECT_EQ(widgetText(find(cell, "grade")), row.grade);
        }
        EXPECT_EQ(find(cell, "cell_mark")->getColor(), row.mark);
    }
    // Row 1 is the script's second member, whose post is 3.
    EXPECT_EQ(widgetText(find(content(memberRow(1)), "career")), guildCareerText(3));
}

TEST_F(GuildCastleTest, ASearchWithoutMatchTipsOverAnEmptyTable) {
    runLua("GUILDS = {}");
    openCastle();
    castle_->onSearchTab(tab("btn_search_guild"), TouchType::ENDED);
    fieldOf(castle_->searchPanel(), "input")->setText("nobody");
    // The search page has to be selected first, since the answer's event is treated according to
    // the page in front.
    castle_->onSearchTouched(nullptr, TouchType::ENDED);
    // Only the last call is compared, because opening the window and changing the tab left others
    // in the list.
    EXPECT_EQ(calls().back(), "GuildManage.searchGuild(\"nobody\")");
    ASSERT_TRUE(post(13, 2));
    drainEvents();
    EXPECT_EQ(castle_->numberOfCellsInTableView(castle_->searchTable()), 0);
    // The table stays visible without rows; the tip alone tells the player that nothing was found.
    EXPECT_TRUE(castle_->searchTable()->isVisible());
    ASSERT_FALSE(tipTexts().empty());
    EXPECT_EQ(tipTexts().back(), "TID_SEARCH_GUILD_SORRY");
}

TEST_F(GuildCastleTest, ATabPressedAgainComesForwardStepByStep) {
    openCastle();
    wren::ui::Widget* search = tab("btn_search_guild");
    // Each press lifts the tab one step above the last, so the values run 101, 102, 103. The order
    // is raised when the touch begins, before its end selects the page.
    for (int z : {101, 102, 103}) {
        castle_->onSearchTab(search, TouchType::BEGAN);
        EXPECT_EQ(search->getLocalZOrder(), z);
        castle_->onSearchTab(search, TouchType::ENDED);
    }
    castle_->close();
    openCastle();
    castle_->onSearchTab(search, TouchType::BEGAN);
    // The counter belongs to one opening: after three presses it is back at 101 and does not go on
    // to 104.
    EXPECT_EQ(search->getLocalZOrder(), 101) << "each opening starts again";
}

TEST_F(GuildCastleTest, GuildRowsGreyWhenTouchedAndOpenTheGuildsView) {
    runLua("ME_GUILD = 1");
    // Without a guild the castle opens on the join page, which is filled by event 13 with value 2.
    openCastle();
    ASSERT_EQ(castle_->currentPage(), castle_->joinPanel());
    ASSERT_TRUE(post(13, 2));
    drainEvents();
    ASSERT_EQ(castle_->guilds().size(), 2u);
    wren::extension::TableView* table = castle_->guildTable();
    wren::ui::Widget* first = content(table->cellAtIndex(0));
    wren::ui::Widget* second = content(table->cellAtIndex(1));
    EXPECT_EQ(widgetText(find(second, "member_num")), "12/50");
    const wren::Color3B grey{160, 160, 160}, white{255, 255, 255};
    castle_->tableCellTouched(table, table->cellAtIndex(0), nullptr);
    // The window remembers the row it greyed. Touching that row again must not reset it to white
    // on the way, while touching another row must.
    castle_->tableCellTouched(table, table->cellAtIndex(0), nullptr);
    EXPECT_EQ(first->getColor(), grey) << "the same row twice stays grey";
    castle_->tableCellTouched(table, table->cellAtIndex(1), nullptr);
    EXPECT_EQ(second->getColor(), grey);
    EXPECT_EQ(first->getColor(), white);
    auto* view = dynamic_cast<GuildViewState*>(app_->findState("GuildViewState"));
    ASSERT_NE(view, nullptr);
    // The view shows the guild touched last, which is number 3 in the second row, and not the
    // first one.
    EXPECT_EQ(view->viewedGuildId(), 3);
    EXPECT_EQ(view->viewedRace(), GameWorld::instance().race());
}

// ---- the member menu ------------------------------------------------------------------------

TEST_F(GuildCastleTest, TheMenuShowsWhatThePostAllowsOnTheRow) {
    // Rows 0 to 4 of the script hold posts 4, 3, 2, 2 and 1, so me, myPost and row together choose
    // a pair of posts. Tags 1 and 2 are offered on every row here. The others depend on both posts
    // and are stacked without gaps: tag 6 is in slot 2 for a chairman but moves down to slot 1 for
    // a vice chairman, who is not offered tag 5.
    struct Row {
        int me, myPost, row;
        std::vector<int> tags;
        std::vector<std::pair<int, int>> slots;
        const char* why;
    };
    const Row rows[] = {
        {11, 4, 1, {1, 2, 3, 4, 8}, {{3, 1}, {4, 2}, {8, 3}}, "chairman on a vice chairman"},
        {11, 4, 2, {1, 2, 5, 6, 8}, {{5, 1}, {6, 2}, {8, 3}}, "chairman on an elder"},
        {11, 4, 4, {1, 2, 7, 8}, {{7, 1}, {8, 2}}, "chairman on a member"},
        {12, 3, 2, {1, 2, 6, 8}, {{6, 1}, {8, 2}}, "vice chairman on an elder"},
        {12, 3, 4, {1, 2, 7, 8}, {{7, 1}, {8, 2}}, "vice chairman on a member"},
        {12, 3, 0, {1, 2}, {}, "vice chairman on the chairman"},
        {13, 2, 0, {1, 2}, {}, "an elder"},
        {15, 1, 2, {1, 2}, {}, "a member"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The window is opened anew for each case, as the post is taken over when the guild loads.
        openOwnGuild(row.me, row.myPost);
        ASSERT_EQ(castle_->menuItems().size(), 6u);
        touchMember(row.row);
        EXPECT_TRUE(castle_->memberMenu()->isVisible());
        EXPECT_EQ(visibleTags(), row.tags);
        for (const auto& [tag, slot] : row.slots) EXPECT_EQ(slotOf(tag), slot) << "tag " << tag;
        castle_->close();
    }
}

TEST_F(GuildCastleTest, TheMenuTogglesOnTheSameRowAndNeverOpensOnTheOwn) {
    openOwnGuild(11, 4);
    // Row 0 is the player's own, since member 11 comes first in the script.
    touchMember(0);
    EXPECT_FALSE(castle_->memberMenu()->isVisible()) << "the own row";
    touchMember(2);
    EXPECT_TRUE(castle_->memberMenu()->isVisible());
    touchMember(2);
    EXPECT_FALSE(castle_->memberMenu()->isVisible());
    // Shown a third time after being hidden, so the second touch must have cleared the remembered
    // row and not left it stuck.
    touchMember(2);
    EXPECT_TRUE(castle_->memberMenu()->isVisible());
    calls();
    press(menuButton(5), &GuildCastleWindow::onMenuItemTouched);
    // Tag 5 raises an elder: member 13 stands in row 2 with post 2 and is given post 3.
    EXPECT_EQ(calls(), std::vector<std::string>{"GuildManage.manageposition(13, 3)"});
    EXPECT_FALSE(castle_->memberMenu()->isVisible());
}

// The dismissal goes through a confirmation that remembers the touched row. It is tried refused,
// then accepted, then with an overlong name, and at last with a row that has disappeared.
TEST_F(GuildCastleTest, DismissalAsksFirstAndAStaleRowDoesNothing) {
    openOwnGuild(11, 4);
    touchMember(3);
    calls();
    press(menuButton(8), &GuildCastleWindow::onMenuItemTouched);
    wren::ui::Widget* fire = castle_->firePanel();
    EXPECT_TRUE(fire->isVisible());
    EXPECT_EQ(widgetText(find(fire, "Label_fire_name")), "TID_SURE_FIRE Di");
    // The table takes no touches while the question is up, so the remembered row cannot be changed
    // behind it.
    EXPECT_FALSE(castle_->memberTable()->isTouchEnabled());
    press(find(fire, "Button_Cancle"), &GuildCastleWindow::onFireAnswer);
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(fire->isVisible());
    EXPECT_TRUE(castle_->memberTable()->isTouchEnabled());

    touchMember(3);
    press(menuButton(8), &GuildCastleWindow::onMenuItemTouched);
    calls();
    press(find(fire, "Button_Ensure"), &GuildCastleWindow::onFireAnswer);
    EXPECT_EQ(calls(), std::vector<std::string>{"GuildManage.fireMember(14)"});

    // A long name fills the confirmation cut at a character boundary.
    runLua("MEMBERS[4][2] = string.rep('\\195\\169', 100)");
    ASSERT_TRUE(post(13, 1));
    drainEvents();
    touchMember(3);
    press(menuButton(8), &GuildCastleWindow::onMenuItemTouched);
    const std::string shown = widgetText(find(fire, "Label_fire_name"));
    EXPECT_LE(shown.size(), 127u);
    EXPECT_EQ((shown.size() - std::string("TID_SURE_FIRE ").size()) % 2, 0u) << "whole letters only";

    // The rows come again, fewer of them, while the confirmation is open.
    touchMember(4);
    press(menuButton(8), &GuildCastleWindow::onMenuItemTouched);
    // Row 4 was touched, but only rows 0 to 2 remain after the reload. The answer has to compare
    // the remembered index with the new list before it reads a member from it.
    runLua("MEMBERS = { MEMBERS[1], MEMBERS[2], MEMBERS[3] }");
    ASSERT_TRUE(post(13, 1));
    drainEvents();
    calls();
    press(find(fire, "Button_Ensure"), &GuildCastleWindow::onFireAnswer);
    EXPECT_TRUE(calls().empty()) << "the row touched is gone";
}

// The same button is tried with two members and then with one. The post is asked for both times,
// and the member count then decides between the tip and quitGuild.
TEST_F(GuildCastleTest, AChairmanLeavesOnlyAloneAndMailOpensTheEditor) {
    openOwnGuild(11, 4);
    // The list is cut in the script and sent again, because the window counts its loaded rows and
    // not the script's table.
    runLua("MEMBERS = { MEMBERS[1], MEMBERS[2] }");
    ASSERT_TRUE(post(13, 1));
    drainEvents();
    calls();
    press(find(castle_->myGuildPanel(), "btn_exit_guild"), &GuildCastleWindow::onExitGuildTouched);
    EXPECT_EQ(tipTexts().back(), "TID_CANNOT_EXIT");
    EXPECT_EQ(calls(), std::vector<std::string>{"UserManage.getMePt()"});
    runLua("MEMBERS = { MEMBERS[1] }");
    ASSERT_TRUE(post(13, 1));
    drainEvents();
    calls();
    press(find(castle_->myGuildPanel(), "btn_exit_guild"), &GuildCastleWindow::onExitGuildTouched);
    EXPECT_EQ(calls(), (std::vector<std::string>{"UserManage.getMePt()", "GuildManage.quitGuild()"}));

    // The castle hides at once, while the mail screen is checked only after a frame has passed.
    press(find(castle_->myGuildPanel(), "btn_send_mail"), &GuildCastleWindow::onSendMailTouched);
    EXPECT_FALSE(castle_->panel()->isVisible());
    step();
    auto* mail = dynamic_cast<SendGuildMailState*>(app_->findState("SendGuildMailState"));
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->isActive());
}

TEST_F(GuildCastleTest, APlayerNoLongerAmongTheMembersIsTold) {
    openOwnGuild(13, 2);
    // No member has id 99, so the next load finds no row for the player. The window takes this as
    // having been dismissed: it deletes the guild's data, drops the rows and closes.
    runLua("ME = 99");
    ASSERT_TRUE(post(13, 1));
    drainEvents();
    const std::vector<std::string> asked = calls();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "GuildManage.deleteGuildInfo()"), asked.end());
    EXPECT_EQ(tipTexts().back(), "TID_YOU_HAD_FIRED_GUILD");
    EXPECT_FALSE(castle_->panel()->isVisible());
    EXPECT_TRUE(castle_->members().empty());
}

// ---- creation and editing ---------------------------------------------------------------------

TEST_F(GuildCastleTest, TheSelectorsStepAndWrap) {
    // The steps are plain functions from one value to the next and need no open window. Trophies
    // go by 200 up to 2000 and by 100 from there to 3200, so the step at 2000 depends on the
    // direction. Join types go round through 0, 1 and 2.
    struct Row {
        int32_t (*step)(int32_t);
        int32_t from, to;
        const char* why;
    };
    const Row rows[] = {
        {&GuildCastleWindow::trophiesRight, 0, 200, "trophies 0 right"},
        {&GuildCastleWindow::trophiesLeft, 0, 3200, "trophies 0 left wraps"},
        {&GuildCastleWindow::trophiesRight, 2000, 2100, "from 2000 in steps of 100"},
        {&GuildCastleWindow::trophiesLeft, 2100, 2000, "back to steps of 200"},
        {&GuildCastleWindow::trophiesRight, 3200, 0, "3200 right wraps"},
        {&GuildCastleWindow::joinTypeRight, 2, 0, "join type 2 right wraps"},
        {&GuildCastleWindow::joinTypeLeft, 0, 2, "join type 0 left wraps"},
        {&GuildCastleWindow::joinTypeLeft, 2, 1, "join type 2 left"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.step(row.from), row.to) << row.why;

    // Through the page's buttons.
    runLua("ME_GUILD = 1");
    openCastle();
    castle_->onCreateTab(tab("btn_create_guild"), TouchType::ENDED);
    wren::ui::Widget* page = castle_->createPanel();
    // Both selectors start at 0 on a fresh page, so one press to the left reaches the last value
    // of each.
    press(find(page, "btn_ring_left"), &GuildCastleWindow::onRingLeft);
    press(find(page, "btn_type_left"), &GuildCastleWindow::onTypeLeft);
    EXPECT_EQ(widgetText(find(page, "ring_num")), "3200");
    // The tag holds the join type as a number beside its text; it is the value the page goes by,
    // and the text only follows it.
    EXPECT_EQ(find(page, "type_name")->getTag(), 2);
    EXPECT_EQ(widgetText(find(page, "type_name")), guildJoinTypeText(2));
}

TEST_F(GuildCastleTest, FifteenFlagsFillThreeRowsAndTheFirstIsChosen) {
    runLua("ME_GUILD = 1");
    openCastle();
    castle_->onCreateTab(tab("btn_create_guild"), TouchType::ENDED);
    wren::ui::Widget* page = castle_->createPanel();
    press(find(page, "btn_browse"), &GuildCastleWindow::onBrowseFlagTouched);
    EXPECT_TRUE(castle_->flagPanel()->isVisible());
    EXPECT_FALSE(page->isVisible());
    auto* list = dynamic_cast<wren::ui::ListView*>(wren::ui::findWidgetByName(castle_->flagPanel(), "List_Flag"));
    ASSERT_NE(list, nullptr);
    // Seven flags fit in a row, so fifteen need 7 + 7 + 1.
    ASSERT_EQ(list->getItems().size(), 3);
    wren::ui::Widget* last = list->getItems().at(2);
    std::vector<std::string> kept;
    for (int k = 0; k < 7; ++k) {
        // The last row is built like the others and loses the places it does not need, so only the
        // first of its seven is left.
        if (find(last, ("Image_Bg_" + std::to_string(k)).c_str())) kept.push_back(std::to_string(k));
    }
    EXPECT_EQ(kept, std::vector<std::string>{"0"});
    EXPECT_EQ(find(find(last, "Image_Bg_0"), "Image_Flag_0")->getTag(), 15);
    // A flag is chosen as soon as the list opens, so confirming without touching one still gives a
    // valid icon.
    EXPECT_EQ(castle_->selectedIconId(), 1);
    press(find(castle_->flagPanel(), "Button_Ensure"), &GuildCastleWindow::onFlagConfirmed);
    EXPECT_EQ(find(page, "guild_icon")->getTag(), 1) << "confirmed untouched";
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(list->getItems().empty());

    // A flag touched is the one confirmed.
    press(find(page, "btn_browse"), &GuildCastleWindow::onBrowseFlagTouched);
    // Row 1 and place 1, both counted from 0, make flag 1 * 7 + 1 + 1 = 9. It is looked up after
    // the second browse, because confirming emptied the list and its earlier widgets went with it.
    wren::ui::Widget* flag9 = find(find(list->getItems().at(1), "Image_Bg_1"), "Image_Flag_1");
    press(flag9, &GuildCastleWindow::onFlagTouched);
    press(find(castle_->flagPanel(), "Button_Ensure"), &GuildCastleWindow::onFlagConfirmed);
    EXPECT_EQ(find(page, "guild_icon")->getTag(), 9);
}

TEST_F(GuildCastleTest, CreationChecksItsValuesAndPaysOnSuccess) {
    // With 100 crystals against a cost of 500 the price shows in red, but that does not stop the
    // request.
    runLua("ME_GUILD = 1; CRYSTALS = 100");
    openCastle();
    castle_->onCreateTab(tab("btn_create_guild"), TouchType::ENDED);
    wren::ui::Widget* page = castle_->createPanel();
    wren::ui::Widget* start = find(page, "btn_start_guild");
    EXPECT_EQ(widgetText(find(start, "num")), "500");
    EXPECT_EQ(find(start, "num")->getColor(), (wren::Color3B{255, 0, 0})) << "too few crystals";
    calls();

    // The checks run in order: first the name, then whether a defence is awaited. A refusal makes
    // no script call, so the next press starts from the same state.
    press(start, &GuildCastleWindow::onCreateGuildTouched);
    EXPECT_EQ(tipTexts().back(), "TID_GUILD_NAME_TOOSHORT");
    EXPECT_TRUE(calls().empty());
    fieldOf(page, "guild_name")->setText("Owls");
    setWaiting(true);
    press(start, &GuildCastleWindow::onCreateGuildTouched);
    EXPECT_EQ(tipTexts().back(), "TID_FIGHT");
    EXPECT_TRUE(calls().empty());
    setWaiting(false);

    struct Row {
        int icon;
        int sent;
    };
    // Valid icons run from 1 to the number the scripts give, 15 here. Just below and just above
    // the range fall back to 1, while 15 itself is kept.
    for (const Row& row : {Row{0, 1}, Row{16, 1}, Row{15, 15}}) {
        SCOPED_TRACE(row.icon);
        find(page, "guild_icon")->setTag(row.icon);
        fieldOf(page, "input_guild_ad")->setText("We fly");
        press(start, &GuildCastleWindow::onCreateGuildTouched);
        // The two zeros are the join type and the trophies, which nobody has changed from their
        // start.
        EXPECT_EQ(calls(), (std::vector<std::string>{
                               "Texture.getGuildIconNum()",
                               "GuildManage.setCreateGuildInfo(\"Owls\", " + std::to_string(row.sent) +
                                   ", 0, 0, \"We fly\")",
                               "GuildManage.costResouce()"}))
            << "sent though the crystals are short: the scripts decide";
    }

    // Event 14 brings the result: 3 is a failure, which costs nothing and leaves the page open,
    // and 0 is success.
    ASSERT_TRUE(post(14, 3));
    drainEvents();
    EXPECT_EQ(tipTexts().back(), "TID_CREATE_GUILD_FAILED");
    EXPECT_TRUE(page->isVisible()) << "another try";
    EXPECT_TRUE(calls().empty());

    ASSERT_TRUE(post(14, 0));
    drainEvents();
    // The window slides out before it hides, so the test waits a little longer than the slide.
    stepSeconds(BuildingPopWindow::kSlideSeconds + 0.05);
    EXPECT_EQ(tipTexts().back(), "TID_CREATE_GUILD_OK");
    EXPECT_FALSE(castle_->panel()->isVisible());
    const std::string crystal = std::to_string(DataKeys::crystal);
    // The crystals are taken from the player's resources only after the success event, with the
    // cost asked for again at that moment.
    EXPECT_EQ(calls(), (std::vector<std::string>{"GuildInfo.getCreateGuildCost()",
                                                 "ResouceMgr.costResouce(" + crystal + ", 500)"}));
}

TEST_F(GuildCastleTest, TheEditPageStartsFromTheGuildAndSavesIt) {
    openOwnGuild(11, 4);
    press(find(castle_->myGuildPanel(), "btn_edit_guild"), &GuildCastleWindow::onEditGuildTouched);
    wren::ui::Widget* page = castle_->editPanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(castle_->currentPage(), page);
    // The page opens with the values of the loaded guild. The join type and the icon are kept in
    // tags, the trophies in the label's text.
    EXPECT_EQ(find(page, "type_name")->getTag(), 2);
    EXPECT_EQ(widgetText(find(page, "ring_num")), "1400");
    EXPECT_EQ(find(page, "guild_icon")->getTag(), 5);
    EXPECT_EQ(fieldOf(page, "guild_name")->getText(), "Skyriders");
    // The name is shown but cannot be changed, and the save call below does not carry it.
    EXPECT_FALSE(fieldOf(page, "guild_name")->isTouchEnabled());
    EXPECT_EQ(widgetText(find(page, "btn_start_guild")), "TID_SAVE_EDIT");
    calls();
    press(find(page, "btn_start_guild"), &GuildCastleWindow::onSaveEditTouched);
    EXPECT_EQ(calls(), std::vector<std::string>{"GuildManage.changeGuild(5, 2, 1400, \"Be kind\")"});

    // A selector acts on the edit page.
    press(find(page, "btn_ring_right"), &GuildCastleWindow::onRingRight);
    // From 1400 one step to the right is 200, as the value is still below 2000.
    EXPECT_EQ(widgetText(find(page, "ring_num")), "1600");

    // Value 5 reports the saved edit and the last 0 its success. The window goes back to the own
    // guild's page and visits the guild again.
    ASSERT_TRUE(post(13, 5, 0));
    drainEvents();
    EXPECT_EQ(castle_->currentPage(), castle_->myGuildPanel());
    EXPECT_TRUE(castle_->myGuildPanel()->isVisible());
    const std::vector<std::string> asked = calls();
    EXPECT_TRUE(hasCall(asked, "GuildManage.visitGuild("));
    // The old rows have to be cleared before the new ones arrive, or the seven members would
    // become fourteen.
    EXPECT_EQ(castle_->members().size(), 7u) << "the rows come again, not twice";
    EXPECT_EQ(tipTexts().back(), "TID_EDIT_GUILD_OK");
}

// ---- reinforcement ------------------------------------------------------------------------------

TEST_F(GuildCastleTest, TheReinforcementRequestSendsOrClosesAndKeepsTheBar) {
    wren::ui::Widget* layout = reinforce_->panel();
    auto* input = fieldOf(layout, "input");
    ASSERT_NE(input, nullptr);
    // One handler serves the three buttons and tells them apart by the widget it is given. While a
    // defence is awaited, OK sends nothing and the window stays open with a tip; cancel and close
    // leave without sending.
    struct Row {
        const char* button;
        bool waiting;
        std::vector<std::string> sent;
        bool open;
    };
    const Row rows[] = {
        {"OK", true, {}, true},
        {"OK", false, {"GuildManage.assistance(\"TID_I_NEED_REINFORCE\")"}, false},
        {"cancel", false, {}, false},
        {"close", false, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        input->setText("");
        reinforce_->open(nullptr, nullptr);
        reinforce_->setShown(true);
        EXPECT_FALSE(GameController::instance().touchEnabled);
        // Set after the window is open, so the check has to happen when the button is pressed and
        // not at opening.
        setWaiting(row.waiting);
        calls();
        EXPECT_FALSE(reinforce_->onCloseTouched(find(layout, row.button))) << "the bar's buttons stay";
        EXPECT_EQ(calls(), row.sent);
        stepSeconds(BuildingPopWindow::kSlideSeconds + 0.05);
        EXPECT_EQ(layout->isVisible(), row.open);
        if (row.waiting) {
            EXPECT_EQ(tipTexts().back(), "TID_FIGHT");
        }
        setWaiting(false);
        // The refused case leaves the window open, so it is closed here before the next one opens
        // it again.
        reinforce_->close();
    }
}

// ---- the guild mail -------------------------------------------------------------------------------

TEST_F(GuildCastleTest, TheGuildMailRefusesAnEmptyTextAndSendsOne) {
    // Both ways out are tried, each after two refused sends, to show that a refusal neither closes
    // the screen nor blocks the buttons.
    for (const char* leave : {"Button_Close", "Button_Cancle"}) {
        SCOPED_TRACE(leave);
        app_->openState("SendGuildMailState", STATE_ACTION_NONE);
        step();
        auto* mail = dynamic_cast<SendGuildMailState*>(app_->findState("SendGuildMailState"));
        ASSERT_NE(mail, nullptr);
        ASSERT_TRUE(mail->isActive());
        wren::ui::Widget* root = mail->root();
        const size_t tipsBefore = tipLines().size();
        tap(wren::ui::findWidgetByName(root, "Button_Send"));
        tap(wren::ui::findWidgetByName(root, "Button_Send"));
        // Counted and not only read, because the second tip has the same text as the first.
        EXPECT_EQ(tipLines().size(), tipsBefore + 2) << "a tip per touch";
        EXPECT_EQ(tipTexts().back(), "TID_MAIL_CONTENT_ISNULL");
        EXPECT_TRUE(mail->isActive());
        calls();
        tap(wren::ui::findWidgetByName(root, leave));
        // Leaving takes effect over the next frames, so the state is still active right after the
        // tap.
        step(3);
        EXPECT_FALSE(mail->isActive());
        EXPECT_TRUE(calls().empty());
    }
    app_->openState("SendGuildMailState", STATE_ACTION_NONE);
    step();
    auto* mail = dynamic_cast<SendGuildMailState*>(app_->findState("SendGuildMailState"));
    fieldOf(wren::ui::findWidgetByName(mail->root(), "mail"), "Text_Mail_Content")->setText("Attack at dawn");
    tap(wren::ui::findWidgetByName(mail->root(), "Button_Send"));
    step(3);
    EXPECT_EQ(calls(), std::vector<std::string>{"GuildManage.sendGuildMail(\"Attack at dawn\")"});
    EXPECT_FALSE(mail->isActive());
}

// ---- wrapping fields ------------------------------------------------------------------------------

TEST_F(GuildCastleTest, AWrappingFieldCountsItsLinesAndKeepsWhatWasTyped) {
    // A line is as wide as the box, and the count is the text's width divided by the box's width,
    // cut to a whole number, plus 1. When the typed text reaches the edge, the window adds a blank
    // at which the renderer can break the line.
    auto* input = fieldOf(reinforce_->panel(), "input");
    ASSERT_NE(input, nullptr);
    reinforce_->open(nullptr, nullptr);
    reinforce_->setShown(true);
    const float width = skyfort::test::kWrapFieldWidth;
    const WrappingTextLines& lines = reinforce_->inputLines();
    ASSERT_EQ(lines.lines(), 1);
    // Letters go in through the renderer, as typed ones would, and not through setText, so the
    // window sees them grow frame by frame.
    wren::ui::UIWRTextField* keys = input->getRenderer();
    // Types one letter a frame until the text reaches the width, then one more frame.
    const auto typeUntil = [&](float reach) {
        // The window looks at the field once a frame, so each letter gets its own. The limit of
        // 400 letters ends the loop if the width never grows.
        for (int i = 0; i < 400 && WrappingTextLines::textWidth(input) < reach; ++i) {
            keys->insertText("m", 1);
            step();
        }
        step();
    };
    struct Row {
        float reach;
        int lines;
    };
    // At one box width the text starts its second line and at two widths its third.
    for (const Row& row : {Row{width, 2}, Row{2 * width, 3}}) {
        SCOPED_TRACE(row.reach);
        typeUntil(row.reach);
        EXPECT_EQ(lines.lines(), row.lines);
        EXPECT_EQ(input->getText().back(), ' ') << "a blank went in as if typed";
    }
    const std::string typed = input->getText();
    // Counting the blanks shows that the window adds one when a line fills up and not again in
    // every frame that the text stays over the edge.
    size_t spaces = 0;
    for (char c : typed) spaces += c == ' ';
    EXPECT_EQ(spaces, 2u) << "one blank per line, not one per letter";
    // Deleting lowers the count and takes only the character deleted.
    struct Back {
        float below;
        int lines;
    };
    for (const Back& row : {Back{2 * width, 2}, Back{width, 1}}) {
        SCOPED_TRACE(row.below);
        while (WrappingTextLines::textWidth(input) >= row.below) {
            // The size before each deletion is kept, because a blank put back, or taken away
            // together with the letter, would still leave a plausible line count.
            const size_t before = input->getText().size();
            keys->deleteBackward();
            step();
            ASSERT_EQ(input->getText().size(), before - 1) << "nothing more than the deleted letter goes";
        }
        EXPECT_EQ(lines.lines(), row.lines);
    }
    // Text set by the program: the count follows its width.
    reinforce_->close();
    // Emptied while closed, so that pressing OK has to fill in the default request, which is set
    // in one go and not letter by letter.
    input->setText("");
    reinforce_->open(nullptr, nullptr);
    reinforce_->setShown(true);
    calls();
    reinforce_->onCloseTouched(find(reinforce_->panel(), "OK"));
    EXPECT_EQ(input->getText(), "TID_I_NEED_REINFORCE") << "the default request";
    // A text 2.3 boxes wide gives 2 + 1 = 3 lines, the same rule as for typed text.
    EXPECT_EQ(lines.lines(), static_cast<int>(WrappingTextLines::textWidth(input) / width) + 1);

    // The edit page's announcement arrives from the scripts.
    runLua("ANSWERS['GuildManage.getMeGuildBu'] = string.rep('m', 120)");
    openOwnGuild(11, 4);
    press(find(castle_->myGuildPanel(), "btn_edit_guild"), &GuildCastleWindow::onEditGuildTouched);
    wren::ui::TextField* ad = fieldOf(castle_->editPanel(), "input_guild_ad");
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(castle_->adLines().lines(), static_cast<int>(WrappingTextLines::textWidth(ad) / width) + 1);
    EXPECT_GT(castle_->adLines().lines(), 1);
}

}  // namespace
}  // namespace guildtest
