#pragma once

#include <cstdint>
#include <vector>

#include "wren/platform/LocalNotifications.h"

namespace wren::platform {

// There is no notification centre on this desktop: the stand-in keeps what was
// scheduled and the badge, and writes each text to the device log.
class RecordingNotificationService : public LocalNotificationService {
public:
    static RecordingNotificationService* instance();

    bool schedule(const LocalNotification& notification) override;
    void cancelAll() override;
    void setBadgeNumber(int32_t number) override;

    // Pending notifications, in the order scheduled.
    const std::vector<LocalNotification>& scheduled() const { return scheduled_; }
    int32_t badgeNumber() const override { return badge_; }
    // Forgets everything (tests).
    void reset();

    // When the notification next fires after `now` (seconds since the epoch), in the
    // process's time zone: its own time when it does not repeat, otherwise the next
    // day's occurrence of its local time of day.
    static int64_t nextFireTime(const LocalNotification& notification, int64_t now);

private:
    std::vector<LocalNotification> scheduled_;
    int32_t badge_ = 0;
};

}  // namespace wren::platform
