/*
 * Keeps an object's hit points, death, place on the grid and attack geometry, and passes visible
 * changes on to its scene object. Damage and healing both run through takeDamage, which bounds hp
 * and hands over to die when it reaches 0; die then gives cells back and clears SpfaCache. placeAt
 * settles cell and position before the grid is told, and shiftCell keeps the two in step
 * afterwards. placeAt, distanceSqTo and attackPoint all branch on kind, so kind has to be set
 * before they are called.
 */
#include "src/fight/obj/agents/AgentObject.h"

#include "src/data/DataKeys.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/behaviors/Behavior.h"
#include "src/world/ScriptObjects.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"

namespace {

// Kinds 0 and 6 occupy cells too but are not counted here, so distanceSqTo answers kOutOfRange for
// them.
bool isBuildingAgentKind(int32_t kind) { return kind == 2 || kind == 3 || kind == 4; }

// On a grid of 40, 39.7 and 40.0 both give 39 and -0.3 gives 0; the negated test also sends NaN to
// 0.
int32_t clampedToGrid(float v, int32_t size) {
    // Compared as floats first: a far-off position must not overflow the conversion.
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<float>(size)) return size - 1;
    return static_cast<int32_t>(v);
}

bool taggedOutOfBattle(const GameObject* object) {
    if (!object) return false;
    const uint32_t mark = object->userData();
    return mark == kCampTroopMark || mark == kStoredTroopMark;
}

// Half the side of a footprint's solid core: a footprint of 5 keeps a core of 3.
float solidCoreHalf(int32_t width) { return width == 5 ? 1.5f : static_cast<float>(width) * 0.5f; }

// A reference for the length of a call that may reach the scripts, which may let the
// agent go; an agent nobody holds yet is left alone.
kestrel::ref_ptr<AgentObject> heldForCall(AgentObject* agent) {
    return agent->getRefCount() > 0 ? kestrel::ref_ptr<AgentObject>(agent) : kestrel::ref_ptr<AgentObject>();
}

}  // namespace

AgentObject::AgentObject(GameObject* object) : gameObject(object) {}

AgentObject::~AgentObject() = default;

void* AgentObject::operator new(size_t size) {
    // Has to stay paired with operator delete, which hands the block back to this same pool.
    return MemoryNodeMgr::agentPool().getDataFor(size);
}

void AgentObject::operator delete(void* block) {
    MemoryNodeMgr::agentPool().release(block);
}

uint32_t AgentObject::classKey() const { return gameObject ? gameObject->objInfo() : 0; }

void AgentObject::activate(int32_t) {}

void AgentObject::onFightStateChanged(int32_t) {}

void AgentObject::showHealEffect() {
    if (gameObject && healShown) gameObject->attachEffect(DataKeys::HealingSpell);
}

void AgentObject::hideHealEffect() {
    if (!gameObject || healEndRequest != 1 || !healShown) return;
    healShown = 0;
    gameObject->detachEffectNode(DataKeys::HealingSpell);
}

void AgentObject::update(int32_t state, float dt) {
    // Held for the call: the behaviour may replace itself.
    const kestrel::ref_ptr<Behavior> running = behavior;
    if (running) running->update(state, dt);
}

void AgentObject::takeDamage(AgentObject*, float damage) {
    // Leaving when dead keeps a heal from reviving the agent.
    if (damage == 0.0f || dead) return;
    const kestrel::ref_ptr<AgentObject> keep = heldForCall(this);
    hp -= damage;
    // A hit-point record of 0 (tables are updated by download) shows and counts as 0
    // rather than dividing by it.
    const float most = static_cast<float>(maxHp);
    objectview::showHitPoints(gameObject, 0, side, maxHp > 0 ? hp / most : 0.0f, lastDamageFraction);
    lastDamageFraction = maxHp > 0 ? damage / most : 0.0f;
    if (hp <= 0.0f) {
        // A kill reports the whole bar as lost: with maxHp 200 and 50 left, a hit of 80 ends at hp
        // 0 and fraction 1.0, not 0.4.
        hp = 0.0f;
        lastDamageFraction = 1.0f;
        die();
    } else if (hp >= most) {
        // A heal of 30 at 190 of 200 reaches 220 and is cut back to 200, while its fraction stays
        // -0.15.
        hp = most;
    }
}

void AgentObject::die() {
    if (dead) return;
    const kestrel::ref_ptr<AgentObject> keep = heldForCall(this);
    // Set before the calls below, so a nested die returns at once and the death is counted once.
    dead = 1;
    hp = 0.0f;
    if (markerFlags & kInRangeMark) {
        markerFlags &= ~kInRangeMark;
        objectview::stopAnimation(gameObject, "circle_red");
        objectview::stopAnimation(gameObject, "circle_bule");
    }
    if (markerFlags & kControlFireMark) {
        markerFlags &= ~kControlFireMark;
        objectview::stopAnimation(gameObject, "ctlfire");
    }
    --fireCount;
    if (taggedOutOfBattle(gameObject)) return;
    FightResult::instance().onAgentDied(this);
    // Kinds 0, 2, 3 and 4 free their cells; kind 6 occupies cells as well but is not released
    // here. The cache is cleared after the release, so nothing stored while the building stood is
    // used again.
    if (kind <= 4 && kind != 1) {
        MapGrid::instance().release(this);
        SpfaCache::instance().clear();
    }
    objectview::setDestroyed(gameObject);
}

