#pragma once

#include "src/state/BaseAppState.h"

// The settings screen, standing in until it arrives: its name and layout.
class GameSet : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
