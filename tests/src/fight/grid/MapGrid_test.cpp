/*
 * Checks the fight map's geometry: conversions between cells and scene, what footprints leave in
 * their cells, step costs, line of sight, distances and moves. Most tests put agents down with
 * place or moat and read the result back through grid_; footprintMap turns a square of cells into
 * a string, so a whole footprint is compared at once. The cells keep references to their agents,
 * so several tests end by checking that a released agent's count is back to 1. Warnings are part
 * of the contract too: stderr capture has to start before the call that warns, and
 * GetCapturedStderr ends it.
 */
#include "src/fight/grid/MapGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "src/fight/grid/Coord.h"
#include "src/fight/grid/MapTransforms.h"
#include "tests/src/fight/BattleGround.h"

namespace {

using fighttest::BattleGroundTest;
using fighttest::moat;
using fighttest::place;

// The table fits x = 0.3000029 * (cx - cy) and y = 0.212537 * (cx + cy - 39). So (39, 0) gives x =
// 39 * 0.3000029 = 11.70011 and y = 0, while (20, 20) gives x = 0 and y = 0.212537. The grid's
// middle, (19.5, 19.5), is the scene's origin.
TEST(MapTransforms, CellsToSceneAndBack) {
    struct Case {
        float cx, cy;
        float sx, sy;
    } cases[] = {
        {0, 0, 0, -8.28895f},      {39, 0, 11.70011f, 0}, {0, 39, -11.70011f, 0},
        {39, 39, 0, 8.28895f},     {19.5f, 19.5f, 0, 0},  {20, 19, 0.3000029f, 0},
        {20, 20, 0, 0.2125370f},
    };
    for (const Case& c : cases) {
        const kestrel::Vector2F p = cellToScene(c.cx, c.cy);
        EXPECT_NEAR(p.x, c.sx, 1e-4) << c.cx << "," << c.cy;
        EXPECT_NEAR(p.y, c.sy, 1e-4) << c.cx << "," << c.cy;
    }
    // The way back has no quarter-unit shift: an integer cell comes back as its centre.
    const kestrel::Vector2F scene = cellToScene(20, 20);
    const XPoint<float> back = sceneToCell(scene.x, scene.y);
    EXPECT_NEAR(back.x, 20.5f, 1e-4);
    EXPECT_NEAR(back.y, 20.5f, 1e-4);
    EXPECT_EQ(static_cast<int>(back.x), 20);

    // An odd object's cell is placed at its centre, an even one's a quarter unit lower.
    const kestrel::Vector2F odd = Coord{5, 7, true}.toScene();
    // Taking half a cell off both coordinates leaves their difference alone, so x stays the same
    // and only y drops: the sum goes from 12 to 11, and y from about -5.7385 to -5.9510.
    const kestrel::Vector2F even = Coord{5, 7, false}.toScene();
    EXPECT_NEAR(odd.x, cellToScene(5, 7).x, 1e-5);
    EXPECT_NEAR(odd.y, cellToScene(5, 7).y, 1e-5);
    EXPECT_NEAR(even.x, cellToScene(4.5f, 6.5f).x, 1e-5);
    EXPECT_NEAR(even.y, cellToScene(4.5f, 6.5f).y, 1e-5);
    EXPECT_EQ(kNoCell, (Coord{999, 999, true}));
}

// What each footprint leaves in its cells: 'X' blocked without a border (impassable),
// 'b' blocked with a border, 'm' a moat piece, '.' untouched; one row per y.
std::string footprintMap(const MapGrid& grid, int x0, int y0, int size) {
    std::string out;
    for (int y = y0; y < y0 + size; ++y) {
        if (!out.empty()) out += '/';
        for (int x = x0; x < x0 + size; ++x) {
            // The pointer is used unchecked, so the square asked for has to lie wholly on the
            // grid; callers with a clipped footprint pass a smaller size.
            const SCellInfo* c = grid.cellAt(x, y);
            if (c->blocked) {
                out += c->hasBorder ? 'b' : 'X';
            } else {
                out += c->agent ? 'm' : '.';
            }
            // Each map read also checks passability: a blocked cell with a border can still be
            // entered, a blocked one without cannot. A mismatch fails the calling test even if the
            // string is right.
            EXPECT_EQ(grid.isPassable(x, y), !c->blocked || c->hasBorder);
        }
    }
    return out;
}

TEST_F(BattleGroundTest, FootprintsBlockTheirCellsAndKeepWalkableBorders) {
    struct Case {
        const char* name;
        int32_t size;
        float margin;
        const char* cells;
        int32_t edgeFlags;  // cells with any edge flag
    } cases[] = {
        {"size 1", 1, 0.2f, "b", 1},
        {"size 2", 2, 0.2f, "bb/bb", 4},
        {"size 3", 3, 0.2f, "bbb/bXb/bbb", 8},
        {"size 4", 4, 0.2f, "bbbb/bXXb/bXXb/bbbb", 12},
        {"size 5: borders two deep, no edge flags", 5, 0.2f, "bbbbb/bbbbb/bbXbb/bbbbb/bbbbb", 0},
        {"margin 0", 3, 0.0f, "XXX/XXX/XXX", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the spot at (10, 10), so whatever an earlier case left there has to go
        // before the next agent is placed.
        grid_.clear();
        kestrel::ref_ptr<AgentObject> agent = place(4, 10, 10, c.size, c.margin);
        EXPECT_EQ(footprintMap(grid_, 10, 10, c.size), c.cells);
        int flagged = 0;
        // The scan takes in a ring one cell wide round the footprint, so a write that spills over
        // its edge is caught. For size 3 it covers 9 to 13 on both axes.
        for (int x = 9; x <= 10 + c.size; ++x) {
            for (int y = 9; y <= 10 + c.size; ++y) {
                const SCellInfo* cell = grid_.cellAt(x, y);
                const bool inside = x >= 10 && x < 10 + c.size && y >= 10 && y < 10 + c.size;
                EXPECT_EQ(cell->agent.get(), inside ? agent.get() : nullptr) << x << "," << y;
                // The flags are joined into one bool, so a corner cell with two of them still
                // counts once. That is why size 3 gives 8, its nine cells less the core, and not
                // 12.
                flagged += cell->onLowXEdge || cell->onHighXEdge || cell->onLowYEdge || cell->onHighYEdge;
            }
        }
        EXPECT_EQ(flagged, c.edgeFlags);
        // Released, the cells are as new.
        grid_.release(agent.get());
        std::string empty = c.cells;
        // Only the row separators survive, so the expected map has the same shape as the case's
        // but with untouched cells.
        for (char& ch : empty) ch = ch == '/' ? '/' : '.';
        EXPECT_EQ(footprintMap(grid_, 10, 10, c.size), empty);
        // A border of -1 means that none is set on that side.
        EXPECT_EQ(grid_.cellAt(10, 10)->lowXBorder, -1.0f);
        // Only the local pointer is left, so the grid has dropped its references from all the
        // cells.
        EXPECT_EQ(agent->getRefCount(), 1);
    }

    // The borders of a 3 x 3 at (10, 10): a unit keeps 0.2 outside the footprint's core.
    place(4, 10, 10, 3, 0.2f);
    const SCellInfo& low = *grid_.cellAt(10, 10);
    EXPECT_TRUE(low.onLowXEdge && low.onLowYEdge && !low.onHighXEdge && !low.onHighYEdge);
    EXPECT_FLOAT_EQ(low.lowXBorder, 10.2f);
    EXPECT_FLOAT_EQ(low.lowYBorder, 10.2f);
    // This is the middle cell of the high-x side, so it has one flag and one border: 10 + 3 - 0.2
    // = 12.8. The sides it doesn't touch stay at -1.
    const SCellInfo& high = *grid_.cellAt(12, 11);
    EXPECT_TRUE(high.onHighXEdge && !high.onLowYEdge && !high.onHighYEdge);
    EXPECT_FLOAT_EQ(high.highXBorder, 12.8f);
    EXPECT_EQ(high.lowXBorder, -1.0f);
}

TEST_F(BattleGroundTest, MoatsWeighOnTheGroundButNotInTheAir) {
    // A ground step costs the mean of the two cells' weights, 10 for a moat and 1 for open ground:
    // (1 + 10) / 2 = 5.5 going in or out, (10 + 10) / 2 = 10 along it. A diagonal step multiplies
    // that by kDiagonal. Air steps ignore the weights.
    kestrel::ref_ptr<AgentObject> a = moat(10, 10);
    moat(11, 10);
    EXPECT_EQ(footprintMap(grid_, 10, 10, 2), "mm/..");
    EXPECT_TRUE(grid_.isPassable(10, 10));
    struct Step {
        int fx, fy, tx, ty;
        float ground, air;
    } steps[] = {
        {9, 10, 10, 10, 5.5f, 1.0f},         // into a moat
        {10, 10, 11, 10, 10.0f, 1.0f},       // along it
        {10, 10, 10, 11, 5.5f, 1.0f},        // out of it
        {9, 9, 10, 10, 5.5f * MapGrid::kDiagonal, MapGrid::kDiagonal},
        {5, 5, 6, 6, 1.4142135f, 1.4142135f},
        {5, 5, 5, 6, 1.0f, 1.0f},
    };
    for (const Step& s : steps) {
        // The costs are compared exactly, without a tolerance, so even a change in rounding fails
        // here.
        EXPECT_EQ(grid_.groundStepCost(s.fx, s.fy, s.tx, s.ty), s.ground) << s.fx << "," << s.fy;
        EXPECT_EQ(MapGrid::airStepCost(s.fx, s.fy, s.tx, s.ty), s.air) << s.fx << "," << s.fy;
    }
    grid_.release(a.get());
    EXPECT_EQ(grid_.weight(10, 10), 1.0f);
    // Releasing one piece frees its own cell only; the neighbouring moat still weighs 10.
    EXPECT_EQ(grid_.weight(11, 10), 10.0f);
    // A piece that is not a moat (a trap) neither blocks nor weighs.
    place(6, 20, 20, 1, 0.2f);
    // In the map 'm' says only that an unblocked cell holds an agent, so a trap shows up like a
    // moat; the weight below tells them apart.
    EXPECT_EQ(footprintMap(grid_, 20, 20, 1), "m");
    EXPECT_EQ(grid_.weight(20, 20), 1.0f);
}

// A clear line asks for more than passable cells. A moat cell breaks it though units can cross it,
// and a slanted line also needs the cells beside it, so it fails along the outer rows and columns
// where those would be off the grid. The last case has ends so far apart that their difference
// doesn't fit in an int.
TEST_F(BattleGroundTest, LineOfSight) {
    place(4, 10, 10, 3, 0.2f);  // blocked cells 10..12 x 10..12
    moat(20, 5);
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        bool clear;
    } cases[] = {
        {"straight and free", 2, 5, 9, 5, true},
        {"straight, backwards", 9, 5, 2, 5, true},
        {"vertical", 3, 2, 3, 30, true},
        {"across a moat cell, passable as it is", 18, 5, 22, 5, false},
        {"into a building", 5, 11, 15, 11, false},
        {"slanted past a building's side", 5, 8, 15, 9, false},  // the cells beside the line reach row 10
        {"slanted in the open", 5, 3, 15, 6, true},
        {"slanted, steep", 30, 2, 33, 20, true},
        {"slanted, touching row 0", 5, 1, 15, 0, false},
        {"slanted, touching row 39", 5, 38, 15, 39, false},
        {"slanted, touching column 39", 38, 5, 39, 20, false},
        {"from a cell off the grid", -1, 5, 5, 5, false},
        {"to a cell off the grid", 5, 5, 40, 5, false},
        {"far off the grid", 5, 5, INT32_MAX, INT32_MIN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid_.hasLineOfSight(c.x0, c.y0, c.x1, c.y1), c.clear) << c.name;
    }
}

TEST_F(BattleGroundTest, DistancesToFootprintsAndCellsOfPoints) {
    // A 3 x 3 at (10, 10): centre (11.5, 11.5); solid box 1.5 - (0.2 + 0.15) = 1.15 either side.
    kestrel::ref_ptr<AgentObject> b = place(4, 10, 10, 3, 0.2f);
    // With k = 1.15 the box runs from 10.35 to 12.65 on both axes. From (9, 11.5) the gap is 1.35,
    // squared 1.8225; from (14, 14) it is 1.35 on both axes, so 3.645. A point inside doesn't get
    // 0 unless it is the very centre: (11.5, 11.6) is 1.05 from the high-y edge, which gives
    // 1.1025.
    const float k = 1.5f - (0.2f + 0.15f);
    struct Case {
        const char* name;
        XPoint<float> p;
        float expected;
    } cases[] = {
        {"the very centre", {11.5f, 11.5f}, 0.0f},
        {"inside, off centre: to the high-y edge", {11.5f, 11.6f}, (11.5f + k - 11.6f) * (11.5f + k - 11.6f)},
        {"inside, low: still to the high-y edge", {11.0f, 10.5f}, (10.5f - (11.5f + k)) * (10.5f - (11.5f + k))},
        {"left of the box", {9.0f, 11.5f}, (11.5f - k - 9.0f) * (11.5f - k - 9.0f)},
        {"beyond a corner", {14.0f, 14.0f}, 2.0f * (14.0f - (11.5f + k)) * (14.0f - (11.5f + k))},
        {"below, within the x span", {11.5f, 8.0f}, (11.5f - k - 8.0f) * (11.5f - k - 8.0f)},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(footprintDistanceSq(c.p, *b), c.expected) << c.name;

    // Points off the grid go to the nearest cell on it, others drop their fraction: 12.7 becomes
    // 12. The 1e30 case needs the clamp before the cast, because converting a float that int can't
    // hold is undefined.
    struct CellCase {
        XPoint<float> p;
        XPoint<int> cell;
    } cells[] = {
        {{-3.0f, 45.2f}, {0, 39}}, {{12.7f, 0.2f}, {12, 0}}, {{-0.5f, 39.99f}, {0, 39}},
        {{1e30f, -1e30f}, {39, 0}}, {{40.0f, 39.5f}, {39, 39}},
    };
    for (const CellCase& c : cells) EXPECT_EQ(cellOfPoint(c.p), c.cell) << c.p.x << "," << c.p.y;
}

// Layouts come from the server: a footprint reaching off the grid marks the cells on
// it, skips the others with a warning, and never writes outside the grid.
TEST_F(BattleGroundTest, FootprintsOffTheGridAreClipped) {
    testing::internal::CaptureStderr();
    kestrel::ref_ptr<AgentObject> corner = place(4, 38, 38, 3, 0.2f);
    kestrel::ref_ptr<AgentObject> outside = place(2, -5, 12, 2, 0.2f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "fight    warn  occupy: footprint 3x3 at cell (38, 38) leaves the grid; its cells off the grid are skipped\n"
              "fight    warn  occupy: footprint 2x2 at cell (-5, 12) leaves the grid; its cells off the grid are skipped\n");
    // The 3 x 3 covers 38 to 40, so only its low 2 x 2 part is on the grid. Cell (39, 39) is the
    // core of the full footprint and stays impassable: clipping doesn't move the borders inwards.
    EXPECT_EQ(footprintMap(grid_, 38, 38, 2), "bb/bX");
    // No cell of this footprint is on the grid, so the grid took no reference.
    EXPECT_EQ(outside->getRefCount(), 1);

    testing::internal::CaptureStderr();
    grid_.release(corner.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "fight    warn  release: footprint 3x3 at cell (38, 38) leaves the grid; its cells off the grid are skipped\n");
    EXPECT_EQ(footprintMap(grid_, 38, 38, 2), "../..");

    // Moved half off the grid and back.
    kestrel::ref_ptr<AgentObject> b = place(4, 30, 30, 3, 0.2f);
    testing::internal::CaptureStderr();
    grid_.moveOccupant(31, 31, 38, 30);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    // The agent keeps the cell it was sent to, unclamped, even though column 40 of its footprint
    // has no cell.
    EXPECT_EQ(b->cell, (XPoint<int>{38, 30}));
    EXPECT_EQ(grid_.cellAt(39, 32)->agent.get(), b.get());
    EXPECT_EQ(grid_.cellAt(30, 30)->agent.get(), nullptr);
}

// Footprints far off the grid, or wider than any grid, touch only the cells they cover
// on it: no cell and offset add up past the int range, and a footprint a million
// cells wide costs no more than the grid's 1,600 cells.
TEST_F(BattleGroundTest, FootprintsAnywhereInTheIntRange) {
    // The sizes and positions are picked so that a plain sum goes wrong: a footprint of 3 at
    // INT32_MAX - 1 ends past the int range. From INT32_MIN a size of INT32_MAX ends at -1,
    // exclusive, so it just misses row 0.
    struct Case {
        const char* name;
        int32_t x, y, size;
        int32_t cellsOnGrid;
    } cases[] = {
        {"at the top of the range", INT32_MAX - 1, 5, 3, 0},
        {"at the bottom of the range", INT32_MIN, INT32_MIN, 3, 0},
        {"reaching into the grid from far below", 5, INT32_MIN, INT32_MAX, 0},
        {"as wide as the range, from cell 0", 0, 0, INT32_MAX, 1600},
        {"a million cells wide over the whole grid", -1000, -1000, 1 << 20, 1600},
        {"a million cells wide from the last cell", 39, 39, 1 << 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_.clear();
        testing::internal::CaptureStderr();
        kestrel::ref_ptr<AgentObject> agent = place(0, c.x, c.y, c.size, 0.0f);
        int32_t held = 0;
        for (int32_t x = 0; x < grid_.width(); ++x) {
            for (int32_t y = 0; y < grid_.height(); ++y) held += grid_.cellAt(x, y)->agent.get() == agent.get();
        }
        EXPECT_EQ(held, c.cellsOnGrid);
        // Moved to the far corners of the range and back onto the grid.
        grid_.moveOccupant(std::max(c.x, 0), std::max(c.y, 0), INT32_MAX - 1, INT32_MIN);
        // A move finds its agent through a cell on the grid, here the footprint's first one after
        // raising negative coordinates to 0. Where no cell was held there is nobody to move, so
        // the agent's cell is checked only in the other cases.
        if (c.cellsOnGrid > 0) {
            EXPECT_EQ(agent->cell, (XPoint<int>{INT32_MAX - 1, INT32_MIN}));
        }
        grid_.moveOccupant(std::max(c.x, 0), std::max(c.y, 0), 0, 0);
        grid_.release(agent.get());
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(grid_.cellAt(0, 0)->agent.get(), nullptr);
        EXPECT_EQ(grid_.cellAt(39, 39)->agent.get(), nullptr);
        EXPECT_EQ(agent->getRefCount(), 1);
    }
}

TEST_F(BattleGroundTest, MovingAnOccupantShiftsItAndForgetsThePaths) {
    kestrel::ref_ptr<AgentObject> b = place(4, 10, 10, 3, 0.2f);
    SpfaCache::instance().getGround({0, 0});
    // The count is read after getGround, which may itself take an object from the pool; read
    // earlier, it could be one too high.
    const size_t pooled = SpfaCache::instance().pooledCount();

    grid_.moveOccupant(11, 12, 20, 5);  // any cell of the footprint finds its agent
    EXPECT_EQ(SpfaCache::instance().pooledCount(), pooled + 1);
    // The target is the footprint's new low corner, not the new place of the cell used to find the
    // agent. The position follows as the centre: 20 + 1.5 and 5 + 1.5.
    EXPECT_EQ(b->cell, (XPoint<int>{20, 5}));
    EXPECT_EQ(b->position, (XPoint<float>{21.5f, 6.5f}));
    EXPECT_EQ(footprintMap(grid_, 10, 10, 3), ".../.../...");
    EXPECT_EQ(footprintMap(grid_, 20, 5, 3), "bbb/bXb/bbb");
    EXPECT_FLOAT_EQ(grid_.cellAt(20, 5)->lowXBorder, 20.2f);

    // Nobody there: only the paths are forgotten.
    SpfaCache::instance().getGround({0, 0});
    grid_.moveOccupant(0, 0, 5, 5);
    grid_.moveOccupant(-1, 99, 5, 5);
    // The second getGround took the pooled object out again and the first of these two moves put
    // it back, so the count is the same as before. The move from off the grid had no search left
    // to return.
    EXPECT_EQ(SpfaCache::instance().pooledCount(), pooled + 1);
    EXPECT_EQ(grid_.cellAt(5, 5)->agent.get(), nullptr);

    // The grid may hold the last reference to an agent it releases.
    AgentObject* raw = b.get();
    b = nullptr;
    // The agent may be destroyed during this call, so raw must not be used after it.
    grid_.release(raw);
    EXPECT_EQ(grid_.cellAt(21, 6)->agent.get(), nullptr);
}

// The test fills the lists by hand, so it sets the flags itself. A flag falls only when its list
// becomes empty: removing key 7 leaves key 9, and inTrapRange stays 1 until that goes too.
TEST_F(BattleGroundTest, TrapListsEmptyTheirFlags) {
    SCellInfo& c = *grid_.cellAt(3, 3);
    kestrel::ref_ptr<AgentObject> trap = AgentObject::create();
    c.trapRanges[7] = trap;
    c.trapRanges[9] = trap;
    c.inTrapRange = 1;
    c.bombPowers[7] = 40.0f;
    c.hasBombPower = 1;
    c.resetRangeList(7);
    EXPECT_EQ(c.inTrapRange, 1);
    c.resetRangeList(9);
    c.resetBombPower(7);
    EXPECT_EQ(c.inTrapRange, 0);
    EXPECT_EQ(c.hasBombPower, 0);
    // Both list entries have given up their references, leaving the local one.
    EXPECT_EQ(trap->getRefCount(), 1);
}

}  // namespace
