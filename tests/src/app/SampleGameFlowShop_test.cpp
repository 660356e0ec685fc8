// The shop and the travelling merchant in the game's own flow on the sample data: the
// home's shop button opens the shop over the base, its close button brings the base
// back; the merchant's touch (user event 64) opens the merchant with the sample
// scripts' goods.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "src/app/AppGame.h"
#include "src/state/home/HomeState.h"
#include "src/state/shop/GharryShopState.h"
#include "src/state/shop/ShopState.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// Opens the shop and the merchant from the home screen and checks what they show, in one test by
// widgets and data, in the other by pixels read back from the building cards. Both begin by
// reaching the home and closing its two popups, then press buttons with touches fed into the GL
// view. The game moves only by the frames run here, so a screen is checked after some have passed.
// Helpers that assert must return void, which is why the home screen comes back through a
// reference.
class SampleGameFlowShop : public skyfort::test::SampleGameFlowTest {
protected:

    static void tap(skyfort::test::SampleGame& game, const wren::ui::Widget* widget) {
        ASSERT_NE(widget, nullptr);
        const wren::Size size = widget->getContentSize();
        const wren::Vec2 design = widget->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
        wren::GLView* view = game.director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        const float x = design.x * view->getScaleX() + port.origin.x;
        // Touches count y from the top and the design from the bottom, hence the flip: in a frame
        // 640 high, with scale 1 and no offset, design y 100 becomes 540.
        const float y = view->getFrameSize().height - (design.y * view->getScaleY() + port.origin.y);
        // Begin and end carry the same id so that they form one touch, and the frame between them
        // lets the press be handled before the release.
        const intptr_t finger = 1;
        view->handleTouchesBegin(1, &finger, &x, &y);
        game.frame();
        view->handleTouchesEnd(1, &finger, &x, &y);
        game.frame();
    }
    static void frames(skyfort::test::SampleGame& game, int n) {
        for (int i = 0; i < n; ++i) game.frame();
    }
    // The popups of the home's first entry, closed as the player closes them.
    static void closePopup(skyfort::test::SampleGame& game, const char* name, const char* button) {
        BaseAppState* screen = game.app->findState(name);
        ASSERT_TRUE(screen && screen->isActive()) << name;
        // If the button is missing, the assertion inside tap() leaves only that helper. The screen
        // then stays open and the last check here fails as well.
        tap(game, wren::ui::findWidgetByName(screen->root(), button));
        frames(game, 30);
        ASSERT_FALSE(screen->isActive()) << name;
    }
    // The home screen, its first entry's popups closed.
    static void reachQuietHome(skyfort::test::SampleGame& game, HomeState*& home) {
        ASSERT_TRUE(game.started) << "the sample game did not start";
        home = game.reachHome();
        ASSERT_NE(home, nullptr) << "no home screen";
        ASSERT_NO_FATAL_FAILURE(closePopup(game, "GameActivityNoticeState", "Button_6"));
        ASSERT_NO_FATAL_FAILURE(closePopup(game, "GameActivityState", "close"));
    }
};

TEST_F(SampleGameFlowShop, TheHomesShopButtonAndTheMerchantReachTheirScreens) {
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    HomeState* home = nullptr;
    ASSERT_NO_FATAL_FAILURE(reachQuietHome(game, home));

    auto* shop = dynamic_cast<ShopState*>(game.app->findState("ShopState"));
    ASSERT_NE(shop, nullptr);
    // The shop brings its own pictures and, in the sample's language, its words.
    wren::SpriteFrameCache* pictures = wren::SpriteFrameCache::getInstance();
    // The sheet's frames are dropped and the null lookup confirms it, so the picture found once
    // the shop is open must have been loaded by the opening.
    pictures->removeSpriteFramesFromFile(ShopState::kSheet);
    ASSERT_EQ(pictures->getSpriteFrameByName("shop_green.png"), nullptr);
    tap(game, wren::ui::findWidgetByName(home->root(), "btn_shop"));
    frames(game, 5);
    ASSERT_TRUE(shop->isActive()) << "the shop button opened no shop";
    EXPECT_NE(pictures->getSpriteFrameByName("shop_green.png"), nullptr);
    const std::string title = kestrel::Kestrel::text(kestrel::HashString("TID_HOME_MENU_SHOP"));
    // An empty title would equal an empty caption, so the text is first shown to exist.
    EXPECT_FALSE(title.empty());
    auto* caption = dynamic_cast<wren::ui::Text*>(shop->find("Label_Shop_title"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), title);
    EXPECT_EQ(shop->itemType(), ShopState::ITEM_GEMS);
    EXPECT_EQ(shop->catalogue().groups.size(), 2u) << "the sample catalogue";
    tap(game, shop->find("closebutton_tag8"));
    frames(game, 5);
    EXPECT_FALSE(shop->isActive());
    EXPECT_TRUE(home->isActive());

    auto* merchant = dynamic_cast<GharryShopState*>(game.app->findState("GharryShopState"));
    ASSERT_NE(merchant, nullptr);
    // As the scripts post it when the player touches the merchant.
    kestrel::XEvent touched;
    touched.m_type = kestrel::EVT_USER;
    touched.m_data.m_user = {HomeState::kEventMerchant, 0, 0, 0};
    // This only hands the event over; the frames that follow deliver it, and the merchant's state
    // is read after them.
    ASSERT_TRUE(kestrel::Kestrel::insertEvent(touched));
    frames(game, 3);
    ASSERT_TRUE(merchant->isActive()) << "the merchant did not open";
    ASSERT_NE(merchant->itemList(), nullptr);
    EXPECT_TRUE(merchant->root()->isVisible()) << "the scripts show it";
    EXPECT_EQ(merchant->itemList()->getItems().size(), 3u) << "the sample goods";
    tap(game, wren::ui::findWidgetByName(merchant->root(), "window_close"));
    frames(game, 5);
    EXPECT_FALSE(merchant->isActive());
}

