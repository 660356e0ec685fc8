#pragma once

#include <cfloat>
#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "src/fight/grid/Path.h"
#include "src/fight/grid/XPoint.h"

// A step cost that is the mean of the two cells' weights, times a factor (the
// diagonal's length) on a diagonal step, as the grid's ground and air costs are:
//   (weight(from) * 0.5 + weight(to) * 0.5) * (diagonal ? factor : 1)
// Given such a cost, the search halves each cell's weight once and adds the halves
// itself, in that order: the same floats as asking the cost of every step, for a
// fraction of the work in the inner loop.
template <typename T>
concept MeanOfCellWeights = requires(const T& cost, int32_t x, int32_t y) {
    { cost.cellWeight(x, y) } -> std::same_as<float>;
    { cost.diagonalFactor() } -> std::same_as<float>;
};

// One single-source shortest-path search over a grid of cells (the queue-based
// Bellman-Ford known as SPFA, with the small-label-first rule): for every cell the
// cheapest cost from the source and its predecessor on that route. Paths are read
// out by walking predecessors.
//
// Everything a search decides is fixed by the grid, the neighbour order and the float
// costs, so two searches over the same grid answer bit for bit alike, which recorded
// battles rely on.
class SPFA {
public:
    // The neighbours of a cell, in the order the search visits them: the four
    // straight ones, then the four diagonals.
    static constexpr int32_t kNeighbourX[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
    static constexpr int32_t kNeighbourY[8] = {0, -1, 0, 1, -1, -1, 1, 1};

    SPFA() = default;

    // Searches from `source` over a grid of size.x by size.y cells. A step needs its
    // target passable, and a diagonal step both cells beside it too: no corner is cut
    // past a blocked cell. `stepCost` is only asked for neighbouring cells.
    //   bool isPassable(int x, int y); float stepCost(int fromX, int fromY, int toX, int toY)
    // False for an empty size or a source off the grid; the object then answers
    // nothing until its next successful search.
    template <typename Passable, typename StepCost>
    bool search(XPoint<int> size, XPoint<int> source, Passable&& isPassable, int directionCount, StepCost&& stepCost);

    bool isValid() const { return valid_ != 0; }
    XPoint<int> source() const { return {sourceX_, sourceY_}; }

    // The cost of the cheapest route to the cell: true when it was reached (0 for
    // the source). False, cost 0, for a cell off the grid or an object without a
    // search; false, cost FLT_MAX, for a cell the search did not reach.
    bool getCost(const XPoint<int>& cell, float& cost) const;
    // The route from the source to the cell, both included (empty, cost 0, for the
    // source itself). False and no path for a cell getCost refuses. A null `out`
    // only answers whether there is a path.
    bool getPathFromSource(const XPoint<int>& cell, PathPtr* out) const;
    // The same cells from the cell to the source.
    bool getPathToSource(const XPoint<int>& cell, PathPtr* out) const;

private:
    bool readOut(const XPoint<int>& cell, bool fromSource, PathPtr* out) const;
    bool resetCells(XPoint<int> size, XPoint<int> source);
    // Every per-cell array has a frame of one cell round the grid (never passable,
    // never reached), so that a neighbour needs no bounds test; cells are named by
    // their index in the framed array.
    int32_t framedWidth() const { return width_ + 2; }
    int32_t framedIndex(int32_t x, int32_t y) const { return x + 1 + framedWidth() * (y + 1); }
    XPoint<int> cellOf(int32_t framed) const { return {framed % framedWidth() - 1, framed / framedWidth() - 1}; }

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t sourceX_ = 0;
    int32_t sourceY_ = 0;
    uint8_t valid_ = 0;
    // Per cell: the cheapest cost found (FLT_MAX until reached), the predecessor on
    // that route (left over from earlier searches until reached), and whether the
    // cell waits in the queue. Kept between searches, so that a search allocates
    // nothing.
    std::vector<float> costs_;
    std::vector<int32_t> previous_;
    std::vector<uint8_t> queued_;
    std::vector<uint8_t> passable_;
    std::vector<float> halfWeights_;
    // A ring of framed indices.
    std::vector<int32_t> queue_;
};

template <typename Passable, typename StepCost>
bool SPFA::search(XPoint<int> size, XPoint<int> source, Passable&& isPassable, int directionCount,
                  StepCost&& stepCost) {
    if (!resetCells(size, source)) return false;
    // Four straight neighbours, or all eight.
    const int directions = directionCount >= 8 ? 8 : 4;
    const int32_t width = width_;
    const int32_t height = height_;
    const int32_t count = width * height;
    const int32_t framed = framedWidth();

    // Passability does not change during a search: each cell is asked once.
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = &passable_[size_t(framedIndex(0, y))];
        for (int32_t x = 0; x < width; ++x) row[x] = isPassable(x, y) ? 1 : 0;
    }

