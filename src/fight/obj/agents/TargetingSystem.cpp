/*
 * Loads an agent's attack values from its record, finds it a target and spends a charging timer on
 * shots. A tick of update keeps, drops or looks for a target: finding none it passes control to
 * the owner's activate, and holding one in range it calls fire when the timer reaches the
 * interval. Orders and movers set the same target from outside. Taking a target raises the owner's
 * mark on it through AgentObject::setFireTarget, so code that swaps targets has to lower the old
 * mark as well.
 */
#include "src/fight/obj/agents/TargetingSystem.h"

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/bullets/BulletBase.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"

namespace {

// An agent with count 0 gets no reference: a temporary one would be its first and last, and
// releasing it would end the agent.
kestrel::ref_ptr<AgentObject> holdAgent(AgentObject* agent) {
    return agent && agent->getRefCount() > 0 ? kestrel::ref_ptr<AgentObject>(agent) : kestrel::ref_ptr<AgentObject>();
}

}  // namespace

TargetingSystem::TargetingSystem(AgentObject* owner) : owner_(owner) {
    using namespace record;
    const IDatabaseObject* record = owner && owner->gameObject ? owner->gameObject->database() : nullptr;
    const float cellSize = MapGrid::instance().cellSize();
    attackTargetType = toInt(record, DataKeys::AttackTargetType, 0);
    bulletId = toInt(record, DataKeys::AttackBulletID, 0);
    if (has(record, DataKeys::PreferedTargetDamageMod, 0)) preferMod = toInt(record, DataKeys::PreferedTargetDamageMod, 0);
    // The column value and the agent kind cross over: 3 selects kind 2, and 2 selects kind 3. With
    // -1, search skips its preferred pass.
    preferredKind = preferMod == 3 ? 2 : preferMod == 2 ? 3 : -1;
    interval = static_cast<float>(toInt(record, DataKeys::AttackSpeed, 0)) / 1000.0f;
    damage = toFloat(record, DataKeys::Damage, 0) * interval * interval;
    minRange = toFloat(record, DataKeys::AttackValue1, 0) * cellSize;
    minRangeSq = minRange * minRange;
    maxRange = toFloat(record, DataKeys::AttackRange, 0) * cellSize;
    maxRangeSq = maxRange * maxRange;
    baseRange = maxRange;
    counterAttackType = toInt(record, DataKeys::CounterAttackType, 0);
    alertRadius = toFloat(record, DataKeys::AlertRadius, 0);
}

TargetingSystem::~TargetingSystem() = default;

bool TargetingSystem::canTarget(const AgentObject* agent) const {
    if (!agent || !agent->visible) return false;
    if (agent->kind != 1) return true;
    // This test applies to units alone and comes before attackTargetType: an owner with bulletId
    // -2 may target units whose bulletId is also -2, and no other unit.
    if (bulletId < 0) {
        const TargetingSystem* other = agent->getTargetingSystem();
        return other && other->bulletId == bulletId;
    }
    const int32_t type = soldierTypeOf(agent);
    switch (attackTargetType) {
    case 1: return type == 1;
    case 2: return type == 2;
    case 3: return true;
    default: return false;
    }
}

bool TargetingSystem::inRange(const AgentObject* agent) const {
    if (!agent) return false;
    const float d = owner_->distanceSqTo(*agent);
    // Both bounds are inclusive: ranges 2 and 5 accept squared distances from 4 to 25.
    return minRangeSq <= d && d <= maxRangeSq;
}

XPoint<float> TargetingSystem::firePoint() const {
    XPoint<float> point = owner_->position;
    // A kind 2 owner fires from half its footprint further along both axes; a 3 by 3 footprint
    // shifts the point by 1.5 cells each way.
    if (owner_->kind == 2) {
        const float size = MapGrid::instance().cellSize();
        point.x += size * static_cast<float>(owner_->footprint.width) * 0.5f;
        point.y += size * static_cast<float>(owner_->footprint.height) * 0.5f;
    }
    return point;
}

