#pragma once

#include "src/app/StandInCalls.h"
#include "src/state/BaseAppState.h"

// The battle log, standing in until it arrives: its name and layout, and
// its side panel slid out or in as a building window asks, noted (StandInCalls).
class BattleInfoState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    void setPanelHidden(bool hidden) {
        StandInCalls::record(std::string("BattleInfoState::setPanelHidden ") + (hidden ? "1" : "0"));
    }
};
