#pragma once

#include <cstdint>

#include "Kestrel/src/os/NotificationCenter.h"

namespace kestrel {

// The centre that schedules with the device and numbers the application badge: each
// notification carries the count of notifications scheduled since start or since
// the last clear.
class DeviceNotificationCenter : public NotificationCenter {
public:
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
    int32_t count_ = 0;
};

}  // namespace kestrel
