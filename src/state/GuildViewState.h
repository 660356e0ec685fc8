#pragma once

#include "src/state/BaseAppState.h"

// The guild view, standing in until it arrives: its name and layout.
class GuildViewState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
