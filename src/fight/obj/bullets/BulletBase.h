#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/scene/Effect.h"
#include "src/fight/grid/XPoint.h"

class AgentList;
class AgentObject;
struct BulletData;

// A shot in flight: it lives in the bullet manager's list, is advanced once per fight
// tick after the agents and deals its damage by its own rule. The visible projectile is
// an effect the shooter's scene object launches with the bullet as its listener; the
// effect's end finishes the bullet, so a shot whose effect ends before it lands does no
// damage. A bullet whose effect never started (no scene node, no such effect, every
// instance playing) ends by its flight time instead.
//
// This class is the single-target bullet; a bomb bullet hits its target the same way.
class BulletBase : public kestrel::Effect::Listener {
public:
    // The shot of `shooter` (with its targeting system) at `target`, made by the
    // record; the damage is the shooter's shot damage of the moment.
    BulletBase(AgentObject* shooter, AgentObject* target, const BulletData& record);
    ~BulletBase() override;

    // The effect ended: finished, the target let go.
    void onEffectFinished(kestrel::Effect* effect) override;
    // Done by its own rule: finished, the target let go.
    virtual void finish();
    // One tick (`dt` in seconds): the flight time runs down; at its end the target
    // takes the damage.
    virtual void update(float dt);
    // The damage on landing: the target alone.
    virtual void hit();

    // Whether an effect took the bullet as its listener when the shot was fired; the
    // shooter tells it.
    void setEffectBound(bool bound) { effectBound_ = bound; }
    bool effectBound() const { return effectBound_; }

    AgentObject* target() const { return target_.get(); }

    // The kinds of the bullet records.
    static constexpr int32_t kSingle = 1;
    static constexpr int32_t kBomb = 2;
    static constexpr int32_t kChain = 3;
    static constexpr int32_t kLaser = 4;

    // Dropped by the manager on its next walk.
    uint8_t finished = 0;
    int32_t side = 0;
    int32_t attackTargetType = 0;
    int32_t bulletKind = 0;
    // The class key of the shooter's scene object.
    uint32_t shooterClass = 0;
    // The trajectory: 1 and 2 straight, 3 an arc; others do not move.
    int32_t move = 0;
    int32_t shooterKind = 0;
    float damage = 0.0f;
    float shooterRange = 0.0f;
    float value1 = 0.0f;
    float value2 = 0.0f;
    float reach = 0.0f;
    // Cells per second, never 0 or less.
    float speed = 1.0f;
    // Degrees: the shooter's facing, then the direction of a straight flight.
    float flightAngle = 0.0f;
    // Seconds left.
    float flightTime = 0.0f;
    // Where the shot is: the shooter's fire point; a laser's sweep moves it.
    XPoint<float> point;
    XPoint<float> velocity;
    XPoint<float> aim;

protected:
    // The agents the shot can hurt: the defence's agents for an attacker's shot,
    // the attacking side's for a defender's.
    const AgentList& enemies() const;
    // Out of line: letting go needs the agent's whole class.
    void releaseTarget();

private:
    kestrel::ref_ptr<AgentObject> target_;
    bool effectBound_ = false;
};
