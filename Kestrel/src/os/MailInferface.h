#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/TimeSystem.h"

namespace kestrel {

// Passed with a mail request; the composer never calls it.
class MailSendListener {
public:
    virtual ~MailSendListener() = default;
};

// Puts a mail in the device's editor, or tells the player to set up a mail account
// first with an alert that goes away after three seconds. Main thread only.
class MailViewController : public ITimerCallBack {
public:
    static constexpr uint64_t kAlertMs = 3000;
    static constexpr const char* kNoAccountText = "Please add your mail account in settings";

    // `timeSystem` null means the facade's.
    explicit MailViewController(TimeSystem* timeSystem = nullptr) : timeSystem_(timeSystem) {}
    virtual ~MailViewController();
    MailViewController(const MailViewController&) = delete;
    MailViewController& operator=(const MailViewController&) = delete;

    // The body is HTML; the mail goes to the one addressee.
    void sendMailInApp(const std::string& subject, const std::string& addressee, const std::string& message);
    // A plain alert, dismissed by a time-system timer after kAlertMs; a newer alert
    // replaces one still shown.
    void alertMsg(const std::string& text);
    bool onTimer(uint64_t milliseconds) override;

    // The alert shown now, or 0.
    int alert() const { return alert_; }

private:
    TimeSystem* timeSystem() const;
    void dismissAlert();

    TimeSystem* timeSystem_;
    int alert_ = 0;
};

// The game's entry to the mail editor; one controller serves every mail of the run.
class MailInferface {
public:
    static void open(const std::string& subject, const std::string& addressee, const std::string& message,
                     MailSendListener* listener);
    // Null until the first mail.
    static MailViewController* controller();

private:
    MailInferface() = delete;
};

}  // namespace kestrel
