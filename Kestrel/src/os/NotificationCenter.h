#pragma once

#include <cstdint>

namespace kestrel {

// Local notifications: a text shown after some seconds, or every day at an hour.
// Constructing a centre registers it as the process's centre (the last one made
// wins); when the registered centre goes, the last one made of those still there is
// registered again. This neutral centre does nothing, a device centre schedules with
// the platform. Main thread only.
class NotificationCenter {
public:
    NotificationCenter();
    virtual ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // `text` is UTF-8; a null text counts as missing.
    virtual void addNotification(const char* text, uint32_t seconds);
    // Every day at `hour` (0 to 23) local time, from its next occurrence on.
    virtual void addDailyNotifycation(const char* text, int32_t hour);
    // Cancels every scheduled notification and resets the badge.
    virtual void clear();

    // The registered centre, or null when none exists.
    static NotificationCenter* get();
};

}  // namespace kestrel
