#include "wren/platform/linux/SharedLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using wren::platform::SharedLibrary;

TEST(SharedLibrary, FindsTheFunctionsOfALibraryInTheProcess) {
    SharedLibrary z("libz.so.1");
    EXPECT_TRUE(z.isLoaded());
    // The library's own function, not another one of the same name.
    EXPECT_EQ(z.symbol("zlibVersion"), reinterpret_cast<void*>(&zlibVersion));
    using Version = const char* (*)();
    EXPECT_STREQ(reinterpret_cast<Version>(z.symbol("zlibVersion"))(), zlibVersion());
}

TEST(SharedLibrary, AskingWhetherALibraryIsThereOpensNothing) {
    SharedLibrary absent("libskyfort-absent.so.0");
    EXPECT_FALSE(absent.isLoaded());
    EXPECT_FALSE(absent.isLoaded());
}

TEST(SharedLibraryDeathTest, AMissingLibraryOrFunctionEndsTheProcessNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SharedLibrary("libskyfort-absent.so.0").symbol("anything"),
                 "cannot load the shared library libskyfort-absent.so.0");
    EXPECT_DEATH(SharedLibrary("libz.so.1").symbol("skyfortNoSuchFunction"),
                 "cannot load the function skyfortNoSuchFunction");
}

}  // namespace
