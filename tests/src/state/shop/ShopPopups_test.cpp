// The energy popup and the travelling merchant: two small screens beside the shop
// that show what the scripts hand them and send the player's touches back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "src/app/AppGame.h"
#include "src/state/shop/GharryShopState.h"
#include "src/state/shop/PowState.h"
#include "tests/support/ScreenHarness.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace shoppopups {
namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::Rgb;
using testing::Contains;
using testing::ElementsAre;
using Kind = skyfort::test::FixtureWidget::Kind;

const Rgb kWhite{255, 255, 255};

// Turns a name into the numeric id by which the scripts and the merchant's screen refer to an
// item.
uint32_t key(const char* name) { return kestrel::HashString(name).id(); }

// The sheet of the energy animation: six frames of one flat picture.
void writeEnergySheet(skyfort::test::ScreenTest& test) {
    // 16 by 16 pixels of four bytes, all 255, which makes an opaque white picture.
    const std::vector<uint8_t> white(16 * 16 * 4, 255);
    test.writeBundle("datafiles/fireeffect/energy0.png", skyfort::embedded::encodePNG(16, 16, white));
    std::string frames;
    // Every frame cuts the same 8 by 8 corner out of the picture, so the frames differ by name
    // alone, from "0.png" up to kFrames - 1.
    for (int i = 0; i < PowState::kFrames; ++i) {
        frames += "<key>" + std::to_string(i) +
                  ".png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key>"
                  "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>";
    }
    // The metadata names the texture written above, which is how the sheet finds its picture.
    test.writeBundle(PowState::kEnergySheet,
                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
                         "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                         "<key>textureFileName</key><string>energy0.png</string></dict></dict></plist>");
}

// Runs the energy popup on a small layout of its own. The screen, the sheet and the texts are
// written before startScreens(), and the script answers are set before a test opens the state.
class PowStateTest : public skyfort::test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The base may have skipped or failed, and its return does not end this function.
        if (IsSkipped() || HasFatalFailure()) return;
        // The labels start as "-", so the texts that the tests read must have been put there by
        // the state.
        writeScreen("PowState.ejson", {{"text", Kind::Label, "", 568, 500, 0, 0, kWhite, "-"},
                                       {"energyIco", Kind::Image, "", 400, 320, 40, 40, {250, 200, 0}},
                                       {"energyBar_text", Kind::Label, "", 600, 320, 0, 0, kWhite, "-"},
                                       {"bt_sure", Kind::Button, "", 568, 120, 160, 60, {40, 160, 90}}});
        writeEnergySheet(*this);
        writeLanguage(skyfort::test::identityTexts(
            {{"TID_CONGRATULATIONS"}, {"TID_STRENGTH", "%d"}, {"TID_BTN_OK"}}));
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        record({"Energy.getEveryMax", "Buy.ReceviePow"});
        // This is the 30 that appears in "TID_STRENGTH 30" when the popup opens.
        answer("Energy.getEveryMax", "30");
        pow_ = dynamic_cast<PowState*>(app_->findState("PowState"));
        ASSERT_NE(pow_, nullptr);
    }

    // Collects the sprites among the direct children of the root. Sprites left over from an
    // earlier opening would be counted as well, which is what the test with two openings relies
    // on.
    std::vector<wren::Sprite*> sprites() const {
        std::vector<wren::Sprite*> out;
        for (wren::Node* node : pow_->root()->getChildren()) {
            if (auto* sprite = dynamic_cast<wren::Sprite*>(node)) out.push_back(sprite);
        }
        return out;
    }

    AppGame* app_ = nullptr;
    PowState* pow_ = nullptr;
};

