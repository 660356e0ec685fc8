/*
 * Drives the home scene's controls the way a player or a script does and checks what comes out the
 * other end. A test places objects with building(), acts through tapCell(), doOperation() or
 * tryBuilding(), then reads the selection, the bar, the grid, the tips and the script calls.
 * Functions named in record() have their calls logged, and answer() sets what a script function
 * gives back, so both come before the action. Reading calls() also empties the log, so where it is
 * read decides which calls a later check sees. Battle flags and the listener sit on shared
 * instances, which TearDown resets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "src/game/controller/operations/ContrllUnitSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "wren/ui/Widget.h"

namespace hometest {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The logger is switched on just for the action, and capture starts before it runs, so the
// returned text holds what the action itself wrote to stderr.
std::string logOf(const std::function<void()>& action) {
    kestrel::Logger::instance()->setEnabled(true);
    ::testing::internal::CaptureStderr();
    action();
    std::string out = ::testing::internal::GetCapturedStderr();
    kestrel::Logger::instance()->setEnabled(false);
    return out;
}

// The road of one request: a tap selects the town hall, the bar lists its buttons,
// the upgrade button ends in the task centre and ends the selection.
TEST_F(HomeTest, ATapOnTheTownHallEndsInTheTaskCentre) {
    record({"TaskCenter.newTask", "TaskCenter.isNeedBoostup", "ResouceMgr.getResouceWithId"});
    // The stub keeps its third argument in the Lua global UPGRADED, which lets the test compare
    // the object the script received with the hall by ID.
    answer("TaskCenter.newTask", "function(kind, a, b) UPGRADED = b return 0 end");
    answer("ResouceMgr.getResouceWithId", "1000");
    GameObject* hall = building("TownHall", 20, 20);
    ASSERT_NE(hall, nullptr);
    tapCell({20, 20, false});
    EXPECT_EQ(drag().selected(), hall);
    EXPECT_THAT(bar().codes(), ElementsAre(OP_INFO, OP_UPGRADE_TOWNHALL, OP_NOTICE));
    // Discards what selecting the hall asked of the scripts; otherwise the count of one after the
    // button tap would include those calls.
    calls();

    // The button slides in; a tap on it through the view runs the operation.
    stepSeconds(0.5);
    wren::ui::Widget* upgrade = bar().button(OP_UPGRADE_TOWNHALL);
    ASSERT_NE(upgrade, nullptr);
    EXPECT_TRUE(upgrade->isVisible());
    tap(upgrade);
    const std::vector<std::string> made = calls();
    ASSERT_EQ(made.size(), 1u) << testing::PrintToString(made);
    EXPECT_THAT(made[0], testing::StartsWith("TaskCenter.newTask(4, nil, userdata"));
    EXPECT_EQ(evalLua("UPGRADED:ID()"), std::to_string(hall->ID()));
    EXPECT_EQ(drag().selected(), nullptr) << "the upgrade ends the selection";
}

TEST_F(HomeTest, OperationsWithoutTheirBuildingOrFinishingNowKeepTheSelection) {
    record({"TaskCenter.newTask", "TaskCenter.finishNowTask"});
    answer("TaskCenter.finishNowTask", "0");
    // Nothing is selected yet, so the upgrade has no building to work on: it logs the reason and
    // returns before TaskCenter.newTask is reached.
    const std::string log = logOf([] { controller().doOperation(OP_UPGRADE_BUILDING, 0, nullptr); });
    EXPECT_THAT(log, HasSubstr("the null operated building while upgrading."));
    EXPECT_THAT(calls(), IsEmpty()) << "no script is asked";
    EXPECT_EQ(controller().doOperation(OP_CLAN, 0, nullptr), 0);
    // A code with no operation behind it is answered with 0, just as OP_CLAN is here.
    EXPECT_EQ(controller().doOperation(99, 0, nullptr), 0);

    GameObject* tower = building("Tower", 10, 10);
    drag().selectBuilding(tower);
    bool keep = false;
    // The last argument lets the caller decide whether the selection ends: false behind the
    // pointer leaves the tower selected, while a null pointer takes the default and deselects it.
    // Both calls still reach the script, hence the two recorded calls below.
    controller().doOperation(OP_FINISH_NOW, 0, &keep);
    EXPECT_EQ(drag().selected(), tower) << "a pointer to false keeps the selection";
    controller().doOperation(OP_FINISH_NOW, 0, nullptr);
    EXPECT_EQ(drag().selected(), nullptr);
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(HomeTest, AwaitedDefenceTurnsOperationsIntoTheFightTip) {
    record({"TaskCenter.cancelTask", "TaskCenter.sellBuilding", "TaskCenter.repairTrap"});
    // The flag lives in the world's battle centre rather than in the controller, so it holds for
    // each operation in the loop.
    GameWorld::instance().battleCenter()->setWaitDefense(true);
    drag().selectBuilding(building("Tower", 10, 10));
    for (int32_t code : {OP_CANCEL, OP_FINISH_NOW, OP_SALE, OP_RESET, OP_RESET_ALL, OP_REMOVE}) {
        controller().doOperation(code, 0, nullptr);
    }
    EXPECT_THAT(calls(), IsEmpty());
    const auto tips = tipLines();
    // Six codes give six tips: a refused operation adds its own line and does not replace the one
    // before, and none of the three recorded task functions is called.
    ASSERT_EQ(tips.size(), 6u);
    EXPECT_EQ(tips.back().text, "TID_FIGHT");
}

// Placing a new building: the screen hears of it, the scripts confirm it, and moats
// are laid one after another.
TEST_F(HomeTest, PlacingTellsTheScreenAndTheScripts) {
    record({"TaskCenter.newTask", "CornerMark.minusBuildMark"});
    answer("TaskCenter.newTask", "0");
    RecordingListener screen;
    controller().setListener(&screen);
    const Coord cell{12, 12, true};
    controller().tryBuilding(key("Tower"), &cell);
    // The order matters to a screen: it hears that placing began before it gets a position, and
    // gets the position before the verdict on whether the building fits there.
    EXPECT_THAT(screen.notes, ElementsAre("begin", "moved", "placeable"));
    GameObject* placed = controller().tryingBuilding();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getStatus(), uint32_t(STATUS_NOT_BUILT));
    EXPECT_EQ(grid().objectAt(12, 12), 0u) << "placing writes nothing yet";
    // Asking the task centre does not finish the placing. The test makes the two follow-up calls
    // itself: confirmTryBuilding() ends the trying state, and after nitifyBuiltStart() the grid
    // holds the building's ID.
    EXPECT_EQ(controller().doOperation(OP_BUILDING, 0, nullptr), 0);
    controller().confirmTryBuilding(placed->ID());
    EXPECT_FALSE(controller().isTryingBuilding());
    placed->nitifyBuiltStart(false);
    EXPECT_EQ(grid().objectAt(12, 12), placed->ID());
    const std::vector<std::string> made = calls();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_THAT(made[1], testing::StartsWith("CornerMark.minusBuildMark(5)"));
}

TEST_F(HomeTest, TheEighteenthMoatIsRefusedWithATip) {
    // Fills cells (1,30) to (17,30), which uses up the 17 moats the limits table allows at level
    // 0.
    for (int32_t x = 0; x < 17; ++x) building("Moat", x + 1, 30);
    const Coord cell{5, 5, true};
    controller().tryBuilding(key("Moat"), &cell);
    // The limit does not stop the piece from being offered; it is checked when OP_BUILDING asks
    // for the build, and that is where the tip comes from.
    ASSERT_TRUE(controller().isTryingBuilding());
    controller().doOperation(OP_BUILDING, 0, nullptr);
    const auto tips = tipLines();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].text, "TIP_SHOP_BUILDING_FULL");
}

TEST_F(HomeTest, AMoatPlacedBesideAMoatOffersTheCellBeyond) {
    building("Moat", 5, 5);
    // The new piece lies one cell to the right of the old one, so the step from 5 to 6 is carried
    // on and the next piece is offered at x = 7 in the same row.
    const Coord cell{6, 5, true};
    controller().tryBuilding(key("Moat"), &cell);
    GameObject* placed = controller().tryingBuilding();
    ASSERT_NE(placed, nullptr);
    controller().confirmTryBuilding(placed->ID());
    placed->nitifyBuiltStart(false);
    GameObject* next = controller().tryingBuilding();
    ASSERT_NE(next, nullptr) << "the next piece is offered at once";
    EXPECT_EQ(next->position().x, 7);
    EXPECT_EQ(next->position().y, 5);
    // The piece on offer at (7,5) is not counted until it is built, so the count is the two
    // finished ones.
    EXPECT_EQ(controller().moatController()->pieceCount(), 2u);
}

// The tip's text comes from a language file that may be downloaded: only its first
// integer conversion takes the level.
TEST(TipFormat, TheFirstIntegerConversionTakesTheNumber) {
    const struct {
        const char* format;
        const char* expected;
    } rows[] = {
        {"Town hall %d", "Town hall 4"}, {"%s and %d", "%s and 4"},   {"%n%d%d", "%n4%d"},
        {"100%% at %u", "100%% at 4"},   {"no number", "no number"}, {"%05d!", "4!"},
        {"%", "%"},
    };
    // A conversion is replaced whole, flags and width included, so "%05d!" becomes "4!" and not
    // "00004!". Other conversions, "%%" and a lone "%" stay as they are, and a second "%d" is left
    // in the text.
    for (const auto& r : rows) EXPECT_EQ(fillFirstInteger(r.format, 4), r.expected) << r.format;
}

TEST_F(HomeTest, LeavingADefenceKeepsTheBuildTasksRunning) {
    record({"TaskCenter.cacheToPause", "EffectControl.freeAll"});
    controller().setGameMode(6);
    controller().leaveScene();
    // In mode 6 only the effects are freed. In mode 0 the tasks are paused first and the effects
    // freed after, and the exact lists pin that order.
    EXPECT_THAT(calls(), ElementsAre("EffectControl.freeAll()"));
    controller().setGameMode(0);
    controller().leaveScene();
    EXPECT_THAT(calls(), ElementsAre("TaskCenter.cacheToPause()", "EffectControl.freeAll()"));
}

TEST_F(HomeTest, RouteSwitchesDrawAndLaunch) {
    RouteController& routes = controller().routeController();
    // Routes are picked by index, so three must be bound before enableDrawRoute(2) can name the
    // last one.
    for (int i = 0; i < 3; ++i) routes.bindRoute(1, 0);
    controller().enableDrawRoute(2);
    EXPECT_EQ(routes.currentRoute(), routes.routes()[2]);
    EXPECT_EQ(routes.state(), 1);
    controller().stopDrawRoute();
    EXPECT_EQ(routes.state(), 2) << "the preview";
    EXPECT_TRUE(routes.currentRoute()->launched());
    EXPECT_FALSE(controller().drawRouteEnabled());
    routes.cleanUp();
    routes.unBindRoute(-1);
}

// The scripts' point conversions need both points.
TEST_F(HomeTest, ScriptPointsMustBeGiven) {
    for (const char* call : {"cppGameController:toScreen(nil, kestrel.Vector2F())",
                             "cppGameController:toScene(kestrel.Vector2F(), nil)",
                             "cppGameController:toScreen(kestrel.Vector2F())"}) {
        // pcall returns a success flag and then the error, and select(2, ...) picks out the error
        // text. A call that wrongly succeeded would leave no text naming the method, and the check
        // would fail.
        const std::string result =
            evalLua("select(2, pcall(function() " + std::string(call) + " end))");
        EXPECT_THAT(result, testing::AnyOf(HasSubstr("toScreen"), HasSubstr("toScene"))) << call;
    }
    runLua("P = kestrel.Vector2F(3, 4) OUT = kestrel.Vector2F() cppGameController:toScene(P, OUT)");
    // Reads back P, the point passed in, not the result in OUT.
    EXPECT_EQ(evalLua("P.X"), "3") << "the view's scale is 1 here";
}

// Objects the controls hold that the world destroys are let go.
TEST_F(HomeTest, DestroyedObjectsAreLetGo) {
    GameObject* tower = building("Tower", 10, 10);
    drag().selectBuilding(tower);
    const Coord cell{20, 20, true};
    controller().tryBuilding(key("Wall"), &cell);
    GameObject* wall = controller().tryingBuilding();
    ASSERT_NE(wall, nullptr);
    GameWorld::instance().destroyObject(wall);
    EXPECT_FALSE(controller().isTryingBuilding());
    // The tower is selected again so that clearing the scene finds an object still held by the
    // drag controller, the bar and its unit set.
    drag().selectBuilding(tower);
    GameWorld::instance().clearScene();
    EXPECT_EQ(drag().selected(), nullptr);
    EXPECT_EQ(bar().building(), nullptr);
    EXPECT_EQ(bar().unitSet().object(), nullptr);
    // Taps the cell where the tower stood. There is nothing to compare: the touch only has to get
    // through without reaching for the destroyed object.
    tapCell({10, 10, true});
}

// The tap effect the scripts reached goes with the controller that made it: a later
// call on it is an error naming the method.
TEST_F(HomeTest, TheScriptsTapEffectGoesWithItsController) {
    // The global keeps the Lua handle alive past the controller, so the later call goes through a
    // handle whose object is gone.
    runLua("effector = cppGameController:buildingPickerEffector()");
    ASSERT_EQ(evalLua("effector ~= nil"), "true");
    controller().destroyController();
    EXPECT_THAT(evalLua("select(2, pcall(function() effector:updateText() end))"),
                HasSubstr("error in function 'BuildingClickEffector:updateText'"));
}

}  // namespace
}  // namespace hometest
