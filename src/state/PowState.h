#pragma once

#include "src/state/BaseAppState.h"

// The energy popup, standing in until it arrives: its name and layout.
class PowState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
