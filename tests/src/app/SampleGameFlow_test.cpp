// The game's own flow on the sample data, played in this process as a person would:
// booted to the home base as `skyfort` starts it, touches through the GL view, frames
// drawn over the headless context on a clock stepped by hand, pixels read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "src/data/DataKeys.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/battle/DefendTimeState.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/home/HomeState.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/GameWorld.h"
#include "wren/actions/ActionManager.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"

namespace {

using FlowColour = wren::test::Color;

// The sample's information window and schedule panel (scripts/shell_sample.cpp): the
// window 900 x 560 with its lower left corner at (118, 40) of the 1136-wide design.
constexpr float kFlowWindowX = 118.0f;
constexpr float kFlowWindowY = 40.0f;
constexpr FlowColour kFlowWindowFrame{30, 40, 80, 255};
constexpr FlowColour kFlowWindowBody{48, 58, 110, 255};
constexpr FlowColour kFlowUpgradeGreen{18, 52, 30, 255};
constexpr FlowColour kFlowSchedulePanel{160, 90, 40, 255};
// The sample scripts announce their attack 20 s after the boot.
constexpr double kFlowAttackSeconds = 20.0;

bool flowNear(FlowColour got, FlowColour want, int tolerance = 3) {
    const auto close = [tolerance](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    return close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b) && close(got.a, want.a);
}

class SampleGameFlow : public skyfort::test::SampleGameFlowTest {
protected:

    static void tap(skyfort::test::SampleGame& game, wren::Vec2 design) { game.tap(design); }
    static wren::Vec2 centreOf(const wren::ui::Widget* widget) { return skyfort::test::SampleGame::centreOf(widget); }

    // The screen, open, closed by a tap on its button.
    static void closeScreen(skyfort::test::SampleGame& game, const char* name, const char* button) {
        BaseAppState* screen = game.app->findState(name);
        ASSERT_TRUE(screen && screen->isActive()) << name << " is not open";
        wren::ui::Widget* widget = wren::ui::findWidgetByName(screen->root(), button);
        ASSERT_NE(widget, nullptr) << name << " has no " << button;
        tap(game, centreOf(widget));
        for (int i = 0; i < 30; ++i) game.frame();
        EXPECT_FALSE(screen->isActive()) << name << " stays open";
    }

    // Frames until the node's actions have run out; false when they still run after
    // `limit` frames.
    static bool settle(skyfort::test::SampleGame& game, wren::Node* node, int limit = 120) {
        const auto running = [node] { return node->getActionManager()->getNumberOfRunningActionsInTarget(node); };
        for (int i = 0; i < limit; ++i) {
            if (running() == 0) return true;
            game.frame();
        }
        return running() == 0;
    }
};

// A tap on the town hall, its upgrade under way cancelled, then a tap on its upgrade
// button: the information window slides up over the home base on the hall in
// upgrade mode, the cost red (the sample player has too few crystals), as the
// building-window scene shows it. Later, with nothing
// touched, the sample scripts' attack brings the schedule's panel in from the left.
TEST_F(SampleGameFlow, TheHallsUpgradeWindowThenTheAnnouncedAttacksPanel) {
    // The player chose English, the language the building-window scene shows (the
    // sample's Chinese texts do not cover the window).
    ASSERT_TRUE(kestrel::test::TestFolders::get().writeWritable(".settings", "<lan value=\"0\"/>"));
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    ASSERT_NE(game.reachHome(), nullptr) << "no home screen";
    const int64_t bootMicros = game.clock.micros();

    // The home's first entry opens the notice board over the base, and closing it the
    // login reward: the player closes both.
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityNoticeState", "Button_6"));
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityState", "close"));

    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    ASSERT_NE(buildings, nullptr);
    const BuildingCenter::TypeList* halls = buildings->buildingsOfType(DataKeys::TownHall);
    ASSERT_TRUE(halls && !halls->empty()) << "the sample base has no town hall";
    GameObject* hall = halls->front();

    // The hall where the camera shows it.
    GameController& controller = GameController::instance();
    kestrel::Vector2F onScreen;
    controller.toScreen(hall->scenePosition(), onScreen);
    tap(game, wren::Vec2(onScreen.x, onScreen.y));
    BuildingOperateSet& bar = controller.operationBar();
    ASSERT_EQ(bar.building(), hall) << "the tap at " << onScreen.x << ", " << onScreen.y << " chose no town hall";
    // The sample's hall is being upgraded: the bar offers no upgrade but to cancel the
    // one under way (its cost given back), after which it offers the upgrade again.
    wren::ui::Widget* offered = bar.button(OP_UPGRADE_TOWNHALL);
    EXPECT_FALSE(offered && offered->isVisible()) << "an upgrade is offered while the hall is upgraded";
    wren::ui::Widget* cancel = bar.button(OP_CANCEL);
    ASSERT_TRUE(cancel && cancel->isVisible()) << "the bar offers no cancel";
    ASSERT_TRUE(settle(game, cancel)) << "the bar's buttons still slide";
    tap(game, centreOf(cancel));
    for (int i = 0; i < 30; ++i) game.frame();
    // The stores cannot take the whole cost back: the player is asked first, and
    // cancels all the same.
    auto* prompt = game.app->findState("SystemPromptState");
    ASSERT_TRUE(prompt && prompt->isActive()) << "the refund the stores cannot hold is not told";
    wren::ui::Widget* sure = wren::ui::findWidgetByName(prompt->root(), "sure");
    ASSERT_NE(sure, nullptr);
    tap(game, centreOf(sure));
    for (int i = 0; i < 30; ++i) game.frame();
    ASSERT_EQ(hall->getStatus(), uint32_t(STATUS_IDLE)) << "the hall's upgrade was not cancelled";
    tap(game, wren::Vec2(onScreen.x, onScreen.y));
    ASSERT_EQ(bar.building(), hall);
    wren::ui::Widget* upgrade = bar.button(OP_UPGRADE_TOWNHALL);
    ASSERT_NE(upgrade, nullptr) << "the bar offers no upgrade";
    ASSERT_TRUE(upgrade->isVisible());
    ASSERT_TRUE(settle(game, upgrade)) << "the bar's buttons still slide";
    tap(game, centreOf(upgrade));

    auto* window = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->panel(), nullptr);
    ASSERT_TRUE(settle(game, window->panel())) << "the window still slides";
    // The frame whose pixels are read.
    game.watch();
    game.frame();
    game.watch(false);

