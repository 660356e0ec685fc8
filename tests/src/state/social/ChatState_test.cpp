#include "src/state/social/ChatState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/ui/XListView.h"
#include "tests/support/ScreenHarness.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/text/IMEDispatcher.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextField.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::FixtureWidget;
using skyfort::test::Rgb;
using Kind = FixtureWidget::Kind;
using wren::ui::Widget;

// Also the distance of the slide: the closed panel sits at y -500. The tab is placed at 520 inside
// the panel, so it lands at 20 on the screen and can still be touched.
constexpr float kChatPanelHeight = 500;
// Height of a menu row and also the step between rows: the five buttons stand at 180, 140, 100, 60
// and 20. The menu test relies on this when it checks how rows move up into a hidden row's place.
constexpr float kChatMenuButton = 40;

// The chat's layout: the panel with its tab, the two lists and their templates, the
// menu and the donation panel beside it.
const FixtureLayout& chatLayout() {
    const Rgb white{255, 255, 255};
    // Built on the first call and kept, so the returned reference stays valid. Several names occur
    // under more than one parent, such as refuse, inform, guild_icon, PlayerName and num, so a
    // lookup of one of these has to start from the right parent or it may find another widget.
    static const FixtureLayout rows = {
        {"ChatPanel", Kind::Panel, "", 0, 0, 560, kChatPanelHeight, {30, 40, 60}},
        {"ButtonPanel", Kind::Panel, "ChatPanel", 0, 440, 560, 60, {50, 50, 70}},
        {"CampButton", Kind::Button, "ButtonPanel", 100, 30, 150, 50, {90, 60, 30}},
        {"GuildButton", Kind::Button, "ButtonPanel", 300, 30, 150, 50, {90, 60, 30}},
        {"CampLabel", Kind::Label, "ButtonPanel", 100, 30, 0, 0, white, "camp"},
        {"GuildLabel", Kind::Label, "ButtonPanel", 300, 30, 0, 0, white, "guild"},
        {"bg_select_camp", Kind::Image, "ButtonPanel", 100, 5, 150, 10, white},
        {"bg_camp_line", Kind::Image, "ButtonPanel", 100, 5, 150, 2, white},
        {"bg_select_guild", Kind::Image, "ButtonPanel", 300, 5, 150, 10, white},
        {"bg_guild_line", Kind::Image, "ButtonPanel", 300, 5, 150, 2, white},
        {"SendButton", Kind::Button, "ChatPanel", 500, 40, 80, 40, {60, 160, 60}},
        {"send_clip", Kind::Panel, "ChatPanel", 20, 20, 400, 40, {20, 20, 20}, "", true, 0.5f, 0.5f, false, true},
        {"SendText", Kind::Field, "send_clip", 190, 20, 380, 30, white, ""},
        {"ChatCampXList", Kind::Panel, "ChatPanel", 0, 70, 560, 360, {35, 45, 65}},
        {"ChatGuildXList", Kind::Panel, "ChatPanel", 0, 70, 560, 360, {45, 35, 65}},
        {"ChatItem", Kind::Panel, "ChatPanel", 0, 0, 540, 80, {60, 70, 90}},
        {"PlayerName", Kind::Label, "ChatItem", 80, 60, 0, 0, white, "name"},
        {"guild_pt", Kind::Label, "ChatItem", 200, 60, 0, 0, white, "post"},
        {"guildName", Kind::Label, "ChatItem", 300, 60, 0, 0, white, "guild"},
        {"guild_icon", Kind::Image, "ChatItem", 400, 60, 20, 20, white},
        {"time", Kind::Label, "ChatItem", 480, 60, 0, 0, white, "time"},
        {"clip", Kind::Panel, "ChatItem", 20, 10, 400, 30, {60, 70, 90}},
        {"PlayerSendText", Kind::Label, "ChatItem", 220, 25, 0, 0, white, "words"},
        {"ChatGuildItem", Kind::Panel, "ChatPanel", 0, 0, 540, 100, {70, 60, 90}},
        {"PlayerName", Kind::Label, "ChatGuildItem", 80, 80, 0, 0, white, "name"},
        {"guild_pt", Kind::Label, "ChatGuildItem", 200, 80, 0, 0, white, "post"},
        {"time", Kind::Label, "ChatGuildItem", 480, 80, 0, 0, white, "time"},
        {"clip", Kind::Panel, "ChatGuildItem", 20, 50, 400, 20, {70, 60, 90}},
        {"PlayerSendText", Kind::Label, "ChatGuildItem", 220, 60, 0, 0, white, "words"},
        {"inform", Kind::Label, "ChatGuildItem", 270, 30, 0, 0, white, "inform", false},
        {"war", Kind::Panel, "ChatGuildItem", 0, 0, 540, 50, {80, 40, 40}, "", false},
        {"title", Kind::Label, "war", 60, 25, 0, 0, white, "title"},
        {"name", Kind::Label, "war", 160, 25, 0, 0, white, "name"},
        {"guild_name", Kind::Label, "war", 260, 25, 0, 0, white, "guild"},
        {"percent", Kind::Label, "war", 340, 25, 0, 0, white, "0%"},
        {"ring", Kind::Label, "war", 400, 25, 0, 0, white, "0"},
        {"guild_icon", Kind::Image, "war", 440, 25, 20, 20, white},
        {"btn_video", Kind::Button, "war", 500, 25, 60, 40, {60, 160, 60}},
        {"support", Kind::Panel, "ChatGuildItem", 0, 0, 540, 50, {40, 80, 40}, "", false},
        {"percent", Kind::Label, "support", 60, 25, 0, 0, white, "0/0"},
        {"loading", Kind::Bar, "support", 250, 25, 200, 20, {200, 200, 60}},
        {"btn", Kind::Button, "support", 480, 25, 80, 40, {60, 160, 60}},
        {"apply", Kind::Panel, "ChatGuildItem", 0, 0, 540, 50, {40, 40, 80}, "", false},
        {"accept", Kind::Button, "apply", 380, 25, 80, 40, {60, 160, 60}},
        {"refuse", Kind::Button, "apply", 480, 25, 80, 40, {160, 60, 60}},
        {"btn_camp_rank", Kind::Button, "ChatPanel", 500, 470, 80, 40, {160, 120, 40}},
        {"guild_label", Kind::Panel, "ChatPanel", 380, 440, 180, 30, {60, 60, 60}},
        {"guild_name_clip", Kind::Panel, "guild_label", 30, 0, 150, 30, {60, 60, 60}},
        {"guild_name", Kind::Label, "guild_name_clip", 75, 15, 0, 0, white, "guild"},
        {"guild_icon", Kind::Image, "guild_label", 15, 15, 24, 24, white},
        {"bg_chat_guild", Kind::Image, "ChatPanel", 280, 250, 10, 10, white},
        {"bg_chat_camp", Kind::Image, "ChatPanel", 290, 250, 10, 10, white},
        {"tips", Kind::Label, "ChatPanel", 280, 250, 0, 0, white, "designer's tip"},
        {"chat_cursor", Kind::Button, "ChatPanel", 280, kChatPanelHeight + 20, 80, 40, {200, 140, 40}},
        {"msgTip", Kind::Image, "chat_cursor", 70, 35, 24, 24, {220, 30, 30}},
        {"msgNum", Kind::Label, "msgTip", 12, 12, 0, 0, white, "0"},
        {"menu", Kind::Panel, "", 600, 200, 200, 200, {90, 90, 90}},
        {"moreinfo", Kind::Button, "menu", 100, 180, 180, kChatMenuButton, {100, 100, 160}},
        {"vistor", Kind::Button, "menu", 100, 140, 180, kChatMenuButton, {100, 100, 160}},
        {"guild", Kind::Button, "menu", 100, 100, 180, kChatMenuButton, {100, 100, 160}},
        {"bg_guild", Kind::Image, "menu", 100, 100, 180, kChatMenuButton, white},
        {"refuse", Kind::Button, "menu", 100, 60, 180, kChatMenuButton, {100, 100, 160}},
        {"bg_refuse", Kind::Image, "menu", 100, 60, 180, kChatMenuButton, white},
        {"inform", Kind::Button, "menu", 100, 20, 180, kChatMenuButton, {100, 100, 160}},
        {"bg_inform", Kind::Image, "menu", 100, 20, 180, kChatMenuButton, white},
        {"cursor", Kind::Image, "menu", 0, 100, 20, 20, white},
        {"assistanceCover", Kind::Panel, "", 0, 0, 1136, 640, {0, 0, 0}, "", true, 0.5f, 0.5f, true},
        {"assistance", Kind::Panel, "", 600, 100, 500, 200, {70, 70, 40}},
        {"army", Kind::Image, "assistance", 50, 150, 60, 60, {120, 120, 120}},
        {"level", Kind::Label, "army", 10, 50, 0, 0, white, "1"},
        {"num", Kind::Label, "army", 40, 10, 0, 0, white, "X0"},
        {"num", Kind::Label, "assistance", 450, 180, 0, 0, white, "0 / 5"},
        {"close", Kind::Button, "assistance", 480, 190, 30, 30, {200, 40, 40}},
    };
    return rows;
}

