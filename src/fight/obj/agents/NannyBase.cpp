/*
 * Drives a healer through its fight tick: find a wounded friend, walk into range, wait out the
 * interval, then heal a circle. The targeting system holds the friend aimed at and the move body
 * does the searching and walking, started again whenever there is no useful target or it is too
 * far. Healing goes through the friends' takeDamage, so their own hit-point limits apply.
 */
#include "src/fight/obj/agents/NannyBase.h"

#include <algorithm>

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/movement/MoveBodyBase.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"

NannyBase::NannyBase(GameObject* object) : SoldierBase(object) {
    using namespace record;
    const IDatabaseObject* record = object ? object->database() : nullptr;
    const float cellSize = MapGrid::instance().cellSize();
    maxHp = toInt(record, DataKeys::HitPoint, object ? object->level() : 0);
    hp = static_cast<float>(maxHp);
    speed = toFloat(record, DataKeys::Speed, 0) * cellSize;
    soldierType = toInt(record, DataKeys::SoldierType, 0);
    // The record gives the radius in cells; it is scaled by the cell size to match positions.
    healRadius = toFloat(record, DataKeys::DamageRadius, 0) * cellSize;
}

void NannyBase::update(int32_t state, float dt) {
    const kestrel::ref_ptr<AgentObject> keep = getRefCount() > 0 ? this : nullptr;
    if (state == FightModel::kStateIdle || state == FightModel::kStateViewing) {
        if (MoveBodyBase* body = moveBody) {
            const kestrel::ref_ptr<MoveBodyBase> keepBody = body;
            body->update(state, dt);
        }
        return;
    }
    TargetingSystem* targeting = getTargetingSystem();
    if (!targeting) return;
    // Capped so that a long walk stores up one heal at most: with an interval of 1 second, ten
    // seconds of walking still leave the timer at 1.
    healTimer = std::min(healTimer + dt, targeting->interval);
    if (dead) return;
    AgentObject* friendAimedAt = targeting->target();
    if (!friendAimedAt || targetSatisfied()) {
        activate(state);
        return;
    }
    if (!targeting->inRange(friendAimedAt)) {
        if (MoveBodyBase* body = moveBody) {
            const kestrel::ref_ptr<MoveBodyBase> keepBody = body;
            body->active = 1;
            body->start();
        }
        return;
    }
    if (healTimer < targeting->interval) return;
    // Restarted before the range test below, so a friend beyond maxRangeSq costs the healer a full
    // interval.
    healTimer = 0.0f;
    if (distanceSqTo(*friendAimedAt) > targeting->maxRangeSq) return;
    // A copy of the position, so the circle stays centred here whatever the friend does during the
    // heal.
    healPoint = friendAimedAt->position;
    hasHealPoint = 1;
    objectview::playAttack(gameObject, nullptr, friendAimedAt->gameObject, attackParam);
    healAround();
}

// More than a query: with no target, or one at full hit points that no defence aims at, it also
// clears the body's target. A healthy friend under aim is kept.
bool NannyBase::targetSatisfied() {
    const TargetingSystem* targeting = getTargetingSystem();
    const AgentObject* aimedAt = targeting ? targeting->target() : nullptr;
    if (aimedAt && (aimedAt->hp < static_cast<float>(aimedAt->maxHp) || aimedAt->fireCount > 0)) return false;
    if (MoveBodyBase* body = moveBody) body->clearTarget();
    return true;
}

void NannyBase::healAround() {
    TargetingSystem* targeting = getTargetingSystem();
    if (!targeting || !hasHealPoint) return;
    const AgentRegistry& registry = AgentRegistry::instance();
    const AgentList& friends = side == 1 ? registry.attackerUnits() : registry.attackTargets();
    const float radiusSq = healRadius * healRadius;
    friends.forEach([&](AgentObject* a) {
        if (a == this || !targeting->canTarget(a) || a->hp >= static_cast<float>(a->maxHp)) return;
        const float dx = healPoint.x - a->position.x;
        const float dy = healPoint.y - a->position.y;
        if (dx * dx + dy * dy > radiusSq) return;
        // With damage -20, a friend at 90 of 100 reaches 110 and takeDamage cuts it to 100.
        a->takeDamage(this, targeting->damage);
        healedAny = 1;
    });
    // Checked again at once, since this heal may have filled up the friend aimed at.
    targetSatisfied();
}

void NannyBase::retarget(AgentObject* agent) {
    TargetingSystem* targeting = getTargetingSystem();
    // The same friend again leaves healedAny as it was.
    if (!targeting || agent == targeting->target()) return;
    healedAny = 0;
    targeting->setTargetKeep(agent);
}
