#include "src/game/controller/BuildingMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BuildingMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        map_ = new BuildingMap();
        map_->resize(40, 40);
        BuildingMap::searchDirection() = 1;
    }
    void TearDown() override { BuildingMap::searchDirection() = 1; }

    // The occupied cells of a square around (x, y), one row per y: the object id's last
    // digit, '.' when free.
    std::string around(int x, int y, int radius) const {
        std::string out;
        for (int r = y - radius; r <= y + radius; ++r) {
            if (!out.empty()) out += '/';
            for (int c = x - radius; c <= x + radius; ++c) {
                const uint32_t id = map_->objectAt(c, r);
                out += id ? char('0' + id % 10) : '.';
            }
        }
        return out;
    }

    kestrel::ref_ptr<BuildingMap> map_;
};

TEST_F(BuildingMapTest, FootprintsAndPlacing) {
    struct Case {
        const char* name;
        Coord cell;
        int size;
        bool fits;
    } cases[] = {
        {"3 at (0, 0) reaches column -1", {0, 0, true}, 3, false},
        {"3 at (1, 1)", {1, 1, true}, 3, true},
        {"3 at (38, 38)", {38, 38, true}, 3, true},
        {"3 at (39, 39) reaches column 40", {39, 39, true}, 3, false},
        {"2 at (1, 1)", {1, 1, false}, 2, true},
        {"2 at (0, 5) reaches column -1", {0, 5, false}, 2, false},
        {"4 at (2, 2)", {2, 2, false}, 4, true},
        {"4 at (38, 20)", {38, 20, false}, 4, true},
        {"4 at (39, 20)", {39, 20, false}, 4, false},
        {"size 0 anywhere on the map", {20, 20, true}, 0, true},
        {"far off", {INT32_MAX, INT32_MIN, true}, 3, false},
    };
    for (const Case& c : cases) EXPECT_EQ(map_->canPlace(c.cell, 0, c.size, c.size), c.fits) << c.name;

    // Sizes 1 to 4 at (5, 5): odd sizes centre on the cell, even ones reach lower.
    struct Cover {
        int size;
        const char* cells;  // rows 3..7, columns 3..7
    } covers[] = {
        {1, "...../...../..1../...../....."},
        {2, "...../.22../.22../...../....."},
        {3, "...../.333./.333./.333./....."},
        {4, "4444./4444./4444./4444./....."},
    };
    for (const Cover& c : covers) {
        map_->clearAll();
        EXPECT_TRUE(map_->occupy({5, 5, c.size % 2 == 1}, uint32_t(c.size), 77, c.size, c.size));
        EXPECT_EQ(around(5, 5, 2), c.cells) << c.size;
    }

    // The building being moved may be dropped over its own cells, nobody else's.
    map_->clearAll();
    map_->occupy({10, 10, true}, 5, 77, 3, 3);
    EXPECT_TRUE(map_->canPlace({11, 10, true}, 5, 3, 3));
    EXPECT_FALSE(map_->canPlace({11, 10, true}, 0, 3, 3));
    EXPECT_FALSE(map_->canPlace({11, 10, true}, 6, 3, 3));
    map_->release({10, 10, true}, 3, 3);
    EXPECT_TRUE(map_->canPlace({11, 10, true}, 0, 3, 3));
}

TEST_F(BuildingMapTest, WritesStayOnTheGrid) {
    EXPECT_FALSE(map_->occupy({40, 5, true}, 1, 77, 1, 1));
    EXPECT_FALSE(map_->occupy({-1, 5, true}, 1, 77, 1, 1));
    EXPECT_TRUE(map_->occupy({5, 5, true}, 1, 77, 0, 0));
    EXPECT_EQ(around(5, 5, 1), ".../.../...");
    // A footprint reaching over the edge writes only its cells on the grid.
    EXPECT_TRUE(map_->occupy({39, 0, true}, 3, 77, 3, 3));
    EXPECT_EQ(around(39, 0, 1), ".../33./33.");
    EXPECT_EQ(map_->objectAt(40, 0), 0u);
    // Absurd sizes walk only the grid.
    EXPECT_TRUE(map_->occupy({20, 20, true}, 9, 77, INT32_MAX, INT32_MAX));
    EXPECT_EQ(map_->objectAt(0, 0), 9u);
    EXPECT_EQ(map_->objectAt(39, 39), 9u);
    map_->release({20, 20, true}, INT32_MAX, INT32_MAX);
    EXPECT_EQ(map_->objectAt(39, 39), 0u);
}

TEST_F(BuildingMapTest, FreePlaces) {
    struct Case {
        const char* name;
        std::vector<Coord> taken;  // 1 x 1 buildings
        Coord start;
        int size;
        int32_t direction;
        bool found;
        Coord place;
        int32_t directionAfter;
    } cases[] = {
        {"a free cell: at once, the direction kept", {}, {7, 7, true}, 1, 3, true, {7, 7, true}, 3},
        {"three cells on along x", {{7, 7}, {8, 7}, {9, 7}}, {7, 7, true}, 1, 1, true, {10, 7, true}, 1},
        {"along -y", {{7, 7}}, {7, 7, true}, 1, 4, true, {7, 6, true}, 4},
        // At the edge the search turns, and starts the new direction from the start cell
        // at the step it has reached.
        {"turned at the right edge", {{38, 20}, {39, 20}}, {38, 20, true}, 1, 1, true, {38, 24, true}, 2},
        {"turned twice: the odd flag is kept", {{38, 38}, {39, 38}, {38, 39}}, {38, 38, false}, 1, 1, true,
         {32, 38, false}, 3},
        {"nothing within 20 steps", {}, {50, 50, true}, 1, 1, false, {50, 50, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map_->clearAll();
        for (const Coord& t : c.taken) map_->occupy(t, 1, 77, 1, 1);
        BuildingMap::searchDirection() = c.direction;
        Coord cell = c.start;
        EXPECT_EQ(map_->findFreePlace(cell, c.size, c.size), c.found);
        EXPECT_EQ(cell, c.place);
        EXPECT_EQ(BuildingMap::searchDirection(), c.directionAfter);
    }
}

TEST_F(BuildingMapTest, BorderCellsOfBuildings) {
    map_->occupy({10, 10, true}, 1, 77, 1, 1);
    struct Case {
        int column, row;
        bool border;
    } cases[] = {
        {10, 10, false},  // occupied cells are never border cells
        {11, 11, true},   // diagonal
        {9, 10, true},    {10, 9, true},  {12, 10, false},  // two cells away
        {0, 0, false},    {-1, -1, false},
        {INT32_MAX, INT32_MIN, false},
    };
    for (const Case& c : cases) EXPECT_EQ(map_->hasOccupiedNeighbour(c.column, c.row), c.border) << c.column << "," << c.row;
    map_->occupy({0, 0, true}, 2, 77, 1, 1);
    EXPECT_TRUE(map_->hasOccupiedNeighbour(-1, -1));  // a cell off the grid may still border one on it
}

}  // namespace
