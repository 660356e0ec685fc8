/*
 * Checks how taps and drags select, lift, move and drop buildings on the home map, and how the
 * tutorial narrows both. A test places buildings through the fixture, feeds cells to tapCell or
 * dragCells, then compares three views of the result: drag() for the selection, grid() for the
 * cells owned, and the building's own position. Script functions named to record() are logged, and
 * calls() hands the log over and empties it, so each check sees only what was called since the
 * last one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Kestrel/src/scene/ImageNode.h"
#include "tests/src/game/controller/HomeFixture.h"

namespace hometest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The marker is the scene creator's floor node, so its colour and visibility are read there and
// not from the building.
kestrel::ColorI markerColour() { return GameWorld::instance().sceneCreator()->buildingFloor()->getColor(); }
bool markerShown() { return GameWorld::instance().sceneCreator()->buildingFloor()->getVisible(); }

// A lifted building is in two places at once: position() follows the finger, while the grid keeps
// the old cells until a valid drop.
TEST_F(HomeTest, DraggedOntoABuildingTheMarkerTurnsRedAndTheBuildingWaits) {
    record({"LuaEntry.mapMoved"});
    GameObject* tower = building("Tower", 10, 10);
    building("Tower", 16, 10);
    tapCell({10, 10, true});
    ASSERT_EQ(drag().selected(), tower);
    // The first cell must lie on the selected tower, since a drag that starts beside it pans the
    // camera. The last one puts the tower's centre at column 15, next to the other's at 16, so the
    // footprints overlap.
    dragCells({{10, 10, true}, {11, 10, true}, {15, 10, true}});
    EXPECT_EQ(drag().selected(), tower) << "lifted over another building it stays selected";
    EXPECT_TRUE(drag().invalidPlace());
    EXPECT_TRUE(markerShown());
    EXPECT_EQ(markerColour(), kestrel::ColorI(255, 0, 0, 255));
    EXPECT_EQ(tower->position().x, 15);
    EXPECT_EQ(grid().objectAt(10, 10), tower->ID()) << "its cells are still its own";

    // A tap inside its rest footprint puts it back and ends the selection.
    tapCell({11, 11, true});
    EXPECT_EQ(drag().selected(), nullptr);
    EXPECT_EQ(tower->position().x, 10);
    // The map ends as it began, so the scripts have nothing to hear.
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(HomeTest, DroppedOnAFreeCellTheMapIsWrittenAndTheScriptsTold) {
    // Both functions are recorded in both modes, so a call to the wrong one as well would break
    // the count of one below.
    record({"LuaEntry.mapMoved", "BigMapMgr.editBuildingInCity"});
    const struct {
        int32_t mode;
        const char* told;
    } rows[] = {{0, "LuaEntry.mapMoved"}, {14, "BigMapMgr.editBuildingInCity"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        controller().setGameMode(r.mode);
        GameObject* tower = building("Tower", 10, 10);
        tapCell({10, 10, true});
        ASSERT_EQ(drag().selected(), tower);
        dragCells({{10, 10, true}, {11, 10, true}, {20, 10, true}});
        EXPECT_EQ(markerColour(), kestrel::ColorI(0, 255, 0, 255));
        // Lifted inside its footprint: dropped there, and selected still.
        EXPECT_EQ(drag().selected(), tower);
        EXPECT_EQ(grid().objectAt(20, 10), tower->ID());
        // Column 9 belonged to the old place around column 10: the drop has to free the old cells
        // as well as take the new ones.
        EXPECT_EQ(grid().objectAt(9, 10), 0u);
        EXPECT_EQ(drag().restCell().x, 20);
        const std::vector<std::string> told = calls();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_THAT(told[0], testing::StartsWith(r.told));
        if (r.mode == 0) {
            EXPECT_EQ(told[0], "LuaEntry.mapMoved(" + std::to_string(key("Tower")) + ", " +
                                   std::to_string(tower->ID()) + ", 20, 10)");
        }
        // Dropped on its rest cell: nothing is told.
        tapCell({20, 10, true});
        EXPECT_EQ(drag().selected(), nullptr);
        EXPECT_THAT(calls(), IsEmpty());
        // This row's tower now stands on (20, 10), where the next row drops its own, so the scene
        // is emptied in between.
        GameWorld::instance().clearScene();
    }
}

TEST_F(HomeTest, ADragStartingBesideTheSelectionPansAndPicksNothing) {
    GameObject* tower = building("Tower", 10, 10);
    tapCell({10, 10, true});
    ASSERT_EQ(drag().selected(), tower);
    const float eyeX = sceneCamera()->getEyeX();
    dragCells({{20, 20, true}, {22, 20, true}, {24, 20, true}});
    EXPECT_EQ(tower->position().x, 10);
    EXPECT_NE(sceneCamera()->getEyeX(), eyeX) << "the camera panned";
    EXPECT_EQ(drag().selected(), tower) << "a pan's end picks nothing";
}

TEST_F(HomeTest, TapsSelectAndDeselect) {
    GameObject* tower = building("Tower", 10, 10);
    GameObject* wall = building("Wall", 14, 14);
    tapCell({10, 10, true});
    EXPECT_EQ(drag().selected(), tower);
    EXPECT_NE(drag().rangeNode(), nullptr) << "its attack range shows";
    tapCell({14, 14, true});
    EXPECT_EQ(drag().selected(), wall);
    EXPECT_EQ(drag().rangeNode(), nullptr);
    tapCell({30, 30, true});
    EXPECT_EQ(drag().selected(), nullptr);
    // Tapping free ground again covers the case where there is no selection to end.
    tapCell({30, 30, true});
    EXPECT_EQ(drag().selected(), nullptr);
}

TEST_F(HomeTest, FootprintsOfTapsAreWiderOnTheFarSide) {
    building("Tower", 10, 10);
    GameObject* vault = building("Statue", 20, 20);
    drag().selectBuilding(vault);
    const struct {
        Coord cell;
        bool inFootprint, inRest;
    } rows[] = {
        {{19, 19, true}, true, true}, {{21, 21, true}, true, true}, {{18, 20, true}, false, false},
        {{22, 20, true}, false, false}, {{20, 22, true}, false, false},
    };
    // The statue was never moved, so its present place and its rest place are the same and both
    // tests must agree: 19 to 21 is inside, 18 and 22 are outside.
    for (const auto& r : rows) {
        EXPECT_EQ(drag().inFootprint(r.cell), r.inFootprint) << r.cell.x << "," << r.cell.y;
        EXPECT_EQ(drag().inRestFootprint(r.cell), r.inRest) << r.cell.x << "," << r.cell.y;
    }
    drag().endSelection();
    EXPECT_FALSE(drag().inRestFootprint({20, 20, true})) << "no rest cell without a selection";
}

}  // namespace
}  // namespace hometest

namespace hometest {
namespace {

// The tutorial restricts picks to its target building, and places its moat on the
// scripts' cell.
TEST_F(HomeTest, TheTutorialRestrictsPicksAndPlacesItsMoat) {
    GameObject* tower = building("Tower", 10, 10);
    GameObject* wall = building("Wall", 14, 14);
    FirstGuide* guide = FirstGuide::instance();
    guide->running = true;
    // The moat's step: its pieces are the only buildings to pick, and they wait to be
    // placed.
    guide->onReceiveGuideBuidMoat();
    guide->onReceiveGuideBuidMoatAll();
    ASSERT_EQ(guide->stepIsBuilding(), 1);
    tapCell({10, 10, true});
    EXPECT_EQ(drag().selected(), nullptr) << "the tutorial points elsewhere";
    tapCell({14, 14, true});
    EXPECT_EQ(drag().selected(), nullptr);
    GameObject* moat = building("Moat", 18, 18);
    ASSERT_NE(moat, nullptr);
    tapCell({18, 18, true});
    EXPECT_EQ(drag().selected(), moat) << "the first moat carries the step's target id";
    drag().endSelection();
    (void)tower;
    (void)wall;
    record({"FirstGuide.getMoatCoord", "FirstGuide.revertStep"});
    // The answer packs column and row as column * 100 + row: 2507 gives (25, 7), which wins over
    // the (5, 5) asked for.
    answer("FirstGuide.getMoatCoord", "2507");
    const Coord asked{5, 5, true};
    controller().tryBuilding(key("Moat"), &asked);
    ASSERT_TRUE(controller().isTryingBuilding());
    EXPECT_EQ(controller().tryingBuilding()->position().x, 25);
    EXPECT_EQ(controller().tryingBuilding()->position().y, 7);
    EXPECT_EQ(drag().drag(Coord{26, 7, true}.toScene().x, Coord{26, 7, true}.toScene().y), nullptr)
        << "the tutorial's moat stays where it is put";
    // Drops the logged question for the moat's cell, so that only the calls made by cancelling are
    // counted.
    calls();
    controller().cancelTryBuilding();
    const std::vector<std::string> made = calls();
    ASSERT_EQ(made.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix. The next line pins the last argument to 2 and leaves the ones before it open.
    EXPECT_EQ(made[0].rfind("FirstGuide.revertStep(", 0), 0u) << made[0];
    EXPECT_NE(made[0].find(", 2)"), std::string::npos) << made[0];
    EXPECT_EQ(guide->stepIsBuilding(), 0);
}

}  // namespace
}  // namespace hometest
