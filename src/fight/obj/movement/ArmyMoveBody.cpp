/*
 * Walks a unit cell by cell along a path to its target and applies the effects of the cells it
 * stands in. start prices the cells around the candidates with one cached search from the unit's
 * cell, picks a target and a destination and stores the path; onTargetChanged and update take
 * cells off its front into waypoint_. Each tick runs the cell effects first, then the move, then
 * the range check that ends the walk. Target cells are varied with the shared random sequence, so
 * the number and order of draws must stay as they are.
 */
#include "src/fight/obj/movement/ArmyMoveBody.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/MoatSpellConfig.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/RingScan.h"
#include "src/fight/grid/SPFA.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/movement/AxisArrival.h"
#include "src/fight/obj/traps/DeliverTrap.h"
#include "src/fight/obj/traps/OilTrap.h"
#include "src/game/controller/GameController.h"
#include "src/world/objects/GameObject.h"

namespace {

// The grid test comes first because spreadAlong steps away from a cell and may ask about one off
// the map.
bool reachable(const SPFA& search, const XPoint<int>& cell, float& cost) {
    return MapGrid::instance().contains(cell.x, cell.y) && search.getCost(cell, cost);
}

// A moat's speed factor from a table that can be updated by download: one that would
// stop a unit for good, or could not be undone, slows nothing.
float usableFactor(float factor) { return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f; }

// The ring count of a working range: truncated toward zero, so that only ranges of -1
// and below scan nothing; a range from the tables too large to be an int scans every
// ring the grid has anyway.
int32_t ringsOf(float range) {
    // The negated test also sends NaN to -1. A range of -0.5 passes and truncates to 0.
    if (!(range > -1.0f)) return -1;
    if (range >= 1e6f) return 1000000;
    return static_cast<int32_t>(range);
}

}  // namespace

ArmyMoveBody::ArmyMoveBody(SoldierBase* soldier) : MoveBodyBase(soldier, MoveBodyGroups::Kind::Army) {}

ArmyMoveBody::~ArmyMoveBody() = default;

SoldierBase* ArmyMoveBody::soldier() const { return static_cast<SoldierBase*>(getBody()); }

// Improves on the best passed in, so the caller sets its cost beforehand. On equal cost the
// earlier candidate and cell stay; cells the search has no cost for are skipped.
void ArmyMoveBody::scan(const AgentList& list, const SPFA& search, int32_t rings, Best& best) const {
    const TargetingSystem* targeting = getBody()->getTargetingSystem();
    if (rings < 0) return;
    for (const auto& candidate : list) {
        if (!candidate || candidate->dead || !targeting || !targeting->canTarget(candidate.get())) continue;
        forEachRingCell(*candidate, rings, [&](const XPoint<int>& cell) {
            float cost = 0.0f;
            if (search.getCost(cell, cost) && cost < best.cost) best = {candidate.get(), cell, cost};
        });
    }
}

