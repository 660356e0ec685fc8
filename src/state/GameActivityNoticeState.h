#pragma once

#include <cstdint>
#include <string>

#include "src/app/StandInCalls.h"
#include "src/state/BaseAppState.h"

// The notices, standing in until it arrives: its name and layout, and the page it is
// to open on (0 the notice board, 1 the special offers), noted (StandInCalls).
class GameActivityNoticeState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    void setPageMode(int32_t mode) { StandInCalls::record("GameActivityNoticeState::setPageMode " + std::to_string(mode)); }
};
