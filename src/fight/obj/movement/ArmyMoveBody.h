#pragma once

#include <cstdint>

#include "src/fight/grid/Path.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/movement/MoveBodyBase.h"

class SPFA;
class SoldierBase;

// The body of a unit that walks: it picks the target it can reach most cheaply, walks
// a grid path round buildings and moats to a cell beside it, spreads along the
// building's side with the battle's random sequence, slows, burns or freezes on moat
// cells under the moat spells and sets off the traps it crosses.
class ArmyMoveBody : public MoveBodyBase {
public:
    explicit ArmyMoveBody(SoldierBase* soldier);
    ~ArmyMoveBody() override;

    void update(int32_t state, float dt) override;
    // Chooses the target and the route to it.
    void start() override;
    // The first waypoint of the route, the heading and the walk.
    void onTargetChanged() override;

    const Path* path() const { return path_.get(); }
    const XPoint<float>& waypoint() const { return waypoint_; }

    // Set while a moat has scaled the unit's speed by slowFactor.
    uint8_t slowed = 0;
    float slowFactor = 0.5f;

private:
    struct Best {
        AgentObject* target = nullptr;
        XPoint<int> cell{0, 0};
        float cost = 0.0f;
    };
    SoldierBase* soldier() const;
    void scan(const AgentList& list, const SPFA& search, int32_t rings, Best& best) const;
    void spreadAlong(const AgentObject& target, const SPFA& search, XPoint<int>& best) const;
    XPoint<int> pickAmongCheapest(const AgentObject& target, const SPFA& search, int32_t rings,
                                  const XPoint<int>& best) const;
    // What the cell the unit stood on does to it: a moat slows it, burns it or
    // freezes it under the moat spells; an armed oil or teleport trap on it, or a bomb
    // whose trigger square holds it, is set off; oil burns it and a bomb's blast there
    // hurts it.
    void cellEffects(float dt);
    void moatEffects(const AgentObject& moat, float dt);
    // Back to full speed once the unit left the cell it was slowed on.
    void restoreSpeed();

    PathPtr path_;
    XPoint<float> waypoint_;
    XPoint<int> targetCell_;
    XPoint<int> lastCell_;
};