// Moves a best cell that is a corner of the footprint along one of the two sides meeting there;
// any other cell stays and draws no number. For a 4 by 4 target with best at its high-x, low-y
// corner, dx is -1, dy is 1 and each side offers up to 2 cells. With both open, t = 1 and a next
// draw of 5, best moves 5 % 2 + 1 = 2 cells toward low x.
void ArmyMoveBody::spreadAlong(const AgentObject& target, const SPFA& search, XPoint<int>& best) const {
    const int32_t w = target.footprint.width;
    const int32_t h = target.footprint.height;
    const XPoint<int>& c = target.cell;
    int32_t corner = 0;
    if (best == XPoint<int>{c.x, c.y}) {
        corner = 8;
    } else if (best == XPoint<int>{c.x + w - 1, c.y}) {
        corner = 2;
    } else if (best == XPoint<int>{c.x, c.y + h - 1}) {
        corner = 6;
    } else if (best == XPoint<int>{c.x + w - 1, c.y + h - 1}) {
        corner = 4;
    } else {
        return;
    }
    const int32_t nx = std::max(1, w / 2);
    const int32_t ny = std::max(1, h / 2);
    const int32_t dx = corner == 2 || corner == 4 ? -1 : 1;
    const int32_t dy = corner == 4 || corner == 6 ? -1 : 1;
    // Counts an unbroken run: the first unreachable cell ends it, so a step drawn within the count
    // lands on a reachable cell.
    const auto countAlong = [&](int32_t stepX, int32_t stepY, int32_t most) {
        int32_t n = 0;
        float cost = 0.0f;
        while (n < most && reachable(search, {best.x + (n + 1) * stepX, best.y + (n + 1) * stepY}, cost)) ++n;
        return n;
    };
    const int32_t i = countAlong(dx, 0, nx);
    const int32_t j = countAlong(0, dy, ny);
    // The branches keep each modulo from dividing by 0. With both sides open, t = 0 stays on the
    // corner and takes no second draw.
    if (i >= 1 && j >= 1) {
        const int32_t t = MoveRand::next() % 3;
        if (t == 2) {
            best.y += (MoveRand::next() % j + 1) * dy;
        } else if (t == 1) {
            best.x += (MoveRand::next() % i + 1) * dx;
        }
    } else if (i >= 1) {
        best.x += (MoveRand::next() % i + 1) * dx;
    } else if (j >= 1) {
        best.y += (MoveRand::next() % j + 1) * dy;
    }
}

XPoint<int> ArmyMoveBody::pickAmongCheapest(const AgentObject& target, const SPFA& search, int32_t rings,
                                            const XPoint<int>& best) const {
    struct Slot {
        XPoint<int> cell{0, 0};
        float cost = FLT_MAX;
    } slots[4];
    forEachRingCell(target, rings, [&](const XPoint<int>& cell) {
        float cost = 0.0f;
        if (!search.getCost(cell, cost)) return;
        // A cell overwrites the first slot dearer than itself, and what that slot held is dropped,
        // not moved down: costs 5, 3, 4 in that order leave 3 and 4.
        for (Slot& slot : slots) {
            if (slot.cost > cost) {
                slot = {cell, cost};
                break;
            }
        }
    });
    const Slot& chosen = slots[MoveRand::next() % 4];
    // Fewer than four reachable cells leave slots unfilled: the number is drawn all the
    // same (replays depend on it), and an unfilled slot gives the best cell instead of
    // a cell nobody can reach.
    return chosen.cost < FLT_MAX ? chosen.cell : best;
}

void ArmyMoveBody::start() {
    TargetChoice choice;
    if (!chooseTargetList(choice)) return;
    SoldierBase* unit = soldier();
    const int32_t rings = ringsOf(choice.workingRange);
    SpfaCache& cache = SpfaCache::instance();
    const SPFA& search = unit->airPath ? *cache.getAir(unit->cell) : *cache.getGround(unit->cell);
    Best best;
    best.cost = FLT_MAX;
    scan(*choice.list, search, rings, best);
    // The second list is a fallback, scanned only when the first gave no target.
    if (choice.preferred && !best.target) scan(AgentRegistry::instance().attackTargets(), search, rings, best);
    // Dropped before the idle return, so no old route outlives a failed choice.
    path_.reset();
    if (!best.target) {
        faceIdle();
        return;
    }
    AgentObject* target = best.target;
    XPoint<int> cell = best.cell;
    if (target->kind != 1) spreadAlong(*target, search, cell);
    // With two rings or more the drawn slot decides, and the spread cell serves only when that
    // slot is unfilled; spreadAlong has taken its draws either way.
    const XPoint<int> destination = rings >= 2 ? pickAmongCheapest(*target, search, rings, cell) : cell;
    // A failed search leaves an empty path, not a null one: shortenPath needs an object, and
    // onTargetChanged then heads for the attack point.
    if (!search.getPathFromSource(destination, &path_)) path_.reset(new Path());
    cache.shortenPath(*path_);
    setTarget(target);
}

