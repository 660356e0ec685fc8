// A new sample player's first start, played in this process as a person would: the
// boot ends on the camp choice, the chosen camp's base opens after the confirmation,
// and the next start of the same player goes straight to the home base, whose buttons
// open the small screens.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/data/DataKeys.h"
#include "src/data/Race.h"
#include "src/state/player/RegisterState.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/GameWorld.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"

namespace {

using skyfort::test::SampleGame;

// The engine layer keeps the writable folder it first saw: every start here uses the
// test program's own, emptied for each new player.
class FirstStartFlow : public wren::test::GLTest {
protected:
    void TearDown() override { kestrel::test::TestFolders::get().clear(); }

    static void tapWidget(SampleGame& game, const wren::ui::Widget* widget) { game.tapWidget(widget); }

    static void frames(SampleGame& game, int count) {
        for (int i = 0; i < count; ++i) game.frame();
    }

    static size_t townHalls() {
        const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
        const BuildingCenter::TypeList* halls = buildings ? buildings->buildingsOfType(DataKeys::TownHall) : nullptr;
        return halls ? halls->size() : 0;
    }
};

// The first start stops on the camp choice with no base loaded; the player reads the
// preface, picks a side, joins and confirms: the base of that camp opens. Started again
// with the same writable folder, the game remembers the camp and opens the home base.
TEST_F(FirstStartFlow, TheCampChoiceThenTheChosenCampsBaseAndNoChoiceNextTime) {
    struct Case {
        const char* side;  // the touch area the player taps
        int32_t camp;
    };
    for (const Case& row : {Case{"touchLayerMand", MANKIND}, Case{"touchLayerOrc", ORC}}) {
        SCOPED_TRACE(row.side);
        kestrel::test::TestFolders::get().clear();
        const std::string folder = kestrel::test::TestFolders::get().writable();
        {
            SampleGame game(folder);
            ASSERT_TRUE(game.started) << "the sample game did not start";
            ASSERT_TRUE(game.reachBoot());
            ASSERT_TRUE(game.isCurrent("RegisterState")) << "a new player is not asked for a camp";
            EXPECT_FALSE(game.isCurrent("HomeState"));
            EXPECT_EQ(townHalls(), 0u) << "a base was loaded before the camp was chosen";

            auto* camp = dynamic_cast<RegisterState*>(game.app->findState("RegisterState"));
            ASSERT_NE(camp, nullptr);
            wren::ui::Widget* preface = wren::ui::findWidgetByName(camp->root(), "preface");
            ASSERT_NE(preface, nullptr);
            // Three taps show the preface's lines at once, the fourth ends it.
            for (int i = 0; i < 4; ++i) tapWidget(game, preface);
            frames(game, 160);
            ASSERT_FALSE(preface->isVisible()) << "the preface stays";
            wren::ui::Widget* side = wren::ui::findWidgetByName(camp->root(), row.side);
            ASSERT_NE(side, nullptr);
            tapWidget(game, side);
            // The join button shows a second after the choice.
            frames(game, 75);
            wren::ui::Widget* join = wren::ui::findWidgetByName(camp->root(), "JoinButton");
            ASSERT_TRUE(join && join->isVisible()) << "no join button";
            tapWidget(game, join);
            frames(game, 30);
            XMessageBox* box = XMessageBox::instance();
            ASSERT_TRUE(box && box->root()) << "no confirmation";
            wren::ui::Widget* ok = wren::ui::findWidgetByName(box->root(), "btn_ok");
            ASSERT_NE(ok, nullptr);
            tapWidget(game, ok);
            frames(game, 30);

            EXPECT_TRUE(game.isCurrent("HomeState")) << "the confirmed camp does not open the home base";
            EXPECT_EQ(townHalls(), 1u);
            EXPECT_EQ(GameWorld::instance().race(), row.camp);
        }
        {
            SampleGame again(folder);
            ASSERT_TRUE(again.started);
            ASSERT_TRUE(again.reachBoot());
            EXPECT_TRUE(again.isCurrent("HomeState")) << "a returning player is asked for a camp again; at "
                                                       << (again.app->getScene()->currentState()
                                                               ? again.app->getScene()->currentState()->name().c_str()
                                                               : "none");
            EXPECT_EQ(GameWorld::instance().race(), row.camp);
        }
    }
}

// The home's buttons open the small screens over the sample base, each closed by its
// own button: daily tasks, login reward, the notice board, and through the knapsack the
// settings, whose help button opens the help.
TEST_F(FirstStartFlow, TheHomeButtonsOpenTheSmallScreens) {
    kestrel::test::TestFolders::get().clear();
    SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    game.watch();  // the popups' covers are read
    ASSERT_NE(game.reachHome(), nullptr) << "no home screen";
    const auto root = [&game](const char* state) {
        BaseAppState* screen = game.app->findState(state);
        return screen && screen->isActive() ? screen->root() : nullptr;
    };
    const auto tapIn = [&game](wren::ui::Layout* layout, const char* name) {
        wren::ui::Widget* widget = layout ? wren::ui::findWidgetByName(layout, name) : nullptr;
        if (widget) game.tapWidget(widget);
        frames(game, 40);
        return widget != nullptr;
    };
    // The first entry's notice board stands clear of the home's world map button (the
    // flag), shop and menu, which the player looks for first.
    const auto bounds = [](wren::ui::Layout* layout, const char* name) {
        wren::ui::Widget* widget = layout ? wren::ui::findWidgetByName(layout, name) : nullptr;
        if (!widget) return wren::Rect();
        const wren::Size size = widget->getContentSize();
        const wren::Vec2 low = widget->convertToWorldSpace(wren::Vec2(0, 0));
        const wren::Vec2 high = widget->convertToWorldSpace(wren::Vec2(size.width, size.height));
        return wren::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    };
    const wren::Rect notice = bounds(root("GameActivityNoticeState"), "window");
    ASSERT_GT(notice.size.width, 0.0f) << "no notice board on the first entry";
    for (const char* button : {"BtnGoManor", "btn_shop", "knapsack"}) {
        const wren::Rect covered = bounds(root("HomeState"), button);
        ASSERT_GT(covered.size.width, 0.0f) << button;
        EXPECT_FALSE(notice.intersectsRect(covered)) << "the notice board covers " << button;
    }
    // The notice board and the login reward, closed by the player.
    ASSERT_TRUE(tapIn(root("GameActivityNoticeState"), "Button_6"));
    ASSERT_TRUE(tapIn(root("GameActivityState"), "close"));

    struct Row {
        const char* menu;    // opened first on the home screen, or null
        const char* button;  // on the home screen
        const char* screen;  // the screen it opens
        const char* close;   // that screen's button that closes it
    };
    const Row rows[] = {
        {nullptr, "Button_DailyTask", "DailyTaskState", "exit"},
        {nullptr, "btn_Login_reward", "GameActivityState", "close"},
        {nullptr, "btn_Limit_privilege", "GameActivityNoticeState", "Button_6"},
        {"knapsack", "btn_set", "GameSet", "Button_Exit"},
    };
    // The pixels of a column of points down the left edge, left of the popups' windows.
    const auto leftEdge = [this, &game]() {
        std::vector<wren::test::Color> out;
        wren::GLView* view = game.director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        for (float y = 60; y <= 560; y += 25) {
            for (float x : {12.0f, 40.0f, 68.0f}) {
                out.push_back(rgbaAt(int(x * view->getScaleX() + port.origin.x),
                                     int(y * view->getScaleY() + port.origin.y)));
            }
        }
        return out;
    };
    const auto brightness = [](const std::vector<wren::test::Color>& pixels) {
        long sum = 0;
        for (const wren::test::Color& c : pixels) sum += c.r + c.g + c.b;
        return sum;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        if (row.menu) {
            ASSERT_TRUE(tapIn(root("HomeState"), row.menu));
        }
        const std::vector<wren::test::Color> home = leftEdge();
        ASSERT_TRUE(tapIn(root("HomeState"), row.button)) << "no such button on the home screen";
        ASSERT_NE(root(row.screen), nullptr) << row.screen << " did not open";
        // The daily tasks and the login reward dim the base and leave it in view.
        const std::string opened = row.screen;
        if (opened == "DailyTaskState" || opened == "GameActivityState") {
            const std::vector<wren::test::Color> under = leftEdge();
            size_t differing = 0;
            for (const wren::test::Color& c : under) {
                if (c.r != under.front().r || c.g != under.front().g || c.b != under.front().b) ++differing;
            }
            EXPECT_GT(differing, under.size() / 4) << "the base does not show through the cover";
            EXPECT_LT(brightness(under), brightness(home)) << "the cover does not dim the base";
        }
        if (std::string(row.screen) == "GameSet") {
            ASSERT_TRUE(tapIn(root("GameSet"), "Button_Help"));
            ASSERT_NE(root("GameHelp"), nullptr) << "the settings' help button opens no help";
            ASSERT_TRUE(tapIn(root("GameHelp"), "Button_Exit"));
            EXPECT_EQ(root("GameHelp"), nullptr);
            continue;
        }
        ASSERT_TRUE(tapIn(root(row.screen), row.close));
        EXPECT_EQ(root(row.screen), nullptr) << row.screen << " stays open";
    }
    EXPECT_TRUE(game.isCurrent("HomeState"));
}

}  // namespace
