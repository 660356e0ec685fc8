#pragma once

#include "src/state/BaseAppState.h"

// The battle log, standing in until it arrives: its name and layout.
class BattleInfoState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
