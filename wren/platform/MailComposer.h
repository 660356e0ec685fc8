#pragma once

#include <string>

namespace wren {

// The device's mail editor and the plain alerts shown over the game. Main thread only.
class MailComposer {
public:
    // Whether the device has a mail editor at all.
    static bool isAvailable();
    // Whether a mail account is set up to send from.
    static bool canSendMail();
    // Presents the editor over the game, filled in; the body is HTML. The player sends
    // or cancels it there.
    static void present(const std::string& subject, const std::string& addressee, const std::string& htmlBody);

    // An alert without title or buttons, with a busy spinner, until dismissed. Returns
    // its handle.
    static int showAlert(const std::string& message);
    // A handle no longer shown is ignored.
    static void dismissAlert(int alert);

private:
    MailComposer() = delete;
};

}  // namespace wren
