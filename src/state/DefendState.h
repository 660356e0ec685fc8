#pragma once

#include "src/state/BaseAppState.h"

// The live defence screen, standing in until it arrives: its name and layout.
class DefendState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