// The building pages show each building as the base draws it: a card's picture holds
// the building's body, not the card's bare ground.
TEST_F(SampleGameFlowShop, TheBuildingPagesShowTheBuildings) {
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    game.watch();  // the cards' pixels are read
    HomeState* home = nullptr;
    ASSERT_NO_FATAL_FAILURE(reachQuietHome(game, home));
    auto* shop = dynamic_cast<ShopState*>(game.app->findState("ShopState"));
    ASSERT_NE(shop, nullptr);
    tap(game, wren::ui::findWidgetByName(home->root(), "btn_shop"));
    frames(game, 5);
    ASSERT_TRUE(shop->isActive());
    for (const int32_t page : {ShopState::ITEM_BUILDING_RES, ShopState::ITEM_BUILDING_DEFENSES}) {
        SCOPED_TRACE(page);
        shop->switchItemType(page);
        frames(game, 30);
        std::vector<wren::Node*> pictures;
        // Walks the tree depth first and turns back at a hidden node, so pictures under a hidden
        // parent are not counted. It is a std::function because the lambda calls itself by name.
        const std::function<void(wren::Node*)> collect = [&](wren::Node* node) {
            if (!node || !node->isVisible()) return;
            if (node->getName() == "texture") pictures.push_back(node);
            for (wren::Node* child : node->getChildren()) collect(child);
        };
        collect(shop->root());
        // Without this check a page with no cards would pass the resource comparison below as 0 of
        // 0.
        ASSERT_FALSE(pictures.empty()) << "no building cards";
        wren::GLView* view = game.director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        // Here u and v are fractions of the node's size from its lower left corner. Pixels are
        // read with y counted from the bottom, as in the design, so nothing is flipped as it is in
        // tap().
        const auto pixel = [&](const wren::Node* node, float u, float v) {
            const wren::Size size = node->getContentSize();
            const wren::Vec2 at = node->convertToWorldSpace(wren::Vec2(size.width * u, size.height * v));
            return rgbaAt(int(at.x * view->getScaleX() + port.origin.x), int(at.y * view->getScaleY() + port.origin.y));
        };
        int shown = 0;
        for (const wren::Node* picture : pictures) {
            // The side point lies 5 percent in from the left edge at middle height: for a picture
            // 200 wide, 10 against 100 at the centre.
            const wren::test::Color middle = pixel(picture, 0.5f, 0.5f), side = pixel(picture, 0.05f, 0.5f);
            // The differences of the three channels are added and must exceed 30: (120, 100, 80)
            // against (110, 90, 70) gives exactly 30 and counts as blank, while a red of 121 gives
            // 31 and counts as shown.
            if (std::abs(middle.r - side.r) + std::abs(middle.g - side.g) + std::abs(middle.b - side.b) > 30) ++shown;
        }
        // The cannon has no body in the sample yet: its card alone may stay bare.
        if (page == ShopState::ITEM_BUILDING_RES) {
            EXPECT_EQ(size_t(shown), pictures.size()) << "a building picture is blank";
        } else {
            EXPECT_GE(shown, 1) << "every building picture is blank, of " << pictures.size();
        }
    }
    tap(game, shop->find("closebutton_tag8"));
    frames(game, 5);
    EXPECT_FALSE(shop->isActive());
}

}  // namespace
