// No dead end on the sample game, played by taps through the GL view: the guild castle
// the guild asks for is in the shop, and built it opens the guild's screens (after a
// restart too); the buttons that cannot act in this build (linking the account, mailing
// support) say so; a card beside the shop carousel's middle takes a tap, and the page's
// offers follow the stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "src/game/controller/GameController.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/home/HomeState.h"
#include "src/state/shop/ShopState.h"
#include "src/state/social/GuildCastleWindow.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "tests/src/app/ShopCards.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/extension/TableView.h"

namespace {

using skyfort::test::PlayerHand;
using skyfort::test::SampleGame;
using skyfort::test::onScreen;
using skyfort::test::textOf;
using skyfort::test::translated;

size_t castles() {
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    const BuildingCenter::TypeList* list =
        buildings ? buildings->buildingsOfType(kestrel::HashString("GuildCastle").id()) : nullptr;
    return list ? list->size() : 0;
}

// How many tip lines say this now.
size_t tipsSaying(const std::string& words) {
    const auto& lines = Tips::instance()->lines();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const wren::ui::Text* line) {
        return line && line->getString() == words && onScreen(line);
    }));
}

class SampleGameFlowDeadEnds : public skyfort::test::SampleGameFlowTest {
protected:
    // The home screen of a returning player, its first popups closed.
    static void home(SampleGame& game, PlayerHand& hand) {
        ASSERT_TRUE(game.started) << "the sample game did not start";
        ASSERT_NE(game.reachHome(), nullptr) << "no home screen";
        hand.frames(30);
        for (const char* name : {"GameActivityNoticeState", "GameActivityState"}) {
            if (hand.state(name)) hand.back(30);
        }
    }
};

TEST_F(SampleGameFlowDeadEnds, TheGuildCastleIsInTheShopAndBuiltOpensTheGuild) {
    const std::string folder = kestrel::test::TestFolders::get().writable();
    // Bought and placed in the first run; the next start finds it standing.
    for (size_t run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "bought" : "after a restart");
        SampleGame game(folder);
        PlayerHand hand(game);
        ASSERT_NO_FATAL_FAILURE(home(game, hand));
        ASSERT_EQ(castles(), run) << "not the castles bought";
        ASSERT_TRUE(hand.tapIn("HomeState", "knapsack"));
        ASSERT_TRUE(hand.tapIn("HomeState", "btn_guild", 30));
        if (run == 1) {
            BuildingPopWindow* window = BuildingPopWindow::findWindow(GuildCastleWindow::kWindowId);
            EXPECT_TRUE(hand.until([&] { return window && onScreen(window->panel()); }, 120))
                << "the guild button opens no guild with the castle built";
            break;
        }
        EXPECT_TRUE(skyfort::test::tipShown(translated("TID_NOT_HAVA_GUILD_CASTLE"))) << "no castle: the button says so";
        const int32_t crystal = skyfort::test::playerResource("crystal");
        ASSERT_TRUE(hand.tapIn("HomeState", "btn_shop"));
        auto* shop = dynamic_cast<ShopState*>(hand.state("ShopState"));
        ASSERT_TRUE(shop && hand.tapIn("ShopState", "buildingArmy")) << "no army's tab";
        wren::ui::Widget* offer =
            skyfort::test::shopCardSaying(hand, shop, shop->buildingList(ShopState::ITEM_BUILDING_ARMY).size(), "name",
                                          translated("TID_GUILD_CASTLE"));
        ASSERT_NE(offer, nullptr) << "the shop offers no guild castle";
        ASSERT_TRUE(hand.tap(offer)) << "the castle's card takes no tap";
        GameObject* castle = GameController::instance().tryingBuilding();
        ASSERT_NE(castle, nullptr) << "no castle to place";
        // Dragged clear of the base's buildings, then placed with the tick.
        for (const wren::Vec2 by : {wren::Vec2(-160, 60), wren::Vec2(0, 90), wren::Vec2(120, 0)}) {
            if (!GameController::instance().tryingBuilding()) break;
            kestrel::Vector2F design;
            GameController::instance().toScreen(castle->scenePosition(), design);
            const wren::Vec2 from(design.x, design.y);
            hand.drag(PlayerHand::line(from, from + by, 10));
            hand.frames(10);
            hand.tap(HomeState::find()->getConfirmButton());
        }
        ASSERT_EQ(GameController::instance().tryingBuilding(), nullptr) << "the castle finds no place";
        EXPECT_EQ(castles(), 1u);
        EXPECT_EQ(skyfort::test::playerResource("crystal"), crystal - 1000) << "not the castle's price";
    }
}