// The recorded script functions; the visit functions answer with the Lua lists CAMP and
// GUILD: each entry a function called with the visitor.
class ChatTest : public skyfort::test::ScreenTest {
protected:
    // The order matters: layout, data and texts are written first because the app starts with
    // them, then the script functions are recorded and given their answers, and last the state is
    // looked up. writeData() is called from here and not from a constructor, so a derived
    // fixture's override runs.
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so it has
        // to be checked here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("ChatState.ejson", chatLayout());
        writeData();
        // Labels can be compared with the text ids themselves. TID_TIME_FRONT also carries a
        // placeholder, so a formatted time shows up after the id and a space.
        writeLanguage(skyfort::test::identityTexts({{"TID_ME"},
                                                    {"TID_TIME_SOON"},
                                                    {"TID_TIME_FRONT", "%s"},
                                                    {"TID_INPUT_CHAT_CONTENT"},
                                                    {"TID_ZENGYUANMAN"},
                                                    {"TID_DEFENSED"},
                                                    {"TID_ATTACKED"}}));
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        // Calls to these functions end up in the list that calls() returns, as text with their
        // arguments, for example Chat.refuse(3).
        record({"Chat.refreshCampList", "Chat.refreshGuildList", "Chat.sendCampsChat", "Chat.sendGuildChat",
                "Chat.clearMsgNum", "Chat.getMsgNum", "Chat.visitCampsChat", "Chat.visitGuildChat", "Chat.refuse",
                "Chat.inform", "GuildManage.getMeGuildId", "GuildManage.getMeGuildName",
                "GuildManage.beginReinforceSoldier", "GuildManage.addReinforceSoldier",
                "GuildManage.submitReinforce", "GuildManage.approvalJoin", "GuildManage.refuseJoin"});
        // Guild id 1 stands for having no guild, both for the player here and for a sender in
        // message(). Tests that need a guild set another id, such as 7.
        runLua("CAMP = {} GUILD = {} GUILD_ID = 1");
        // The list is emptied after the visit, so a later refresh does not hand over the same
        // messages a second time. ipairs keeps the order of delivery, which decides the order of
        // the cells.
        answer("Chat.visitCampsChat", "function(v) for _, e in ipairs(CAMP) do e(v) end CAMP = {} end");
        answer("Chat.visitGuildChat", "function(v) for _, e in ipairs(GUILD) do e(v) end GUILD = {} end");
        // GUILD_ID is read at the time of the call, so setGuild() takes effect without setting a
        // new answer.
        answer("GuildManage.getMeGuildId", "function() return GUILD_ID end");
        answer("Chat.getMsgNum", "0");
        chat_ = dynamic_cast<ChatState*>(app_->findState("ChatState"));
        ASSERT_NE(chat_, nullptr);
    }

    // Data files written before the start.
    virtual void writeData() {}
    // The ASSERT leaves this helper but not the test that called it. The step lets a frame pass
    // before the test looks at the screen.
    void open() {
        app_->openState("ChatState", STATE_ACTION_NONE);
        ASSERT_TRUE(chat_->isActive());
        step();
    }
    // Searches from the root of the whole screen and so suits names that occur once, such as
    // chat_cursor. inPanel() narrows the search to the chat panel and leaves out the menu and the
    // donation panel.
    Widget* widget(const char* name) const { return wren::ui::findWidgetByName(chat_->root(), name); }
    Widget* inPanel(const char* name) const { return wren::ui::findWidgetByName(chat_->panel(), name); }
    // The tab touched, and the slide run out.
    void touchTab() {
        // Half a second covers both directions: the slide in takes 0.15 s and the slide out 0.35
        // s.
        tap(widget("chat_cursor"));
        stepSeconds(0.5);
    }
    // Entries (Lua calls on `v`) for the channel, then the refresh event.
    void deliver(int channel, const std::vector<std::string>& entries) {
        // Wraps the entries into functions appended to the channel's list. For channel 0 and an
        // entry E the line is CAMP[#CAMP + 1] = function(v) E end. With no entries the script is
        // empty but the event still goes out, which is how a test asks for a plain refresh.
        std::string lua;
        for (const std::string& e : entries) {
            lua += std::string(channel == 0 ? "CAMP" : "GUILD") + "[#" + (channel == 0 ? "CAMP" : "GUILD") +
                   " + 1] = function(v) " + e + " end\n";
        }
        runLua(lua);
        // As the scripts do after new messages: the newest shown.
        post(ChatState::kRefreshEvent, channel, 1, 0);
        // The posted event is handled here, so the cells exist when deliver() returns.
        drainEvents();
    }
    // One entry makes three calls for one message: the words, then the sender, then the sender's
    // guild. The sender's name is P and the id, so sender 3 shows as P3. The text is put between
    // single quotes as it is and must not contain a quote or a backslash. The time is in
    // milliseconds.
    static std::string message(int sender, int kind, const std::string& text, double ms = 0, int guild = 1) {
        return "v:onChatReceivedWords(" + std::to_string(sender) + ", " + std::to_string(kind) + ", '" + text +
               "', " + std::to_string(ms) + ") v:onChatReceivedUser(0, " + std::to_string(sender) + ", 2, 'P" +
               std::to_string(sender) + "') v:onChatReceivedGuild(0, " + std::to_string(guild) + ", 3, 'G')";
    }
    static std::string text(Widget* w) { return skyfort::test::widgetText(w); }
    static std::string cellText(Widget* cell, const char* name) { return text(wren::ui::findWidgetByName(cell, name)); }
    // Changes only what the script answers. The screen picks up the new id when it next asks, for
    // instance when the panel is opened again.
    void setGuild(int id) { runLua("GUILD_ID = " + std::to_string(id)); }
    // Sets the text directly, without opening the keyboard, so the panel stays where it is.
    void type(const std::string& words) {
        auto* field = dynamic_cast<wren::ui::TextField*>(inPanel("SendText"));
        ASSERT_NE(field, nullptr);
        field->setText(words);
    }
    // Sends the notification through the dispatcher, so it reaches the screen only while that is
    // registered there. The 0.3 s let the panel finish its move.
    void keyboard(bool shown, float height) {
        wren::KeyboardNotificationInfo info;
        info.end = wren::Rect(0, 0, 1136, height);
        if (shown) {
            wren::IMEDispatcher::getInstance()->dispatchKeyboardDidShow(info);
        } else {
            wren::IMEDispatcher::getInstance()->dispatchKeyboardWillHide(info);
        }
        stepSeconds(0.3);
    }

    AppGame* app_ = nullptr;
    ChatState* chat_ = nullptr;
};

