#pragma once

#include "src/state/BaseAppState.h"

// The daily tasks, standing in until it arrives: its name and layout.
class DailyTaskState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
