#pragma once

#include "src/state/BaseAppState.h"

// The view of another player's base, standing in until it arrives: its name and layout, and
// the flag it holds while it looks at a base (home-mode moves are then ignored).
class LookPlayerState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    bool looking = false;
};
