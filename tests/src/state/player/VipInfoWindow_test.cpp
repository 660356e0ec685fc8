#include "src/state/player/VipInfoWindow.h"
#include "src/state/shop/ShopState.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "src/state/player/PlayerInfoState.h"
#include "tests/support/PlayerScreens.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"

namespace {

using skyfort::test::PlayerScreenTest;
using skyfort::test::vipFile;
using Piece = VipInfoWindow::Piece;

// The text is cut at its %d, and the piece holding the number carries the flag true. A percent
// sign close after the slot joins the number and ends the line: "Up %d %% now" has one character
// between them and gives "Up " and "7%". In "Up %d abc%" four characters lie between, so the
// number stays "5" and " abc%" follows as text.
TEST(VipLines, SplitAtTheNumber) {
    struct Case {
        const char* what;
        std::string text;
        // -1 means that the line has no number; the text then stays whole, even with a slot in it.
        int number;
        std::vector<Piece> expected;
    } cases[] = {
        {"a percent right after the number", "Attack +%d%%", 20, {{"Attack +"}, {"20%", true}}},
        {"a percent within three characters drops the rest", "Up %d %% now", 7, {{"Up "}, {"7%", true}}},
        {"words after the number", "Gain %d more", 2, {{"Gain "}, {"2", true}, {" more"}}},
        {"no number", "Free shields", -1, {{"Free shields"}}},
        {"no number keeps a slot as it stands", "Odd %d", -1, {{"Odd %d"}}},
        {"the number at the very end", "Speed %d", 3, {{"Speed "}, {"3", true}}},
        {"a number without a slot", "Plain", 4, {{"Plain"}}},
        {"a percent four characters on is text", "Up %d abc%", 5, {{"Up "}, {"5", true}, {" abc%"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VipInfoWindow::privilegeLinePieces(c.text, c.number), c.expected) << c.what;
    }
}

// The first slot takes 2000 and the second 3. Text after the second number is dropped, so
// "A%dB%dC" ends at "3", while a tip with one slot keeps its rest, as in " gems".
TEST(VipLines, TipShowsTwoNumbersAndNothingAfter) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Piece> expected;
    } cases[] = {
        {"three parts", "A%dB%dC", {{"A"}, {"2000", true}, {"B"}, {"3", true}}},
        {"one slot", "Buy %d gems", {{"Buy "}, {"2000", true}, {" gems"}}},
        {"no slot", "Buy now", {{"Buy now"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(VipInfoWindow::tipPieces(c.text, 2000, 3), c.expected) << c.what;
}

TEST(VipFile, LevelsInDocumentOrder) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<vip><privilege gems='100'><a content='X' num='3'/><b content='Y'/></privilege>"
        "<other/><privilege dollars='1.5' texture='t'/></vip>"));
    std::vector<VipInfoWindow::VipData> levels;
    std::vector<VipInfoWindow::VipSayInfo> lines;
    VipInfoWindow::readVipConfig(document, levels, lines);
    ASSERT_EQ(levels.size(), 3u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(levels[0].gems, 100);
    // The first level has no dollars attribute, so the default of 4.99 stands.
    EXPECT_FLOAT_EQ(levels[0].dollars, 4.99f);
    // One number per child of the level, in order: the first has num 3, the second has none and
    // gets -1, the value privilegeLinePieces takes as "no number".
    EXPECT_EQ(lines[0].numbers, (std::vector<int32_t>{3, -1}));
    // Any element after the first level is the next one, with the defaults.
    EXPECT_EQ(levels[1].gems, 0);
    EXPECT_FLOAT_EQ(levels[2].dollars, 1.5f);
    EXPECT_EQ(levels[2].texture, "t");
}

class VipWindowTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        // A skip or fatal failure in the base only ends the base's SetUp, so it has to be checked
        // here before any screen is started.
        if (IsSkipped() || HasFatalFailure()) return;
        startScreens();
        record({"VIP.getVIPInfo", "DataConfig.getMaxVipLv", "UserAccout.userId",
                "FightAndArmNum.getFightAndArmNum"});
        answer("DataConfig.getMaxVipLv", "5");
        // This puts one listener at the bottom of the back-key stack. The tests count on it: size
        // 1 means that the popups are gone, size 3 that the profile and the VIP window lie above
        // it.
        pushHomeBottom();
        profile_ = openPopup<PlayerInfoState>("PlayerInfoState");
        ASSERT_NE(profile_, nullptr);
        ASSERT_TRUE(profile_->isActive());
        window_ = profile_->vipWindow();
        ASSERT_NE(window_, nullptr);
        page_ = find(profile_->root(), "VipPage");
        // Reading the record empties it, so the calls made while the profile opened stay out of a
        // test's own comparison.
        calls();
    }
    // Through the profile's VIP button, then the scripts' answer.
    void openFromProfile(int level, int points) {
        tap(find(profile_->root(), "Image_Vip_Lv"));
        // The recorded VIP.getVIPInfo sends no answer by itself. This event carries the level and
        // the points in its place, and the window sees it once the events are drained.
        post(VipInfoWindow::kLoadVipInfoEvent, level, points);
        drainEvents();
    }
    wren::ui::Widget* inLoading(const char* name) { return page_->getChildWidgetByName("bg_loading")->getChildWidgetByName(name); }
    wren::ui::Widget* tab(int level) {
        return find(page_, ("bt_layer_vip_" + std::to_string(level)).c_str())->getChildWidgetByName("bt_vip");
    }
    size_t privilegeLines() {
        return static_cast<wren::ui::ListView*>(find(page_, "List_Vip_Privilege"))->getItems().size();
    }

    PlayerInfoState* profile_ = nullptr;
    VipInfoWindow* window_ = nullptr;
    wren::ui::Widget* page_ = nullptr;
};

// The bar is points over threshold: 100 of 500 gives 20 percent, 250 of 500 gives 50. It is full
// at the top level, though the text reads 5000/10000, and also when the threshold shown is 0. Page
// and tab are checked separately because they can differ: level 4 with 20000 points shows page 4
// but marks tab 5.
TEST_F(VipWindowTest, ProgressPageAndTabFollowTheAnswer) {
    struct Case {
        const char* what;
        int level, points;
        std::string num;
        float bar;
        std::string next;
        int page;
        size_t lines;
    } cases[] = {
        {"level 0 with 100 points", 0, 100, "100/500", 20.0f, "TID_VIP 1", 1, 2},
        {"level 1 on its way", 1, 250, "250/500", 50.0f, "TID_VIP 2", 2, 1},
        {"the top level", 5, 5000, "5000/10000", 100.0f, "TID_VIP 5", 5, 0},
        {"above every threshold", 4, 20000, "20000/0", 100.0f, "TID_VIP 4", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openFromProfile(c.level, c.points);
        // The comparison is exact, so it also shows that the back key at the end of the previous
        // round called none of the recorded functions.
        EXPECT_EQ(calls(), (std::vector<std::string>{"VIP.getVIPInfo()", "DataConfig.getMaxVipLv()"}));
        EXPECT_TRUE(page_->isVisible());
        EXPECT_EQ(textOf(inLoading("num")), c.num);
        EXPECT_EQ(textOf(inLoading("vip_cur")), "TID_VIP " + std::to_string(c.level));
        EXPECT_EQ(textOf(inLoading("vip_next")), c.next);
        EXPECT_FLOAT_EQ(static_cast<wren::ui::LoadingBar*>(inLoading("loading"))->getPercent(), c.bar);
        EXPECT_EQ(textOf(find(page_, "tip")), "TID_VIP_PRIVILEGE " + std::to_string(c.page));
        EXPECT_EQ(privilegeLines(), c.lines);
        ASSERT_NE(window_->selectedTab(), nullptr);
        EXPECT_EQ(window_->selectedTab()->getTag(), c.level == 5 ? 5 : c.level + 1);
        EXPECT_FALSE(window_->selectedTab()->isVisible());
        EXPECT_TRUE(window_->selectedTab()->getWidgetParent()->getChildWidgetByName("image_press")->isVisible());
        // Back to the profile: the tab stays marked, the list goes.
        KeyBackController::instance()->back();
        EXPECT_FALSE(page_->isVisible());
        EXPECT_EQ(privilegeLines(), 0u);
    }
}

TEST_F(VipWindowTest, TabsSwitchPagesAndTheSelectedOneDoesNothing) {
    openFromProfile(0, 100);
    wren::ui::Widget* first = tab(1);
    ASSERT_EQ(window_->selectedTab(), first);
    tap(tab(2));
    EXPECT_EQ(window_->selectedTab(), tab(2));
    EXPECT_EQ(textOf(find(page_, "tip")), "TID_VIP_PRIVILEGE 2");
    EXPECT_EQ(privilegeLines(), 1u);
    // Selecting another tab must show the earlier one again, otherwise it could not be tapped to
    // go back.
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(tab(2)->isVisible());
    tap(tab(1));
    EXPECT_EQ(window_->selectedTab(), tab(1));
    // The selected tab stands hidden behind its pressed image; shown, a touch on it
    // changes nothing.
    tab(1)->setVisible(true);
    tap(tab(1));
    EXPECT_EQ(window_->selectedTab(), tab(1));
    EXPECT_TRUE(tab(2)->isVisible());
    EXPECT_EQ(textOf(find(page_, "tip")), "TID_VIP_PRIVILEGE 1");
    EXPECT_EQ(privilegeLines(), 2u);
}

TEST_F(VipWindowTest, ReturnAfterADirectOpeningClosesTheProfileToo) {
    // Counted while the profile from SetUp is still open, so its listener is included. At the end
    // the profile is closed, which is why one less is expected.
    const size_t listenersBefore = userListeners();
    // The profile shown on its own earlier is closed first, as the home screen has it.
    AppGame::instance()->closeState(profile_);
    step(20);
    ASSERT_FALSE(profile_->isActive());
    ASSERT_EQ(backStack().size(), 1u);
    calls();
    PlayerInfoState::openVipView();
    ASSERT_TRUE(profile_->isActive());
    VipInfoWindow* window = profile_->vipWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->openedDirectly());
    // The profile asks; the VIP window does not ask again.
    EXPECT_EQ(calls(), (std::vector<std::string>{"UserAccout.userId()", "FightAndArmNum.getFightAndArmNum(0)",
                                                  "VIP.getVIPInfo()"}));
    post(VipInfoWindow::kLoadVipInfoEvent, 0, 100);
    drainEvents();
    page_ = find(profile_->root(), "VipPage");
    EXPECT_TRUE(page_->isVisible());
    // The profile's own pages stay hidden: its listener is off.
    EXPECT_FALSE(find(profile_->root(), "InfoPage")->isVisible());
    // The bottom listener, the profile and the VIP window. Opened directly, the window takes the
    // profile along on return, so one tap brings the stack from 3 to 1.
    EXPECT_EQ(backStack().size(), 3u);
    tap(find(page_, "VipReturn"));
    EXPECT_EQ(backStack().size(), 1u);
    step(20);
    EXPECT_FALSE(profile_->isActive());
    EXPECT_EQ(userListeners(), listenersBefore - 1);
}

TEST_F(VipWindowTest, RechargeClosesThePopupsAndOpensTheGemShop) {
    openFromProfile(0, 100);
    ASSERT_EQ(backStack().size(), 3u);
    tap(find(page_, "recharge"));
    // The popups left the back-key stack; the gem shop is on it now.
    auto* shop = dynamic_cast<ShopState*>(AppGame::instance()->findState("ShopState"));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isActive());
    EXPECT_EQ(shop->itemType(), ShopState::ITEM_GEMS);
    // The bottom listener and the shop: both popups are off the stack at once, although the
    // profile is checked as inactive only after the frames below.
    EXPECT_EQ(backStack().size(), 2u);
    EXPECT_EQ(backStack().back(), static_cast<KeyBackListener*>(shop));
    step(20);
    EXPECT_FALSE(profile_->isActive());
}

// Unlike the back key, which returns to the profile, the cancel button also closes the profile the
// window was opened from.
TEST_F(VipWindowTest, CancelClosesEveryPopup) {
    openFromProfile(1, 100);
    tap(find(page_, "VipCancelButton"));
    EXPECT_EQ(backStack().size(), 1u);
    step(20);
    EXPECT_FALSE(profile_->isActive());
}

TEST_F(VipWindowTest, AnUnreadableFileLeavesTheWindowUnwired) {
    for (const char* bytes : {"", "<vip><privilege", "not xml at all"}) {
        SCOPED_TRACE(bytes);
        // A separate window on the same page, so the profile's own window keeps its levels. It is
        // given up with release(), not deleted. The three texts are an empty file, one cut off
        // inside a tag and one without markup.
        auto* window = new VipInfoWindow(page_);
        writeBundle("broken/vip.xml", bytes);
        EXPECT_FALSE(window->loadVipConfig("broken/vip.xml"));
        EXPECT_TRUE(window->levels().empty());
        window->release();
    }
    // A missing file too.
    auto* window = new VipInfoWindow(page_);
    EXPECT_FALSE(window->loadVipConfig("datafiles/vip/none.xml"));
    window->release();
}

}  // namespace
