#pragma once

#include "src/state/BaseAppState.h"

// Another player's profile, standing in until it arrives: its name and layout.
class OtherPlayerInfo : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
