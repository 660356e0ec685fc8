#include "src/fight/grid/MapGrid.h"

#include <algorithm>
#include <cstdlib>

#include "Kestrel/src/common/Logger.h"
#include "src/data/DataKeys.h"
#include "src/fight/grid/Coord.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/agents/AgentObject.h"

namespace {

constexpr const char* kFightTag = "fight";
constexpr float kMoatWeight = 10.0f;

bool isMoat(const AgentObject& agent) {
    return agent.classKey() == DataKeys::Moat;
}

// The offsets [begin, end) of a footprint's cells, `count` of them from cell `first`,
// that lie on a grid side of `size` cells: the loops over a footprint visit no cell
// off the grid, however wide it claims to be, and no sum of a cell and an offset
// overflows. Empty when no cell of it lies on the grid.
struct FootprintSpan {
    int32_t begin;
    int32_t end;
};

FootprintSpan spanOnGrid(int32_t first, int32_t count, int32_t size) {
    const int64_t begin = first < 0 ? -int64_t(first) : 0;
    const int64_t end = std::min<int64_t>(count, int64_t(size) - first);
    if (end <= begin) return {0, 0};
    return {static_cast<int32_t>(begin), static_cast<int32_t>(end)};
}

}  // namespace

MapGrid& MapGrid::instance() {
    static MapGrid grid;
    return grid;
}

MapGrid::MapGrid()
    : weights_(size_t(kMapSize.x) * size_t(kMapSize.y), 1.0f),
      width_(kMapSize.x),
      height_(kMapSize.y),
      cells_(size_t(kMapSize.x) * size_t(kMapSize.y)) {
    // The cells hold agents, so the agents' pool must outlive the grid.
    MemoryNodeMgr::agentPool();
}

void MapGrid::warnOffGrid(const char* what, const AgentObject& agent, int32_t width, int32_t height) const {
    const XPoint<int>& c = agent.cell;
    const int64_t lastX = int64_t(c.x) + width - 1;
    const int64_t lastY = int64_t(c.y) + height - 1;
    if (contains(c.x, c.y) && lastX < width_ && lastY < height_) return;
    kestrel::Logger::instance()->warn(kFightTag, "%s: footprint %dx%d at cell (%d, %d) leaves the grid; its cells off the grid are skipped",
                                      what, width, height, c.x, c.y);
}

void MapGrid::occupy(AgentObject* agent) {
    if (!agent || !agent->occupiesCells() || agent->footprint.width < 1) return;
    const int32_t n = agent->footprint.width;
    warnOffGrid("occupy", *agent, n, n);
    const bool big = n == 5;
    // A footprint of 5 keeps a solid core of 3 x 3 cells and two-cell strips around it.
    const float half = big ? 1.5f : static_cast<float>(n) * 0.5f;
    const int32_t edge = big ? 2 : 1;
    const float m = agent->margin * cellSize_;
    const bool piece = agent->kind == 6;
    const XPoint<float>& p = agent->position;
    const FootprintSpan columns = spanOnGrid(agent->cell.x, n, width_);
    const FootprintSpan rows = spanOnGrid(agent->cell.y, n, height_);
    for (int32_t i = columns.begin; i < columns.end; ++i) {
        for (int32_t j = rows.begin; j < rows.end; ++j) {
            const int32_t x = agent->cell.x + i;
            const int32_t y = agent->cell.y + j;
            SCellInfo& c = cells_[index(x, y)];
            if (!piece) c.blocked = 1;
            c.agent = agent;
            if (agent->margin > 0.0f && !piece) {
                // Footprints of 5 get their borders but no edge flags.
                const auto border = [&c, big](uint8_t& onEdge, float& at, float value) {
                    c.hasBorder = 1;
                    onEdge = !big;
                    at = value;
                };
                if (j < edge) {
                    border(c.onLowYEdge, c.lowYBorder, p.y - half * cellSize_ + m);
                } else if (j >= n - edge) {
                    border(c.onHighYEdge, c.highYBorder, p.y + half * cellSize_ - m);
                }
                if (i < edge) {
                    border(c.onLowXEdge, c.lowXBorder, p.x - half * cellSize_ + m);
                } else if (i >= n - edge) {
                    border(c.onHighXEdge, c.highXBorder, p.x + half * cellSize_ - m);
                }
            }
            if (piece && isMoat(*agent)) weights_[index(x, y)] = kMoatWeight;
        }
    }
}

void MapGrid::release(AgentObject* agent) {
    if (!agent || agent->footprint.width < 1) return;
    const int32_t w = agent->footprint.width;
    const int32_t h = agent->footprint.height;
    warnOffGrid("release", *agent, w, h);
    const bool moat = agent->kind == 6 && isMoat(*agent);
    // The reference in the cell may be the last one: keep the agent until the end.
    kestrel::ref_ptr<AgentObject> keep = agent;
    const FootprintSpan columns = spanOnGrid(agent->cell.x, w, width_);
    const FootprintSpan rows = spanOnGrid(agent->cell.y, h, height_);
    for (int32_t i = columns.begin; i < columns.end; ++i) {
        for (int32_t j = rows.begin; j < rows.end; ++j) {
            const int32_t x = agent->cell.x + i;
            const int32_t y = agent->cell.y + j;
            cells_[index(x, y)].reset();
            if (moat) weights_[index(x, y)] = 1.0f;
        }
    }
}

