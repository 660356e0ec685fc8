/*
 * Holds what the move bodies have in common: their place in a group, their target, the drawing of
 * the agent and the geometry of a step. A body joins its group on construction and leaves it on
 * destruction. Derived bodies choose where to go, pass each path cell through stepToCell to get a
 * waypoint, and turn that into velocity and facing. Target choice and steps draw from one battle
 * random sequence, so adding, dropping or reordering a draw changes every later result.
 */
#include "src/fight/obj/movement/MoveBodyBase.h"

#include <cmath>
#include <cstdlib>

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/grid/Path.h"
#include "src/fight/obj/Facing.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/world/objects/GameObject.h"

// The derived part does not exist yet when the group receives the pointer, so a virtual call made
// on it at this point would reach this class's version.
MoveBodyBase::MoveBodyBase(AgentObject* body, MoveBodyGroups::Kind kind) : body_(body), kind_(kind) {
    MoveBodyGroups::instance().add(kind, this);
}

MoveBodyBase::~MoveBodyBase() {
    // The unit points at its body without holding it.
    if (SoldierBase* soldier = asSoldier(body_.get()); soldier && soldier->moveBody == this) soldier->moveBody = nullptr;
    MoveBodyGroups::remove(kind_, this);
}

// Must stay paired with operator delete below: both use the same pool, so a block goes back to
// where it came from.
void* MoveBodyBase::operator new(size_t size) {
    return MemoryNodeMgr::moveBodyPool().getDataFor(size);
}

void MoveBodyBase::operator delete(void* block) {
    MemoryNodeMgr::moveBodyPool().release(block);
}

void MoveBodyBase::update(int32_t, float) {}

void MoveBodyBase::start() {}

void MoveBodyBase::setTarget(AgentObject* agent) {
    // Held for the call: handing the target on may reach the scripts.
    const kestrel::ref_ptr<MoveBodyBase> keep = getRefCount() > 0 ? this : nullptr;
    // The new target is taken before the old one is let go: the old one may be the
    // new one's last keeper.
    target_ = agent;
    onTargetChanged();
}

void MoveBodyBase::onTargetChanged() {
    if (TargetingSystem* targeting = body_ ? body_->getTargetingSystem() : nullptr) targeting->setTarget(target_.get());
}

// Unlike setTarget with null, this does not call onTargetChanged, so the targeting system is not
// told.
void MoveBodyBase::clearTarget() {
    target_ = nullptr;
    faceIdle();
}

void MoveBodyBase::faceIdle() {
    if (!body_ || !body_->gameObject) return;
    objectview::playAction(body_->gameObject, objectview::Action::Idle, directionOfAngle(body_->angle), true, 1.0f);
}

void MoveBodyBase::updateView(int32_t state) {
    if (!body_ || !body_->gameObject) return;
    GameObject* object = body_->gameObject;
    // Half a cell is taken off before the scene conversion: (10.5, 7.5) is drawn from (10, 7). In
    // a running battle a flyer there uses (11.2, 8.2). The airship test comes first, so an airship
    // gets its own shift in any state and not both.
    XPoint<float> p{body_->position.x - 0.5f, body_->position.y - 0.5f};
    if (object->objInfo() == DataKeys::AirShip) {
        p = {p.x + 2.5f, p.y + 2.5f};
    } else if (state == FightModel::kStateRunning && soldierTypeOf(body_.get()) == 2) {
        p = {p.x + 1.2f, p.y + 1.2f};
    }
    const kestrel::Vector2F scene = cellToScene(p.x, p.y);
    object->setPositon(scene, true);
    objectview::playAction(object, objectview::Action::Walk, directionOfAngle(body_->angle), true, 1.0f);
}

XPoint<float> MoveBodyBase::scaledTo(const XPoint<float>& v, float length) {
    const float lengthSq = v.x * v.x + v.y * v.y;
    // Below a length of about 0.0003 the vector is not normalised, which avoids dividing by zero
    // and leaves a zero vector at zero. Otherwise (3, 4) scaled to 2 gives (1.2, 1.6).
    if (lengthSq > -1e-7f && lengthSq < 1e-7f) return {v.x * length, v.y * length};
    const float norm = std::sqrt(lengthSq);
    return {v.x / norm * length, v.y / norm * length};
}

float MoveBodyBase::angleOf(const XPoint<float>& v) {
    // Degrees from -180 to 180, counted from the positive x axis: (0, 1) gives 90, and a zero
    // velocity gives 0.
    return std::atan2(v.y, v.x) * 180.0f / 3.1415927f;
}

