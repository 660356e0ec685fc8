#include "src/fight/SPFA.h"

bool SPFA::resetCells(XPoint<int> size, XPoint<int> source) {
    if (size.x < 1 || size.y < 1 || source.x < 0 || source.x >= size.x || source.y < 0 || source.y >= size.y) {
        // A failed search must not go on answering for the source before it.
        valid_ = 0;
        return false;
    }
    const size_t count = size_t(size.x) * size_t(size.y);
    if (cells_ && size.x == width_ && size.y == height_) {
        for (size_t i = 0; i < count; ++i) {
            cells_[i].cost = FLT_MAX;
            cells_[i].queued = 0;
        }
    } else {
        cells_.reset(new Info[count]());
        for (int32_t y = 0; y < size.y; ++y) {
            for (int32_t x = 0; x < size.x; ++x) {
                Info& cell = cells_[size_t(x) + size_t(size.x) * size_t(y)];
                cell.x = x;
                cell.y = y;
            }
        }
    }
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
    cost = at(cell.x, cell.y).cost;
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
        XPoint<int> p{at(cell.x, cell.y).previousX, at(cell.x, cell.y).previousY};
        // Every reached cell leads to the source in fewer steps than there are
        // cells; the bound only guards against step costs that are not positive.
        const size_t limit = size_t(width_) * size_t(height_);
        for (size_t steps = 0; p != source && steps < limit; ++steps) {
            add(p);
            const Info& info = at(p.x, p.y);
            p = {info.previousX, info.previousY};
        }
        if (p != source) return false;
        add(source);
    }
    if (out) *out = std::move(path);
    return true;
}