void ArmyMoveBody::onTargetChanged() {
    AgentObject* target = getTarget();
    AgentObject* unit = getBody();
    if (!target) return;
    // update compares this with the target's cell to notice that a hunted unit has moved.
    targetCell_ = target->cell;
    if (!path_ || path_->cells.empty()) {
        unit->attackPoint(*target, waypoint_);
    } else {
        XPoint<int> next = path_->cells.front();
        path_->cells.pop_front();
        waypoint_ = unit->position;
        bool stepped = true;
        // A path may begin with the cell the unit is already in. That cell is skipped, and if it
        // was the only one, the attack point comes next.
        if (next == unit->cell) {
            if (path_->cells.empty()) {
                unit->attackPoint(*target, waypoint_);
                stepped = false;
            } else {
                next = path_->cells.front();
                path_->cells.pop_front();
            }
        }
        if (stepped) stepToCell(unit->cell, next, waypoint_, path_.get());
    }
    headFor(waypoint_);
}

void ArmyMoveBody::update(int32_t state, float dt) {
    if (state == FightModel::kStateOver) return;
    SoldierBase* unit = soldier();
    // Held for the tick: a burning moat may kill the unit, which may reach the scripts.
    const kestrel::ref_ptr<MoveBodyBase> keep = getRefCount() > 0 ? this : nullptr;
    // Kept from before the move: cellEffects reads this cell, and restoreSpeed compares it with
    // the one updateCell sets, so it must run after that call.
    lastCell_ = unit->cell;
    cellEffects(dt);
    if (unit->dead) return;
    if (unit->hold) {
        active = 0;
        return;
    }
    AgentObject* target = getTarget();
    if (!active || !target) return;

    if (target->kind == 1 && target->cell != targetCell_) {
        // The unit it hunts moved to another cell: route again when it can be reached.
        SpfaCache& cache = SpfaCache::instance();
        const SPFA& search = unit->airPath ? *cache.getAir(unit->cell) : *cache.getGround(unit->cell);
        float cost = 0.0f;
        // If the new cell can't be reached, targetCell_ stays as it was: the old route goes on and
        // the test is repeated next tick.
        if (search.getCost(target->cell, cost)) {
            path_.reset();
            if (!search.getPathFromSource(target->cell, &path_)) path_.reset(new Path());
            cache.shortenPath(*path_);
            onTargetChanged();
        }
    }

    XPoint<float>& position = unit->position;
    XPoint<float>& velocity = unit->velocity;
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    // Each axis stops by itself, set exactly onto the waypoint, while the other goes on.
    if (arrivedOnAxis(velocity.x, position.x, waypoint_.x)) {
        velocity.x = 0.0f;
        position.x = waypoint_.x;
    }
    if (arrivedOnAxis(velocity.y, position.y, waypoint_.y)) {
        velocity.y = 0.0f;
        position.y = waypoint_.y;
    }
    unit->updateCell();
    restoreSpeed();
    updateView(state);

    const TargetingSystem* targeting = unit->getTargetingSystem();
    if (targeting && unit->distanceSqTo(*target) <= targeting->maxRangeSq) {
        unit->getTargetingSystem()->setTargetKeep(target);
        unit->deactivate();
        return;
    }
    // A negative product means an axis still has way to go: velocity 2 at 4.2 toward 5 gives 2 *
    // -0.8 = -1.6. An axis that has stopped gives 0, so the next cell is taken once both are done.
    if (velocity.x * (position.x - waypoint_.x) < 0.0f || velocity.y * (position.y - waypoint_.y) < 0.0f) return;
    if (!path_) return;
    if (!path_->cells.empty()) {
        XPoint<int> next = path_->cells.front();
        path_->cells.pop_front();
        stepToCell(unit->cell, next, waypoint_, path_.get());
    } else {
        unit->attackPoint(*target, waypoint_);
    }
    velocity = scaledTo({waypoint_.x - position.x, waypoint_.y - position.y}, unit->speed);
    unit->angle = angleOf(velocity);
}

