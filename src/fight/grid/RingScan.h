#pragma once

#include <algorithm>
#include <cstdint>

#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/agents/AgentObject.h"

// The cells round an agent's footprint that attackers may stand on, ring by ring: ring
// k is the border of the square from (x - k, y - k) to the footprint's last column
// and row (x + s - 1, y + s - 1), with s its width (5 counts as its 3-cell core). The
// rings grow toward lower x and y only. Each ring visits, for each column from low to
// high, its low row and then its high row, and then for each row its low column and
// then its high column; cells are visited more than once where the borders meet.
//
// Only cells on the grid are visited, in that order; widths and ring counts from the
// tables cannot make the walk longer than the grid.
template <typename Visit>
void forEachRingCell(const AgentObject& agent, int32_t rings, Visit&& visit) {
    if (rings < 0) return;
    const MapGrid& grid = MapGrid::instance();
    const int64_t width = grid.width();
    const int64_t height = grid.height();
    const int64_t s = agent.footprint.width == 5 ? 3 : agent.footprint.width;
    const int64_t x0 = agent.cell.x;
    const int64_t y0 = agent.cell.y;
    const int64_t highX = x0 + s - 1;
    const int64_t highY = y0 + s - 1;
    // Beyond this every cell of a ring lies off the grid.
    const int64_t last = std::min<int64_t>(rings, width + height + std::max<int64_t>(s, 0));
    const auto onGrid = [&](int64_t x, int64_t y) { return x >= 0 && x < width && y >= 0 && y < height; };
    for (int64_t k = 0; k <= last; ++k) {
        const int64_t lowX = x0 - k;
        const int64_t lowY = y0 - k;
        for (int64_t x = std::max<int64_t>(lowX, 0); x <= std::min(highX, width - 1); ++x) {
            if (onGrid(x, lowY)) visit(XPoint<int>{int32_t(x), int32_t(lowY)});
            if (onGrid(x, highY)) visit(XPoint<int>{int32_t(x), int32_t(highY)});
        }
        for (int64_t y = std::max<int64_t>(lowY, 0); y <= std::min(highY, height - 1); ++y) {
            if (onGrid(lowX, y)) visit(XPoint<int>{int32_t(lowX), int32_t(y)});
            if (onGrid(highX, y)) visit(XPoint<int>{int32_t(highX), int32_t(y)});
        }
    }
}
