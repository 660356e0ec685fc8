#pragma once

#include "src/state/BaseAppState.h"

// The world map, standing in until it arrives: its name and layout.
class BigMapState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