void ArmyMoveBody::cellEffects(float dt) {
    SoldierBase* unit = soldier();
    if (unit->side == 2) return;
    const SCellInfo* cell = MapGrid::instance().cellAt(lastCell_.x, lastCell_.y);
    if (!cell) return;
    // Held: a burn may end the unit's life, and the scripts may change the cell.
    const kestrel::ref_ptr<AgentObject> occupant = cell->agent;
    const uint32_t key = occupant ? occupant->classKey() : 0;
    unit->onMoat = key == DataKeys::Moat ? 1 : 0;
    if (key == DataKeys::Moat) {
        moatEffects(*occupant, dt);
    } else if (key == DataKeys::TransferMatrix || key == DataKeys::OilTrap) {
        TrapAgent* trap = asTrap(occupant.get());
        if (trap && trap->armed()) {
            objectview::setVisible(unit->gameObject, true);
            trap->activated = 1;
            if (key == DataKeys::TransferMatrix) {
                // The class key has settled the trap's type, which is what the static casts here
                // rely on.
                if (static_cast<DeliverTrap*>(trap)->fired) unit->addTrapKey(trap->serial);
            } else {
                const OilTrap& oil = *static_cast<OilTrap*>(trap);
                const float dx = oil.position.x - unit->position.x;
                const float dy = oil.position.y - unit->position.y;
                // Being in the trap's cell is not enough, the unit must also be within its radius.
                // The damage is per second: 20 at a dt of 0.05 takes 1.
                if (dx * dx + dy * dy <= oil.radiusSq) unit->takeDamage(nullptr, oil.damage * dt);
            }
        }
    }
    if (cell->inTrapRange) {
        for (const auto& [bomb, trap] : cell->trapRanges) {
            TrapAgent* armed = asTrap(trap.get());
            if (!armed || !armed->armed()) continue;
            armed->activated = 1;
            objectview::setVisible(armed->gameObject, true);
        }
    }
    if (cell->hasBombPower) {
        // A copy: a death may reach the scripts, which may change the cell.
        std::vector<float> powers;
        for (const auto& [bomb, power] : cell->bombPowers) powers.push_back(power);
        // Not scaled by dt: the full power is taken on each tick spent in a cell that lists it.
        for (const float power : powers) unit->takeDamage(nullptr, power);
    }
}

void ArmyMoveBody::moatEffects(const AgentObject& moat, float dt) {
    SoldierBase* unit = soldier();
    const MoatSpellConfig& moats = MoatSpellConfig::instance();
    const int32_t level = moat.gameObject ? moat.gameObject->level() : 0;
    // The flag keeps the factor from being applied again on each tick in the cell. The factor is
    // stored because restoreSpeed must divide by the same number: 2 * 0.5 = 1, then 1 / 0.5 = 2.
    if (!slowed) {
        slowFactor = usableFactor(moats.reductionAt(level));
        unit->speed *= slowFactor;
        unit->velocity = scaledTo(unit->velocity, unit->speed);
        slowed = 1;
    }
    switch (GameController::instance().moatSpellState()) {
    case 1:
        if (moats.total <= moats.durationAt(level)) unit->takeDamage(nullptr, moats.damageAt(level) * dt);
        break;
    case 2:
        if (moats.total <= moats.trapDurationAt(level)) {
            // With active cleared, update returns before the move, so the unit stands still while
            // the trap lasts.
            unit->hold = 0;
            unit->visible = 1;
            active = 0;
        } else if (!active) {
            unit->hold = 1;
            active = 1;
        }
        break;
    case 0:
        if (!active) {
            unit->hold = 1;
            active = 1;
        }
        break;
    default: break;
    }
}

void ArmyMoveBody::restoreSpeed() {
    SoldierBase* unit = soldier();
    // A change of cell restores the speed even when the new cell is a moat too; cellEffects then
    // slows the unit again on the next tick.
    if (unit->side == 2 || !slowed || unit->cell == lastCell_) return;
    unit->speed /= slowFactor;
    unit->velocity = scaledTo(unit->velocity, unit->speed);
    slowed = 0;
}
