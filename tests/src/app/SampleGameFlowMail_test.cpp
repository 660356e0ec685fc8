// The mail box in the game's own flow on the sample data: the home's mail button opens
// it on the battle reports, the sample's counts show on the other tabs, and a tap on the
// first report opens its detail below it; read back from the drawn frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "src/state/home/HomeState.h"
#include "src/state/social/MailState.h"
#include "src/ui/ScreenWidgets.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using MailColour = wren::test::Color;

// The sample's colours (scripts/mail_sample.cpp).
constexpr MailColour kMailTabClicked{150, 100, 20, 255};
constexpr MailColour kMailBadge{220, 40, 40, 255};
constexpr MailColour kMailDetail{40, 110, 70, 255};

bool mailNear(MailColour got, MailColour want, int tolerance = 4) {
    const auto close = [tolerance](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    return close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b);
}

class SampleGameFlowMail : public skyfort::test::SampleGameFlowTest {
protected:

    // A finger down and up on the widget's middle, through the view.
    static void tap(skyfort::test::SampleGame& game, const wren::ui::Widget* widget) {
        const wren::Size size = widget->getContentSize();
        const wren::Vec2 design = widget->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
        wren::GLView* view = game.director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        const float x = design.x * view->getScaleX() + port.origin.x;
        const float y = view->getFrameSize().height - (design.y * view->getScaleY() + port.origin.y);
        const intptr_t finger = 1;
        view->handleTouchesBegin(1, &finger, &x, &y);
        game.frame();
        view->handleTouchesEnd(1, &finger, &x, &y);
        game.frame();
    }
    MailColour at(const wren::ui::Widget* widget, float dx, float dy) {
        const wren::Vec2 p = widget->convertToWorldSpace(wren::Vec2(dx, dy));
        return rgbaAt(int(p.x), int(p.y));
    }
};

TEST_F(SampleGameFlowMail, TheMailButtonOpensTheBoxAndAReportOpensItsDetail) {
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    game.watch();  // its pixels are read
    HomeState* home = game.reachHome();
    ASSERT_NE(home, nullptr) << "no home screen";
    // The home's first entry opens the notice board and the login reward over it.
    for (const char* name : {"GameActivityNoticeState", "GameActivityState"}) {
        if (BaseAppState* screen = game.app->findState(name); screen && screen->isActive()) game.app->closeState(screen);
        for (int i = 0; i < 30; ++i) game.frame();
    }

    wren::ui::Widget* button = wren::ui::findWidgetByName(home->root(), "mailButton");
    ASSERT_NE(button, nullptr) << "the home screen has no mail button";
    tap(game, button);
    auto* mail = dynamic_cast<MailState*>(game.app->findState("MailState"));
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(mail->isActive()) << "the mail button opens the mail box";
    for (int i = 0; i < 60; ++i) game.frame();

    wren::ui::ListView* list = mail->list(MailState::kBattleTab);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible()) << "the battle reports arrived";
    ASSERT_EQ(list->getItems().size(), 4u) << "the first page of the sample's six reports";
    EXPECT_EQ(list->getTag(), 1) << "a second page waits";
    tap(game, list->getItem(0));
    for (int i = 0; i < 10; ++i) game.frame();
    ASSERT_EQ(list->getItems().size(), 5u);
    wren::ui::Widget* detail = list->getItem(1);
    EXPECT_EQ(detail->getTag(), MailState::kDetailTag);
    EXPECT_EQ(widgetText(screen::find(screen::find(detail, "bg_info"), "name")), "Kestra");

    // The drawn frame: the battle tab's selected image, the defence tab's badge, the
    // detail below the first header.
    wren::ui::Widget* root = mail->root();
    wren::ui::Widget* selected = screen::find(screen::find(root, "bt_layer_battle"), "image_click");
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(mailNear(at(selected, 20, 10), kMailTabClicked)) << at(selected, 20, 10);
    wren::ui::Widget* badge = screen::find(root, "defense_new");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_TRUE(mailNear(at(badge, 4, 4), kMailBadge)) << at(badge, 4, 4);
    EXPECT_TRUE(mailNear(at(detail, 4, 4), kMailDetail)) << at(detail, 4, 4);
}

}  // namespace
