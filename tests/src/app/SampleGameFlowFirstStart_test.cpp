// A new sample player's first start, played in this process as a person would: the
// boot ends on the camp choice, the chosen camp's base opens after the confirmation,
// and the next start of the same player goes straight to the home base.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "src/data/DataKeys.h"
#include "src/data/Race.h"
#include "src/state/RegisterState.h"
#include "src/state/XMessageBox.h"
#include "src/world/BuildingCenter.h"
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

    // A finger down and up on the widget's centre, through the view as the platform
    // hands touches over: frame pixels, origin top left.
    static void tapWidget(SampleGame& game, const wren::ui::Widget* widget) {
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

}  // namespace
