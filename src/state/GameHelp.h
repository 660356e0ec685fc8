#pragma once

#include "src/state/BaseAppState.h"

// The help screen, standing in until it arrives: its name and layout.
class GameHelp : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
