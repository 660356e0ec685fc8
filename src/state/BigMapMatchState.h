#pragma once

#include "src/app/StandInCalls.h"
#include "src/state/BaseAppState.h"

// The opponent search, standing in until it arrives: its name and layout, and the
// dropping of a held search that a reconnect asks of it, noted (StandInCalls).
class BigMapMatchState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    void clearSearch() { StandInCalls::record("BigMapMatchState::clearSearch"); }
};
