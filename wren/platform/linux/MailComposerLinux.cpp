#include "wren/platform/linux/MailComposerLinux.h"

#include "wren/base/Ref.h"
#include "wren/platform/MailComposer.h"

namespace wren {
namespace {

// Never destroyed: the game's mail controller may dismiss its alert while the
// process exits.
platform::MailComposerState& state() {
    static auto* current = new platform::MailComposerState();
    return *current;
}

}  // namespace

const platform::MailComposerState& platform::mailComposerState() { return state(); }

bool MailComposer::isAvailable() { return true; }

bool MailComposer::canSendMail() { return false; }

void MailComposer::present(const std::string&, const std::string&, const std::string&) {
    // Unreachable here: without an account the caller shows the alert instead.
}

int MailComposer::showAlert(const std::string& message) {
    platform::MailComposerState& s = state();
    s.alert = message;
    ++s.alertsShown;
    log("alert: %s", message.c_str());
    return ++s.alertHandle;
}

void MailComposer::dismissAlert(int alert) {
    platform::MailComposerState& s = state();
    if (alert != s.alertHandle || s.alert.empty()) return;
    log("alert dismissed: %s", s.alert.c_str());
    s.alert.clear();
}

}  // namespace wren
