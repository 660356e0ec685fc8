#pragma once

#include "src/state/BaseAppState.h"

// The message box, standing in until it arrives: its name and layout.
class XMessageBox : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};
