#pragma once

#include <cstddef>
#include <cstdint>

#include "Kestrel/src/os/NotificationCenter.h"

namespace kestrel {

// The centre that schedules with the device and numbers the application badge: each
// notification carries the count of notifications scheduled since start or since
// the last clear. What the scripts schedule is kept by the device (native memory
// their cap does not see): past kMaxPending notifications not yet delivered, or for a
// text over kMaxTextBytes, a notification is refused (logged).
class DeviceNotificationCenter : public NotificationCenter {
public:
    // The most local notifications a mobile device keeps pending for one application.
    static constexpr int32_t kMaxPending = 64;
    static constexpr size_t kMaxTextBytes = 1024;

    DeviceNotificationCenter() = default;
    ~DeviceNotificationCenter() override = default;

    void addNotification(const char* text, uint32_t seconds) override;
    void addDailyNotifycation(const char* text, int32_t hour) override;
    void clear() override;

    // A notification was delivered: the count, and the application's badge, go down
    // by one (not below 0).
    void notificationDelivered();

    int32_t count() const { return count_; }

private:
    // False (logged) when the notification is refused.
    bool admits(const char* text) const;

    int32_t count_ = 0;
};

}  // namespace kestrel
