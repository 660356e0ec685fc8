/*
 * Drives the guild screen against a scripted Lua side and checks what it shows, which calls it
 * sends and when it closes. A test sets the scripts' answers, opens the view for guild 8 and posts
 * the loaded event; the visit that follows calls back with base info, career, member rows and an
 * end mark. The Lua globals JOIN_TYPE, MEMBERS and CAREER feed that answer, so they must be set
 * before the event is handled. Reading the recorded calls empties them, which is why tests often
 * read them once and drop the result just before a tap.
 */
#include "src/state/social/GuildViewState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/state/player/OtherPlayerInfo.h"
#include "tests/src/state/player/VisitFixture.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/Layout.h"

namespace {

using visittest::VisitTest;

// The guild the fixture's scripts describe: its values come from Lua globals that each
// case sets, its members are the player (id 7) and two others.
constexpr const char* kGuildAnswer =
    "function(v) v:onReceiveGuildBaseInfo(8, 'Hawks', 2, '', JOIN_TYPE, 100, MEMBERS, 5000) "
    "v:onReceiveMeCareer(CAREER) "
    "v:onReceiveMemberInfo(91, '%s<b>Ann', 12, 0, 900, 4, 30, 5, 0) "
    "v:onReceiveMemberInfo(7, 'Me', 10, 0, 500, 1, 3, 1, 0) "
    "v:onReceiveMemberInfo(92, 'Bo', 9, 0, 300, 2, 0, 0, 0) "
    "v:onReceiveEnd() end";

// Registers the guild answer once and varies it through Lua globals. layout_ is set by
// openGuild(), so widget() works after that call and not straight after SetUp(); view_ is looked
// up by name in the app and is not deleted here.
class GuildViewTest : public VisitTest {
protected:
    void SetUp() override {
        // The castle's row is added before the base SetUp() runs, so that the base has it while
        // setting up; castle() later places a building by this name.
        buildingsCsv += "GuildCastle,Army,3x3,1,,,,,,,,,\n";
        VisitTest::SetUp();
        // A skip or fatal failure in the base SetUp() ends that function alone, so it is checked
        // again here before the app is used.
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("GuildViewState.ejson", skyfort::test::guildViewLayout(),
                    skyfort::test::GuildViewColours::kCover);
        record({"GuildManage.loadGuildDetails", "GuildManage.visitGuildView", "GuildManage.getMeGuildId",
                "GuildManage.checkHaveGuildCaste", "UserManage.getMeRing", "UserManage.getMeId",
                "GuildManage.quitGuild", "GuildManage.joinGuild", "GuildManage.applyJoinGuild"});
        answer("GuildManage.visitGuildView", kGuildAnswer);
        answer("UserManage.getMeId", "7");
        answer("GuildManage.checkHaveGuildCaste", "true");
        // The starting state: guild id 1, which the cases treat as having no guild, an open guild
        // of 3 members, career 1, and 500 trophies against the 100 that the guild asks for.
        guild("1", 0, 3, 1, "500");
        view_ = dynamic_cast<GuildViewState*>(app_->findState("GuildViewState"));
        ASSERT_NE(view_, nullptr);
    }
    // The strings are used as Lua expressions, the numbers go into globals. kGuildAnswer reads
    // those globals when it is called, so a new case need not register the answer again.
    void guild(const char* mine, int joinType, int members, int career, const char* ring) {
        answer("GuildManage.getMeGuildId", mine);
        answer("UserManage.getMeRing", ring);
        runLua("JOIN_TYPE = " + std::to_string(joinType) + " MEMBERS = " + std::to_string(members) +
               " CAREER = " + std::to_string(career));
    }
    // Places a castle in the world itself. This is separate from the scripts' checkHaveGuildCaste
    // answer: the button's visibility follows that answer, while a tap also needs the building.
    void castle() { ASSERT_NE(hometest::building("GuildCastle", 30, 30), nullptr); }
    // Opened for guild 8 of the world's race, and loaded.
    void openGuild(int race) {
        PushGuildViewState::open(8, race);
        ASSERT_TRUE(view_->isActive());
        layout_ = view_->root();
        // The event is only queued here. drainEvents() dispatches it, which leads to the guild's
        // visit, and the frame after it lets the table settle before a test looks at its cells.
        post(GuildViewState::kGuildLoadedEvent, 1);
        drainEvents();
        step();
    }
    int race() const { return GameWorld::instance().race(); }
    wren::ui::Widget* widget(const char* name) { return below(layout_, name); }
    void close() {
        // Unwinds whatever is stacked over the bottom entry. The 20 frames let the closing finish,
        // so that the same view can be opened again by the next case.
        KeyBackController::instance()->popToBottom();
        step(20);
    }

