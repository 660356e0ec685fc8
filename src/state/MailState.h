#pragma once

#include "src/state/BaseAppState.h"

// The mail box, standing in until it arrives: its name and layout.
class MailState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
