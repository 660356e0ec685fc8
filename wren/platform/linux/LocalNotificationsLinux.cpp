#include "wren/platform/linux/LocalNotificationsLinux.h"

#include <ctime>

#include "wren/base/Ref.h"

namespace wren {

LocalNotificationService* getLocalNotificationService() { return platform::RecordingNotificationService::instance(); }

namespace platform {

RecordingNotificationService* RecordingNotificationService::instance() {
    static RecordingNotificationService service;
    return &service;
}

bool RecordingNotificationService::schedule(const LocalNotification& notification) {
    scheduled_.push_back(notification);
    // Said as what it is, a notice for later: the words are the device's to show then
    // (a reminder that a shield runs out reads like an alarm when printed now).
    const time_t fire = static_cast<time_t>(notification.fireTime);
    struct tm at {};
    char when[32] = "?";
    if (gmtime_r(&fire, &at)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &at);
    log("notification scheduled for %s%s: %s", when, notification.repeatDaily ? ", daily" : "",
        notification.body.c_str());
    return true;
}

void RecordingNotificationService::cancelAll() { scheduled_.clear(); }

void RecordingNotificationService::setBadgeNumber(int32_t number) { badge_ = number; }

void RecordingNotificationService::reset() {
    scheduled_.clear();
    badge_ = 0;
}

int64_t RecordingNotificationService::nextFireTime(const LocalNotification& notification, int64_t now) {
    if (!notification.repeatDaily) return notification.fireTime;
    const time_t fire = static_cast<time_t>(notification.fireTime);
    const time_t current = static_cast<time_t>(now);
    struct tm at {};
    struct tm today {};
    if (!localtime_r(&fire, &at) || !localtime_r(&current, &today)) return notification.fireTime;
    // Today at that time of day, else tomorrow; mktime takes the day overflow and
    // any daylight-saving change in between.
    for (int day = 0; day < 2; ++day) {
        struct tm candidate = today;
        candidate.tm_mday += day;
        candidate.tm_hour = at.tm_hour;
        candidate.tm_min = at.tm_min;
        candidate.tm_sec = at.tm_sec;
        candidate.tm_isdst = -1;
        const time_t when = mktime(&candidate);
        if (when > current) return static_cast<int64_t>(when);
    }
    return notification.fireTime;
}

}  // namespace platform
}  // namespace wren
