/*
 * Checks how moat pieces on the grid draw their banks, form lines, and are turned, moved and
 * counted. Placing a piece registers it but leaves its banks alone; refreshAll() or the end of a
 * map's build draws them. Selecting a line lifts its pieces off the grid, so the tests look pieces
 * up through grid() beforehand and read line() while it is selected. A move runs in a fixed order:
 * selectLine(), beginMove(), moveLine(), dropLine(), then clearLine().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/src/game/controller/HomeFixture.h"

namespace hometest {
namespace {

using testing::ElementsAre;

MoatController& moats() { return *controller().moatController(); }

// The banks a piece shows, in the order r, d, l, u.
std::string banks(GameObject* piece) {
    // The piece must carry the fixture's moat body, whose "house" node has one child for each
    // side; a plain body has no such node.
    kestrel::Node2D* house = piece->node()->findChildByName("house");
    std::string out;
    for (const char* side : {"r", "d", "l", "u"}) {
        if (house->findChildByName(side)->getVisible()) out += side;
    }
    return out;
}

std::vector<std::pair<int32_t, int32_t>> cellsOf(const std::vector<GameObject*>& pieces) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const GameObject* p : pieces) out.emplace_back(p->position().x, p->position().y);
    // Sorted so that the checks do not depend on the order in which a line stores its pieces.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(HomeTest, BanksFaceTheCellsWithoutWater) {
    GameObject* lone = building("Moat", 5, 5);
    for (int32_t x = 10; x <= 12; ++x) building("Moat", x, 20);
    moats().refreshAll();
    EXPECT_EQ(banks(lone), "rdlu");
    GameObject* inner = GameWorld::instance().buildingById(grid().objectAt(11, 20));
    // The piece at (11,20) has water at x = 10 and x = 12, so its l and r banks are hidden; the
    // one at (12,20) has water only on its left and keeps r.
    EXPECT_EQ(banks(inner), "du");
    GameObject* end = GameWorld::instance().buildingById(grid().objectAt(12, 20));
    EXPECT_EQ(banks(end), "rdu");
    EXPECT_TRUE(moats().isDry(5, 6));
    EXPECT_FALSE(moats().isDry(5, 5));
    // A cell off the map counts as dry, so a piece on the edge shows its bank there.
    EXPECT_TRUE(moats().isDry(-1, 5));
    kestrel::Vector2F quad[6];
    // The array needs room for six points, and the return value is the number written.
    EXPECT_EQ(moats().cellQuad(quad, 5, 5), 6);
    EXPECT_EQ(quad[0].x, quad[3].x);
}

TEST_F(HomeTest, LinesAreTheRunThroughThePiece) {
    GameObject* lone = building("Moat", 5, 5);
    moats().selectLine(lone);
    EXPECT_TRUE(moats().line().empty()) << "one piece is no line";
    // A T: the horizontal run through (11, 10), and a vertical one below it.
    for (int32_t x = 10; x <= 12; ++x) building("Moat", x, 10);
    building("Moat", 11, 11);
    building("Moat", 11, 12);
    GameObject* crossing = GameWorld::instance().buildingById(grid().objectAt(11, 10));
    // Both runs through (11,10) are three pieces long, x from 10 to 12 and y from 10 to 12; on
    // this tie the horizontal one is taken.
    moats().selectLine(crossing);
    EXPECT_THAT(cellsOf(moats().line()), ElementsAre(std::pair{10, 10}, std::pair{11, 10}, std::pair{12, 10}));
    EXPECT_FALSE(moats().isVertical());
    EXPECT_EQ(grid().objectAt(10, 10), 0u) << "a selected line is lifted";
    moats().clearLine();
}

TEST_F(HomeTest, ALineTurnsAroundItsMiddle) {
    for (int32_t x = 10; x <= 12; ++x) building("Moat", x, 5);
    // Selected by its end piece, yet the turn keeps the middle cell (11,5) in place.
    moats().selectLine(GameWorld::instance().buildingById(grid().objectAt(10, 5)));
    moats().rotateLine();
    EXPECT_THAT(cellsOf(moats().line()), ElementsAre(std::pair{11, 4}, std::pair{11, 5}, std::pair{11, 6}));
    EXPECT_TRUE(moats().isVertical());
    int32_t cost = 0, experience = 0, top = 0;
    ASSERT_TRUE(moats().lineUpgradeCost(cost, &experience, &top));
    // The pieces are at level 0, so the price is that of the next table row: 50 each, 150 in all,
    // not the 40 of the first row.
    EXPECT_EQ(cost, 3 * 50);
    EXPECT_EQ(experience, 3 * 5);
    EXPECT_EQ(top, 3);
}

TEST_F(HomeTest, ALineIsDroppedWhereItFitsOrPutBack) {
    record({"LuaEntry.addMapMoved", "LuaEntry.postMapMovedList"});
    for (int32_t x = 10; x <= 12; ++x) building("Moat", x, 5);
    building("Tower", 12, 8);
    GameObject* first = GameWorld::instance().buildingById(grid().objectAt(10, 5));
    const struct {
        Coord to;
        // Moving to (10,8) runs the line into the tower. Moving to (11,5) overlaps the line's own
        // old cells, which are free because it was lifted. The refused move comes first, so the
        // second starts from the same place.
        bool fits;
    } rows[] = {{{10, 8, true}, false}, {{11, 5, true}, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.to.x);
        moats().selectLine(first);
        moats().beginMove({10, 5, true});
        moats().moveLine(r.to);
        EXPECT_EQ(moats().lineFits(), r.fits);
        moats().dropLine();
        moats().clearLine();
        const std::vector<std::string> told = calls();
        if (r.fits) {
            EXPECT_THAT(cellsOf({first}), ElementsAre(std::pair{11, 5}));
            // One call for each of the three pieces, then a single post that sends the list.
            ASSERT_EQ(told.size(), 4u);
            EXPECT_EQ(told[0], "LuaEntry.addMapMoved(" + std::to_string(key("Moat")) + ", " + std::to_string(first->ID()) + ", 11, 5)");
            EXPECT_EQ(told[3], "LuaEntry.postMapMovedList()");
            EXPECT_NE(grid().objectAt(13, 5), 0u);
            EXPECT_EQ(grid().objectAt(10, 5), 0u);
        } else {
            EXPECT_THAT(cellsOf({first}), ElementsAre(std::pair{10, 5})) << "back where it rested";
            EXPECT_TRUE(told.empty());
            EXPECT_EQ(grid().objectAt(10, 5), first->ID());
            EXPECT_EQ(first->getStatus(), uint32_t(STATUS_IDLE));
        }
    }
}

// Every piece of a map is kept, however many.
TEST_F(HomeTest, EveryPieceIsKept) {
    moats().clearPieces();
    // Rows of 40, so piece 519 lands on (39,12). Water lies at x - 1 and y - 1, which leaves the r
    // and u banks.
    for (int32_t i = 0; i < 520; ++i) building("Moat", i % 40, i / 40);
    EXPECT_EQ(moats().pieceCount(), 520u);
    GameObject* last = GameWorld::instance().buildingById(grid().objectAt(519 % 40, 519 / 40));
    ASSERT_NE(last, nullptr);
    moats().refreshAll();
    EXPECT_EQ(banks(last), "ru") << "the 513th and later pieces draw their banks too";
    GameWorld::instance().destroyObject(last);
    EXPECT_EQ(moats().pieceCount(), 519u) << "a destroyed piece is let go";
}

}  // namespace
}  // namespace hometest

namespace hometest {
namespace {

// A map's build starts the pieces afresh and its end draws their banks.
TEST_F(HomeTest, AMapsBuildRegistersItsPieces) {
    building("Moat", 3, 3);
    ASSERT_EQ(controller().moatController()->pieceCount(), 1u);
    MapSeralizer::instance().beginSeralize(1);
    EXPECT_EQ(controller().moatController()->pieceCount(), 0u);
    GameObject* a = building("Moat", 30, 30);
    building("Moat", 31, 30);
    EXPECT_EQ(controller().moatController()->pieceCount(), 2u);
    EXPECT_EQ(banks(a), "rdlu") << "not drawn before the build ends";
    MapSeralizer::instance().endSeralize();
    // The neighbour at (31,30) now hides the r bank.
    EXPECT_EQ(banks(a), "dlu");
}

}  // namespace
}  // namespace hometest