    // The loop works on locals only, the step cost included: the members, reached
    // through `this`, would be read again after each of its stores (a byte store may
    // change anything, as far as the compiler can tell).
    float* const costs = costs_.data();
    int32_t* const previous = previous_.data();
    uint8_t* const queued = queued_.data();
    const uint8_t* const passable = passable_.data();
    int32_t* const queue = queue_.data();
    const std::remove_cvref_t<StepCost> step(stepCost);
    constexpr bool weighted = MeanOfCellWeights<std::remove_cvref_t<StepCost>>;
    const float* halfWeights = nullptr;
    float diagonal = 1.0f;
    if constexpr (weighted) {
        for (int32_t y = 0; y < height; ++y) {
            float* row = &halfWeights_[size_t(framedIndex(0, y))];
            for (int32_t x = 0; x < width; ++x) row[x] = step.cellWeight(x, y) * 0.5f;
        }
        halfWeights = halfWeights_.data();
        diagonal = step.diagonalFactor();
    }

    const int32_t start = framedIndex(source.x, source.y);
    costs[start] = 0.0f;
    previous[start] = start;
    queued[start] = 1;

    // The work queue, double-ended. A cell is in it at most once at a time, so it
    // never holds more than every cell.
    int32_t head = 0;
    int32_t length = 1;
    queue[0] = start;

    // One neighbour of the cell being relaxed; the direction is a constant, so the
    // eight are unrolled.
    int32_t r = 0;
    XPoint<int> from;
    float fromCost = 0.0f;
    float fromHalfWeight = 0.0f;
    const auto relax = [&]<int D>(std::integral_constant<int, D>) {
        constexpr int32_t dx = kNeighbourX[D];
        constexpr int32_t dy = kNeighbourY[D];
        const int32_t n = r + dx + framed * dy;
        if (!passable[n]) return;
        // A diagonal step also needs both cells beside it: no corner is cut.
        if constexpr (D >= 4) {
            if (!passable[r + dx] || !passable[r + framed * dy]) return;
        }
        float stepCost;
        if constexpr (weighted) {
            const float mean = fromHalfWeight + halfWeights[n];
            stepCost = D >= 4 ? mean * diagonal : mean;
        } else {
            stepCost = step(from.x, from.y, from.x + dx, from.y + dy);
        }
        const float total = fromCost + stepCost;
        if (!(total < costs[n])) return;
        costs[n] = total;
        previous[n] = r;
        if (queued[n]) return;
        queued[n] = 1;
        // Small label first: a cell cheaper than the queue's front goes before it.
        if (length > 0 && total < costs[queue[head]]) {
            head = head == 0 ? count - 1 : head - 1;
            queue[head] = n;
        } else {
            const int32_t tail = head + length;
            queue[tail >= count ? tail - count : tail] = n;
        }
        ++length;
    };

    while (length > 0) {
        r = queue[head];
        head = head + 1 == count ? 0 : head + 1;
        --length;
        fromCost = costs[r];
        if constexpr (weighted) {
            fromHalfWeight = halfWeights[r];
        } else {
            from = cellOf(r);
        }
        relax(std::integral_constant<int, 0>());
        relax(std::integral_constant<int, 1>());
        relax(std::integral_constant<int, 2>());
        relax(std::integral_constant<int, 3>());
        if (directions == 8) {
            relax(std::integral_constant<int, 4>());
            relax(std::integral_constant<int, 5>());
            relax(std::integral_constant<int, 6>());
            relax(std::integral_constant<int, 7>());
        }
        queued[r] = 0;
    }
    return true;
}
