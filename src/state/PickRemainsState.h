#pragma once

#include "src/state/BaseAppState.h"

// The collection of battle remains, standing in until it arrives: its name and layout.
class PickRemainsState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
