#pragma once

#include <string>

#include "src/app/StandInCalls.h"
#include "src/state/BaseAppState.h"

// The chat, standing in until it arrives: its name and layout, and what the home
// screen asks of it (its cursor shrunk while the home menu is open, its texts after a
// change of language), noted (StandInCalls).
class ChatState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    static void setChatCursorShown(bool shown) {
        StandInCalls::record(std::string("ChatState::setChatCursorShown ") + (shown ? "1" : "0"));
    }
    static void refreshChatTexts() { StandInCalls::record("ChatState::refreshChatTexts"); }
};
