#pragma once

#include "src/app/StandInCalls.h"
#include "src/state/BaseAppState.h"

// The player profile, standing in until it arrives: its name and layout, and the
// opening on its VIP window that the scripts ask for, noted (StandInCalls).
class PlayerInfoState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    void openVipView() { StandInCalls::record("PlayerInfoState::openVipView"); }
};
