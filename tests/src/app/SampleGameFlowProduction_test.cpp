// The production buildings in the game's own flow on the sample data: a tap on each
// building of the sample base shows its bar button, which opens its window; the
// training field's window shows the scripts' queue, and the spell factory's hint asks
// about the VIP levels, whose OK opens the VIP view.
#include <gtest/gtest.h>

#include <cstdint>

#include "src/data/DataKeys.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/home/HomeState.h"
#include "src/state/production/CreateSpellWindow.h"
#include "src/state/production/DefenseFactorWindow.h"
#include "src/state/production/LaboratoryWindow.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "src/state/shell/XMessageBox.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// Plays the production buildings by touch on a sample game that each test starts for itself. The
// path is the same in both: the base is reached and cleared of its popups, the building's object
// is looked up, a tap through the camera selects it, and the bar button of its operation opens the
// window. Each step needs the one before, since the bar offers its buttons for the selected
// building. Frames are run by hand after each tap so that the screens can follow.
class SampleGameFlowProduction : public skyfort::test::SampleGameFlowTest {
protected:

    static void frames(skyfort::test::SampleGame& game, int n) {
        for (int i = 0; i < n; ++i) game.frame();
    }
    // The home with the start-up's notice board and login reward closed.
    static HomeState* home(skyfort::test::SampleGame& game) {
        HomeState* home = game.reachHome();
        for (const char* name : {"GameActivityNoticeState", "GameActivityState"}) {
            // Order matters here: closing the notice board brings up the login reward, so the 30
            // frames after the first close let the second screen open before it is looked for. A
            // screen that is absent or inactive is skipped.
            if (BaseAppState* screen = game.app->findState(name); screen && screen->isActive()) game.app->closeState(screen);
            frames(game, 30);
        }
        return home;
    }
    static GameObject* buildingOf(uint32_t record) {
        const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
        // Null comes back for a missing building centre, a missing list and an empty one alike.
        // Among several buildings of a type the first is taken.
        const BuildingCenter::TypeList* list = buildings ? buildings->buildingsOfType(record) : nullptr;
        return list && !list->empty() ? list->front() : nullptr;
    }
    // A tap on the middle of the 3 x 3 building, where the camera shows it.
    static void tapBuilding(skyfort::test::SampleGame& game, const GameObject* building, int32_t x, int32_t y) {
        ASSERT_NE(building, nullptr);
        // The given cell is the building's low corner, so one is added on both axes: the training
        // field at (10, 20) is tapped at (11, 21).
        const kestrel::Vector2F at = cellToScene(float(x) + 1.0f, float(y) + 1.0f);
        kestrel::Vector2F design;
        GameController::instance().toScreen(at, design);
        game.tap(wren::Vec2(design.x, design.y));
        frames(game, 30);
    }
    // The bar's button of the operation, shown for the selected building, tapped.
    static void tapBarButton(skyfort::test::SampleGame& game, int32_t code) {
        wren::ui::Widget* button = GameController::instance().operationBar().button(code);
        ASSERT_NE(button, nullptr);
        // A button can exist for the code and still be hidden, so presence and visibility are
        // checked apart before the tap.
        ASSERT_TRUE(button->isVisible()) << "the bar shows no button " << code;
        game.tapWidget(button);
        frames(game, 30);
    }
};

TEST_F(SampleGameFlowProduction, EachProductionBuildingsButtonOpensItsWindow) {
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    ASSERT_NE(home(game), nullptr) << "no home screen";

    // The sample base's buildings and cells (datafiles/script/world/homebase.lua).
    struct Row {
        const char* record;
        uint32_t id;
        int32_t x, y;
        int32_t code;
        int32_t window;
    };
    // Each row ties a building to its operation code and window id. Its cell must agree with the
    // base script, or the tap selects something else.
    const Row rows[] = {
        {"PracticeField", DataKeys::PracticeField, 10, 20, OP_TRAIN_TROOPS, TrainTroopsWindow::kWindowId},
        {"MagicAssociation", DataKeys::MagicAssociation, 31, 20, OP_CREATE_SPELLS, CreateSpellWindow::kWindowId},
        {"Laboratory", DataKeys::Laboratory, 20, 31, OP_RESEARCH, LaboratoryWindow::kWindowId},
        {"DefenseFacility", DataKeys::DefenseFacility, 20, 10, OP_DEFENSEFACILITY_WORK, DefenseFactorWindow::kWindowId},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        GameObject* building = buildingOf(row.id);
        tapBuilding(game, building, row.x, row.y);
        // Checked before the bar is used, so that a missed tap is told apart from a button that
        // opens nothing.
        EXPECT_EQ(GameController::instance().dragController().selected(), building) << "the tap selects the building";
        tapBarButton(game, row.code);
        BuildingPopWindow* window = BuildingPopWindow::findWindow(row.window);
        ASSERT_NE(window, nullptr);
        // A window can be found while its panel is hidden, as the check after close() shows, so
        // the visible panel is what proves the opening.
        ASSERT_TRUE(window->panel() && window->panel()->isVisible()) << "the button opens the window";
        EXPECT_EQ(window->building(), building);
        if (row.window == TrainTroopsWindow::kWindowId) {
            // The scripts' queue: the two sample units, and a report a second.
            frames(game, 70);
            auto* train = dynamic_cast<TrainTroopsWindow*>(window);
            ASSERT_NE(train, nullptr);
            EXPECT_NE(train->queueSlotIds()[0], 0u);
            EXPECT_TRUE(wren::ui::findWidgetByName(window->panel(), "task1")->isVisible());
        }
        // Closed by call and given 30 frames to go, because the next row taps the base again and
        // an open window would lie over it.
        window->close();
        frames(game, 30);
        EXPECT_FALSE(window->panel()->isVisible());
    }
}

TEST_F(SampleGameFlowProduction, TheSpellHintAsksOnceAndItsOkOpensTheVipView) {
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    ASSERT_NE(home(game), nullptr) << "no home screen";
    GameObject* factory = buildingOf(DataKeys::MagicAssociation);
    tapBuilding(game, factory, 31, 20);
    tapBarButton(game, OP_CREATE_SPELLS);
    // The cast gives null both for an unknown window id and for a window of another type, so one
    // assertion covers both.
    auto* spells = dynamic_cast<CreateSpellWindow*>(BuildingPopWindow::findWindow(CreateSpellWindow::kWindowId));
    ASSERT_NE(spells, nullptr);
    ASSERT_TRUE(spells->panel()->isVisible());
    EXPECT_FALSE(spells->readySpells().empty()) << "the sample's spells made";

    wren::ui::Widget* hint = wren::ui::findWidgetByName(spells->panel(), "hint");
    ASSERT_NE(hint, nullptr);
    game.tapWidget(hint);
    frames(game, 30);
    XMessageBox* box = XMessageBox::instance();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isActive()) << "the hint asks";
    EXPECT_EQ(box->kind(), XMessageBox::kOkCancel);
    BaseAppState* profile = game.app->findState("PlayerInfoState");
    ASSERT_NE(profile, nullptr);
    // The profile must be closed at this point, or finding it active at the end would prove
    // nothing about the OK button.
    EXPECT_FALSE(profile->isActive());

    wren::ui::Widget* ok = wren::ui::findWidgetByName(box->panel(), "btn_ok");
    ASSERT_NE(ok, nullptr);
    game.tapWidget(ok);
    frames(game, 60);
    EXPECT_TRUE(profile->isActive()) << "OK opens the VIP view";
}

}  // namespace
