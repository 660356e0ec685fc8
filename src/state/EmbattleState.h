#pragma once

#include "src/state/BaseAppState.h"

// The battle preparation screen, standing in until it arrives: its name and layout.
class EmbattleState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
