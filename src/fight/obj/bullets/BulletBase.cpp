#include "src/fight/obj/bullets/BulletBase.h"

#include <algorithm>
#include <cmath>

#include "src/fight/AgentRegistry.h"
#include "src/fight/FightConfig.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/world/objects/GameObject.h"

namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.1415927f;

// Where an agent stands on the scene plane: its scene object's point, or its cell
// position carried over when it has none.
kestrel::Vector2F scenePointOf(const AgentObject& agent) {
    if (agent.gameObject) return agent.gameObject->scenePosition();
    return cellToScene(agent.position.x, agent.position.y);
}

}  // namespace

BulletBase::BulletBase(AgentObject* shooter, AgentObject* target, const BulletData& record) : target_(target) {
    const TargetingSystem* targeting = shooter->getTargetingSystem();
    const float cellSize = MapGrid::instance().cellSize();
    side = shooter->side;
    attackTargetType = targeting ? targeting->attackTargetType : 0;
    bulletKind = record.type;
    shooterClass = shooter->classKey();
    move = record.move;
    shooterKind = shooter->kind;
    damage = targeting ? targeting->damage : 0.0f;
    shooterRange = targeting ? targeting->maxRange : 0.0f;
    value1 = record.value1;
    value2 = record.value2;
    reach = value1 * cellSize;
    speed = record.speed * cellSize;
    // Not above 0 (a missing attribute, a broken number) flies at one cell a second.
    if (!(speed > 0.0f)) speed = 1.0f;
    flightAngle = shooter->angle;
    if (target) flightTime = scenePointOf(*target).getDistanceFrom(scenePointOf(*shooter)) / speed;
    point = targeting ? targeting->firePoint() : shooter->position;
    aim = target ? target->position : point;

    const XPoint<float> d{aim.x - point.x, aim.y - point.y};
    const float lengthSq = d.x * d.x + d.y * d.y;
    const float e = std::sqrt(lengthSq);
    const XPoint<float> u = lengthSq > -1e-7f && lengthSq < 1e-7f ? d : XPoint<float>{d.x / e, d.y / e};
    switch (move) {
    case 1:
    case 2:
        velocity = {u.x * speed, u.y * speed};
        flightAngle = std::atan2(velocity.y, velocity.x) * kDegreesPerRadian;
        break;
    case 3: {
        // An arc launched at half the angle whose sine is the share of the range; a
        // shooter without a range throws at the steepest.
        const float x = shooterRange > 0.0f ? std::min(e / shooterRange, 1.0f) : 1.0f;
        const float launch = std::asin(x) / 2.0f;
        const float along = speed * std::cos(launch);
        velocity = {u.x * along, u.y * along};
        break;
    }
    default: break;
    }
}

BulletBase::~BulletBase() = default;

void BulletBase::releaseTarget() { target_ = nullptr; }

const AgentList& BulletBase::enemies() const {
    const AgentRegistry& registry = AgentRegistry::instance();
    return side == 1 ? registry.attackTargets() : registry.attackerSide();
}

void BulletBase::onEffectFinished(kestrel::Effect*) {
    finished = 1;
    target_ = nullptr;
}

void BulletBase::finish() {
    finished = 1;
    target_ = nullptr;
}

void BulletBase::update(float dt) {
    flightTime -= dt;
    if (flightTime > 0.0f) return;
    if (target_ && damage > 0.0f) {
        // Held for the call: the hit may end the target's life and reach the scripts.
        const kestrel::ref_ptr<AgentObject> struck = target_;
        target_ = nullptr;
        struck->takeDamage(nullptr, damage);
    }
    finished = 1;
}

void BulletBase::hit() {
    if (target_ && damage > 0.0f) {
        const kestrel::ref_ptr<AgentObject> struck = target_;
        target_ = nullptr;
        struck->takeDamage(nullptr, damage);
    }
    finish();
}
