#pragma once

#include <string>

namespace wren::platform {

// No mail can be sent from here: the device has an editor but no account, so a mail
// ends in the alert, which the stand-in writes to the device log.
struct MailComposerState {
    // The alert shown now, or empty.
    std::string alert;
    int alertHandle = 0;
    int alertsShown = 0;
};

const MailComposerState& mailComposerState();

}  // namespace wren::platform