// Opens the popup twice because the sprites are added to a root that outlives the opening. If
// closing or opening did not remove the old ones, the second pass would find twelve instead of
// six.
TEST_F(PowStateTest, ShowsTheEnergyAndSixSpritesEveryOpening) {
    for (int opening = 0; opening < 2; ++opening) {
        app_->openState("PowState", STATE_ACTION_NONE);
        ASSERT_TRUE(pow_->isActive());
        wren::ui::Widget* root = pow_->root();
        EXPECT_EQ(skyfort::test::widgetText(wren::ui::findWidgetByName(root, "energyBar_text")), "TID_STRENGTH 30");
        EXPECT_EQ(skyfort::test::widgetText(wren::ui::findWidgetByName(root, "text")), "TID_CONGRATULATIONS");
        EXPECT_EQ(skyfort::test::widgetText(wren::ui::findWidgetByName(root, "bt_sure")), "TID_BTN_OK");
        EXPECT_NE(wren::AnimationCache::getInstance()->getAnimation(PowState::kAnimationName), nullptr);
        const std::vector<wren::Sprite*> six = sprites();
        // Has to be fatal, since six[0] is read further down.
        ASSERT_EQ(six.size(), 6u) << "opening " << opening;
        for (wren::Sprite* sprite : six) {
            // All six sprites lie on top of each other at the place of the energy icon.
            EXPECT_EQ(sprite->getPosition(), pow_->energyIcon()->getPosition());
            EXPECT_FLOAT_EQ(sprite->getScale(), 2.0f);
        }
        step(3);
        EXPECT_NE(six[0]->getSpriteFrame(), nullptr) << "the animation plays";
        // Closing here makes the next pass a real opening and not a second call on an open state.
        pow_->closeState(STATE_ACTION_NONE);
    }
}

TEST_F(PowStateTest, TheButtonReceivesTheEnergyAndClosesAtOnce) {
    app_->openState("PowState", STATE_ACTION_NONE);
    ASSERT_TRUE(pow_->isActive());
    // Throws away the calls made while opening, so that the list below holds just what the tap
    // caused.
    calls();
    tap(wren::ui::findWidgetByName(pow_->root(), "bt_sure"));
    EXPECT_THAT(calls(), ElementsAre("Buy.ReceviePow()"));
    // There is no step between the tap and this check, so the state must close within the touch
    // itself.
    EXPECT_FALSE(pow_->isActive());
}

// ---- the travelling merchant ------------------------------------------------------------