TEST_F(SampleGameFlowDeadEnds, ButtonsThatCannotActInThisBuildSaySo) {
    SampleGame game(kestrel::test::TestFolders::get().writable());
    PlayerHand hand(game);
    ASSERT_NO_FATAL_FAILURE(home(game, hand));
    const std::string words = translated("TID_NOT_IN_THIS_BUILD");
    ASSERT_TRUE(hand.tapIn("HomeState", "knapsack"));
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_set")) << "no settings' button";
    const size_t before = tipsSaying(words);
    ASSERT_TRUE(hand.tapIn("GameSet", "Button_Bound_User", 5)) << "no Link account";
    EXPECT_EQ(tipsSaying(words), before + 1) << "Link account says nothing";
    ASSERT_TRUE(hand.tapIn("GameSet", "Button_Help", 30)) << "no help";
    ASSERT_TRUE(hand.tapIn("GameHelp", "Button_Email", 5)) << "no Contact us";
    EXPECT_EQ(tipsSaying(words), before + 2) << "Contact us says nothing";
}

// The card beside the middle one (filling the crystal store) takes a tap and buys what
// it says; the page then offers what the stores have room for.
TEST_F(SampleGameFlowDeadEnds, ASideCardOfTheShopCarouselTakesATap) {
    SampleGame game(kestrel::test::TestFolders::get().writable());
    PlayerHand hand(game);
    ASSERT_NO_FATAL_FAILURE(home(game, hand));
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_shop"));
    auto* shop = dynamic_cast<ShopState*>(hand.state("ShopState"));
    ASSERT_TRUE(shop && hand.tapIn("ShopState", "btn_res")) << "no resources' tab";
    const int32_t crystal = skyfort::test::playerResource("crystal");
    const int32_t room = skyfort::test::playerCapacity("crystal") - crystal;
    ASSERT_GT(room, 0);
    // A gem for ten crystal (shop.lua): the sample's gems pay for the store's filling.
    ASSERT_LE(room / 10, skyfort::test::playerResource("Diamond")) << "the gems cannot pay the filling";
    // The store's filling is the page's second card, beside the middle one.
    ASSERT_GE(shop->shownResourceCount(), 2u);
    wren::extension::TableViewCell* second = shop->tableView()->cellAtIndex(1);
    ASSERT_TRUE(second && !second->getChildren().empty()) << "no card beside the middle one";
    auto* fill = dynamic_cast<wren::ui::Widget*>(second->getChildren().at(0));
    ASSERT_TRUE(fill && onScreen(fill));
    ASSERT_EQ(textOf(PlayerHand::find(fill, "title")), translated("TID_CRYSTAL_FULL"));
    ASSERT_NE(fill, shop->tableView()->getCentreWidget()) << "the fill card is in the middle";
    EXPECT_EQ(textOf(PlayerHand::find(fill, "content")), screen::format("TID_SHOP_RES_CONTENT", {room}));
    ASSERT_TRUE(hand.tap(fill, 30));
    EXPECT_EQ(skyfort::test::playerResource("crystal"), crystal + room) << "the side card bought nothing";
    for (size_t i = 0; i < shop->shownResourceCount(); ++i) {
        EXPECT_NE(shop->shownResource(i)->name, kestrel::HashString("TID_CRYSTAL_FULL").id())
            << "a full store is offered its filling";
    }
}

}  // namespace
