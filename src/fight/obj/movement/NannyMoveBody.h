#pragma once

#include <cstdint>

#include "src/fight/obj/movement/MoveBodyBase.h"

class NannyBase;

// The body of the healer: it follows the nearest wounded friend (or, with none
// wounded, the nearest friend) and chooses anew every tick until a heal has reached
// someone.
class NannyMoveBody : public MoveBodyBase {
public:
    explicit NannyMoveBody(NannyBase* healer);
    ~NannyMoveBody() override;

    void update(int32_t state, float dt) override;
    void start() override;
    // The walk only: the healer's targeting system gets its target from the healer.
    void onTargetChanged() override;
};