    EXPECT_TRUE(window->panel()->isVisible());
    EXPECT_EQ(window->building(), hall);
    EXPECT_EQ(window->operation(), OP_UPGRADE_TOWNHALL);
    EXPECT_EQ(window->panel()->getPosition(), window->restPosition());
    wren::ui::Widget* cost = screen::find(window->panel(), "resNum");
    ASSERT_NE(cost, nullptr);
    // The refund filled the crystal store, which holds the upgrade's price: the cost is
    // within reach, white.
    EXPECT_EQ(cost->getColor(), (wren::Color3B{255, 255, 255})) << "the cost is not white with crystals enough";

    // What the frame drew: the window at rest, its edges where the layout puts them
    // and nothing of it left of its place, the cost white on the green upgrade button.
    for (const auto& [x, y] : {std::pair{kFlowWindowX + 4, kFlowWindowY + 200}, std::pair{kFlowWindowX + 896, kFlowWindowY + 200},
                               std::pair{kFlowWindowX + 450, kFlowWindowY + 4}}) {
        EXPECT_TRUE(flowNear(rgbaAt(int(x), int(y)), kFlowWindowFrame)) << rgbaAt(int(x), int(y)) << " at " << x << ", " << y;
    }
    EXPECT_TRUE(flowNear(rgbaAt(int(kFlowWindowX + 20), int(kFlowWindowY + 30)), kFlowWindowBody))
        << rgbaAt(int(kFlowWindowX + 20), int(kFlowWindowY + 30));
    EXPECT_FALSE(flowNear(rgbaAt(int(kFlowWindowX - 4), int(kFlowWindowY + 200)), kFlowWindowFrame));
    const int buttonX = int(kFlowWindowX + 750), buttonY = int(kFlowWindowY + 55);
    EXPECT_TRUE(flowNear(rgbaAt(buttonX - 90, buttonY - 30), kFlowUpgradeGreen)) << rgbaAt(buttonX - 90, buttonY - 30);
    int white = 0;
    for (int x = buttonX - 60; x < buttonX + 100; ++x) {
        for (int y = buttonY - 25; y < buttonY + 25; ++y) {
            const FlowColour c = rgbaAt(x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
        }
    }
    EXPECT_GT(white, 20) << "the cost is not drawn white";

    // The window closes from its close button; the schedule has nothing to show yet.
    wren::ui::Widget* close = screen::find(window->panel(), "close");
    ASSERT_NE(close, nullptr);
    tap(game, centreOf(close));
    ASSERT_TRUE(settle(game, window->panel()));
    EXPECT_FALSE(window->panel()->isVisible());
    auto* schedule = dynamic_cast<DefendTimeState*>(game.app->findState("DefendTimeState"));
    ASSERT_NE(schedule, nullptr);
    ASSERT_TRUE(schedule->isActive()) << "the home screen opens its schedule";
    ASSERT_NE(schedule->panel(), nullptr);
    EXPECT_TRUE(schedule->entries().empty());
    EXPECT_FALSE(schedule->panel()->isVisible());

    // On to the announced attack and a second past it for the schedule's tick.
    while (game.clock.micros() - bootMicros < int64_t((kFlowAttackSeconds + 1.5) * 1e6)) game.frame();
    ASSERT_EQ(schedule->entries().size(), 1u) << "no attack announced";
    EXPECT_EQ(schedule->entries().front().name, "Greywolf");
    wren::ui::Widget* panel = schedule->panel();
    ASSERT_TRUE(settle(game, panel)) << "the panel still slides";
    game.watch();
    game.frame();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getTag(), 1) << "the panel is shown";
    // Slid in: the panel's own colour where its rectangle lies on screen.
    const wren::Size size = panel->getContentSize();
    const wren::Vec2 low = panel->convertToWorldSpace(wren::Vec2::ZERO);
    const wren::Vec2 high = panel->convertToWorldSpace(wren::Vec2(size.width, size.height));
    EXPECT_GT(low.x, -1.0f) << "the panel lies inside the screen";
    int own = 0, all = 0;
    for (int x = int(low.x) + 2; x < int(high.x) - 2; x += 2) {
        for (int y = int(low.y) + 2; y < int(high.y) - 2; y += 2) {
            ++all;
            own += flowNear(rgbaAt(x, y), kFlowSchedulePanel) ? 1 : 0;
        }
    }
    EXPECT_GT(all, 0);
    EXPECT_GT(own, all / 3) << own << " of " << all << " points of the panel drawn in its colour";
}

}  // namespace

