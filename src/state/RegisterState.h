#pragma once

#include "src/state/BaseAppState.h"

// The sign-up screen, standing in until it arrives: its name and layout.
class RegisterState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
