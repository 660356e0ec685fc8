/*
 * Runs a tower in two modes: idle turns on a random timer outside a running battle, and ticks
 * passed to the targeting system within one. Construction and upgrades suspend both. An idle turn
 * goes through setFacing, which normalises and stores the angle before showing it.
 */
#include "src/fight/obj/agents/TowerAgent.h"

#include <cmath>
#include <memory>

#include "Kestrel/src/common/MathUtil.h"
#include "src/data/DataKeys.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/Facing.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"

namespace {

constexpr float kIdleTurnDegrees = 20.0f;
constexpr float kShortestIdle = 3.0f;
constexpr float kLongestIdle = 8.0f;
// The direction turrets face when they idle.
constexpr int32_t kIdleDirection = 5;

bool isWorking(const GameObject* object) {
    return object && (object->getStatus() == STATUS_BUILDING || object->getStatus() == STATUS_UPGRADE);
}

}  // namespace

TowerAgent::TowerAgent(GameObject* object) : AgentObject(object) {
    kind = 2;
    idleDelay = kestrel::randomFloat(kShortestIdle, kLongestIdle);
    // Empties the shared search cache, so path searches made before this tower existed are not
    // reused.
    SpfaCache::instance().clear();
    if (object) {
        footprint = {object->size(), object->size()};
        maxHp = record::toInt(object->database(), DataKeys::HitPoint, object->level());
    }
    hp = static_cast<float>(maxHp);
    if (classKey() == DataKeys::TheSoulOfNature) visible = 0;
    targetingSystem = std::make_unique<TargetingSystem>(this);
    FightResult::instance().addTotalHitPoints(maxHp);
}

void TowerAgent::activate(int32_t) {}

void TowerAgent::update(int32_t state, float dt) {
    if (isWorking(gameObject)) return;
    if (state == FightModel::kStateRunning) {
        const kestrel::ref_ptr<AgentObject> keep = getRefCount() > 0 ? this : nullptr;
        if (targetingSystem) targetingSystem->update(dt);
        return;
    }
    idleTimer += dt;
    if (idleTimer <= idleDelay) return;
    idleDelay = kestrel::randomFloat(kShortestIdle, kLongestIdle);
    idleTimer = 0.0f;
    // A turn goes 20 degrees either way and setFacing wraps the sum: 350 plus 20 is stored as 10,
    // and 10 minus 20 as 350.
    turnAngle += kestrel::randomUnsigned() % 2 != 0 ? kIdleTurnDegrees : -kIdleTurnDegrees;
    setFacing(false, turnAngle);
}

void TowerAgent::setFacing(bool attacking, float angle) {
    // Finite angles only: a broken one would never come into the range.
    float a = std::isfinite(angle) ? angle : 0.0f;
    while (a > 360.0f) a -= 360.0f;
    while (a < 0.0f) a += 360.0f;
    // Stored before the object check, so the facing is kept even with nothing to show. Exactly 360
    // stays 360.
    turnAngle = a;
    if (!gameObject) return;
    // A body drawn by direction frames shows the angle alone; attacking makes no difference to it.
    if (gameObject->emptyAtAgentNode()) {
        objectview::showBodyFrame(gameObject, "house", a, 0);
        return;
    }
    if (attacking) {
        objectview::playAgentAction(gameObject, objectview::Action::Attack, directionOfAngle(a), true, 1.0f);
    } else {
        objectview::playAgentAction(gameObject, objectview::Action::Idle, kIdleDirection, false, 1.0f);
    }
}

void TowerAgent::aimAt(AgentObject* agent) {
    TargetingSystem* targeting = getTargetingSystem();
    // A refused agent, null included, leaves the current target and its mark as they were.
    if (!targeting || !targeting->canTarget(agent) || !targeting->inRange(agent)) return;
    // setTargetKeep does not lower the old mark, so it has to happen here, before the target is
    // replaced.
    if (AgentObject* previous = targeting->target()) setFireTarget(previous, this, false);
    targeting->setTargetKeep(agent);
}
