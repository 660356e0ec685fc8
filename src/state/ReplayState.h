#pragma once

#include "src/state/BaseAppState.h"

// The replay screen, standing in until it arrives: its name and layout.
class ReplayState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
