#pragma once

#include <cstdint>
#include <string>

namespace wren {

// One local notification as the device schedules it.
struct LocalNotification {
    std::string body;  // UTF-8
    // Seconds since the epoch. A daily notification may name a day in the past: it
    // fires at the next occurrence of that local time of day.
    int64_t fireTime = 0;
    bool repeatDaily = false;
    // The application badge shown once it has fired.
    int32_t badgeNumber = 0;
};

// The device's local notifications and application badge. Main thread only.
class LocalNotificationService {
public:
    virtual ~LocalNotificationService() = default;
    // False when the device could not create the notification: nothing is scheduled.
    virtual bool schedule(const LocalNotification& notification) = 0;
    // Cancels every notification this application scheduled.
    virtual void cancelAll() = 0;
    virtual void setBadgeNumber(int32_t number) = 0;
    virtual int32_t badgeNumber() const = 0;
};

// The platform's service; lives for the process.
LocalNotificationService* getLocalNotificationService();

}  // namespace wren
