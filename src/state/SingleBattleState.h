#pragma once

#include "src/state/BaseAppState.h"

// The campaign screen, standing in until it arrives: its name and layout.
class SingleBattleState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
