#pragma once

#include <cstdint>
#include <string>

#include "src/app/StandInCalls.h"
#include "src/state/BaseAppState.h"
#include "src/world/RemainsVisitor.h"

// The collection of battle remains, standing in until it arrives: its name and layout,
// and the remains the scripts hand it, noted (StandInCalls); a tapped object offered to
// the scripts' remains picking.
class PickRemainsState : public BaseAppState, public RemainsVisitor {
public:
    using BaseAppState::BaseAppState;

    // The registered screen, or null.
    static PickRemainsState* find();
    // "PickRemains.pick" with this screen and the object id; false without the function.
    bool pick(uint32_t objectId);

    void onReceiveRemains(int32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e) override {
        StandInCalls::record("PickRemainsState::onReceiveRemains " + std::to_string(a) + " " + std::to_string(b) +
                             " " + std::to_string(c) + " " + std::to_string(d) + " " + std::to_string(e));
    }
};