// When the last pass finds nothing, target_ keeps its old value, so update calls this with target_
// already null.
void TargetingSystem::search() {
    const AgentRegistry& registry = AgentRegistry::instance();
    const AgentList& candidates = owner_->side == 1 ? registry.attackTargets() : registry.attackerSide();
    float best = AgentObject::kOutOfRange;
    AgentObject* found = nullptr;
    const auto inReach = [this](float d) { return minRangeSq <= d && d <= maxRangeSq; };

    // A preferred target in reach ends the search even if another kind stands nearer. With none in
    // reach, best is still kOutOfRange for the passes below.
    if (preferredKind >= 1) {
        bool preferredSeen = false;
        for (const auto& c : candidates) {
            if (!c || c->dead || c->kind != preferredKind) continue;
            preferredSeen = true;
            if (!c->visible || !canTarget(c.get())) continue;
            const float d = owner_->distanceSqTo(*c);
            if (d < best && inReach(d)) {
                best = d;
                found = c.get();
            }
        }
        if (preferredSeen && found) {
            target_ = found;
            return;
        }
    }

    if (owner_->side == 1 && counterAttackType >= 2) {
        bool alerted = false;
        const float alertSq = alertRadius * alertRadius;
        for (const auto& c : registry.defenderUnits()) {
            if (!c || c->dead || !canTarget(c.get())) continue;
            const float d = owner_->distanceSqTo(*c);
            if (d <= maxRangeSq) {
                best = d;
                found = c.get();
            }
            if (d <= alertSq) alerted = true;
        }
        if (alerted) {
            target_ = found;
            return;
        }
    }

    for (const auto& c : candidates) {
        if (!c || c->dead || !canTarget(c.get())) continue;
        const float d = owner_->distanceSqTo(*c);
        // The maximum range alone decides the reveal, so an enemy closer than the minimum range
        // also uncovers the owner, although it cannot be chosen below.
        if (!owner_->visible) {
            if (d > maxRangeSq) continue;
            // A hidden defence shows itself to the first enemy in its reach.
            owner_->visible = 1;
            objectview::setVisible(owner_->gameObject, true);
        }
        if (d < best && inReach(d)) {
            best = d;
            found = c.get();
        }
    }
    if (found) target_ = found;
}

void TargetingSystem::update(float dt) {
    // Firing and activation run code outside this class; holding the owner keeps it usable until
    // the tick ends.
    const kestrel::ref_ptr<AgentObject> keep = holdAgent(owner_);
    // With counterAttackType 3, an attacker aiming at something other than a unit breaks off when
    // a defender unit it can target comes within alertRadius. The old mark is lowered before the
    // target is forgotten.
    if (owner_->side == 1 && counterAttackType == 3 && (!target_ || target_->kind != 1)) {
        const float alertSq = alertRadius * alertRadius;
        bool threatened = false;
        for (const auto& u : AgentRegistry::instance().defenderUnits()) {
            if (u && !u->dead && canTarget(u.get()) && owner_->distanceSqTo(*u) <= alertSq) {
                threatened = true;
                break;
            }
        }
        if (threatened) {
            if (target_) AgentObject::setFireTarget(target_.get(), owner_, false);
            target_ = nullptr;
            search();
            if (target_) {
                AgentObject::setFireTarget(target_.get(), owner_, true);
            } else {
                activateOwner();
            }
        }
    }
    // A target that died has lowered its own fire count.
    if (target_ && target_->dead) target_ = nullptr;
    if (!target_) {
        search();
        if (target_) {
            AgentObject::setFireTarget(target_.get(), owner_, true);
        } else {
            activateOwner();
        }
        // The timer charges without a target but stops at one interval, so shots do not pile up.
        // With interval 1.5 and ticks of 0.1, a full timer waits at 1.5; the tick after a target
        // is found brings it to 1.6, fires and leaves 0.1.
        fireTimer += dt;
        if (fireTimer > interval) fireTimer = interval;
        return;
    }
    // A unit attacking something that is not a unit keeps firing without a range test. In other
    // pairings, leaving the range ends the attack.
    if ((owner_->kind == 1 && target_->kind != 1) || inRange(target_.get())) {
        fireTimer += dt;
        if (fireTimer >= interval) {
            fireTimer -= interval;
            fire();
        }
        return;
    }
    // The mark is lowered while target_ still holds the agent. A replacement is looked for on the
    // next tick.
    AgentObject::setFireTarget(target_.get(), owner_, false);
    target_ = nullptr;
    if (owner_->markerFlags & AgentObject::kControlFireMark) {
        owner_->markerFlags &= ~AgentObject::kControlFireMark;
        objectview::stopAnimation(owner_->gameObject, "ctlfire");
    }
}

