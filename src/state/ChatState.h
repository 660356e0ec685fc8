#pragma once

#include "src/state/BaseAppState.h"

// The chat, standing in until it arrives: its name and layout.
class ChatState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