namespace {

// The home's head opens the player's profile, and the knapsack's achievement button the
// achievements, as the player taps them on the sample base.
TEST_F(SampleGameFlow, TheHeadOpensTheProfileAndTheKnapsackTheAchievements) {
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    game.watch();  // the finished achievement's stamp is read
    HomeState* home = game.reachHome();
    ASSERT_NE(home, nullptr) << "no home screen";
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityNoticeState", "Button_6"));
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityState", "close"));

    wren::ui::Widget* head = wren::ui::findWidgetByName(home->root(), "playerHead");
    ASSERT_NE(head, nullptr);
    tap(game, centreOf(head));
    for (int i = 0; i < 30; ++i) game.frame();
    const BaseAppState* profile = game.app->findState("PlayerInfoState");
    ASSERT_TRUE(profile && profile->isActive()) << "the head opened no profile";
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "PlayerInfoState", "Button_Close"));

    wren::ui::Widget* knapsack = wren::ui::findWidgetByName(home->root(), "knapsack");
    ASSERT_NE(knapsack, nullptr);
    tap(game, centreOf(knapsack));
    for (int i = 0; i < 30; ++i) game.frame();
    wren::ui::Widget* achievements = wren::ui::findWidgetByName(home->root(), "btn_achievement");
    ASSERT_NE(achievements, nullptr);
    ASSERT_TRUE(settle(game, achievements->getParent())) << "the knapsack's list still slides";
    tap(game, centreOf(achievements));
    for (int i = 0; i < 30; ++i) game.frame();
    const BaseAppState* list = game.app->findState("AchievementState");
    ASSERT_TRUE(list && list->isActive()) << "the knapsack's button opened no achievements";

    // The sample's builder achievement is finished: its row shows the stamp, a tick
    // on red, not a bare square.
    std::vector<const wren::Node*> stamps;
    const std::function<void(const wren::Node*)> collect = [&](const wren::Node* node) {
        if (!node || !node->isVisible()) return;
        if (node->getName() == "Achieve_finish") stamps.push_back(node);
        for (const wren::Node* child : node->getChildren()) collect(child);
    };
    collect(list->root());
    ASSERT_FALSE(stamps.empty()) << "no finished achievement shows its stamp";
    wren::GLView* view = game.director->getOpenGLView();
    const wren::Rect& port = view->getViewPortRect();
    for (const wren::Node* stamp : stamps) {
        const wren::Size size = stamp->getContentSize();
        int tick = 0, ground = 0;
        for (int i = 1; i < 12; ++i) {
            for (int j = 1; j < 8; ++j) {
                const wren::Vec2 at = stamp->convertToWorldSpace(wren::Vec2(size.width * i / 12, size.height * j / 8));
                const wren::test::Color c =
                    rgbaAt(int(at.x * view->getScaleX() + port.origin.x), int(at.y * view->getScaleY() + port.origin.y));
                if (c.r > 200 && c.g > 200 && c.b > 200) ++tick;
                if (c.r > 150 && c.g < 90 && c.b < 90) ++ground;
            }
        }
        EXPECT_GT(tick, 0) << "the stamp carries no tick";
        EXPECT_GT(ground, 0) << "the stamp's red ground";
    }
}

}  // namespace
