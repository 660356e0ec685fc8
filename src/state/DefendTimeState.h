#pragma once

#include "src/state/BaseAppState.h"

// The defence schedule, standing in until it arrives: its name and layout.
class DefendTimeState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
