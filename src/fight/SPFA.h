#pragma once

#include <cfloat>
#include <cstdint>
#include <deque>
#include <memory>

#include "src/fight/Path.h"
#include "src/fight/XPoint.h"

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
    struct Info {
        int32_t x = 0;
        int32_t y = 0;
        float cost = FLT_MAX;
        int32_t previousX = 0;
        int32_t previousY = 0;
        uint8_t queued = 0;
        uint8_t reached = 0;
    };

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
    Info& at(int32_t x, int32_t y) { return cells_[size_t(x) + size_t(width_) * size_t(y)]; }
    const Info& at(int32_t x, int32_t y) const { return cells_[size_t(x) + size_t(width_) * size_t(y)]; }

    std::unique_ptr<Info[]> cells_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t sourceX_ = 0;
    int32_t sourceY_ = 0;
    uint8_t valid_ = 0;
    // Kept between searches so that a search allocates nothing.
    std::deque<XPoint<int>> queue_;
};

template <typename Passable, typename StepCost>
bool SPFA::search(XPoint<int> size, XPoint<int> source, Passable&& isPassable, int directionCount,
                  StepCost&& stepCost) {
    if (!resetCells(size, source)) return false;
    const int directions = directionCount < 4 ? 4 : (directionCount > 8 ? 8 : directionCount);

    Info& start = at(source.x, source.y);
    start.x = source.x;
    start.y = source.y;
    start.cost = 0.0f;
    start.previousX = source.x;
    start.previousY = source.y;
    start.queued = 1;
    start.reached = 1;
    queue_.clear();
    queue_.push_back(source);

    while (!queue_.empty()) {
        const XPoint<int> r = queue_.front();
        queue_.pop_front();
        Info& from = at(r.x, r.y);
        for (int d = 0; d < directions; ++d) {
            const XPoint<int> n{r.x + kNeighbourX[d], r.y + kNeighbourY[d]};
            if (n.x < 0 || n.x >= width_ || n.y < 0 || n.y >= height_) continue;
            Info& to = at(n.x, n.y);
            to.x = n.x;
            to.y = n.y;
            const float c = stepCost(r.x, r.y, n.x, n.y);
            if (n.x == r.x || n.y == r.y) {
                if (!isPassable(n.x, n.y)) continue;
            } else if (!isPassable(n.x, n.y) || !isPassable(n.x, r.y) || !isPassable(r.x, n.y)) {
                continue;
            }
            const float total = from.cost + c;
            if (!(total < to.cost)) continue;
            to.cost = total;
            to.previousX = r.x;
            to.previousY = r.y;
            to.reached = 1;
            if (to.queued) continue;
            to.queued = 1;
            if (!queue_.empty() && total < at(queue_.front().x, queue_.front().y).cost) {
                queue_.push_front(n);
            } else {
                queue_.push_back(n);
            }
        }
        from.queued = 0;
    }
    return true;
}
