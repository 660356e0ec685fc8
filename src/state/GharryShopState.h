#pragma once

#include "src/state/BaseAppState.h"

// The travelling merchant, standing in until it arrives: its name and layout.
class GharryShopState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
