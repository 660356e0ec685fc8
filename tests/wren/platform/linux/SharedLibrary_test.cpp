#include "wren/platform/linux/SharedLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using wren::platform::SharedLibrary;

TEST(SharedLibrary, FindsTheFunctionsOfALibraryInTheProcess) {
    SharedLibrary z("libz.so.1");
    // In the process already, but not opened through this: nothing of it was set up
    // through this program's forwarders.
    EXPECT_FALSE(z.isOpen());
    // The library's own function, not another one of the same name.
    EXPECT_EQ(z.symbol("zlibVersion"), reinterpret_cast<void*>(&zlibVersion));
    using Version = const char* (*)();
    EXPECT_STREQ(reinterpret_cast<Version>(z.symbol("zlibVersion"))(), zlibVersion());
    EXPECT_TRUE(z.isOpen());
}

TEST(SharedLibrary, AskingWhetherALibraryIsThereOpensNothing) {
    SharedLibrary absent("libskyfort-absent.so.0");
    EXPECT_FALSE(absent.isOpen());
    EXPECT_FALSE(absent.isOpen());
}

TEST(SharedLibraryDeathTest, AMissingLibraryOrFunctionEndsTheProcessNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SharedLibrary("libskyfort-absent.so.0").symbol("anything"),
                 "cannot load the shared library libskyfort-absent.so.0");
    EXPECT_DEATH(SharedLibrary("libz.so.1").symbol("skyfortNoSuchFunction"),
                 "cannot load the function skyfortNoSuchFunction");
}

}  // namespace