void MoveBodyBase::showWalk() {
    if (!body_ || !body_->gameObject) return;
    objectview::playAction(body_->gameObject, objectview::Action::Walk, directionOfAngle(body_->angle), true,
                           body_->speed);
}

void MoveBodyBase::headFor(const XPoint<float>& point) {
    AgentObject* agent = body_.get();
    agent->velocity = scaledTo({point.x - agent->position.x, point.y - agent->position.y}, agent->speed);
    // The facing comes from the new velocity and showWalk reads it, so these steps depend on their
    // order.
    agent->angle = angleOf(agent->velocity);
    showWalk();
}

bool MoveBodyBase::chooseTargetList(TargetChoice& choice) {
    AgentObject* agent = body_.get();
    // Leaves before the draw below, so a body that keeps its target takes no number from the
    // sequence.
    if (target_ && target_->kind == 1) return false;
    AgentRegistry& registry = AgentRegistry::instance();
    choice.list = &registry.targetListFor(agent, choice.preferred);
    const TargetingSystem* targeting = agent->getTargetingSystem();
    const int32_t m = MoveRand::next();
    const float jitter = static_cast<float>(m % 10) * 0.02f;
    const float base = targeting ? targeting->baseRange : 0.0f;
    // Odd numbers lengthen the range and even ones shorten it: 37 adds 0.14 and 36 takes off 0.12.
    choice.workingRange = m % 2 != 0 ? base + jitter : base - jitter;
    if (agent->side != 1 || choice.preferred || !targeting || targeting->counterAttackType < 2 ||
        registry.defenderUnits().empty()) {
        return true;
    }
    const float alertSq = targeting->alertRadius * targeting->alertRadius;
    for (const auto& defender : registry.defenderUnits()) {
        if (!defender || defender->dead || !targeting->canTarget(defender.get())) continue;
        // One living, targetable defender inside the alert radius is enough to swap the whole
        // list; the target itself is not picked here. Both sides of the comparison are squared.
        if (agent->distanceSqTo(*defender) <= alertSq) {
            choice.list = &registry.defenderUnits();
            break;
        }
    }
    return true;
}

void MoveBodyBase::stepToCell(const XPoint<int>& from, XPoint<int>& to, XPoint<float>& waypoint, Path* path) {
    stepToCell(from, to, waypoint, path, body_ && body_->side == 1);
}

void MoveBodyBase::stepToCell(const XPoint<int>& from, XPoint<int>& to, XPoint<float>& waypoint, Path* path,
                              bool draws) {
    const MapGrid& grid = MapGrid::instance();
    const float t = grid.cellSize();
    const auto centre = [t](const XPoint<int>& c) {
        return XPoint<float>{t * static_cast<float>(c.x) + t / 2.0f, t * static_cast<float>(c.y) + t / 2.0f};
    };

    // With a cell size of 1, a step from (3, 3) to (6, 4) moves a waypoint of (3.7, 3.2) to (6.7,
    // 4.2). It returns before the draw, so a long step uses no random number.
    if (std::abs(from.x - to.x) > 1 || std::abs(from.y - to.y) > 1) {
        const XPoint<float> a = centre(to);
        const XPoint<float> b = centre(from);
        waypoint.x += a.x - b.x;
        waypoint.y += a.y - b.y;
        return;
    }

    // For a diagonal from a closed cell (4, 4) to (5, 5) with (4, 5) closed, the step goes to (5,
    // 4) first and (5, 5) returns to the front of the path for the next call.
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
    // Drawn even where the number ends up unused, so the count of draws does not depend on the
    // cell's borders. Walkers that do not draw get 0, which makes the jitter and the end spread
    // zero.
    const int32_t m = draws ? MoveRand::next() : 0;
    const float jitter =
        FightModel::instance().getState() == FightModel::kStateRunning ? static_cast<float>(m % 10) * 0.0525f : 0.0f;
    const float sign = m % 2 != 0 ? 1.0f : -1.0f;
    const float margin = t / 20.0f;

    if (const SCellInfo* cell = grid.cellAt(to.x, to.y)) {
        // At most one edge applies, tested in this order. The waypoint is set a twentieth of a
        // cell outside the border and the jitter runs along it: 23 shifts it by +0.1575 during a
        // battle.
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

    // Checked after the corner handling, as a cell put back there means the path has not ended. A
    // draw of 27 moves the point by -0.28 in x and -0.03 in y.
    if (path && path->cells.empty()) {
        const float spread = m % 2 != 0 ? -1.0f : 1.0f;
        waypoint.x += static_cast<float>(m % 10) * spread * 0.04f;
        waypoint.y += static_cast<float>(m % 13) * spread * 0.03f;
    }
}
