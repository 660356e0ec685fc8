#include "Kestrel/src/os/NotificationCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "Kestrel/src/os/DeviceNotificationCenter.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedEnv.h"
#include "wren/platform/linux/LocalNotificationsLinux.h"

namespace kestrel {
namespace {

using wren::platform::RecordingNotificationService;

// Seconds since the epoch of a UTC calendar time.
int64_t utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        zone_.emplace("TZ", std::optional<std::string>("EAST-2"));
        tzset();
        service_->reset();
    }
    void TearDown() override {
        service_->reset();
        // The C library keeps the zone it last read: read the restored one.
        zone_.reset();
        tzset();
    }
    void setNow(int64_t seconds) { clock_.setMicros(seconds * 1000000); }

    // Two hours east of Greenwich, all year: local 21:00 is 19:00 UTC.
    std::optional<wren::test::ScopedEnv> zone_;
    wren::test::FakeClock clock_;
    RecordingNotificationService* service_ = RecordingNotificationService::instance();
};

TEST_F(NotificationCenterTest, TheLastCentreMadeIsTheRegisteredOne) {
    EXPECT_EQ(NotificationCenter::get(), nullptr);
    {
        NotificationCenter neutral;
        EXPECT_EQ(NotificationCenter::get(), &neutral);
        // The neutral centre schedules nothing.
        neutral.addNotification("quiet", 5);
        neutral.addDailyNotifycation("quiet", 8);
        neutral.clear();
        EXPECT_TRUE(service_->scheduled().empty());
        {
            DeviceNotificationCenter device;
            EXPECT_EQ(NotificationCenter::get(), &device);
        }
        // The one made before it is still there: it is registered again.
        EXPECT_EQ(NotificationCenter::get(), &neutral);
    }
    EXPECT_EQ(NotificationCenter::get(), nullptr);

    // A centre that goes while a later one is registered leaves that one registered.
    auto first = std::make_unique<NotificationCenter>();
    DeviceNotificationCenter second;
    first.reset();
    EXPECT_EQ(NotificationCenter::get(), &second);
}

// What the scripts schedule is kept by the device: a text over its cap is refused, and
// so is any notification past the pending ones a device keeps; a delivery or a clear
// makes room again.
TEST_F(NotificationCenterTest, PendingNotificationsAndTheirTextsAreCapped) {
    DeviceNotificationCenter centre;
    setNow(utc(2024, 3, 10, 12));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    centre.addNotification(std::string(DeviceNotificationCenter::kMaxTextBytes + 1, 'x').c_str(), 60);
    centre.addDailyNotifycation(std::string(DeviceNotificationCenter::kMaxTextBytes + 1, 'x').c_str(), 8);
    EXPECT_TRUE(service_->scheduled().empty());
    for (int i = 0; i < DeviceNotificationCenter::kMaxPending + 5; ++i) centre.addNotification("ready", 60 + i);
    EXPECT_EQ(service_->scheduled().size(), size_t(DeviceNotificationCenter::kMaxPending));
    centre.notificationDelivered();
    centre.addDailyNotifycation(std::string(DeviceNotificationCenter::kMaxTextBytes, 'x').c_str(), 8);
    EXPECT_EQ(service_->scheduled().size(), size_t(DeviceNotificationCenter::kMaxPending) + 1);
    centre.addNotification("over", 60);
    EXPECT_EQ(service_->scheduled().size(), size_t(DeviceNotificationCenter::kMaxPending) + 1);
    ::testing::internal::GetCapturedStdout();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, ::testing::HasSubstr("refused: a text of 1025 bytes"));
    EXPECT_THAT(log, ::testing::HasSubstr("refused: 64 notifications are pending already"));
    centre.clear();
    centre.addNotification("again", 60);
    EXPECT_EQ(service_->scheduled().size(), 1u);
}

TEST_F(NotificationCenterTest, BadgesCountSinceTheLastClear) {
    DeviceNotificationCenter centre;
    setNow(utc(2024, 3, 10, 12));
    ::testing::internal::CaptureStdout();
    centre.addNotification("troops ready", 60);
    centre.addNotification("wall built", 3600);
    // Told as notices for later, with when they are due.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "wren: notification scheduled for 2024-03-10 12:01:00 UTC: troops ready\n"
              "wren: notification scheduled for 2024-03-10 13:00:00 UTC: wall built\n");
    ASSERT_EQ(service_->scheduled().size(), 2u);
    EXPECT_EQ(service_->scheduled()[0].badgeNumber, 1);
    EXPECT_EQ(service_->scheduled()[1].badgeNumber, 2);
    EXPECT_EQ(service_->scheduled()[0].fireTime, utc(2024, 3, 10, 12, 1));
    EXPECT_FALSE(service_->scheduled()[0].repeatDaily);

    service_->setBadgeNumber(2);
    centre.clear();
    EXPECT_TRUE(service_->scheduled().empty());
    EXPECT_EQ(service_->badgeNumber(), 0);
    EXPECT_EQ(centre.count(), 0);
    ::testing::internal::CaptureStdout();
    centre.addNotification("again", 1);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(service_->scheduled().size(), 1u);
    EXPECT_EQ(service_->scheduled()[0].badgeNumber, 1);
}

TEST_F(NotificationCenterTest, DailyNotificationsFireAtTheirHourLocalTime) {
    DeviceNotificationCenter centre;
    // Asked at 21:00 local time.
    const int64_t now = utc(2024, 3, 10, 19);
    setNow(now);
    for (int hour : {24, -1}) {
        centre.addDailyNotifycation("never", hour);
        EXPECT_TRUE(service_->scheduled().empty()) << hour;
    }
    centre.addDailyNotifycation(nullptr, 8);
    EXPECT_TRUE(service_->scheduled().empty());
    EXPECT_EQ(centre.count(), 0);

    ::testing::internal::CaptureStdout();
    centre.addDailyNotifycation("collect your gold", 20);
    centre.addDailyNotifycation("morning", 0);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(service_->scheduled().size(), 2u);
    const wren::LocalNotification& evening = service_->scheduled()[0];
    EXPECT_TRUE(evening.repeatDaily);
    EXPECT_EQ(evening.badgeNumber, 1);
    // The hour has passed today: next day, 20:00:00 local, which is 18:00 UTC.
    EXPECT_EQ(RecordingNotificationService::nextFireTime(evening, now), utc(2024, 3, 11, 18));
    // And the day after that once it has fired.
    EXPECT_EQ(RecordingNotificationService::nextFireTime(evening, utc(2024, 3, 11, 18)), utc(2024, 3, 12, 18));
    // Midnight local is still ahead today: 22:00 UTC the same day.
    EXPECT_EQ(RecordingNotificationService::nextFireTime(service_->scheduled()[1], now), utc(2024, 3, 10, 22));
}

}  // namespace
}  // namespace kestrel
