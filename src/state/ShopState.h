#pragma once

#include <cstdint>
#include <string>

#include "src/app/StandInCalls.h"
#include "src/state/BaseAppState.h"

// The shop, standing in until it arrives: its name and layout, and its opening on an
// item type, noted (StandInCalls).
class ShopState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    void open(int32_t itemType) { StandInCalls::record("ShopState::open " + std::to_string(itemType)); }
};