TEST_F(ChatTest, TheTabSlidesThePanelInAndOut) {
    // Replaces the fixture's answer of 0 before the screen opens, so that there is a number to
    // show on the badge.
    answer("Chat.getMsgNum", "5");
    open();
    Widget* panel = chat_->panel();
    EXPECT_FLOAT_EQ(panel->getPositionY(), -kChatPanelHeight) << "only the tab shows";
    EXPECT_FALSE(widget("tips")) << "the layout's tip is taken out";
    // No messages are needed: the refresh event alone makes the screen read the message number.
    deliver(0, {});
    EXPECT_TRUE(widget("msgTip")->isVisible());
    EXPECT_EQ(text(inPanel("msgNum")), "5");
    // Reading the record also empties it. A bare calls() therefore drops what came before, and the
    // next one returns just the calls made since.
    calls();

    tap(widget("chat_cursor"));
    const std::vector<std::string> made = calls();
    // The count is cleared before the other calls that opening makes, hence the look at the first
    // entry.
    EXPECT_EQ(made.front(), "Chat.clearMsgNum()");
    EXPECT_FALSE(widget("msgTip")->isVisible());
    // Shorter than the 0.15 s of the slide in, so the panel must still be below its place.
    stepSeconds(0.1);
    EXPECT_LT(panel->getPositionY(), -1.0f) << "still sliding";
    // 0.15 s from the frame that starts the slide.
    step(4);
    EXPECT_FLOAT_EQ(panel->getPositionY(), 0.0f) << "in within 0.15 s";
    EXPECT_TRUE(chat_->isPanelOpen());
    // The screen listens to the keyboard only between opening and closing the panel; the end of
    // this test checks the other half.
    EXPECT_TRUE(wren::IMEDispatcher::getInstance()->isRegistered(chat_));
    // The script still answers 5 here, so it is the open panel that keeps the badge hidden, not an
    // empty count.
    deliver(0, {});
    EXPECT_FALSE(widget("msgTip")->isVisible()) << "no badge while the panel is open";

    // The donation panel open: the slide out closes it first.
    chat_->assistance()->setVisible(true);
    calls();
    tap(widget("chat_cursor"));
    EXPECT_FALSE(chat_->assistance()->isVisible());
    std::vector<std::string> out = calls();
    // Searched for in the whole list, because closing the panel may make other calls too and their
    // order does not matter here.
    EXPECT_NE(std::find(out.begin(), out.end(), "GuildManage.submitReinforce()"), out.end());
    stepSeconds(0.3);
    EXPECT_GT(panel->getPositionY(), -kChatPanelHeight) << "still sliding before 0.35 s";
    // 0.3 s and 0.1 s make 0.4 s, past the 0.35 s that the slide out takes.
    stepSeconds(0.1);
    EXPECT_NEAR(panel->getPositionY(), -kChatPanelHeight, 0.01f);
    EXPECT_FALSE(chat_->isPanelOpen());
    EXPECT_FALSE(wren::IMEDispatcher::getInstance()->isRegistered(chat_));
}