class GharryShopTest : public skyfort::test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // "cost_icon" and "cost_num" exist under both "Button" and "btn_discount", which share one
        // place in the item. A lookup therefore has to start from the button that is meant.
        writeScreen("GharryShopState.ejson",
                    {{"cover", Kind::Panel, "", 0, 0, 1136, 640, {10, 10, 10}, "", true, 0.5f, 0.5f, true},
                     {"window_close", Kind::Button, "", 1000, 560, 60, 60, {200, 40, 40}},
                     {"title", Kind::Label, "", 568, 580, 0, 0, kWhite, "-"},
                     {"Image_44", Kind::Image, "", 200, 500, 40, 40, {250, 200, 0}},
                     {"label_fresh", Kind::Label, "", 300, 500, 0, 0, kWhite, "-"},
                     {"fresh_time", Kind::Label, "", 420, 500, 0, 0, kWhite, "-"},
                     {"btn_fresh", Kind::Button, "", 800, 500, 160, 50, {40, 160, 90}},
                     {"icon", Kind::Image, "btn_fresh", 30, 25, 20, 20, {0, 250, 0}},
                     {"cost", Kind::Label, "btn_fresh", 100, 25, 0, 0, kWhite, "-"},
                     {"list", Kind::List, "", 168, 60, 800, 400, {30, 30, 50}},
                     {"listItem", Kind::Panel, "", 0, 0, 800, 80, {80, 80, 120}},
                     {"res_icon", Kind::Image, "listItem", 40, 40, 40, 40, {250, 200, 0}},
                     {"res_name", Kind::Label, "listItem", 200, 40, 0, 0, kWhite, "-"},
                     {"res_num", Kind::Label, "listItem", 400, 40, 0, 0, kWhite, "-"},
                     {"Button", Kind::Button, "listItem", 650, 40, 160, 60, {40, 160, 90}},
                     {"cost_icon", Kind::Image, "Button", 30, 30, 20, 20, {0, 250, 0}},
                     {"cost_num", Kind::Label, "Button", 100, 30, 0, 0, kWhite, "-"},
                     {"btn_discount", Kind::Button, "listItem", 650, 40, 160, 60, {200, 160, 40}},
                     {"label", Kind::Label, "btn_discount", 80, 50, 0, 0, kWhite, "-"},
                     {"pre_cost_num", Kind::Label, "btn_discount", 40, 20, 0, 0, kWhite, "-"},
                     {"line", Kind::Image, "btn_discount", 40, 20, 5, 2, {255, 0, 0}},
                     {"cost_icon", Kind::Image, "btn_discount", 90, 20, 20, 20, {0, 250, 0}},
                     {"cost_num", Kind::Label, "btn_discount", 130, 20, 0, 0, kWhite, "-"}});
        writeLanguage(skyfort::test::identityTexts({{"TID_GHARRY_SHOP_TITLE"},
                                                    {"TID_GHARRY_SHOP_TIME"},
                                                    {"TID_GHARRY_SHOP_FRESH_FREE"},
                                                    {"TID_SHUAXIN", "%d"},
                                                    {"TID_BUY_DAY", "%d"},
                                                    {"TID_BUY_DAYS", "%d"},
                                                    {"TID_DISCOUNT"}}));
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        record({"GharryShopMgr.showGharryShop", "GharryShopMgr.getIcon", "GharryShopMgr.getText",
                "GharryShopMgr.fresh", "GharryShopMgr.buy", "GharryShopMgr.closeShop"});
        // Builds a name from the id, so item 99 is called "item99".
        answer("GharryShopMgr.getText", "function(id) return 'item' .. id end");
        // The scripts fill the list as the merchant's stock has it.
        answer("GharryShopMgr.showGharryShop",
               "function(v) v:onRecieveItem(" + std::to_string(key("shiled")) +
                   ", 1, 7, 0, false, 30) v:onRecieveItem(" + std::to_string(key("shiled")) +
                   ", 3, 7, 0, false, 60) v:onRecieveItem(99, 3, 7, 12345, true, 20) v:notifyShow() end");
        merchant_ = dynamic_cast<GharryShopState*>(app_->findState("GharryShopState"));
        ASSERT_NE(merchant_, nullptr);
        // Opening runs the showGharryShop answer above, which feeds three items into the list and
        // then reports that it is done. The list can be checked right afterwards.
        app_->openState("GharryShopState", STATE_ACTION_NONE);
        ASSERT_TRUE(merchant_->isActive());
        ASSERT_NE(merchant_->itemList(), nullptr);
        // Empties the log of the opening, so each test starts with its own calls.
        calls();
    }

    // The index is the item's place in the list, counted from 0, and the same number goes to the
    // scripts when it is bought.
    wren::ui::Widget* item(ssize_t index) const { return merchant_->itemList()->getItems().at(index); }
    // Searches below the given widget, which keeps names that occur more than once apart.
    static wren::ui::Widget* in(wren::ui::Widget* parent, const char* name) {
        return wren::ui::findWidgetByName(parent, name);
    }
    static std::string text(wren::ui::Widget* w) { return skyfort::test::widgetText(w); }

    AppGame* app_ = nullptr;
    GharryShopState* merchant_ = nullptr;
};

