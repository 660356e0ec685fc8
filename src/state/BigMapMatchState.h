#pragma once

#include "src/state/BaseAppState.h"

// The opponent search, standing in until it arrives: its name and layout.
class BigMapMatchState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
