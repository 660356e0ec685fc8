/*
 * Flies a unit straight to its target without a path search. start picks the nearest target,
 * onTargetChanged turns it into a velocity and heading aimed beside it, and update moves the unit
 * until the target is in range, then hands it to the targeting system and deactivates the soldier.
 * The velocity stays on the unit between ticks; update re-aims only at targets of kind 1.
 */
#include "src/fight/obj/movement/AirmanMoveBody.h"

#include <cmath>

#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/traps/SkyBomb.h"

AirmanMoveBody::AirmanMoveBody(SoldierBase* soldier) : MoveBodyBase(soldier, MoveBodyGroups::Kind::Air) {}

AirmanMoveBody::~AirmanMoveBody() = default;

void AirmanMoveBody::start() {
    TargetChoice choice;
    if (!chooseTargetList(choice)) return;
    AgentObject* unit = getBody();
    const TargetingSystem* targeting = unit->getTargetingSystem();
    float best = 1e9f;
    AgentObject* nearest = nullptr;
    // Both scans share best and nearest, so the second list can replace the first choice with a
    // closer agent; on a tie the earlier candidate stays.
    const auto scan = [&](const AgentList& list) {
        for (const auto& candidate : list) {
            if (!candidate || candidate->dead || !targeting || !targeting->canTarget(candidate.get())) continue;
            const float d = unit->distanceSqTo(*candidate);
            if (d < best) {
                best = d;
                nearest = candidate.get();
            }
        }
    };
    scan(*choice.list);
    if (choice.preferred) scan(AgentRegistry::instance().attackTargets());
    if (!nearest) {
        faceIdle();
        return;
    }
    setTarget(nearest);
}

XPoint<float> AirmanMoveBody::flightVector(float dx, float dy, float h, int32_t d, int32_t e,
                                           const XPoint<float>& current) {
    const float s = d % 2 != 0 ? 1.0f : -1.0f;
    const float u = static_cast<float>(e % 20) * 0.1f;
    const float v = static_cast<float>(d % 2);
    const float r = static_cast<float>((d + 1) % 2);
    // At most 1.2 to either side, the parity of d giving the sign: d = 9 gives +0.4, d = 4 gives
    // -0.8.
    const float side = s * static_cast<float>(d % 7) * 0.2f;
    if (std::fabs(dx) >= h && std::fabs(dy) <= h) return {dx, dy + side};
    if (std::fabs(dx) < h && std::fabs(dy) > h) return {dx + side, dy};
    // Off a corner, one axis is pulled in by h and the other shifted by u, 0 to 1.9. For dx = 5,
    // dy = 4, h = 1.5 and e = 27, an odd d gives {3.5, 4.7} and an even one {5.7, 2.5}.
    if (dx > h && dy > h) return {dx - h * v + u * r, dy - h * r + u * v};
    if (dx > h && dy < -h) return {dx - h * v + u * r, dy + u * v};
    if (dx < -h && dy > h) return {dx + u * r, dy - h * r + u * v};
    if (dx < -h && dy < -h) return {dx + u * r, dy + u * v};
    return current;
}

void AirmanMoveBody::onTargetChanged() {
    AgentObject* target = getTarget();
    AgentObject* unit = getBody();
    if (!target) return;
    const int32_t width = target->footprint.width;
    const float half = width == 5 ? 1.5f : static_cast<float>(width) * 0.5f;
    // Both are drawn before the case is known, so the sequence advances by two even where a number
    // goes unused.
    const int32_t d = MoveRand::next();
    const int32_t e = MoveRand::next();
    const XPoint<float> vector = flightVector(target->position.x - unit->position.x,
                                              target->position.y - unit->position.y, half, d, e, unit->velocity);
    unit->velocity = scaledTo(vector, unit->speed);
    unit->angle = angleOf(unit->velocity);
    showWalk();
}

void AirmanMoveBody::checkSkyTraps() {
    AgentObject* unit = getBody();
    SoldierBase* flier = asSoldier(unit);
    if (!flier || unit->side == 2) return;
    for (const auto& agent : AgentRegistry::instance().traps()) {
        auto* trap = dynamic_cast<SkyBomb*>(agent.get());
        if (!trap || !trap->armed() || trap->activated) continue;
        const float dx = trap->position.x - unit->position.x;
        const float dy = trap->position.y - unit->position.y;
        if (dx * dx + dy * dy > trap->triggerRadiusSq) continue;
        // Marked at once, so the next flier passes this trap by. The loop goes on: one flier can
        // set off several in a tick.
        trap->activated = 1;
        flier->addTrapKey(trap->serial);
        objectview::setVisible(unit->gameObject, true);
    }
}

void AirmanMoveBody::update(int32_t state, float dt) {
    if (state == FightModel::kStateOver) return;
    AgentObject* unit = getBody();
    // Ahead of the hold and active checks, so a held or idle flier still sets off traps, tested
    // where the last tick left it.
    checkSkyTraps();
    if (unit->hold) {
        active = 0;
        return;
    }
    AgentObject* target = getTarget();
    if (!active || !target) return;
    if (target->kind == 1) {
        unit->velocity = scaledTo({target->position.x - unit->position.x, target->position.y - unit->position.y},
                                  unit->speed);
        unit->angle = angleOf(unit->velocity);
    }
    const XPoint<float> step{unit->velocity.x * dt, unit->velocity.y * dt};
    unit->position.x += step.x;
    unit->position.y += step.y;
    unit->updateCell();
    updateView(state);
    TargetingSystem* targeting = unit->getTargetingSystem();
    const float reachSq = targeting ? targeting->maxRangeSq : 0.0f;
    // A step of zero counts as arrival too; otherwise a flier without a velocity would never hand
    // its target over.
    if (unit->distanceSqTo(*target) <= reachSq || (step.x == 0.0f && step.y == 0.0f)) {
        const kestrel::ref_ptr<AgentObject> reached = target;
        if (targeting) targeting->setTargetKeep(reached.get());
        if (SoldierBase* soldier = asSoldier(unit)) soldier->deactivate();
    }
}
