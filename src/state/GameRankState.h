#pragma once

#include "src/state/BaseAppState.h"

// The rankings, standing in until it arrives: its name and layout.
class GameRankState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
