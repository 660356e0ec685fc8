#pragma once

#include <cstdint>
#include <vector>

#include "src/fight/grid/SCellInfo.h"
#include "src/fight/grid/XPoint.h"

class AgentObject;

// The 40 x 40 cell grid that every battle and home-scene object stands on: which
// agent covers each cell, the walkable strips along footprints, the ground cost
// weight of each cell (moats weigh more), and the passability, step costs and line
// of sight that the path search and its shortening ask about. Positions are in cell
// coordinates: cell (i, j) covers [i, i + 1) x [j, j + 1).
//
// Footprints come from layouts the server sends, so cells of a footprint that fall
// off the grid are skipped with a warning.
class MapGrid {
public:
    static MapGrid& instance();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    float cellSize() const { return cellSize_; }
    bool contains(int32_t x, int32_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
    // Null off the grid.
    SCellInfo* cellAt(int32_t x, int32_t y) { return contains(x, y) ? &cells_[index(x, y)] : nullptr; }
    const SCellInfo* cellAt(int32_t x, int32_t y) const { return contains(x, y) ? &cells_[index(x, y)] : nullptr; }
    // 1 off the grid.
    float weight(int32_t x, int32_t y) const { return contains(x, y) ? weights_[index(x, y)] : 1.0f; }

    // Marks the cells under a building's, tower's or trap's footprint (kinds 0, 2,
    // 3, 4, 6): blocked (not for moat and trap pieces), the agent, the walkable
    // borders, and weight 10 under a moat piece.
    void occupy(AgentObject* agent);
    // Unmarks the cells under the agent's footprint, whoever holds them now.
    void release(AgentObject* agent);
    // Moves the agent covering (fromX, fromY) so that its footprint starts at
    // (toX, toY). Passability changes, so the path cache is cleared first.
    void moveOccupant(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
    // Every cell as new: weight 1, no flags, no borders, no agents, no traps.
    void clear();

    // What the path search asks. Off the grid nothing is passable.
    bool isPassable(int32_t x, int32_t y) const {
        if (!contains(x, y)) return false;
        const SCellInfo& c = cells_[index(x, y)];
        return !c.blocked || c.hasBorder;
    }
    // Between neighbouring cells: the mean of the two weights, times the diagonal's
    // length for a diagonal step.
    float groundStepCost(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const {
        return stepCost(weight(fromX, fromY), weight(toX, toY), fromX != toX && fromY != toY);
    }
    // Flying ignores the weights.
    static float airStepCost(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
        return fromX == toX || fromY == toY ? 1.0f : kDiagonal;
    }
    // The two step costs as the path search takes them, between cells known to lie on
    // the grid: as calls, and as the cells' weights whose halves the search adds
    // itself (SPFA's MeanOfCellWeights), which comes to the same floats. The ground
    // costs hold the grid's weights as they are now.
    struct GroundStepCosts {
        const float* weights;
        int32_t width;
        float cellWeight(int32_t x, int32_t y) const { return weights[x + width * y]; }
        static float diagonalFactor() { return kDiagonal; }
        float operator()(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const {
            return stepCost(cellWeight(fromX, fromY), cellWeight(toX, toY), fromX != toX && fromY != toY);
        }
    };
    struct AirStepCosts {
        static float cellWeight(int32_t, int32_t) { return 1.0f; }
        static float diagonalFactor() { return kDiagonal; }
        float operator()(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const {
            return airStepCost(fromX, fromY, toX, toY);
        }
    };
    GroundStepCosts groundStepCosts() const { return {weights_.data(), width_}; }
    // Whether a unit can walk straight between the two cells: no blocked or moat
    // cell on the line or beside a slanted line's steps, and not too near the edge.
    bool hasLineOfSight(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

    // Whether a unit stepping out of the cell must go round its corner: a cell of a
    // two-cell-wide footprint, or a blocked cell without a walkable border.
    bool isClosed(int32_t x, int32_t y) const;

    static constexpr float kDiagonal = 1.4142135f;

private:
    MapGrid();
    static float stepCost(float fromWeight, float toWeight, bool diagonal) {
        const float cost = fromWeight * 0.5f + toWeight * 0.5f;
        return diagonal ? cost * kDiagonal : cost;
    }
    int32_t index(int32_t x, int32_t y) const { return x + width_ * y; }
    bool blocksSight(int32_t x, int32_t y) const;
    // Warns once per footprint when part of it lies off the grid.
    void warnOffGrid(const char* what, const AgentObject& agent, int32_t width, int32_t height) const;

    float cellSize_ = 1.0f;
    std::vector<float> weights_;
    int32_t width_;
    int32_t height_;
    std::vector<SCellInfo> cells_;
};

// The cell under a point given in cell coordinates, clamped into the map.
XPoint<int> cellOfPoint(const XPoint<float>& point);

// The squared distance from a point (cell coordinates) to the agent's solid box: its
// footprint's core less the margin and another 0.15 on each side. A point inside the
// box is measured to its high-y edge, unless it is the agent's very centre.
float footprintDistanceSq(const XPoint<float>& point, const AgentObject& agent);
