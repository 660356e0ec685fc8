#pragma once

#include "src/state/BaseAppState.h"

// The login rewards, standing in until it arrives: its name and layout.
class LoginReward : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
