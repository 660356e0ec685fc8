#pragma once

#include "src/state/BaseAppState.h"

// The shop, standing in until it arrives: its name and layout.
class ShopState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
