/*
 * Schedules local notifications with the device service and keeps the count that numbers the
 * application badge. Both add methods pass admits first, then schedule with a badge of count_ + 1,
 * and take that number over as the new count once the service accepts. Delivery lowers the count
 * and the badge, and clear resets both.
 */
#include "Kestrel/src/os/DeviceNotificationCenter.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "Kestrel/src/common/Logger.h"

#include "wren/platform/Clock.h"
#include "wren/platform/LocalNotifications.h"

namespace kestrel {
namespace {

int64_t nowSeconds() {
    wren::TimeValue now;
    return wren::getClock()->now(now) ? now.seconds : 0;
}

}  // namespace

// Null counts as a text of length 0. A text of 1024 bytes passes and one of 1025 does not; a count
// of 63 admits one more, 64 none.
bool DeviceNotificationCenter::admits(const char* text) const {
    const size_t length = text ? std::strlen(text) : 0;
    if (length > kMaxTextBytes) {
        Logger::instance()->error("notification", "refused: a text of %zu bytes (at most %zu)", length, kMaxTextBytes);
        return false;
    }
    if (count_ >= kMaxPending) {
        Logger::instance()->error("notification", "refused: %d notifications are pending already", count_);
        return false;
    }
    return true;
}

void DeviceNotificationCenter::addNotification(const char* text, uint32_t seconds) {
    if (!admits(text)) return;
    wren::LocalNotification notification;
    notification.body = text ? text : "";
    notification.fireTime = nowSeconds() + seconds;
    notification.badgeNumber = count_ + 1;
    // The count moves only on success: from 3, an accepted notification carries badge 4 and leaves
    // the count at 4, a failed one leaves it at 3.
    if (wren::getLocalNotificationService()->schedule(notification)) count_ = notification.badgeNumber;
}

void DeviceNotificationCenter::addDailyNotifycation(const char* text, int32_t hour) {
    // A null text or an hour outside 0 to 23 is dropped without a log line, before admits is
    // asked.
    if (!text || hour < 0 || hour > 23 || !admits(text)) return;
    // A day long past at that hour, local time: the device fires it at the next
    // occurrence of the hour and every day after.
    struct tm past {};
    past.tm_year = 2012 - 1900;
    past.tm_mon = 0;
    past.tm_mday = 1;
    past.tm_hour = hour;
    // A negative value makes mktime work out itself whether daylight saving time applied on that
    // date.
    past.tm_isdst = -1;
    wren::LocalNotification notification;
    notification.body = text;
    notification.fireTime = static_cast<int64_t>(mktime(&past));
    notification.repeatDaily = true;
    notification.badgeNumber = count_ + 1;
    if (wren::getLocalNotificationService()->schedule(notification)) count_ = notification.badgeNumber;
}

void DeviceNotificationCenter::clear() {
    wren::LocalNotificationService* service = wren::getLocalNotificationService();
    service->cancelAll();
    count_ = 0;
    service->setBadgeNumber(0);
}

void DeviceNotificationCenter::notificationDelivered() {
    if (count_ > 0) --count_;
    wren::LocalNotificationService* service = wren::getLocalNotificationService();
    // Lowered from the badge the service reports, not from count_, since the two can differ.
    service->setBadgeNumber(std::max(service->badgeNumber() - 1, 0));
}

}  // namespace kestrel
