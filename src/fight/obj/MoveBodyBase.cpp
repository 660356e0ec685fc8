/*
 * Keeps a move body in its kind's group from construction to destruction, takes its memory from
 * the shared pool and holds its target. Its main work is stepToCell, which turns one step of a
 * route into the point to walk to.
 */
#include "src/fight/obj/MoveBodyBase.h"

#include <cstdlib>

#include "src/fight/FightModel.h"
#include "src/fight/MapGrid.h"
#include "src/fight/Path.h"
#include "src/fight/obj/AgentObject.h"
#include "src/fight/obj/MoveRand.h"

MoveBodyBase::MoveBodyBase(AgentObject* body, MoveBodyGroups::Kind kind) : body_(body), kind_(kind) {
    MoveBodyGroups::instance().add(kind, this);
}

MoveBodyBase::~MoveBodyBase() {
    MoveBodyGroups::remove(kind_, this);
}

void* MoveBodyBase::operator new(size_t size) {
    return MemoryNodeMgr::moveBodyPool().getDataFor(size);
}

void MoveBodyBase::operator delete(void* block) {
    MemoryNodeMgr::moveBodyPool().release(block);
}

void MoveBodyBase::update(int32_t, float) {}

void MoveBodyBase::start() {}

void MoveBodyBase::setTarget(AgentObject* agent) {
    // The new target is taken before the old one is let go: the old one may be the
    // new one's last keeper.
    target_ = agent;
    // Called even if the agent is the same as before; clearTarget does not call it.
    onTargetChanged();
}

void MoveBodyBase::onTargetChanged() {}

void MoveBodyBase::clearTarget() {
    target_ = nullptr;
}

void MoveBodyBase::stepToCell(const XPoint<int>& from, XPoint<int>& to, XPoint<float>& waypoint, Path* path) {
    const MapGrid& grid = MapGrid::instance();
    const float t = grid.cellSize();
    const auto centre = [t](const XPoint<int>& c) {
        return XPoint<float>{t * static_cast<float>(c.x) + t / 2.0f, t * static_cast<float>(c.y) + t / 2.0f};
    };

    // A step over more than one cell shifts the waypoint by the distance between the centres and
    // keeps its offset within the cell: from (3,4) to (6,4) adds three cell sizes to x. It draws
    // no random number.
    if (std::abs(from.x - to.x) > 1 || std::abs(from.y - to.y) > 1) {
        const XPoint<float> a = centre(to);
        const XPoint<float> b = centre(from);
        waypoint.x += a.x - b.x;
        waypoint.y += a.y - b.y;
        return;
    }

    // A diagonal out of a closed cell goes round a closed corner: from (2,2) to (3,3) with (2,3)
    // closed, the step becomes (3,2) and (3,3) goes to the front of the path as the next one.
    if (from != to && grid.isClosed(from.x, from.y)) {
        if (grid.isClosed(from.x, to.y)) {
            if (path) path->cells.push_front(to);
            to = {to.x, from.y};
        } else if (grid.isClosed(to.x, from.y)) {
            if (path) path->cells.push_front(to);
            to = {from.x, to.y};
        }
    }

    waypoint = centre(to);
    // Side 1 draws here even when the jitter below is zero; other sides use 0. Adding or dropping
    // a draw would shift every later random choice of the battle.
    const int32_t m = body_ && body_->side == 1 ? MoveRand::next() : 0;
    const float jitter =
        FightModel::instance().getState() == FightModel::kStateRunning ? static_cast<float>(m % 10) * 0.0525f : 0.0f;
    const float sign = m % 2 != 0 ? 1.0f : -1.0f;
    const float margin = t / 20.0f;

    // Moves the point a twentieth of a cell beyond the border and jitters it along the edge. The
    // first matching edge wins, so a corner cell is adjusted for one edge only.
    if (const SCellInfo* cell = grid.cellAt(to.x, to.y)) {
        if (cell->onLowXEdge && waypoint.x >= cell->lowXBorder) {
            waypoint.x = cell->lowXBorder - margin;
            waypoint.y += sign * jitter;
        } else if (cell->onHighXEdge && waypoint.x <= cell->highXBorder) {
            waypoint.x = cell->highXBorder + margin;
            waypoint.y += sign * jitter;
        } else if (cell->onLowYEdge && waypoint.y >= cell->lowYBorder) {
            waypoint.y = cell->lowYBorder - margin;
            waypoint.x += sign * jitter;
        } else if (cell->onHighYEdge && waypoint.y <= cell->highYBorder) {
            waypoint.y = cell->highYBorder + margin;
            waypoint.x += sign * jitter;
        }
    }

    // Scatters the end of the route only; a detour cell pushed above keeps the path from being
    // empty. A draw of 27 gives -0.28 in x and -0.03 in y.
    if (path && path->cells.empty()) {
        const float spread = m % 2 != 0 ? -1.0f : 1.0f;
        waypoint.x += static_cast<float>(m % 10) * spread * 0.04f;
        waypoint.y += static_cast<float>(m % 13) * spread * 0.03f;
    }
}
