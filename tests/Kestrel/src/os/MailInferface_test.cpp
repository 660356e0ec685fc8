/*
 * Drives the mail alerts on a hand-moved clock and checks them against the printed log and the
 * mail composer state. That state is reached through a static call and not held by the fixture, so
 * it can outlive a single test. The tests with a local controller pass it the fixture's
 * TimeSystem, and alerts expire only as advance() moves the time.
 */
#include "Kestrel/src/os/MailInferface.h"

#include <gtest/gtest.h>

#include "tests/support/FakeClock.h"
#include "wren/platform/linux/MailComposerLinux.h"

namespace kestrel {
namespace {

class MailTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeSystem_.reset();
        timeSystem_.start();
    }
    // Moving the clock is not enough: update() has to run for the TimeSystem to act on the new
    // time.
    void advance(uint64_t ms) {
        clock_.advanceMicros(static_cast<int64_t>(ms) * 1000);
        timeSystem_.update();
    }
    static const wren::platform::MailComposerState& device() { return wren::platform::mailComposerState(); }

    wren::test::FakeClock clock_;
    TimeSystem timeSystem_;
};

TEST_F(MailTest, WithoutAnAccountAnAlertShowsForThreeSeconds) {
    MailViewController controller(&timeSystem_);
    // Taken as a baseline because the count may already include alerts from earlier tests.
    const int shown = device().alertsShown;
    ::testing::internal::CaptureStdout();
    controller.sendMailInApp("Report", "support@example.com", "<b>hi</b>");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "wren: alert: Please add your mail account in settings\n");
    EXPECT_EQ(device().alertsShown, shown + 1);
    EXPECT_EQ(device().alert, MailViewController::kNoAccountText);
    EXPECT_NE(controller.alert(), 0);

    advance(2999);
    EXPECT_EQ(device().alert, MailViewController::kNoAccountText);
    ::testing::internal::CaptureStdout();
    advance(1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "wren: alert dismissed: Please add your mail account in settings\n");
    EXPECT_TRUE(device().alert.empty());
    EXPECT_EQ(controller.alert(), 0);
    EXPECT_EQ(timeSystem_.timerCount(), 0u);
}

TEST_F(MailTest, ANewerAlertReplacesTheOneShown) {
    MailViewController controller(&timeSystem_);
    ::testing::internal::CaptureStdout();
    controller.alertMsg("first");
    advance(2000);
    // Shown at 2000 ms, so it is due at 5000. The check at 4000 is past 3000, when the first
    // alert's timer would have ended it.
    controller.alertMsg("second");
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("wren: alert dismissed: first\n"), std::string::npos);
    EXPECT_EQ(device().alert, "second");
    // Its own three seconds, counted from when it appeared.
    ::testing::internal::CaptureStdout();
    advance(2000);
    EXPECT_EQ(device().alert, "second");
    advance(1000);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(device().alert.empty());
}

TEST_F(MailTest, EveryMailGoesThroughOneController) {
    ::testing::internal::CaptureStdout();
    MailInferface::open("a", "b@example.com", "c", nullptr);
    MailViewController* first = MailInferface::controller();
    // Stops here on null, since two null pointers would pass the comparison below.
    ASSERT_NE(first, nullptr);
    MailInferface::open("d", "e@example.com", "f", nullptr);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(MailInferface::controller(), first);
}

}  // namespace
}  // namespace kestrel
