#pragma once

#include "src/state/BaseAppState.h"

// The achievements, standing in until it arrives: its name and layout.
class AchievementState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
