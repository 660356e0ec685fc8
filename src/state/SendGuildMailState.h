#pragma once

#include "src/state/BaseAppState.h"

// The guild mail editor, standing in until it arrives: its name and layout.
class SendGuildMailState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
