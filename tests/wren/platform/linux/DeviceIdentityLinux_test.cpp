/*
 * Checks how hardware addresses are read from a sysfs-like tree, how keychain items are kept as
 * files, and what the device says of itself. The address and keychain tests work in temporary
 * folders, so the machine's own interfaces and files play no part. The writable folder is shared
 * by the whole process, so the keychain test sets it before the first item and empties it again at
 * the end.
 */
#include "wren/platform/linux/DeviceIdentityLinux.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace wren {
namespace {

using platform::SysfsHardwareAddress;

TEST(SysfsHardwareAddress, ParsesTheKernelsText) {
    struct Case {
        const char* text;
        bool ok;
        HardwareAddress address;
    } cases[] = {
        {"aa:bb:cc:dd:ee:0f\n", true, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F}},
        {"AA:BB:CC:DD:EE:0F", true, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F}},
        {"00:00:00:00:00:00\n", true, {}},
        {"aa:bb:cc:dd:ee\n", false, {}},
        {"aa-bb-cc-dd-ee-0f\n", false, {}},
        {"aa:bb:cc:dd:ee:0g\n", false, {}},
        {"aa:bb:cc:dd:ee:0f:\n", false, {}},
        // An InfiniBand address has 20 bytes.
        {"80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0a:8c:f1\n", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // No case parses to these values, so a parse that fails halfway but has already written
        // some bytes is noticed.
        const HardwareAddress untouched{1, 2, 3, 4, 5, 6};
        HardwareAddress out = untouched;
        EXPECT_EQ(SysfsHardwareAddress::parse(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.address : untouched) << c.text;
    }
}

// A tree like /sys/class/net: the loopback's zero address, interfaces without one.
TEST(SysfsHardwareAddress, TakesTheConfiguredOrTheFirstRealInterface) {
    test::TempDir root;
    ASSERT_TRUE(root.write("lo/address", "00:00:00:00:00:00\n"));
    ASSERT_TRUE(root.write("tun0/type", "65534\n"));
    ASSERT_TRUE(root.write("wlan0/address", "02:00:00:00:00:00\n"));
    ASSERT_TRUE(root.write("eth1/address", "aa:bb:cc:dd:ee:0f\n"));
    // wlan0 is written before eth1, yet eth1 is expected below when no name is given: the order of
    // creation must not decide.
    ASSERT_TRUE(root.write("eth0/address", "garbage\n"));

    HardwareAddress out{};
    EXPECT_TRUE(SysfsHardwareAddress(root.path()).read(out));
    EXPECT_EQ(out, (HardwareAddress{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F}));
    EXPECT_TRUE(SysfsHardwareAddress(root.path(), "wlan0").read(out));
    EXPECT_EQ(out, (HardwareAddress{0x02, 0, 0, 0, 0, 0}));
    // A named interface without a usable address is a failure; read() does not fall back to eth1.
    EXPECT_FALSE(SysfsHardwareAddress(root.path(), "eth0").read(out));
    EXPECT_FALSE(SysfsHardwareAddress(root.path(), "missing").read(out));
    EXPECT_FALSE(SysfsHardwareAddress(root.file("nowhere")).read(out));
}

TEST(Keychain, ItemsAreFilesForTheOwnerOnly) {
    test::TempDir writable;
    FileUtilsLinux::setWritableFolder(writable.path());
    EXPECT_EQ(readKeychainItem("ITEM"), "");
    EXPECT_TRUE(writeKeychainItem("ITEM", "first"));
    EXPECT_TRUE(writeKeychainItem("ITEM", "second"));
    EXPECT_EQ(readKeychainItem("ITEM"), "second");
    struct stat info {};
    ASSERT_EQ(stat(writable.file("ITEM.keychain").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The item name becomes part of a file name, so an empty name, dots alone and anything with a
    // slash are refused on writing and read as empty.
    for (const char* bad : {"", ".", "..", "../ITEM", "a/b"}) {
        EXPECT_FALSE(writeKeychainItem(bad, "x")) << bad;
        EXPECT_EQ(readKeychainItem(bad), "") << bad;
    }
    FileUtilsLinux::setWritableFolder("");
}

TEST(DeviceIdentity, ModelAndAdvertisingIdentifier) {
    // The model name differs between machines, so only its presence can be checked.
    EXPECT_FALSE(deviceModelName().empty());
    EXPECT_EQ(advertisingIdentifier(), "");
}

}  // namespace
}  // namespace wren