    GuildViewState* view_ = nullptr;
    wren::ui::Widget* layout_ = nullptr;
};

// Too few trophies leave an open guild's button in place but turn the tap into a tip, whereas a
// closed guild hides the button whatever the trophies are. A chairman, career 4, gets the exit
// button when he is the sole member: with MEMBERS at 3 it is hidden, at 1 it is shown.
TEST_F(GuildViewTest, TheActionButtonFollowsThePlayerAndTheGuild) {
    castle();
    struct Case {
        const char* what;
        const char* mine;
        int joinType, members, career;
        const char* ring;
        bool otherRace;
        bool ownsCastle;
        bool shown;
        std::string title;
        std::string call;
        std::string tip;
    } cases[] = {
        {"guildless, open guild", "1", 0, 3, 1, "500", false, true, true, "TID_JOIN_GUILD", "GuildManage.joinGuild(8)", ""},
        {"guildless, by application", "1", 1, 3, 1, "500", false, true, true, "TID_BTN_APPLY_JOIN_GUILD",
         "GuildManage.applyJoinGuild(8)", ""},
        {"too few trophies", "1", 0, 3, 1, "50", false, true, true, "TID_JOIN_GUILD", "", "TID_RING_NOT_ENOUGH"},
        {"a closed guild, too few trophies", "1", 2, 3, 1, "50", false, true, false, "", "", ""},
        {"a closed guild", "1", 2, 3, 1, "500", false, true, false, "", "", ""},
        {"another race", "1", 0, 3, 1, "500", true, true, false, "", "", ""},
        {"in another guild", "5", 0, 3, 1, "500", false, true, false, "", "", ""},
        {"a chairman with 3 members", "8", 0, 3, 4, "500", false, true, false, "", "", ""},
        {"a chairman alone", "8", 0, 1, 4, "500", false, true, true, "TID_EXIT_GUILD", "GuildManage.quitGuild()", ""},
        {"no guild castle of the player's", "1", 0, 3, 1, "500", false, false, false, "", "", ""},
        {"a member of his own guild", "8", 0, 3, 1, "500", false, true, true, "TID_EXIT_GUILD", "GuildManage.quitGuild()",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guild(c.mine, c.joinType, c.members, c.career, c.ring);
        answer("GuildManage.checkHaveGuildCaste", c.ownsCastle ? "true" : "false");
        // One more than the world's race serves merely as a value that differs from it.
        openGuild(c.otherRace ? race() + 1 : race());
        wren::ui::Widget* button = widget("btn");
        ASSERT_TRUE(widget("window")->isVisible());
        EXPECT_EQ(button->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(textOf(button), c.title);
            // Drops the calls made while opening, so that the next read holds what the tap caused.
            calls();
            tap(button);
            const std::vector<std::string> made = calls();
            if (c.call.empty()) {
                EXPECT_TRUE(made.empty());
            } else {
                EXPECT_EQ(made, (std::vector<std::string>{c.call}));
            }
            if (!c.tip.empty()) {
                ASSERT_FALSE(tipLines().empty());
                EXPECT_EQ(tipLines().back().text, c.tip);
            }
        }
        close();
        EXPECT_FALSE(view_->isActive());
    }
}

// The scripts say that the player has a castle, so the button shows, but castle() was not called
// and no such building stands in the world. The tap therefore ends in a tip.
TEST_F(GuildViewTest, WithoutAGuildCastleNothingIsSent) {
    openGuild(race());
    EXPECT_TRUE(widget("btn")->isVisible());
    calls();
    tap(widget("btn"));
    EXPECT_TRUE(calls().empty());
    ASSERT_EQ(tipLines().size(), 1u);
    EXPECT_EQ(tipLines()[0].text, "TID_NOT_HAVA_GUILD_CASTLE");
}

// The expected texts follow from the scripted answer: the 3 in "3/50" is MEMBERS, join type 0
// reads "Open", the empty notice is replaced by a stock text, and Ann's career 4 reads "Leader".
// Rows keep the order in which the members were received, so Ann is at index 0.
TEST_F(GuildViewTest, TheGuildAndItsMembersShow) {
    openGuild(race());
    wren::ui::Widget* window = widget("window");
    EXPECT_EQ(textOf(below(window, "guild_name")), "Hawks");
    EXPECT_EQ(textOf(below(window, "member_num")), "3/50");
    EXPECT_EQ(textOf(below(window, "ad")), "TID_THE_CHAIRMAN_BUSY");
    EXPECT_EQ(textOf(below(window, "guild_type")), "Open");
    ASSERT_EQ(view_->members().size(), 3u);
    wren::extension::TableViewCell* first = view_->memberTable()->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    auto* content = dynamic_cast<wren::ui::Widget*>(first->getChildren().at(0));
    // Names are shown as they stand.
    EXPECT_EQ(textOf(below(content, "name")), "%s<b>Ann");
    EXPECT_EQ(textOf(below(content, "career")), "Leader");
    EXPECT_EQ(textOf(below(content, "ring_num")), "900");
}

// Row 1 is id 7, the same as the answer to getMeId, so touching it highlights the row without a
// menu. Row 2 is another member and gets both.
TEST_F(GuildViewTest, TheOwnRowHighlightsWithoutAMenu) {
    openGuild(race());
    wren::extension::TableView* table = view_->memberTable();
    auto content = [&](int index) {
        return dynamic_cast<wren::ui::Widget*>(table->cellAtIndex(index)->getChildren().at(0));
    };
    view_->tableCellTouched(table, table->cellAtIndex(1), nullptr);
    EXPECT_TRUE(below(content(1), "bg_cell_select_left")->isVisible());
    EXPECT_FALSE(view_->memberMenu()->isVisible());
    EXPECT_EQ(view_->selectedRow(), 1);
    view_->tableCellTouched(table, table->cellAtIndex(2), nullptr);
    EXPECT_FALSE(below(content(1), "bg_cell_select_left")->isVisible());
    EXPECT_TRUE(below(content(2), "bg_cell_select_left")->isVisible());
    EXPECT_TRUE(view_->memberMenu()->isVisible());
    // The same row again folds the menu away.
    view_->tableCellTouched(table, table->cellAtIndex(2), nullptr);
    EXPECT_FALSE(view_->memberMenu()->isVisible());
}

// Results 0, 4 and 5 tip once and close the view. Result 7 tips twice, keeps the view open and
// starts over: the guild is requested again, with the window hidden and the members emptied until
// the answer comes.
TEST_F(GuildViewTest, JoinResultsTipAndClose) {
    struct Case {
        int result;
        std::vector<std::string> tips;
        bool staysOpen;
    } cases[] = {
        {0, {"TID_JOIN_GUILD_OK"}, false},
        {4, {"TID_JOIN_GUILD_MEMBER_TOO"}, false},
        {5, {"TID_JOIN_GUILD_APPLY_TOO"}, false},
        {7, {"TID_JOIN_GUILD_FAILED", "TID_JOIN_GUILD_FAILED"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        openGuild(race());
        // Tips pile up over the cases, so this case's own are those from this index on.
        const size_t before = tipLines().size();
        calls();
        post(GuildViewState::kJoinEvent, c.result);
        drainEvents();
        std::vector<std::string> shown;
        for (size_t i = before; i < tipLines().size(); ++i) shown.push_back(tipLines()[i].text);
        EXPECT_EQ(shown, c.tips);
        step(20);
        EXPECT_EQ(view_->isActive(), c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(calls(), (std::vector<std::string>{"GuildManage.loadGuildDetails(8)"}));
            EXPECT_FALSE(widget("window")->isVisible());
            EXPECT_TRUE(view_->members().empty());
            close();
        }
    }
}

// Checks that listeners and back entries are given back when two popups open each other. The count
// is taken before either opens, must be two higher while both listen, and must return to its start
// after closing. The three back entries are the bottom one, the profile and the guild view.
TEST_F(GuildViewTest, ProfileAndGuildViewOpenedFromEachOtherStayBalanced) {
    const size_t listeners = userListeners();
    auto* profile = dynamic_cast<OtherPlayerInfo*>(app_->findState("OtherPlayerInfo"));
    answer("OtherPlayerInfo.getOtherPlayerGuildId", "8");
    PushOtherPlayerState::open(91, false, false);
    post(OtherPlayerInfo::kPlayerInfoEvent);
    drainEvents();
    step();
    tap(below(profile->root(), "Button_Check_Guild"));
    ASSERT_TRUE(view_->isActive());
    layout_ = view_->root();
    // The covered profile stops listening, so the loaded event posted next is handled by the guild
    // view.
    EXPECT_FALSE(profile->isListening());
    post(GuildViewState::kGuildLoadedEvent, 1);
    drainEvents();
    step();
    EXPECT_EQ(backStack().size(), 3u);

    // Another member's details: the profile below listens again and is asked anew.
    view_->tableCellTouched(view_->memberTable(), view_->memberTable()->cellAtIndex(2), nullptr);
    calls();
    tap(below(view_->memberMenu(), "Button_Details"));
    EXPECT_TRUE(profile->isListening());
    const std::vector<std::string> asked = calls();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "OtherPlayerInfo.getOtherPlayerInfo(92)"), asked.end());
    // Its guild answer reaches it, not the guild view.
    post(OtherPlayerInfo::kGuildLoadedEvent, 0);
    drainEvents();
    const std::vector<std::string> answered = calls();
    bool visited = false;
    // rfind with position 0 is a prefix test, so the call is recognised whatever arguments follow
    // its name.
    for (const std::string& call : answered) visited = visited || call.rfind("OtherPlayerInfo.visitOtherPlayerGuildInfo", 0) == 0;
    EXPECT_TRUE(visited);
    EXPECT_EQ(userListeners(), listeners + 2);

    close();
    EXPECT_FALSE(view_->isActive());
    EXPECT_FALSE(profile->isActive());
    EXPECT_EQ(backStack().size(), 1u);
    EXPECT_EQ(userListeners(), listeners);
}

// Row 2 is Bo, id 92, which is the id expected in the base info request. One back entry at the end
// means that the guild view took its own away when the visit closed it.
TEST_F(GuildViewTest, VisitingAMemberLeavesForTheBase) {
    openGuild(race());
    view_->tableCellTouched(view_->memberTable(), view_->memberTable()->cellAtIndex(2), nullptr);
    calls();
    tap(below(view_->memberMenu(), "Button_Visit"));
    throughCurtain();
    EXPECT_FALSE(view_->isActive());
    EXPECT_TRUE(LookPlayerState::find()->isActive());
    const std::vector<std::string> made = calls();
    EXPECT_NE(std::find(made.begin(), made.end(), "OtherPlayerInfo.getOtherPlayerBaseInfo(92, 0, 0)"), made.end());
    EXPECT_EQ(backStack().size(), 1u);
}

}  // namespace
