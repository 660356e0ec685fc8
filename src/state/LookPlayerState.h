#pragma once

#include "src/state/BaseAppState.h"

// The view of another player's base, standing in until it arrives: its name and layout.
class LookPlayerState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
