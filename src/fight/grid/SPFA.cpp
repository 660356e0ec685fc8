#include "src/fight/grid/SPFA.h"

bool SPFA::resetCells(XPoint<int> size, XPoint<int> source) {
    if (size.x < 1 || size.y < 1 || source.x < 0 || source.x >= size.x || source.y < 0 || source.y >= size.y) {
        // A failed search must not go on answering for the source before it.
        valid_ = 0;
        return false;
    }
    const size_t framedCount = size_t(size.x + 2) * size_t(size.y + 2);
    if (size.x != width_ || size.y != height_ || costs_.size() != framedCount) {
        previous_.assign(framedCount, 0);
        passable_.assign(framedCount, 0);
        halfWeights_.assign(framedCount, 0.0f);
        queue_.assign(size_t(size.x) * size_t(size.y), 0);
    }
    costs_.assign(framedCount, FLT_MAX);
    queued_.assign(framedCount, 0);
    valid_ = 1;
    width_ = size.x;
    height_ = size.y;
    sourceX_ = source.x;
    sourceY_ = source.y;
    return true;
}

bool SPFA::getCost(const XPoint<int>& cell, float& cost) const {
    cost = 0.0f;
    if (!valid_) return false;
    if (cell.x == sourceX_ && cell.y == sourceY_) return true;
    if (cell.x < 0 || cell.x >= width_ || cell.y < 0 || cell.y >= height_) return false;
    cost = costs_[size_t(framedIndex(cell.x, cell.y))];
    return cost < 2147483648.0f;
}

bool SPFA::getPathFromSource(const XPoint<int>& cell, PathPtr* out) const {
    return readOut(cell, true, out);
}

bool SPFA::getPathToSource(const XPoint<int>& cell, PathPtr* out) const {
    return readOut(cell, false, out);
}

bool SPFA::readOut(const XPoint<int>& cell, bool fromSource, PathPtr* out) const {
    float cost = 0.0f;
    // An unreached cell's predecessors are left over from earlier searches and need
    // not lead to the source.
    if (!getCost(cell, cost)) return false;
    PathPtr path(new Path());
    const XPoint<int> source{sourceX_, sourceY_};
    if (cell != source) {
        const auto add = [&](const XPoint<int>& c) {
            if (fromSource) {
                path->cells.push_front(c);
            } else {
                path->cells.push_back(c);
            }
        };
        add(cell);
        path->totalCost = cost;
        const int32_t sourceIndex = framedIndex(source.x, source.y);
        int32_t p = previous_[size_t(framedIndex(cell.x, cell.y))];
        // Every reached cell leads to the source in fewer steps than there are
        // cells; the bound only guards against step costs that are not positive.
        const size_t limit = size_t(width_) * size_t(height_);
        for (size_t steps = 0; p != sourceIndex && steps < limit; ++steps) {
            add(cellOf(p));
            p = previous_[size_t(p)];
        }
        if (p != sourceIndex) return false;
        add(source);
    }
    if (out) *out = std::move(path);
    return true;
}
