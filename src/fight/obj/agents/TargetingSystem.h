#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/grid/XPoint.h"

class AgentObject;

// The aiming and firing unit of a unit, tower or trap: the attack values of its
// object's record, the target it holds (by reference, so that a target that dies stays
// readable until the next tick lets it go), the target filter and range test every
// searcher uses, and the fire marks of the target it takes and drops. A shot hits at
// once, or, when the record names a bullet, becomes that bullet of the bullet manager.
class TargetingSystem {
public:
    explicit TargetingSystem(AgentObject* owner);
    virtual ~TargetingSystem();
    TargetingSystem(const TargetingSystem&) = delete;
    TargetingSystem& operator=(const TargetingSystem&) = delete;

    // One tick: takes a target in range or, finding none, lets the owner move on
    // (activateOwner); fires on the interval while the target stays in range.
    virtual void update(float dt);
    virtual void showBerserkEffect();
    virtual void hideBerserkEffect();
    // The owner's activate: a unit walks on, towers and traps do nothing.
    virtual void activateOwner();
    // Drops the target and the owner's control-fire mark.
    virtual void clearTarget();
    virtual void fire();

    // Whether `agent` may be this system's target: visible, and for a unit of the kinds
    // the attack reaches.
    bool canTarget(const AgentObject* agent) const;
    // Not null and between the minimum and maximum range (squared footprint distance).
    bool inRange(const AgentObject* agent) const;
    // Where shots leave from.
    XPoint<float> firePoint() const;
    // Picks the nearest valid target in range: the preferred kind first, attacking
    // units' defenders that come near, then anything.
    void search();
    // The tapped-unit order: the old target loses the owner's fire mark, `agent` (when
    // not null) becomes the target and gets it.
    void setTarget(AgentObject* agent);
    // A mover hands over the target it reached: null is ignored; the target changes
    // (the old one keeps its fire mark) and `agent` gets the owner's mark.
    void setTargetKeep(AgentObject* agent);
    // Lets the target go without touching any mark (scene teardown).
    void releaseTarget();

    AgentObject* owner() const { return owner_; }
    AgentObject* target() const { return target_.get(); }

    // 1 ground units, 2 flying units, 3 every unit.
    int32_t attackTargetType = 0;
    // 0 or less hits directly; above 0 names a bullet of the fight configuration.
    int32_t bulletId = 0;
    // -1, or 2 (towers) or 3 (resource buildings) from the preferred-target column.
    int32_t preferredKind = -1;
    // The preferred-target column as it is; -1 when absent.
    int32_t preferMod = -1;
    // Seconds between shots.
    float interval = 0.0f;
    // Per shot.
    float damage = 0.0f;
    float minRange = 0.0f;
    float minRangeSq = 0.0f;
    float maxRange = 0.0f;
    float maxRangeSq = 0.0f;
    // The reach the movers plan with.
    float baseRange = 0.0f;
    int32_t counterAttackType = 0;
    float fireTimer = 0.0f;
    float alertRadius = 0.0f;
    int32_t berserkCount = 0;
    uint8_t berserk = 0;

private:
    AgentObject* owner_;
    kestrel::ref_ptr<AgentObject> target_;
};
