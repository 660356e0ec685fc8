// The chat and the rankings in the game's own flow on the sample data (assets/, the
// sample feed datafiles/script/chat.lua): the chat's tab on the home base slides the
// panel up over the unread badge, a message is sent, the guild channel shows its troop
// request, the chat's ranking button opens the camp contest, and the player's own row
// in the player table brings the home screen's trophies up to date; read back from the
// drawn frame where it shows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/state/home/HomeState.h"
#include "src/state/social/ChatState.h"
#include "src/state/social/GameRankState.h"
#include "src/state/social/PlayerItemSource.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/XListView.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/extension/TableView.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/TextField.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using ChatColour = wren::test::Color;
using wren::ui::Widget;

// The sample's colours (scripts/chat_sample.cpp).
constexpr ChatColour kChatFlowPanel{34, 52, 78, 255};
constexpr ChatColour kChatFlowCell{52, 70, 100, 255};
constexpr ChatColour kChatFlowMankind{60, 120, 220, 255};
constexpr ChatColour kChatFlowOrc{220, 60, 60, 255};

bool chatNear(ChatColour got, ChatColour want, int tolerance = 6) {
    const auto close = [tolerance](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    return close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b);
}

class SampleGameFlowChat : public skyfort::test::SampleGameFlowTest {
protected:

    static void frames(skyfort::test::SampleGame& game, int n) {
        for (int i = 0; i < n; ++i) game.frame();
    }
    ChatColour at(const Widget* widget, float dx, float dy) {
        const wren::Vec2 p = widget->convertToWorldSpace(wren::Vec2(dx, dy));
        return rgbaAt(int(p.x), int(p.y));
    }
    static std::string text(Widget* widget) { return widget ? widgetText(widget) : "<missing>"; }
    static Widget* find(Widget* root, const char* name) { return root ? screen::find(root, name) : nullptr; }
};