TEST_F(ChatTest, TheKeyboardLiftsThePanelAboveIt) {
    open();
    // The panel has not been opened yet, so the screen is not registered with the dispatcher and
    // the notification passes it by.
    keyboard(true, 300);
    EXPECT_FLOAT_EQ(chat_->panel()->getPositionY(), -kChatPanelHeight) << "closed: not listening";
    touchTab();
    keyboard(true, 300);
    EXPECT_NEAR(chat_->panel()->getPositionY(), 290.0f, 0.01f) << "300 - 40 + 30";
    // Hiding brings the panel back to its open place at 0, not to the closed one.
    keyboard(false, 300);
    EXPECT_NEAR(chat_->panel()->getPositionY(), 0.0f, 0.01f);
}

TEST_F(ChatTest, SendingTrimsAndFollowsTheChannel) {
    open();
    touchTab();
    // expected holds the complete list of calls in order. Blanks trim to nothing and so give no
    // call, while "  hi  " is sent as "hi". A send is followed by a camp refresh and a question
    // for the guild id, and the guild list is refreshed as well only if that id is a real guild: 7
    // gives the fourth call, 1 does not.
    struct Case {
        const char* what;
        int guild;
        bool guildChannel;
        const char* typed;
        std::vector<std::string> expected;
    } cases[] = {
        {"blanks only", 1, false, "   ", {}},
        {"camp", 1, false, "  hi  ", {"Chat.sendCampsChat(\"hi\")", "Chat.refreshCampList(false)",
                                       "GuildManage.getMeGuildId()"}},
        {"markup goes as text", 1, false, "<b>x", {"Chat.sendCampsChat(\"<b>x\")", "Chat.refreshCampList(false)",
                                                   "GuildManage.getMeGuildId()"}},
        {"guild channel without a guild", 1, true, "hey", {}},
        {"guild", 7, true, " yo", {"Chat.sendGuildChat(\"yo\")", "Chat.refreshCampList(false)",
                                    "GuildManage.getMeGuildId()", "Chat.refreshGuildList(false, false)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setGuild(c.guild);
        // The panel is open at this point, so two touches close it and open it again. Opening is
        // when the screen takes in the guild id set above.
        touchTab();
        touchTab();
        if (c.guildChannel) {
            tap(inPanel("GuildButton"));
        } else {
            tap(inPanel("CampButton"));
        }
        type(c.typed);
        // Drops the calls made by the tab and channel touches, since the comparison below is
        // exact.
        calls();
        tap(inPanel("SendButton"));
        EXPECT_EQ(calls(), c.expected);
        // Holds for the cases that send nothing too: blanks and a message to a guild the player
        // does not have are cleared as well.
        EXPECT_EQ(dynamic_cast<wren::ui::TextField*>(inPanel("SendText"))->getText(), "") << "the input is emptied";
    }
}

TEST_F(ChatTest, TheGuildListFollowsThePlayersGuild) {
    setGuild(7);
    open();
    touchTab();
    deliver(1, {message(3, 2, "in seven")});
    EXPECT_EQ(chat_->guildList()->getItems().size(), 1u);
    // Closes the panel, so that the touch after setGuild() opens it and the change is noticed.
    touchTab();
    setGuild(1);
    touchTab();
    EXPECT_TRUE(chat_->guildList()->getItems().empty()) << "left the guild";
    touchTab();
    // From no guild to guild 9. The first touch of the guild button below uses up the restart that
    // the new guild brings, and its calls are dropped.
    setGuild(9);
    touchTab();
    tap(inPanel("GuildButton"));
    calls();
    tap(inPanel("CampButton"));
    tap(inPanel("GuildButton"));
    // The second touch: no longer stale.
    std::vector<std::string> made = calls();
    // The first argument tells the script whether to start the list again. It is false here
    // because the guild has not changed since the last touch.
    EXPECT_NE(std::find(made.begin(), made.end(), "Chat.refreshGuildList(false, false)"), made.end());

    // Joining another: the next guild-tab touch starts the list again.
    touchTab();
    setGuild(11);
    touchTab();
    // Going to the camp channel first makes the next touch of the guild button a real change of
    // channel.
    tap(inPanel("CampButton"));
    calls();
    tap(inPanel("GuildButton"));
    made = calls();
    // Same touch as before, but the guild went from 9 to 11 in between, so the first argument is
    // now true.
    EXPECT_NE(std::find(made.begin(), made.end(), "Chat.refreshGuildList(true, false)"), made.end());
}

TEST_F(ChatTest, TheTimerRefreshesEveryTwentySecondsAlsoAfterClosing) {
    open();
    calls();
    // Just over one period, so the timer fires once. The player has no guild, so the refresh asks
    // for the guild id and leaves the guild list alone.
    stepSeconds(20.1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Chat.refreshCampList(false)", "GuildManage.getMeGuildId()"}));
    app_->popState("ChatState");
    drainEvents();
    ASSERT_FALSE(chat_->isActive());
    // The timer is due again 40 s after opening and about 40.1 s have passed by now, so exactly
    // one more refresh is expected, although the state is no longer active.
    stepSeconds(20);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Chat.refreshCampList(false)", "GuildManage.getMeGuildId()"}));
    // The event is treated differently from the timer: it reaches a closed screen without causing
    // a single script call.
    post(ChatState::kRefreshEvent, 0, 0, 0);
    drainEvents();
    EXPECT_TRUE(calls().empty()) << "events are ignored while closed";
}

TEST_F(ChatTest, MessagesBecomeCells) {
    // Sets the game's clock, in milliseconds, so the ages of the messages below are fixed. The
    // client is a shared instance and keeps this value for later tests.
    GameClient::instance().notifySysncTime(1000000.0);
    open();
    touchTab();
    // Sent 60000 ms before the clock, so its age is 60 s, the last one still shown as "soon". The
    // next message is 61 s old and gets the formatted time instead.
    deliver(0, {message(3, 100, "hello", 1000000.0 - 60000.0, 5)});
    XListView* list = chat_->campList();
    ASSERT_EQ(list->getItems().size(), 1u);
    Widget* cell = list->getItem(0);
    EXPECT_EQ(cellText(cell, "PlayerSendText"), "hello");
    EXPECT_EQ(cellText(cell, "PlayerName"), "P3");
    EXPECT_EQ(cellText(cell, "guildName"), "G");
    EXPECT_EQ(cellText(cell, "time"), "TID_TIME_SOON") << "60 s";
    EXPECT_EQ(cell->getName(), "cloneCell");

    deliver(0, {message(4, 100, "later", 1000000.0 - 61000.0)});
    // This message has the older time stamp of the two and still goes on top: the cells follow the
    // order of arrival, not the time of sending.
    EXPECT_EQ(list->getItem(0) != cell, true) << "the newest first";
    EXPECT_EQ(cellText(list->getItem(0), "time"), "TID_TIME_FRONT " + formatTimeSpan(61));
    // message() sends the guild name G here too, but with guild id 1, and the id decides.
    EXPECT_EQ(cellText(list->getItem(0), "guildName"), "") << "a guildless sender";

    // The player's own: orange, "TID_ME", no touches.
    deliver(0, {message(0, 100, "mine", 1000000.0)});
    // Sender id 0 is the player. The name sent is P0, but the cell shows TID_ME in its place.
    Widget* own = list->getItem(0);
    EXPECT_EQ(cellText(own, "PlayerName"), "TID_ME");
    const wren::Color3B colour = wren::ui::findWidgetByName(own, "PlayerSendText")->getColor();
    EXPECT_EQ(std::vector<int>({colour.r, colour.g, colour.b}), std::vector<int>({255, 100, 1}));
    EXPECT_FALSE(own->isTouchEnabled());
    EXPECT_TRUE(list->getItem(1)->isTouchEnabled());

    // The 51st drops the oldest.
    std::vector<std::string> many;
    // Three cells exist already, so 47 more fill the list to exactly 50 without dropping one.
    for (int i = 0; i < 47; ++i) many.push_back(message(10 + i, 100, "n"));
    deliver(0, many);
    EXPECT_EQ(list->getItems().size(), 50u);
    EXPECT_EQ(list->getItems().back(), cell);
    deliver(0, {message(99, 100, "last")});
    EXPECT_EQ(list->getItems().size(), 50u);
    // The first cell may be gone by now, so its address is compared and nothing is read through
    // it. P4, the second message delivered, is the oldest one left.
    EXPECT_NE(list->getItems().back(), cell);
    EXPECT_EQ(cellText(list->getItems().back(), "PlayerName"), "P4");
}

TEST_F(ChatTest, ALongMessageWrapsAndItsCellGrows) {
    open();
    // A text 2.5 times the clip's width, measured with the template's own label.
    auto* probe = dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(inPanel("ChatItem"), "PlayerSendText"));
    ASSERT_NE(probe, nullptr);
    std::string words;
    // Adds words until the text is at least 1000 wide on one line, against a clip of 400. The
    // label measured is the template's own, so the font is the one the cells use.
    while (probe->getContentSize().width < 2.5f * 400.0f) {
        words += "word ";
        probe->setString(words);
    }
    const float lineHeight = probe->getContentSize().height;
    // The count of lines expected from the screen: 1000 / 400 + 1 = 3.5, cut to 3. A width of 1200
    // or more would give 4, which the assertion below would catch before the heights are compared.
    const int lines = static_cast<int>(probe->getContentSize().width / 400.0f + 1.0f);
    ASSERT_EQ(lines, 3);
    deliver(0, {message(3, 100, words)});
    Widget* cell = chat_->campList()->getItem(0);
    ASSERT_NE(cell, nullptr);
    // The template's 80 already has room for one line, so three lines add two line heights. The
    // width stays that of the template.
    EXPECT_NEAR(cell->getContentSize().height, 80.0f + 2 * lineHeight, 0.5f);
    EXPECT_FLOAT_EQ(cell->getContentSize().width, 540.0f);
    auto* label = dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(cell, "PlayerSendText"));
    // The wrapping comes from the label's text area, which has to be as wide as the clip or the
    // lines would be cut off.
    EXPECT_FLOAT_EQ(label->getTextAreaSize().width, 400.0f);
}

TEST_F(ChatTest, BattleReportsShowTheirRingsAndPercent) {
    setGuild(7);
    open();
    touchTab();
    // The ring number is the last argument of the report. A gain gets a plus sign, a loss keeps
    // its own minus sign, and zero is shown bare.
    struct Case {
        int ring;
        const char* shown;
    } cases[] = {{0, "0"}, {12, "+12"}, {-5, "-5"}};
    for (const Case& c : cases) {
        deliver(1, {"v:onChatReceivedWords(3, 1, 'war', 0) v:onChatReceivedBattleVideo(4, 1, 'Ray', 'Owls', 1, 75, "
                    "0, " + std::to_string(c.ring) + ")"});
        // The newest cell is at index 0, so each pass looks at the report it has just delivered.
        // The war panel is hidden in the template and has to be switched on for this kind of
        // message.
        Widget* war = wren::ui::findWidgetByName(chat_->guildList()->getItem(0), "war");
        ASSERT_NE(war, nullptr);
        EXPECT_TRUE(war->isVisible());
        EXPECT_EQ(cellText(war, "ring"), c.shown);
        EXPECT_EQ(cellText(war, "percent"), "75%");
        EXPECT_EQ(cellText(war, "title"), "TID_DEFENSED");
        EXPECT_FALSE(wren::ui::findWidgetByName(war, "guild_icon")->isVisible());
    }
}

TEST_F(ChatTest, TheSendersMenu) {
    // An earlier test may have moved the shared clock. Zero matches the time of the messages
    // below.
    GameClient::instance().notifySysncTime(0);
    open();
    touchTab();
    // Newest first, so the cells are c from sender 3, b from the guildless sender 4, and a from
    // sender 3 again.
    deliver(0, {message(3, 100, "a", 0, 5), message(4, 100, "b", 0, 1), message(3, 100, "c", 0, 5)});
    XListView* list = chat_->campList();
    ASSERT_EQ(list->getItems().size(), 3u);
    Widget* menu = chat_->menu();
    Widget* guildless = list->getItem(1);

    // A touch opens the menu; the same touch again closes it.
    tap(guildless);
    ASSERT_TRUE(menu->isVisible());
    Widget* guild = wren::ui::findWidgetByName(menu, "guild");
    EXPECT_FALSE(guild->isVisible()) << "a guildless sender";
    // The guild button keeps its place even while hidden, so its y serves as the reference. In the
    // layout that is 100: without a guild, refuse moves up from 60 to 100 and inform from 20 to
    // 60.
    const float gy = guild->getPositionY();
    EXPECT_FLOAT_EQ(wren::ui::findWidgetByName(menu, "refuse")->getPositionY(), gy);
    EXPECT_FLOAT_EQ(wren::ui::findWidgetByName(menu, "inform")->getPositionY(), gy - kChatMenuButton);
    tap(guildless);
    EXPECT_FALSE(menu->isVisible());

    tap(list->getItem(0));
    EXPECT_TRUE(guild->isVisible());
    // The button's tag carries the sender's guild id, here the 5 given in the message.
    EXPECT_EQ(guild->getTag(), 5);
    EXPECT_FLOAT_EQ(wren::ui::findWidgetByName(menu, "refuse")->getPositionY(), gy - kChatMenuButton);
    EXPECT_FLOAT_EQ(wren::ui::findWidgetByName(menu, "inform")->getPositionY(), gy - 2 * kChatMenuButton);

    // A drag of the cell farther than the limit opens nothing.
    tap(list->getItem(0));
    ASSERT_FALSE(menu->isVisible());
    // The limit lies between the two: a shift of 7 still counts as a touch and 8 does not.
    struct Drag {
        float points;
        bool opens;
    } drags[] = {{8, false}, {7, true}};
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.points);
        menu->setVisible(false);
        // The oldest cell, again from sender 3. The menu is hidden by hand above, because a touch
        // on the cell it is open for would close it.
        Widget* cell = list->getItem(2);
        // Begin, move the list's container, end.
        wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
        const wren::Vec2 at = cell->convertToWorldSpace(wren::Vec2(100, 20));
        intptr_t finger = 3;
        // The view takes touches with y counted from the top, while world y counts from the bottom
        // of the 640 high screen.
        float x = at.x, y = 640 - at.y;
        view->handleTouchesBegin(1, &finger, &x, &y);
        Widget* inner = list->getInnerContainer();
        // The container is moved directly and the finger stays put, so the shift of the list is
        // exactly the given number of points.
        inner->setPositionY(inner->getPositionY() + d.points);
        view->handleTouchesEnd(1, &finger, &x, &y);
        EXPECT_EQ(menu->isVisible(), d.opens);
        // Put back, so the next case starts from the same place.
        inner->setPositionY(inner->getPositionY() - d.points);
    }

    // Blocking sender 3 removes both of his camp cells only.
    tap(list->getItem(0));
    // The last drag left the menu open for another cell. A touch on a different cell keeps it open
    // and moves it to that one, even though the sender is the same.
    ASSERT_TRUE(menu->isVisible());
    calls();
    tap(wren::ui::findWidgetByName(menu, "refuse"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Chat.refuse(3)"}));
    // Cells a and c came from sender 3 and are both gone, though the menu was opened on c alone.
    // The exact call list above also shows that blocking does not fetch the list again.
    ASSERT_EQ(list->getItems().size(), 1u);
    EXPECT_EQ(cellText(list->getItem(0), "PlayerName"), "P4");
}

TEST_F(ChatTest, TheGuildChannelsMenuHasNoBlockOrReport) {
    setGuild(7);
    open();
    touchTab();
    tap(inPanel("GuildButton"));
    // The sender is another member and not the player, since the player's own cells take no
    // touches.
    deliver(1, {message(3, 2, "hi")});
    tap(chat_->guildList()->getItem(0));
    Widget* menu = chat_->menu();
    ASSERT_TRUE(menu->isVisible());
    for (const char* name : {"refuse", "bg_refuse", "inform", "bg_inform", "guild"}) {
        EXPECT_FALSE(wren::ui::findWidgetByName(menu, name)->isVisible()) << name;
    }
}

TEST_F(ChatTest, TroopRequests) {
    setGuild(7);
    open();
    touchTab();
    tap(inPanel("GuildButton"));
    // Builds the Lua call for a request: who asks, how much is filled, the capacity, how many
    // troops the player has given, and whether it updates a request already in the list.
    auto request = [](int requester, int filled, int capacity, int given, bool update) {
        return "v:onChatReceivedTroopRequest(" + std::to_string(requester) + ", " + std::to_string(filled) + ", " +
               std::to_string(capacity) + ", " + std::to_string(given) + ", " + (update ? "true" : "false") + ")";
    };
    // The button to give is hidden on the player's own request (id 0) and once five troops are
    // given. The percentage is a whole number, so 1 of 3 shows 33, and a capacity of 0 gives 0
    // with no division by it. The requesters differ, so the entries add up and do not replace one
    // another.
    struct Case {
        const char* what;
        int requester, filled, capacity, given;
        bool button;
        const char* shown;
        float percent;
    } cases[] = {
        {"another's", 3, 10, 20, 0, true, "10/20", 50},
        {"the player's own", 0, 5, 20, 0, false, "5/20", 25},
        {"five given", 4, 1, 3, 5, false, "1/3", 33},
        {"no capacity", 5, 0, 0, 0, true, "0/0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deliver(1, {message(c.requester, 2, "troops") + " " + request(c.requester, c.filled, c.capacity, c.given, false)});
        Widget* support = wren::ui::findWidgetByName(chat_->guildList()->getItem(0), "support");
        ASSERT_TRUE(support->isVisible());
        EXPECT_EQ(cellText(support, "percent"), c.shown);
        EXPECT_EQ(wren::ui::findWidgetByName(support, "btn")->isVisible(), c.button);
        auto* bar = dynamic_cast<wren::ui::LoadingBar*>(wren::ui::findWidgetByName(support, "loading"));
        EXPECT_FLOAT_EQ(bar->getPercent(), c.percent);
    }
    // One entry for each of the four requesters above. Requester 3 is already among them, so the
    // next request must remove one entry and add one.
    const size_t before = chat_->guildList()->getItems().size();
    deliver(1, {message(3, 2, "again") + " " + request(3, 12, 20, 0, false)});
    EXPECT_EQ(chat_->guildList()->getItems().size(), before) << "the newer request replaces the older";

    // The donation panel open for 3; the request completes: the panel closes first.
    tap(wren::ui::findWidgetByName(chat_->guildList()->getItem(0), "btn"));
    ASSERT_TRUE(chat_->assistance()->isVisible());
    EXPECT_NE(chat_->assistanceTarget(), nullptr);
    calls();
    // An update comes without words and adds no cell. At 20 of 20 the request is complete and its
    // entry goes, leaving one fewer than before.
    deliver(1, {request(3, 20, 20, 1, true)});
    EXPECT_FALSE(chat_->assistance()->isVisible());
    // The target points into the entry that is being removed, so it has to be cleared together
    // with it.
    EXPECT_EQ(chat_->assistanceTarget(), nullptr);
    EXPECT_EQ(chat_->guildList()->getItems().size(), before - 1);
}

TEST_F(ChatTest, AnOpenDonationPanelClosesWhenItsRequestIsDropped) {
    setGuild(7);
    open();
    touchTab();
    tap(inPanel("GuildButton"));
    deliver(1, {message(3, 2, "troops") + " v:onChatReceivedTroopRequest(3, 1, 20, 0, false)"});
    Widget* request = chat_->guildList()->getItem(0);
    tap(wren::ui::findWidgetByName(request, "btn"));
    ASSERT_TRUE(chat_->assistance()->isVisible());
    // The target is the support part inside the cell, so it lives no longer than the cell does.
    ASSERT_EQ(chat_->assistanceTarget(), wren::ui::findWidgetByName(request, "support"));
    std::vector<std::string> fill;
    // 49 messages and the request make 50, the most the list holds. The panel must still be open
    // at that point, so that the next message alone is what closes it.
    for (int i = 0; i < 49; ++i) fill.push_back(message(10 + i, 2, "n"));
    deliver(1, fill);
    ASSERT_TRUE(chat_->assistance()->isVisible());
    calls();
    // The 51st drops the request's entry: the panel must not keep serving it.
    deliver(1, {message(99, 2, "the 51st")});
    EXPECT_EQ(chat_->assistanceTarget(), nullptr);
    EXPECT_FALSE(chat_->assistance()->isVisible());
    const std::vector<std::string> made = calls();
    // Closing this way still submits what was given, just as when the player closes the panel.
    EXPECT_NE(std::find(made.begin(), made.end(), "GuildManage.submitReinforce()"), made.end());
}

// Ten troop types in the shared data's troop table (one level), their housing space in
// the race's records: Archer 2, Giant 5, the others 1.
class ChatDonationTest : public ChatTest {
protected:
    // The order matters: it becomes the order of the columns in the troop table and so of the
    // donation cells. Archer is cell 0, Giant cell 1 and T10 cell 9.
    static constexpr const char* kTroops[] = {"Archer", "Giant", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10"};
    // Writes the table as one row with a column for each troop, and the units as one row for each
    // troop, for example Archer,Army,2. Both races read the same units file, so the housing space
    // does not depend on the player's race.
    void writeData() override {
        std::string header = "Name", types = "String", counts = "Troops";
        std::string units = "Name,Class,HousingSpace\nString,String,int\n";
        for (const char* troop : kTroops) {
            header += std::string(",") + troop;
            types += ",int";
            counts += ",1";
            const std::string name = troop;
            units += name + ",Army," + (name == "Archer" ? "2" : name == "Giant" ? "5" : "1") + "\n";
        }
        writeBundle("datafiles/chat/troops.csv", header + "\n" + types + "\n" + counts + "\n");
        writeBundle("datafiles/chat/units.csv", units);
        writeBundle("datafiles/world.cfg",
                    "<World><Datacenter><RaceData><mankind><t file='datafiles/chat/units.csv'/></mankind>"
                    "<orc><t file='datafiles/chat/units.csv'/></orc></RaceData>"
                    "<ShareData><t file='datafiles/chat/troops.csv' flag='3' keep='no'/></ShareData>"
                    "</Datacenter></World>");
    }
    void SetUp() override {
        ChatTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The shared data is there only after this notice, and the donation cells are built from
        // it, so the next line stops the test if it is missing.
        GameClient::instance().notifyAssetupdaterFinish(0);
        ASSERT_NE(GameWorld::instance().shareDataCenter(), nullptr);
        record({"TroopMgr.visitSoldier"});
        runLua("SOLDIERS = {}");
        // Unlike the chat lists, SOLDIERS is not emptied by a visit: the same troops are reported
        // until soldiers() sets others.
        answer("TroopMgr.visitSoldier",
               "function(v) for _, s in ipairs(SOLDIERS) do v:onReceiveSoldier(s[1], s[2], s[3]) end end");
    }
    void TearDown() override {
        // The world is a shared instance and outlives the test, so the race is set back before the
        // base fixture takes the screen down.
        GameWorld::instance().setRace(1);
        ChatTest::TearDown();
    }
    // The id under which a troop is known to the scripts and in donationCells(), made from its
    // name.
    static uint32_t troop(const char* name) { return kestrel::HashString(name).id(); }
    // The player's troops as {name, count}.
    void soldiers(const std::vector<std::pair<const char*, int>>& list) {
        // For Archer 3 the script is SOLDIERS = {{id, 0, 3}, }, where id is the number from
        // troop(). Lua accepts the comma left at the end. An empty list gives an empty table, a
        // player without troops.
        std::string lua = "SOLDIERS = {";
        for (const auto& [name, count] : list) {
            lua += "{" + std::to_string(troop(name)) + ", 0, " + std::to_string(count) + "}, ";
        }
        runLua(lua + "}");
    }
    // A request of member 3 delivered and its donation panel opened.
    Widget* openRequest(int filled, int capacity) {
        deliver(1, {message(3, 2, "troops") + " v:onChatReceivedTroopRequest(3, " + std::to_string(filled) + ", " +
                    std::to_string(capacity) + ", 0, false)"});
        // The new request is at index 0. Its support part is returned so the test can read the
        // numbers on it after giving troops. Tests that give troops set them with soldiers()
        // beforehand.
        Widget* support = wren::ui::findWidgetByName(chat_->guildList()->getItem(0), "support");
        tap(wren::ui::findWidgetByName(support, "btn"));
        return support;
    }
    // Looks the cell up by troop id, and gives null if the table has no such troop.
    Widget* cellOf(const char* name) const {
        for (const auto& [type, cell] : chat_->donationCells()) {
            if (type == troop(name)) return cell;
        }
        return nullptr;
    }
};

TEST_F(ChatDonationTest, CellsFollowTheTroopTable) {
    setGuild(7);
    open();
    touchTab();
    tap(inPanel("GuildButton"));
    soldiers({{"Archer", 3}});
    openRequest(0, 30);
    ASSERT_TRUE(chat_->assistance()->isVisible());
    const auto& cells = chat_->donationCells();
    // One cell for each troop in the table, including those the player does not have.
    ASSERT_EQ(cells.size(), 10u);
    Widget* army = wren::ui::findWidgetByName(chat_->assistance(), "army");
    const wren::Vec2 origin = army->getPosition();
    const wren::Size size = army->getContentSize();
    // Offsets from the template cell, counted in cell sizes with a step of 1.2. The first row
    // holds four cells and the second the other six: cell 3 is at 3 x 1.2 = 3.6, cell 4 starts the
    // second row at 0, and cell 9 is at 5 x 1.2 = 6.0.
    struct Place {
        size_t index;
        float x, y;
    } places[] = {{0, 0, 0}, {3, 3.6f, 0}, {4, 0, -1.2f}, {8, 4.8f, -1.2f}, {9, 6.0f, -1.2f}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.index);
        EXPECT_NEAR(cells[p.index].second->getPositionX(), origin.x + p.x * size.width, 0.01f);
        EXPECT_NEAR(cells[p.index].second->getPositionY(), origin.y + p.y * size.height, 0.01f);
    }
    EXPECT_TRUE(cellOf("Archer")->isTouchEnabled());
    EXPECT_EQ(cellText(cellOf("Archer"), "num"), "X3");
    EXPECT_FALSE(cellOf("Giant")->isTouchEnabled()) << "a troop the player lacks stays grey";
}

TEST_F(ChatDonationTest, DonatingWithinTheCapacityAndUpToFive) {
    setGuild(7);
    open();
    touchTab();
    tap(inPanel("GuildButton"));
    struct Step {
        const char* what;
        const char* troop;
        const char* percent;
        const char* given;
        bool tip;
    };
    // Capacity 20 filled 18: a Giant (5) does not fit, an Archer (2) does.
    soldiers({{"Archer", 3}, {"Giant", 1}});
    Widget* support = openRequest(18, 20);
    // 18 + 5 is over 20, so the Giant leaves the numbers as they were and brings up a tip. 18 + 2
    // is exactly 20, which is still allowed. The order matters, since the second step needs the
    // request untouched by the first.
    const Step steps[] = {{"too big", "Giant", "18/20", "0 / 5", true}, {"fits", "Archer", "20/20", "1 / 5", false}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        // Tips from earlier steps stay in the list, so the count before the touch is needed to see
        // whether a new one came.
        const size_t tips = tipLines().size();
        calls();
        tap(cellOf(st.troop));
        EXPECT_EQ(cellText(support, "percent"), st.percent);
        // Looks among the direct children, because the army cell inside this panel has a num label
        // of its own.
        EXPECT_EQ(text(screen::child(chat_->assistance(), "num")), st.given);
        EXPECT_EQ(tipLines().size(), tips + (st.tip ? 1 : 0));
        if (st.tip) {
            EXPECT_EQ(tipLines().back().text, "TID_ZENGYUANMAN");
        } else {
            EXPECT_EQ(calls(), (std::vector<std::string>{"GuildManage.addReinforceSoldier(" +
                                                         std::to_string(troop(st.troop)) + ")"}));
        }
    }
    // A touch beside the panel closes it. A full request alone has not done so here, as the panel
    // is closed by hand before the next part.
    tap(widget("assistanceCover"));
    EXPECT_FALSE(chat_->assistance()->isVisible());

    // The last Giant greys its cell; the fifth troop closes the panel.
    soldiers({{"Archer", 10}, {"Giant", 1}});
    // Replaces the request from the same member. The capacity of 90 is far above what five troops
    // take up, so the limit reached below is the number of troops.
    support = openRequest(0, 90);
    tap(cellOf("Giant"));
    EXPECT_FALSE(cellOf("Giant")->isTouchEnabled());
    EXPECT_EQ(cellText(cellOf("Giant"), "num"), "X0");
    // With the Giant this makes four troops, one short of the limit. The calls so far are then
    // dropped, so the record holds the fifth alone.
    for (int i = 0; i < 3; ++i) tap(cellOf("Archer"));
    calls();
    tap(cellOf("Archer"));
    const std::vector<std::string> made = calls();
    // The submit has to come last, after the fifth troop was added, or that troop would be left
    // out of it.
    EXPECT_EQ(made.back(), "GuildManage.submitReinforce()");
    EXPECT_FALSE(chat_->assistance()->isVisible());
    EXPECT_EQ(chat_->assistanceTarget(), nullptr);
    EXPECT_FALSE(wren::ui::findWidgetByName(support, "btn")->isVisible());
    // Archers are still left, so it is the limit of five that turns the cells off and not a lack
    // of troops.
    for (const auto& [type, cell] : chat_->donationCells()) EXPECT_FALSE(cell->isTouchEnabled());
    EXPECT_EQ(cellText(support, "percent"), "13/90") << "a Giant (5) and four Archers (2)";
}

TEST_F(ChatDonationTest, TheRequestNearTheBottomOpensThePanelAbove) {
    setGuild(7);
    open();
    touchTab();
    tap(inPanel("GuildButton"));
    // The height of the donation panel in the layout. The offsets are parts of it: -0.6 x 200 =
    // -120 below the button, or 0.9 x 200 = 180 above it.
    const float height = 200;
    struct Case {
        const char* what;
        float panelY;
        float offset;
    } cases[] = {{"room below", 0, -0.6f * height}, {"near the bottom", -200, 0.9f * height}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A slide still running would move the panel away from the place set next. Lowering the
        // whole panel by 200 brings the request's button near the bottom of the screen.
        chat_->panel()->stopAllActions();
        chat_->panel()->setPositionY(c.panelY);
        Widget* support = openRequest(0, 20);
        ASSERT_TRUE(chat_->assistance()->isVisible());
        Widget* button = wren::ui::findWidgetByName(support, "btn");
        // The expected place is a point in the button's own space turned into world space, so it
        // follows the button wherever the list has put it.
        EXPECT_NEAR(chat_->assistance()->getPositionY(), button->convertToWorldSpace(wren::Vec2(0, c.offset)).y,
                    0.01f);
        // Closes the panel, so the next case opens it anew and its place is worked out again.
        tap(widget("assistanceCover"));
    }
}

}  // namespace