// The stock holds the shield id with 1 and with 3, and id 99 with 3. The shield amounts read as
// days, with separate texts for one and for several, while the same 3 on another item reads "x3".
// Item 99 is also the one sent as discounted, with 12345 as its old price and 20 as its new one.
TEST_F(GharryShopTest, ItemsSayDaysForShieldsAndCountsForTheRest) {
    ASSERT_EQ(merchant_->itemList()->getItems().size(), 3u);
    EXPECT_TRUE(merchant_->root()->isVisible());
    EXPECT_EQ(text(in(item(0), "res_num")), "TID_BUY_DAY 1");
    EXPECT_EQ(text(in(item(1), "res_num")), "TID_BUY_DAYS 3");
    EXPECT_EQ(text(in(item(2), "res_num")), "x3");
    EXPECT_EQ(text(in(item(2), "res_name")), "item99");
    EXPECT_TRUE(in(item(0), "Button")->isVisible());
    EXPECT_FALSE(in(item(0), "btn_discount")->isVisible());
    // The discount flag swaps the plain button for the one with two prices, so exactly one of them
    // is visible.
    wren::ui::Widget* discount = in(item(2), "btn_discount");
    EXPECT_TRUE(discount->isVisible());
    EXPECT_FALSE(in(item(2), "Button")->isVisible());
    EXPECT_EQ(text(in(discount, "pre_cost_num")), "12345");
    EXPECT_EQ(text(in(discount, "cost_num")), "20");
    // The layout gives the line a width of 5, so matching widths mean the state has stretched it
    // to the text.
    EXPECT_FLOAT_EQ(in(discount, "line")->getContentSize().width,
                    in(discount, "pre_cost_num")->getContentSize().width)
        << "the strike-through is as wide as the old price";
}

TEST_F(GharryShopTest, TheRefreshIsFreeOrCostsGems) {
    // A null time hides the time label, and a cost of 0 makes the refresh free.
    merchant_->updateFreshTime(nullptr, 0);
    wren::ui::Widget* fresh = wren::ui::findWidgetByName(merchant_->root(), "btn_fresh");
    EXPECT_EQ(text(fresh), "TID_GHARRY_SHOP_FRESH_FREE");
    EXPECT_FALSE(in(fresh, "cost")->isVisible());
    EXPECT_FALSE(wren::ui::findWidgetByName(merchant_->root(), "fresh_time")->isVisible());
    tap(fresh);
    // The argument tells the scripts which refresh was on offer: 0 for the free one here, 1 for
    // the paid one below.
    EXPECT_THAT(calls(), ElementsAre("GharryShopMgr.fresh(0)"));
    merchant_->updateFreshTime("01:02:03", 20);
    // The button's own title must be emptied once there is a cost, or the text of the free refresh
    // would stay beside the price.
    EXPECT_EQ(text(fresh), "");
    EXPECT_TRUE(in(fresh, "cost")->isVisible());
    EXPECT_EQ(text(in(fresh, "cost")), "TID_SHUAXIN 20");
    EXPECT_TRUE(in(fresh, "icon")->isVisible());
    EXPECT_EQ(text(wren::ui::findWidgetByName(merchant_->root(), "fresh_time")), "01:02:03");
    tap(fresh);
    EXPECT_THAT(calls(), ElementsAre("GharryShopMgr.fresh(1)"));
}

TEST_F(GharryShopTest, BuyingSendsTheItemsPlace) {
    // Lets the list put its items in place before one of them is tapped.
    merchant_->itemList()->refreshView();
    step();
    tap(in(item(1), "Button"));
    // Items 0 and 1 carry the same id, so it is the place in the list that tells the scripts which
    // one is bought.
    EXPECT_THAT(calls(), ElementsAre("GharryShopMgr.buy(1)"));
}

TEST_F(GharryShopTest, TheBackKeyClosesLikeTheCloseButton) {
    KeyBackController::instance()->back();
    EXPECT_THAT(calls(), ElementsAre("GharryShopMgr.closeShop()"));
    // The script call comes with the key itself, while the state is checked as closed after a
    // further step.
    step();
    EXPECT_FALSE(merchant_->isActive());
    // Calls after the close are ignored.
    merchant_->onRecieveItem(1, 1, 1, 0, false, 1);
    merchant_->clearList();
    // The late calls must neither fail nor bring the list back.
    EXPECT_EQ(merchant_->itemList(), nullptr);
    // The back key has closed the merchant, so it is opened again to try the other way out. Both
    // must make the same script call.
    app_->openState("GharryShopState", STATE_ACTION_NONE);
    ASSERT_TRUE(merchant_->isActive());
    calls();
    tap(wren::ui::findWidgetByName(merchant_->root(), "window_close"));
    EXPECT_THAT(calls(), ElementsAre("GharryShopMgr.closeShop()"));
}

}  // namespace
}  // namespace shoppopups