TEST_F(SampleGameFlowChat, TheChatTabAndTheRankingsFromTheHomeBase) {
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    game.watch();  // its pixels are read
    HomeState* home = game.reachHome();
    ASSERT_NE(home, nullptr) << "no home screen";
    for (const char* name : {"GameActivityNoticeState", "GameActivityState"}) {
        if (BaseAppState* screen = game.app->findState(name); screen && screen->isActive()) game.app->closeState(screen);
        frames(game, 30);
    }

    // The chat came with the home screen, closed: only its tab shows, with the camp
    // feed's four messages of other players unread on its badge (the player's own is not).
    auto* chat = dynamic_cast<ChatState*>(game.app->findState("ChatState"));
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->isActive()) << "the chat opens with the home screen";
    Widget* panel = chat->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->getPositionY(), -panel->getContentSize().height);
    Widget* badge = find(chat->root(), "msgTip");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(text(find(badge, "msgNum")), "4");

    // The sample player joins the sample guild (as the guild castle's sample does): the
    // chat finds the new guild when its panel opens.
    kestrel::ScriptSystem::instance().evaluateString("Guilds.enter()");
    Widget* tab = find(chat->root(), "chat_cursor");
    ASSERT_NE(tab, nullptr);
    game.tapWidget(tab);
    frames(game, 30);
    EXPECT_TRUE(chat->isPanelOpen());
    EXPECT_TRUE(chat->inGuild());
    EXPECT_FLOAT_EQ(panel->getPositionY(), 0.0f) << "the panel slid up to Y 0";
    EXPECT_FALSE(badge->isVisible()) << "opening reads the messages";
    EXPECT_TRUE(chatNear(at(panel, 3, 3), kChatFlowPanel)) << at(panel, 3, 3);

    // The camp channel: the feed's messages, newest on top, the player's own in orange.
    XListView* camp = chat->campList();
    ASSERT_NE(camp, nullptr);
    ASSERT_EQ(camp->getItems().size(), 5u);
    Widget* own = camp->getItem(0);
    EXPECT_EQ(text(find(own, "PlayerSendText")), "Anyone up for a raid?");
    const wren::Color3B orange = find(own, "PlayerSendText")->getColor();
    EXPECT_EQ((std::array<int, 3>{orange.r, orange.g, orange.b}), (std::array<int, 3>{255, 100, 1}));
    EXPECT_EQ(text(find(camp->getItem(4), "PlayerName")), "Kestra");
    EXPECT_TRUE(chatNear(at(own, own->getContentSize().width - 4, 4), kChatFlowCell))
        << at(own, own->getContentSize().width - 4, 4);

    // Sending: the trimmed words come back on top at the next refresh.
    auto* field = dynamic_cast<wren::ui::TextField*>(find(panel, "SendText"));
    ASSERT_NE(field, nullptr);
    field->setText("  for the camp!  ");
    game.tapWidget(find(panel, "SendButton"));
    frames(game, 5);
    ASSERT_EQ(camp->getItems().size(), 6u);
    EXPECT_EQ(text(find(camp->getItem(0), "PlayerSendText")), "for the camp!");
    EXPECT_EQ(field->getText(), "");

    // The guild channel: the sample player is in a guild; its feed has the troop request.
    game.tapWidget(find(find(panel, "ButtonPanel"), "GuildButton"));
    frames(game, 5);
    XListView* guild = chat->guildList();
    ASSERT_NE(guild, nullptr);
    ASSERT_TRUE(guild->isVisible());
    EXPECT_EQ(text(find(find(panel, "guild_label"), "guild_name")), "Skyfort Wardens");
    ASSERT_EQ(guild->getItems().size(), 5u);
    Widget* request = nullptr;
    for (Widget* item : guild->getItems()) {
        Widget* support = find(item, "support");
        if (support && support->isVisible()) request = support;
    }
    ASSERT_NE(request, nullptr) << "the troop request";
    EXPECT_EQ(text(find(request, "percent")), "10/25");
    EXPECT_TRUE(find(request, "btn")->isVisible());

    // Back on the camp channel, its ranking button opens the ranking screen on the camp
    // contest: the sample's 8400 against 5600 on its bar and on the home screen's
    // comparison.
    game.tapWidget(find(find(panel, "ButtonPanel"), "CampButton"));
    frames(game, 5);
    game.tapWidget(find(panel, "btn_camp_rank"));
    frames(game, 40);
    auto* rank = dynamic_cast<GameRankState*>(game.app->findState("GameRankState"));
    ASSERT_NE(rank, nullptr);
    ASSERT_TRUE(rank->isActive()) << "the chat's ranking button opens the rankings";
    ASSERT_TRUE(rank->campPanel()->isVisible());
    EXPECT_EQ(text(find(rank->campPanel(), "manking_score")), "8400(60%)");
    EXPECT_EQ(text(find(rank->campPanel(), "orc_score")), "(40%)5600");
    Widget* mankind = find(rank->campPanel(), "loading_mankind");
    ASSERT_NE(mankind, nullptr);
    const float width = mankind->getContentSize().width;
    const float height = mankind->getContentSize().height;
    EXPECT_TRUE(chatNear(at(mankind, width * 0.4f, height / 2), kChatFlowMankind)) << at(mankind, width * 0.4f, height / 2);
    EXPECT_TRUE(chatNear(at(mankind, width * 0.66f, height / 2), kChatFlowOrc)) << at(mankind, width * 0.66f, height / 2);
    // The home screen's comparison takes the first score as its share.
    EXPECT_EQ(text(find(home->root(), "ring_orc")), "8400");
    EXPECT_EQ(text(find(home->root(), "ring_mankind")), "5600");

    // The player table: the player's own row, with the player's name and the trophies
    // the home screen shows, keeps the menu closed.
    game.tapWidget(find(rank->root(), "PlayerButton"));
    frames(game, 10);
    PlayerItemSource* players = rank->playerSource();
    ASSERT_NE(players->tableView(), nullptr);
    wren::extension::TableViewCell* cell = players->tableView()->cellAtIndex(2);
    ASSERT_NE(cell, nullptr);
    ASSERT_FALSE(cell->getChildren().empty());
    auto* row = dynamic_cast<Widget*>(cell->getChildren().at(0));
    ASSERT_NE(row, nullptr);
    std::string name;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (scripts.getFunction("UserManage.getMeName") && scripts.call(0, 1)) name = scripts.popString();
    scripts.endCall();
    EXPECT_EQ(text(find(row, "PlayerName")), name);
    EXPECT_EQ(text(find(row, "Player_Ring_Num")), text(find(home->root(), "ring_num")));
    game.tapWidget(row);
    frames(game, 120);
    EXPECT_FALSE(players->menu()->isVisible()) << "no menu on the player's own row";
    EXPECT_EQ(text(find(home->root(), "ring_num")), "1280") << "the home's trophies changed";

    // Another row opens the menu.
    wren::extension::TableViewCell* other = players->tableView()->cellAtIndex(0);
    ASSERT_NE(other, nullptr);
    game.tapWidget(other->getChildren().at(0));
    frames(game, 5);
    EXPECT_TRUE(players->menu()->isVisible());
}

}  // namespace