void MapGrid::moveOccupant(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    SpfaCache::instance().clear();
    const SCellInfo* from = cellAt(fromX, fromY);
    if (!from || !from->agent) return;
    kestrel::ref_ptr<AgentObject> agent = from->agent;
    release(agent.get());
    // In 64 bits: a layout's cells may lie anywhere in the int range.
    agent->position.x += static_cast<float>(int64_t(toX) - agent->cell.x) * cellSize_;
    agent->position.y += static_cast<float>(int64_t(toY) - agent->cell.y) * cellSize_;
    agent->cell = {toX, toY};
    occupy(agent.get());
}

void MapGrid::clear() {
    for (float& w : weights_) w = 1.0f;
    for (SCellInfo& c : cells_) c.reset();
}

bool MapGrid::isClosed(int32_t x, int32_t y) const {
    const SCellInfo* c = cellAt(x, y);
    if (!c) return false;
    return (c->agent && c->agent->footprint.width == 2) || (c->blocked && !c->hasBorder);
}

bool MapGrid::blocksSight(int32_t x, int32_t y) const {
    const SCellInfo& c = cells_[index(x, y)];
    return c.blocked || (c.agent && isMoat(*c.agent));
}

bool MapGrid::hasLineOfSight(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    // A walk from or towards a cell off the grid fails when it gets there, if not
    // before: answered at once, which also keeps the arithmetic below in range.
    if (!contains(x0, y0) || !contains(x1, y1)) return false;
    const int32_t dx = x1 - x0;
    const int32_t dy = y1 - y0;
    const int32_t sx = dx > 0 ? 1 : -1;
    const int32_t sy = dy > 0 ? 1 : -1;
    const int32_t nx = dx == 0 ? 0 : std::abs(dx) + 1;
    const int32_t ny = dy == 0 ? 0 : std::abs(dy) + 1;
    const auto inRange = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
    const int32_t lastX = width_ - 1;
    const int32_t lastY = height_ - 1;
    int32_t x = x0;
    int32_t y = y0;
    if (nx > ny) {
        const float s = static_cast<float>(ny) / static_cast<float>(nx);
        for (;;) {
            if (x == x1 + sx) return true;
            if (!inRange(x, 0, lastX) || !inRange(y, 0, lastY)) return false;
            if (blocksSight(x, y)) return false;
            x += sx;
            if (ny == 0) continue;
            y = y0 + static_cast<int32_t>(s * static_cast<float>(x - x0) * static_cast<float>(sx) * static_cast<float>(sy));
            // The cells beside the line must exist too, so the minor axis keeps off the edge.
            if (!inRange(y, 1, lastY - 1) || !inRange(x, 0, lastX)) return false;
            if (blocksSight(x, y + 1) || blocksSight(x, y - 1)) return false;
        }
    }
    const float s = ny > 0 ? static_cast<float>(nx) / static_cast<float>(ny) : 0.0f;
    for (;;) {
        if (y == y1 + sy) return true;
        if (!inRange(x, 0, lastX) || !inRange(y, 0, lastY)) return false;
        if (blocksSight(x, y)) return false;
        if (ny == 0) {
            x += sx;
            continue;
        }
        y += sy;
        if (nx == 0) continue;
        x = x0 + static_cast<int32_t>(s * static_cast<float>(y - y0) * static_cast<float>(sx) * static_cast<float>(sy));
        if (!inRange(x, 1, lastX - 1) || !inRange(y, 0, lastY)) return false;
        if (blocksSight(x + 1, y) || blocksSight(x - 1, y)) return false;
    }
}

namespace {

// Truncated toward zero and clamped into [0, count - 1]; clamped before the
// conversion, so that no point is too far off for an int.
int32_t clampedCell(float v, int32_t count) {
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<float>(count)) return count - 1;
    return static_cast<int32_t>(v);
}

}  // namespace

XPoint<int> cellOfPoint(const XPoint<float>& point) {
    const MapGrid& grid = MapGrid::instance();
    return {clampedCell(point.x / grid.cellSize(), grid.width()), clampedCell(point.y / grid.cellSize(), grid.height())};
}

float footprintDistanceSq(const XPoint<float>& point, const AgentObject& agent) {
    const XPoint<float>& c = agent.position;
    if (point == c) return 0.0f;
    const int32_t n = agent.footprint.width;
    const float half = n == 5 ? 1.5f : static_cast<float>(n) * 0.5f;
    const float k = MapGrid::instance().cellSize() * (half - (agent.margin + 0.15f));
    float dx;
    if (point.x <= c.x - k) {
        dx = (c.x - k) - point.x;
    } else if (point.x >= c.x + k) {
        dx = point.x - (c.x + k);
    } else {
        const float dy = point.y <= c.y - k ? (c.y - k) - point.y : point.y - (c.y + k);
        return dy * dy;
    }
    float dy = 0.0f;
    if (point.y < c.y - k) {
        dy = (c.y - k) - point.y;
    } else if (point.y > c.y + k) {
        dy = point.y - (c.y + k);
    }
    return dx * dx + dy * dy;
}
