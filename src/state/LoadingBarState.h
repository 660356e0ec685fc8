#pragma once

#include "src/state/BaseAppState.h"

// The loading screen, standing in until it arrives: its name and layout, and the
// start of its progress timer, noted (StandInCalls).
class LoadingBarState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    void startTimer();
};