namespace {

// The chat's field takes a tap anywhere on it, its right end too, far from its text; what
// the player sent is in the camp feed again after a restart, once.
TEST_F(SampleGameFlowChat, TheFieldTakesATapAnywhereAndWhatWasSentIsKept) {
    const std::string folder = kestrel::test::TestFolders::get().writable();
    const std::string words = "hold the east gate";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "sent" : "after a restart");
        skyfort::test::SampleGame game(folder);
        ASSERT_TRUE(game.started) << "the sample game did not start";
        ASSERT_NE(game.reachHome(), nullptr) << "no home screen";
        for (const char* name : {"GameActivityNoticeState", "GameActivityState"}) {
            if (BaseAppState* screen = game.app->findState(name); screen && screen->isActive()) game.app->closeState(screen);
            frames(game, 30);
        }
        auto* chat = dynamic_cast<ChatState*>(game.app->findState("ChatState"));
        ASSERT_NE(chat, nullptr);
        game.tapWidget(find(chat->root(), "chat_cursor"));
        frames(game, 30);
        ASSERT_TRUE(chat->isPanelOpen());
        XListView* camp = chat->campList();
        ASSERT_NE(camp, nullptr);
        int kept = 0;
        for (Widget* item : camp->getItems()) kept += text(find(item, "PlayerSendText")) == words ? 1 : 0;
        if (run == 1) {
            EXPECT_EQ(kept, 1) << "the message sent is not in the feed after a restart, or is there twice";
            break;
        }
        EXPECT_EQ(kept, 0);
        auto* field = dynamic_cast<wren::ui::TextField*>(find(chat->panel(), "SendText"));
        ASSERT_NE(field, nullptr);
        ASSERT_LT(field->getContentSize().width, field->getLaidOutSize().width / 2) << "the field's text fills it";
        // Near the right end of the field as it was laid out.
        const wren::Vec2 end = field->getAnchorPointInPoints() +
                               wren::Vec2((1.0f - field->getAnchorPoint().x) * field->getLaidOutSize().width - 10.0f, 0.0f);
        game.tap(field->convertToWorldSpace(end));
        game.type(words);
        frames(game, 2);
        EXPECT_EQ(field->getText(), words) << "a tap at the field's right end gave it no focus";
        game.tapWidget(find(chat->panel(), "SendButton"));
        frames(game, 5);
        ASSERT_FALSE(camp->getItems().empty());
        EXPECT_EQ(text(find(camp->getItem(0), "PlayerSendText")), words);
    }
}

}  // namespace
