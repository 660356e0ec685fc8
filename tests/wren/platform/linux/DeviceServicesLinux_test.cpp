#include "wren/platform/linux/DeviceServicesLinux.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace wren {
namespace {

class OpenUrlStandIn : public testing::Test {
protected:
    void SetUp() override { platform::resetDeviceServices(); }
    void TearDown() override { platform::resetDeviceServices(); }

    // Waits for what another process does, a few seconds at most.
    static bool waitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

// A long run keeps the newest URLs only.
TEST_F(OpenUrlStandIn, KeepsTheNewestUrls) {
    test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    test::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    for (int i = 0; i < 100; ++i) openURL("https://example.com/" + std::to_string(i));
    ASSERT_EQ(platform::openedURLs().size(), 32u);
    EXPECT_EQ(platform::openedURLs().front(), "https://example.com/68");
    EXPECT_EQ(platform::openedURLs().back(), "https://example.com/99");
}

// One opener at a time: URLs handed over while the one started before still runs are
// not given to another; once it has ended, the next one starts. (The opener here
// notes its URL and waits to be let go.)
TEST_F(OpenUrlStandIn, OneOpenerAtATime) {
    test::TempDir dir;
    const std::string opener = dir.file("xdg-open");
    ASSERT_TRUE(dir.write("xdg-open", "#!/bin/sh\necho \"$1\" >> '" + dir.file("opened") + "'\nwhile [ ! -e '" +
                                          dir.file("go") + "' ]; do sleep 0.01; done\n"));
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    test::ScopedEnv display("DISPLAY", ":99");
    const char* path = std::getenv("PATH");
    test::ScopedEnv searched("PATH", dir.path() + ":" + (path ? path : "/usr/bin:/bin"));

    openURL("https://example.com/a");
    EXPECT_TRUE(platform::openerRunning());
    openURL("https://example.com/b");
    openURL("https://example.com/c");
    ASSERT_TRUE(dir.write("go", ""));
    ASSERT_TRUE(waitFor([] { return !platform::openerRunning(); }));
    openURL("https://example.com/d");
    ASSERT_TRUE(waitFor([] { return !platform::openerRunning(); }));
    EXPECT_EQ(dir.read("opened"), "https://example.com/a\nhttps://example.com/d\n");
    EXPECT_THAT(platform::openedURLs(), testing::ElementsAre("https://example.com/a", "https://example.com/b",
                                                             "https://example.com/c", "https://example.com/d"));
}

}  // namespace
}  // namespace wren
