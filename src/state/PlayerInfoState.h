#pragma once

#include "src/state/BaseAppState.h"

// The player profile, standing in until it arrives: its name and layout.
class PlayerInfoState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
