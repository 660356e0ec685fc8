/*
 * Opens the platform's mail editor, or shows a timed alert when the device cannot send mail.
 * MailInferface::open creates one shared controller on first use and hands each request to it. The
 * controller remembers a single alert id, which the timer callback, a newer alert or destruction
 * clears.
 */
#include "Kestrel/src/os/MailInferface.h"

#include <memory>

#include "Kestrel/src/common/Kestrel.h"
#include "wren/platform/MailComposer.h"

namespace kestrel {
namespace {

std::unique_ptr<MailViewController>& sharedController() {
    static std::unique_ptr<MailViewController> controller;
    return controller;
}

}  // namespace

MailViewController::~MailViewController() {
    // A shown alert may still have its timer pending, so the timer is removed before the object it
    // would call is gone.
    if (alert_ == 0) return;
    if (TimeSystem* system = timeSystem()) system->removeTimer(this);
    dismissAlert();
}

TimeSystem* MailViewController::timeSystem() const { return timeSystem_ ? timeSystem_ : Kestrel::timeSystem(); }

void MailViewController::sendMailInApp(const std::string& subject, const std::string& addressee,
                                       const std::string& message) {
    if (!wren::MailComposer::isAvailable()) return;
    if (!wren::MailComposer::canSendMail()) {
        alertMsg(kNoAccountText);
        return;
    }
    wren::MailComposer::present(subject, addressee, message);
}

void MailViewController::alertMsg(const std::string& text) {
    TimeSystem* system = timeSystem();
    if (alert_ != 0) {
        // The old timer has to go as well: with an alert shown at 0 ms and replaced at 2000 ms, it
        // would take the new one down at 3000 instead of 5000.
        if (system) system->removeTimer(this);
        dismissAlert();
    }
    alert_ = wren::MailComposer::showAlert(text);
    if (system) system->addTimer(this, kAlertMs, false);
}

bool MailViewController::onTimer(uint64_t) {
    dismissAlert();
    return false;
}

void MailViewController::dismissAlert() {
    if (alert_ == 0) return;
    wren::MailComposer::dismissAlert(alert_);
    alert_ = 0;
}

void MailInferface::open(const std::string& subject, const std::string& addressee, const std::string& message,
                         MailSendListener*) {
    std::unique_ptr<MailViewController>& controller = sharedController();
    if (!controller) controller = std::make_unique<MailViewController>();
    controller->sendMailInApp(subject, addressee, message);
}

MailViewController* MailInferface::controller() { return sharedController().get(); }

}  // namespace kestrel
