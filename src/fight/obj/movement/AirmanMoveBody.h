#pragma once

#include <cstdint>

#include "src/fight/obj/movement/MoveBodyBase.h"

class SoldierBase;

// The body of a unit that flies: straight at the nearest target, at any distance, to a
// point beside it chosen with the battle's random sequence; units it hunts are chased.
// An attacking flier sets off the armed sky traps whose trigger radius it is in.
class AirmanMoveBody : public MoveBodyBase {
public:
    explicit AirmanMoveBody(SoldierBase* soldier);
    ~AirmanMoveBody() override;

    void update(int32_t state, float dt) override;
    // Chooses the nearest target.
    void start() override;
    // The flight vector toward a point beside the target, the heading and the walk.
    void onTargetChanged() override;

    // The flight vector toward a target at (dx, dy) from the unit, whose footprint's
    // half side is `half`, with the two numbers drawn for it; `current` when the unit
    // is inside the target's band on both axes.
    static XPoint<float> flightVector(float dx, float dy, float half, int32_t d, int32_t e,
                                      const XPoint<float>& current);

private:
    void checkSkyTraps();
};
