/*
 * Moves a healer toward a friend it can heal. start() picks the friend, and setting it as target
 * starts the walk. update() then steps the healer toward the target each tick until it is in
 * range. While healedAny is unset, each step ends in start() again, so the choice follows friends
 * that move, get hurt or die.
 */
#include "src/fight/obj/movement/NannyMoveBody.h"

#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/obj/agents/NannyBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"

NannyMoveBody::NannyMoveBody(NannyBase* healer) : MoveBodyBase(healer, MoveBodyGroups::Kind::Nanny) {}

NannyMoveBody::~NannyMoveBody() = default;

void NannyMoveBody::start() {
    auto* healer = static_cast<NannyBase*>(getBody());
    const AgentRegistry& registry = AgentRegistry::instance();
    const AgentList& friends = healer->side == 1 ? registry.attackerUnits() : registry.attackTargets();
    const TargetingSystem* targeting = healer->getTargetingSystem();
    const uint32_t ownClass = healer->classKey();
    // Compares squared distances, so offsets of 3 and 4 count as 25. Of two equally near friends
    // the first in the list wins. Friends of the healer's own class are passed over, and without a
    // targeting system nobody qualifies.
    const auto nearest = [&](bool woundedOnly) {
        float best = 9999999.0f;
        AgentObject* found = nullptr;
        for (const auto& candidate : friends) {
            AgentObject* c = candidate.get();
            if (!c || c->dead || c == healer || !targeting || !targeting->canTarget(c) || c->classKey() == ownClass) {
                continue;
            }
            // A friend at full health still counts as wounded when its fireCount is 1 or more.
            if (woundedOnly && !(c->hp < static_cast<float>(c->maxHp) || c->fireCount >= 1)) continue;
            const float dx = c->position.x - healer->position.x;
            const float dy = c->position.y - healer->position.y;
            const float d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                found = c;
            }
        }
        return found;
    };
    AgentObject* chosen = nearest(true);
    if (!chosen) chosen = nearest(false);
    if (!chosen) {
        faceIdle();
        return;
    }
    // Holds the chosen friend while the healer and this body change targets.
    const kestrel::ref_ptr<AgentObject> keep = chosen;
    healer->retarget(getTarget());
    setTarget(chosen);
}

void NannyMoveBody::onTargetChanged() { showWalk(); }

void NannyMoveBody::update(int32_t state, float dt) {
    if (state == FightModel::kStateOver || !active) return;
    auto* healer = static_cast<NannyBase*>(getBody());
    AgentObject* target = getTarget();
    if (!target) {
        faceIdle();
        return;
    }
    const TargetingSystem* targeting = healer->getTargetingSystem();
    // In range the healer is deactivated, and it neither moves nor chooses anew on this tick.
    if (targeting && healer->distanceSqTo(*target) <= targeting->maxRangeSq) {
        healer->deactivate();
        return;
    }
    healer->velocity =
        scaledTo({target->position.x - healer->position.x, target->position.y - healer->position.y}, healer->speed);
    healer->position.x += healer->velocity.x * dt;
    healer->position.y += healer->velocity.y * dt;
    healer->angle = angleOf(healer->velocity);
    healer->updateCell();
    updateView(state);
    if (!healer->healedAny) start();
}
