// The world map in the game's own flow on the sample data, played in this process as a
// person would: the home base's world-map button, a town tapped on the map, its dialog
// beside it, and home again; or its attack, through the curtain onto the battle
// preparation over the opponent.
#include <gtest/gtest.h>

#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/state/battle/EmbattleState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/home/HomeState.h"
#include "src/ui/ScreenWidgets.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// The sample's enemy big town (datafiles/script/sample/worldmap.lua), in scene units.
const kestrel::Vector2F kEnemyTown(-6.0f, 3.0f);

class SampleGameFlowWorldMap : public skyfort::test::SampleGameFlowTest {
protected:

    // A finger down and up at a point of the design (y up), through the view.
    static void tap(skyfort::test::SampleGame& game, wren::Vec2 design) {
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
    static wren::Vec2 centreOf(const wren::ui::Widget* widget) {
        const wren::Size size = widget->getContentSize();
        return widget->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
    }
    // Frames until the widget takes touches; false after `limit` frames.
    static bool touchable(skyfort::test::SampleGame& game, const wren::ui::Widget* widget, int limit = 120) {
        for (int i = 0; i < limit && !widget->isTouchEnabled(); ++i) game.frame();
        return widget->isTouchEnabled();
    }
    static void closeScreen(skyfort::test::SampleGame& game, const char* name, const char* button) {
        BaseAppState* screen = game.app->findState(name);
        ASSERT_TRUE(screen && screen->isActive()) << name << " is not open";
        wren::ui::Widget* widget = wren::ui::findWidgetByName(screen->root(), button);
        ASSERT_NE(widget, nullptr) << name << " has no " << button;
        tap(game, centreOf(widget));
        for (int i = 0; i < 30; ++i) game.frame();
        EXPECT_FALSE(screen->isActive()) << name << " stays open";
    }
};

TEST_F(SampleGameFlowWorldMap, TheMapsTownDialogThenHomeAgain) {
    ASSERT_TRUE(kestrel::test::TestFolders::get().writeWritable(".settings", "<lan value=\"0\"/>"));
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    HomeState* home = game.reachHome();
    ASSERT_NE(home, nullptr) << "no home screen";
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityNoticeState", "Button_6"));
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityState", "close"));

    wren::ui::Widget* goManor = wren::ui::findWidgetByName(home->root(), "BtnGoManor");
    ASSERT_NE(goManor, nullptr);
    ASSERT_TRUE(touchable(game, goManor));
    tap(game, centreOf(goManor));
    for (int i = 0; i < 3; ++i) game.frame();
    BigMapState* map = BigMapState::find();
    ASSERT_TRUE(map && map->isActive()) << "no world map";
    wren::ui::Widget* back = wren::ui::findWidgetByName(map->root(), "BtnBackTown");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(touchable(game, back)) << "the map never told it was ready";
    // The mail badge counts the mail box's new mails, as the home screen's does.
    wren::ui::Widget* mailBadge = wren::ui::findWidgetByName(map->root(), "bg_new_mail");
    ASSERT_NE(mailBadge, nullptr);
    EXPECT_TRUE(mailBadge->isVisible()) << "no mail badge on the world map";
    EXPECT_EQ(widgetText(wren::ui::findWidgetByName(mailBadge, "new_num")), "6");
    EXPECT_EQ(screen::text("TID_STRENGTH_LOOK"), "Energy %d/%d");
    EXPECT_EQ(widgetText(wren::ui::findWidgetByName(wren::ui::findWidgetByName(map->root(), "energy"), "name")),
              "Energy 30/100");

    // The enemy town, where the map's camera shows it.
    kestrel::Vector2F pixels;
    kestrel::Kestrel::sceneMgr()->toScreen(kEnemyTown, pixels);
    wren::GLView* view = game.director->getOpenGLView();
    const wren::Vec2 town(pixels.x / view->getScaleX(), pixels.y / view->getScaleY());
    tap(game, town);
    wren::ui::Widget* dialog = map->tipDialog();
    ASSERT_TRUE(dialog && dialog->isVisible()) << "no dialog after a tap at " << town.x << ", " << town.y;
    EXPECT_EQ(widgetText(wren::ui::findWidgetByName(dialog, "title")), "Northwatch");
    EXPECT_TRUE(wren::ui::findWidgetByName(dialog, "BgDialog")->isVisible()) << "an enemy's frame";
    EXPECT_TRUE(wren::ui::findWidgetByName(dialog, "Attack")->isVisible());
    EXPECT_FALSE(wren::ui::findWidgetByName(dialog, "BtnEnter")->isVisible());
    // The town's screen point, 30 points above the dialog's (the town stands on the screen).
    EXPECT_NEAR(dialog->getPositionX(), town.x, 0.5f);
    EXPECT_NEAR(dialog->getPositionY(), town.y - BigMapState::kDialogOffsetY, 0.5f);

    tap(game, centreOf(back));
    for (int i = 0; i < 3; ++i) game.frame();
    EXPECT_FALSE(map->isActive());
    EXPECT_TRUE(HomeState::find()->isActive());
}

TEST_F(SampleGameFlowWorldMap, TheTownsAttackOpensTheBattlePreparation) {
    ASSERT_TRUE(kestrel::test::TestFolders::get().writeWritable(".settings", "<lan value=\"0\"/>"));
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    HomeState* home = game.reachHome();
    ASSERT_NE(home, nullptr) << "no home screen";
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityNoticeState", "Button_6"));
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityState", "close"));
    wren::ui::Widget* goManor = wren::ui::findWidgetByName(home->root(), "BtnGoManor");
    ASSERT_TRUE(goManor && touchable(game, goManor));
    tap(game, centreOf(goManor));
    for (int i = 0; i < 3; ++i) game.frame();
    BigMapState* map = BigMapState::find();
    ASSERT_TRUE(map && map->isActive()) << "no world map";
    ASSERT_TRUE(touchable(game, wren::ui::findWidgetByName(map->root(), "BtnBackTown")));
    kestrel::Vector2F pixels;
    kestrel::Kestrel::sceneMgr()->toScreen(kEnemyTown, pixels);
    wren::GLView* view = game.director->getOpenGLView();
    tap(game, wren::Vec2(pixels.x / view->getScaleX(), pixels.y / view->getScaleY()));
    wren::ui::Widget* dialog = map->tipDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    tap(game, centreOf(wren::ui::findWidgetByName(dialog, "Attack")));
    ASSERT_TRUE(WaittingState::instance()->isShown()) << "no curtain after the attack";

    // The curtain closes over the map, the preparation opens behind it and finds the
    // opponent, and the curtain opens again on it.
    BaseAppState* war = nullptr;
    for (int i = 0; i < 600; ++i) {
        game.frame();
        war = game.app->findState("WarState");
        if (war && war->isActive() && !WaittingState::instance()->isShown()) break;
    }
    ASSERT_TRUE(war && war->isActive()) << "no battle preparation";
    EXPECT_FALSE(map->isActive());
    EXPECT_FALSE(WaittingState::instance()->isShown()) << "the curtain stays over the preparation";
}

}  // namespace
