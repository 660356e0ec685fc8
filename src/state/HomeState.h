#pragma once

#include "src/state/BaseAppState.h"

// The home screen, standing in until it arrives: its name and layout, the refresh a
// change of language asks of it and the worker shop the prompt opens.
class HomeState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    // The registered home screen, or null.
    static HomeState* find();
    // Shows its texts in the language now loaded.
    void refreshTexts();
    // Opens the shop on its workers; noted (StandInCalls) until the home screen arrives.
    void openWorkerShop();
};
