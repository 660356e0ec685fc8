#pragma once

#include "src/state/BaseAppState.h"
#include "src/state/SystemPrompt.h"

// The system prompt's screen, standing in until it arrives: its name and layout, and
// the prompt interface the scripts are given.
class SystemPromptState : public BaseAppState, public SystemPrompt {
public:
    using BaseAppState::BaseAppState;
};