void AgentObject::setFireTarget(AgentObject* agent, AgentObject*, bool on) {
    if (!agent) return;
    agent->fireCount += on ? 1 : -1;
    if (agent->fireCount < 1 || (agent->markerFlags & kFireEffectMark) || !agent->gameObject ||
        agent->gameObject->getClassType() == OBJC_SOLDIER) {
        return;
    }
    // Marked before the script runs, so a nested call for the same agent cannot attach the effect
    // twice.
    agent->markerFlags |= kFireEffectMark;
    const kestrel::ref_ptr<AgentObject> keep = heldForCall(agent);
    script::callWithObject("EffectControl.attachFireAtBuilding", agent->gameObject);
}

void AgentObject::placeAt(int32_t cellX, int32_t cellY, float x, float y, float facing) {
    position = {x, y};
    angle = facing;
    updateCell();
    if (occupiesCells()) {
        MapGrid& grid = MapGrid::instance();
        const float size = grid.cellSize();
        // Replaces the cell that updateCell took from x and y. Cell 10 with width 3 and cell size
        // 1 puts the centre at 11.5. Both values must be final before occupy is handed the agent.
        cell = {cellX, cellY};
        position = {static_cast<float>(cellX) * size + static_cast<float>(footprint.width) * size * 0.5f,
                    static_cast<float>(cellY) * size + static_cast<float>(footprint.height) * size * 0.5f};
        grid.occupy(this);
        return;
    }
    const int32_t state = FightModel::instance().getState();
    if (kind == 1 && side != 2 && (state == FightModel::kStateRunning || state == FightModel::kStateViewing) &&
        hoverHeight < 2.0f) {
        hoverHeight = 0.0f;
    }
}

void AgentObject::updateCell() {
    const MapGrid& grid = MapGrid::instance();
    cell = {clampedToGrid(position.x / grid.cellSize(), grid.width()),
            clampedToGrid(position.y / grid.cellSize(), grid.height())};
}

void AgentObject::shiftCell(int32_t cellX, int32_t cellY) {
    const float size = MapGrid::instance().cellSize();
    // Moving by the difference keeps the offset inside the cell: from cell 4 to 6 at cell size 1,
    // x grows by 2. The old cell is needed for this, so it is overwritten last.
    position.x += static_cast<float>(cellX - cell.x) * size;
    position.y += static_cast<float>(cellY - cell.y) * size;
    cell = {cellX, cellY};
}

// The order of the pair matters: a unit measures to a tower's box, but the tower measures to the
// unit's centre. The result must be compared with a squared range.
float AgentObject::distanceSqTo(const AgentObject& other) const {
    if ((kind == 1 || kind == 5) && isBuildingAgentKind(other.kind)) return footprintDistanceSq(position, other);
    if ((kind == 1 || kind == 2 || kind == 5 || kind == 6) && other.kind == 1) {
        const float dx = position.x - other.position.x;
        const float dy = position.y - other.position.y;
        return dx * dx + dy * dy;
    }
    return kOutOfRange;
}

void AgentObject::attackPoint(const AgentObject& other, XPoint<float>& out) const {
    if (kind == 2) {
        if (other.kind == 1) out = other.position;
        return;
    }
    if (kind != 1 && kind != 5) return;
    const bool ranged = targetingSystem && targetingSystem->bulletId > 0;
    if (other.kind == 1 || ranged) {
        out = other.position;
        return;
    }
    if (!isBuildingAgentKind(other.kind)) return;
    const XPoint<float>& p = other.position;
    const XPoint<float>& q = position;
    // Half the side of the box aimed at, a little inside the solid core: width 3, margin 0.2 and
    // cell size 1 give 1.5 - 0.3 = 1.2. Width 5 gives the same 1.2, because its core is 3.
    const float e = MapGrid::instance().cellSize() * (solidCoreHalf(other.footprint.width) - (other.margin + 0.1f));
    // Drawn before the side is chosen, so each melee approach to a building uses one number even
    // at a corner, where j is not applied. An r of 3 gives +0.1575, an r of 8 gives -0.42.
    const int32_t r = MoveRand::next() % 10;
    const float j = static_cast<float>(r) * 0.0525f * (r % 2 != 0 ? 1.0f : -1.0f);
    const auto alongY = [&] {
        if (q.y < p.y - e) return p.y - e;
        if (q.y > p.y + e) return p.y + e;
        return q.y + j;
    };
    // With the building at (10, 10), e 1.2, the agent at (5, 10) and r 3, the point is (8.8,
    // 10.1575).
    if (q.x <= p.x - e) {
        out = {p.x - e, alongY()};
    } else if (q.x >= p.x + e) {
        out = {p.x + e, alongY()};
    } else {
        // Level with the box in x, the agent takes the low or high y edge; one standing inside the
        // box goes to the high edge.
        out = {q.x + j, q.y <= p.y - e ? p.y - e : p.y + e};
    }
}
