/*
 * Runs a bomb from arming to removal, one stage per update. The first update writes the trigger
 * square into the grid. Once `activated` is set, the fuse burns down and explode() swaps trigger
 * entries for damage entries in the cells of the damage square. The next update takes those damage
 * entries out again and removes the trap.
 */
#include "src/fight/obj/traps/BombTrap.h"

#include <algorithm>

#include "src/data/DataKeys.h"
#include "src/fight/grid/MapGrid.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"

namespace {

int32_t& bombCounter() {
    static int32_t last = 0;
    return last;
}

}  // namespace

BombTrap::BombTrap(GameObject* object) : TrapAgent(object) {
    using namespace record;
    const IDatabaseObject* data = object ? object->database() : nullptr;
    if (object) footprint = {object->size(), object->size()};
    damage = toFloat(data, DataKeys::Damage, object ? object->level() : 0);
    // The table holds thousandths of a second: 1500 gives a fuse of 1.5.
    fuse = static_cast<float>(toInt(data, DataKeys::AttackSpeed, 0)) / 1000.0f;
    triggerRadius = toInt(data, DataKeys::TriggerRadius, 0);
    damageRadius = toInt(data, DataKeys::DamageRadius, 0);
    bombSerial = ++bombCounter();
    enlist();
}

template <typename Visit>
void BombTrap::forEachCell(int32_t r, Visit&& visit) {
    MapGrid& grid = MapGrid::instance();
    // Radii come from tables that can be updated by download: the square is walked only
    // where it meets the grid, in 64 bits.
    const int64_t x0 = std::max<int64_t>(0, int64_t(cell.x) - r);
    // The far side reaches one cell further than the near side: cell 10 with radius 2 walks 8 to
    // 13, while cell 0 is cut to 0 to 3.
    const int64_t x1 = std::min<int64_t>(grid.width() - 1, int64_t(cell.x) + r + 1);
    const int64_t y0 = std::max<int64_t>(0, int64_t(cell.y) - r);
    const int64_t y1 = std::min<int64_t>(grid.height() - 1, int64_t(cell.y) + r + 1);
    for (int64_t x = x0; x <= x1; ++x) {
        for (int64_t y = y0; y <= y1; ++y) {
            if (SCellInfo* c = grid.cellAt(static_cast<int32_t>(x), static_cast<int32_t>(y))) visit(*c);
        }
    }
}

void BombTrap::registerRanges() {
    forEachCell(triggerRadius, [this](SCellInfo& c) {
        // Entries are keyed by bombSerial, so squares of several bombs can overlap in a cell and
        // each bomb can clear its own.
        c.trapRanges[bombSerial] = this;
        c.inTrapRange = 1;
    });
}

void BombTrap::explode() {
    forEachCell(damageRadius, [this](SCellInfo& c) {
        c.resetRangeList(bombSerial);
        c.bombPowers[bombSerial] = damage;
        c.hasBombPower = 1;
    });
    fuse = 0.0f;
    activated = 0;
    exploded = 1;
}

void BombTrap::update(int32_t, float dt) {
    if (removed) return;
    if (!rangesSet) {
        rangesSet = 1;
        registerRanges();
    }
    // Tested before `activated`, which explode() has already cleared.
    if (exploded) {
        // The tick after the explosion: its damage has been dealt.
        forEachCell(damageRadius, [this](SCellInfo& c) { c.resetBombPower(bombSerial); });
        die();
        return;
    }
    if (!activated) {
        // A fuse of 0 from the start goes without exploding.
        if (fuse == 0.0f) die();
        return;
    }
    // Runs on every burning tick, but the scripts hear only the first. A fuse of 0.5 with ticks of
    // 0.25 explodes on the second.
    trigger();
    fuse -= dt;
    if (fuse > 0.0f) return;
    explode();
}