void TargetingSystem::fire() {
    if (!target_ || target_->dead) return;
    // Owner and target are held locally so that both outlast takeDamage and can still be handed to
    // playAttack, even if target_ changes meanwhile.
    const kestrel::ref_ptr<AgentObject> keepOwner = holdAgent(owner_);
    const kestrel::ref_ptr<AgentObject> shot = target_;
    // A shot at the preferred kind counts double; a bullet takes the doubled damage
    // with it.
    const float stored = damage;
    if (shot->kind == preferredKind) damage = stored * 2.0f;
    kestrel::ref_ptr<BulletBase> bullet;
    if (bulletId <= 0) {
        shot->takeDamage(owner_, damage);
    } else {
        bullet = FightModel::instance().bullets().create(owner_, shot.get());
    }
    // Without this the doubling would build up from shot to shot: 30, 60, 120.
    damage = stored;
    // The effect the attack launches holds its listener until it ends: a bullet held by
    // one more reference afterwards, or already told of the end, has an effect.
    const int32_t holders = bullet ? bullet->getRefCount() : 0;
    objectview::playAttack(owner_->gameObject, bullet.get(), shot->gameObject, owner_->attackParam);
    if (bullet) bullet->setEffectBound(bullet->getRefCount() > holders || bullet->finished);
    owner_->visible = 1;
}

void TargetingSystem::showBerserkEffect() {
    if (owner_->gameObject && berserk) owner_->gameObject->attachEffect(DataKeys::BerserkSpell);
}

void TargetingSystem::hideBerserkEffect() {
    // The effect stays until berserkCount is back at 0; a call at count 2 changes nothing.
    if (!owner_->gameObject || berserkCount != 0 || !berserk) return;
    berserk = 0;
    owner_->gameObject->detachEffectNode(DataKeys::BerserkSpell);
}

void TargetingSystem::activateOwner() {
    const kestrel::ref_ptr<AgentObject> keep = holdAgent(owner_);
    owner_->activate(FightModel::instance().getState());
}

void TargetingSystem::clearTarget() {
    if (owner_->markerFlags & AgentObject::kControlFireMark) {
        owner_->markerFlags &= ~AgentObject::kControlFireMark;
        objectview::stopAnimation(owner_->gameObject, "ctlfire");
    }
    target_ = nullptr;
}

void TargetingSystem::setTarget(AgentObject* agent) {
    // Lowering the old mark first means that naming the current target again still leaves its mark
    // raised.
    if (target_) AgentObject::setFireTarget(target_.get(), owner_, false);
    if (!agent) {
        target_ = nullptr;
        return;
    }
    target_ = agent;
    AgentObject::setFireTarget(agent, owner_, true);
}

void TargetingSystem::setTargetKeep(AgentObject* agent) {
    if (!agent) return;
    // The old mark is not touched here, so a caller that wants it lowered does so beforehand, as
    // TowerAgent::aimAt does.
    target_ = agent;
    AgentObject::setFireTarget(agent, owner_, true);
}

void TargetingSystem::releaseTarget() { target_ = nullptr; }
