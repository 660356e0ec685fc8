#pragma once

#include "src/state/BaseAppState.h"

// The notices, standing in until it arrives: its name and layout.
class GameActivityNoticeState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
