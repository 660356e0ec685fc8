/*
 * Checks how a device identifier is chosen and kept, the fixed network answers, the spinner count
 * and the limits on opening URLs, from C++ and from scripts. The fixture puts a fake hardware
 * address source in place, so a test sets the address or makes it unreadable, then calls init and
 * compares the id with an MD5 worked out by OpenSSL. When the address can't serve, the id comes
 * from a file that outlives the Network object, so later objects must agree with the first. The
 * address source and the device services are process-wide state, which is why set-up and tear-down
 * both reset them.
 */
#include "Kestrel/src/net/Network.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedEnv.h"
#include "wren/platform/DeviceIdentity.h"
#include "wren/platform/linux/DeviceIdentityLinux.h"
#include "wren/platform/linux/DeviceServicesLinux.h"

namespace kestrel {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

// The digest from OpenSSL, not from the layer's own MD5.
std::string referenceMd5(const std::string& text) {
    // OpenSSL sets length to the digest's real size, 16 bytes for MD5, so the loop yields 32 hex
    // digits and not the whole buffer.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits and the terminating zero. The 02 in the format keeps a leading zero: a byte
        // of 0x0F becomes "0f", not "f".
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// Stands in for the machine's network hardware. A test changes its two public fields between init
// calls to switch the source while the same object stays installed.
class FakeAddress : public wren::HardwareAddressSource {
public:
    bool read(wren::HardwareAddress& out) override {
        // A failed read leaves out untouched, so the caller has to go by the return value.
        if (!readable) return false;
        out = address;
        return true;
    }
    bool readable = true;
    wren::HardwareAddress address{};
};

class DeviceIdentityTest : public test::ScriptTest {
protected:
    void SetUp() override {
        test::ScriptTest::SetUp();
        // The source is installed as a pointer to a member of this fixture, so it has to be in
        // place before a test calls init and gone before the fixture is destroyed.
        wren::setHardwareAddressSource(&fake_);
        // The tests below count opened URLs and spinner starts from zero, which holds only if
        // nothing of an earlier test is left.
        wren::platform::resetDeviceServices();
    }
    void TearDown() override {
        // Takes the pointer back while fake_ still exists; a later read through it would reach a
        // destroyed object.
        wren::setHardwareAddressSource(nullptr);
        wren::platform::resetDeviceServices();
        test::ScriptTest::TearDown();
    }
    // The file behind the kept identifier, used to look at its existence and mode rather than its
    // contents.
    std::string keychainPath() const { return wren::platform::keychainItemPath(Network::kIdentifierItem); }

    FakeAddress fake_;
};

TEST_F(DeviceIdentityTest, AShownAddressIsTheIdentifiersSource) {
    fake_.address = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F};
    Network network;
    // These two reads must stay ahead of init: they pin the values an object has before it knows
    // the device.
    EXPECT_EQ(network.deviceId(), "");
    EXPECT_EQ(network.deviceName(), "pc-windows");
    EXPECT_TRUE(network.init());
    // The hashed text is upper case with colons, while getMacAddress gives lower case. The case
    // matters, as the same address in the other case has another digest.
    EXPECT_EQ(network.deviceId(), referenceMd5("AA:BB:CC:DD:EE:0F"));
    struct utsname names {};
    ASSERT_EQ(uname(&names), 0);
    // After init the name is the machine field of uname, x86_64 for example, in place of the
    // starting value.
    EXPECT_EQ(network.deviceName(), names.machine);
    EXPECT_EQ(Kestrel::getMacAddress(), "aa:bb:cc:dd:ee:0f");
    // Nothing was kept: the address is enough.
    struct stat info {};
    EXPECT_NE(stat(keychainPath().c_str(), &info), 0);
}

// A hidden address and an unreadable one both go to the keychain's UUID, which is
// made once and kept for the owner only.
TEST_F(DeviceIdentityTest, AHiddenOrUnreadableAddressUsesTheKeptUuid) {
    // This fixed address is what a platform gives when it hides the real one. It reads without
    // error, so it has to be recognised by its value.
    fake_.address = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
    Network first;
    first.init();
    const std::string uuid = folders_.readWritable(std::string(Network::kIdentifierItem) + ".keychain");
    // The pattern is an upper-case random UUID: the third group starts with the version digit 4,
    // the fourth with a variant digit from 8 to B.
    EXPECT_THAT(uuid, MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    EXPECT_EQ(first.deviceId(), referenceMd5(uuid));
    struct stat info {};
    ASSERT_EQ(stat(keychainPath().c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Kestrel::getMacAddress(), "02:00:00:00:00:00");

    // A new object has no id of its own yet, so an equal id shows that the UUID was read back and
    // not made again.
    Network second;
    second.init();
    EXPECT_EQ(second.deviceId(), first.deviceId());

    // With the read failing, the id still comes from the kept UUID, and getMacAddress gives the
    // hidden address instead of an error.
    fake_.readable = false;
    Network unreadable;
    unreadable.init();
    EXPECT_EQ(unreadable.deviceId(), first.deviceId());
    EXPECT_EQ(Kestrel::getMacAddress(), "02:00:00:00:00:00");
}

TEST_F(DeviceIdentityTest, AKeptUuidIsNeverReplaced) {
    fake_.readable = false;
    // The text is no well-formed UUID on purpose of the check: what is kept gets hashed as it
    // stands, neither validated nor rewritten.
    ASSERT_TRUE(folders_.writeWritable(std::string(Network::kIdentifierItem) + ".keychain", "KEPT-UUID"));
    Network network;
    network.init();
    EXPECT_EQ(network.deviceId(), referenceMd5("KEPT-UUID"));
    EXPECT_EQ(folders_.readWritable(std::string(Network::kIdentifierItem) + ".keychain"), "KEPT-UUID");
}

TEST_F(DeviceIdentityTest, FixedAnswersAndMd5) {
    Network network;
    EXPECT_EQ(network.makeMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
    // A null pointer is hashed like an empty text instead of being followed.
    EXPECT_EQ(network.makeMd5(nullptr), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(network.makeMd5("abc"), referenceMd5("abc"));
    EXPECT_TRUE(network.isLocalWiFiAvailable());
    EXPECT_TRUE(network.isInternetConnectionAvailable());
    // The invalid top-level domain is reserved and never resolves, so a yes here shows that no
    // lookup decides the answer.
    EXPECT_TRUE(network.isHostNameReachable("nowhere.invalid"));
    // The status differs from the three yes answers above, and scripts see both, so a change to
    // one must not be assumed to carry over to the other.
    EXPECT_EQ(network.getInternetConnectionStatus(), kWRNetworkStatusNotReachable);
    EXPECT_EQ(Kestrel::getAdvertisingIndentifier(), "");
}

TEST_F(DeviceIdentityTest, TheSpinnerIsShownOnce) {
    // Hiding a spinner that isn't shown must leave the count at 0, not take it to -1.
    Kestrel::showActivityIndicator(false);
    EXPECT_EQ(wren::platform::activityIndicatorCount(), 0);
    Kestrel::showActivityIndicator(true);
    Kestrel::showActivityIndicator(true);
    // Two shows give a count of 1 but 2 starts, so the count isn't a nesting depth: the first hide
    // below already ends it and the second changes nothing.
    EXPECT_EQ(wren::platform::activityIndicatorCount(), 1);
    EXPECT_EQ(wren::platform::activityIndicatorStarts(), 2);
    Kestrel::showActivityIndicator(false);
    Kestrel::showActivityIndicator(false);
    EXPECT_EQ(wren::platform::activityIndicatorCount(), 0);
}

// Only web addresses reach the system's opener.
TEST_F(DeviceIdentityTest, OpenUrlTakesTheWebOnly) {
    // With both display variables unset for this scope, the process names no X11 or Wayland
    // display. The accepted URLs are recorded all the same.
    wren::test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    wren::test::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    const std::string log = logOf([] {
        // The list type is spelled out because string literals and nullptr together give the
        // compiler no common type to deduce.
        for (const char* url : std::initializer_list<const char*>{"https://example.com/a?b=c", "HTTP://example.com/", "file:///etc/passwd",
                                "javascript:alert(1)", "example.com/no-scheme", "", nullptr}) {
            Kestrel::openUrl(url);
        }
    });
    // The scheme is matched without regard to case, but the URL is passed on as written. A missing
    // scheme, an empty text and a null are dropped too.
    EXPECT_THAT(wren::platform::openedURLs(), testing::ElementsAre("https://example.com/a?b=c", "HTTP://example.com/"));
    EXPECT_THAT(log, HasSubstr("refused to open a URL that is not http or https: file:///etc/passwd"));
}

// A script opening pages in a loop: four in a minute reach the system, the calls past
// them are dropped with a log line, and a minute after the first the next one goes.
TEST_F(DeviceIdentityTest, OpenUrlTakesAFewAMinute) {
    wren::test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    wren::test::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    wren::test::FakeClock clock;
    std::string log = logOf([&clock] {
        // Calls fall at 0 to 5 s. Those at 0, 1, 2 and 3 s fill the four places, those at 4 and 5
        // s are dropped, and the clock ends at 6 s.
        for (int i = 0; i < 6; ++i) {
            Kestrel::openUrl(("https://example.com/" + std::to_string(i)).c_str());
            clock.advanceSeconds(1);
        }
    });
    EXPECT_THAT(wren::platform::openedURLs(), testing::ElementsAre("https://example.com/0", "https://example.com/1",
                                                                   "https://example.com/2", "https://example.com/3"));
    EXPECT_THAT(log, HasSubstr("dropped a URL to open: 4 were opened in the last minute: https://example.com/4"));
    EXPECT_THAT(log, HasSubstr("https://example.com/5"));
    // 60 s after the first: one more.
    clock.advanceSeconds(54);
    // At 60 s the opening of 0 s has left the window, so 6 goes and 7 finds it full again; at 61 s
    // the opening of 1 s leaves and 8 goes. Dropped calls take no place: had 4 and 5 counted, 6
    // would have been refused.
    log = logOf([&clock] {
        Kestrel::openUrl("https://example.com/6");
        Kestrel::openUrl("https://example.com/7");
        clock.advanceSeconds(1);
        Kestrel::openUrl("https://example.com/8");
    });
    // The record keeps growing within a test: four from the loop and two from the second round.
    EXPECT_EQ(wren::platform::openedURLs().size(), 6u);
    EXPECT_EQ(wren::platform::openedURLs()[4], "https://example.com/6");
    EXPECT_EQ(wren::platform::openedURLs()[5], "https://example.com/8");
    EXPECT_THAT(log, HasSubstr("example.com/7"));
    EXPECT_THAT(log, testing::Not(HasSubstr("example.com/8")));
}

// The scripts' side of the facade.
TEST_F(DeviceIdentityTest, FromTheScripts) {
    fake_.address = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F};
    // Scripts reach the shared instance, which may hold an id from an earlier init, so it is
    // initialised again after the fake address is set.
    Network::instance()->init();
    EXPECT_EQ(eval("network:deviceId()"), referenceMd5("AA:BB:CC:DD:EE:0F"));
    EXPECT_EQ(eval("network:deviceName()"), Network::instance()->deviceName());
    EXPECT_EQ(eval("network:makeMd5('')"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(eval("network:getInternetConnectionStatus() == kestrel.kWRNetworkStatusNotReachable"), "true");
    EXPECT_EQ(eval("kestrel.Kestrel:getMacAddress()"), "aa:bb:cc:dd:ee:0f");
    EXPECT_EQ(eval("kestrel.Kestrel:getAdvertisingIndentifier()"), "");
    // The scheme check holds for scripts as well, as they go through the same openUrl.
    run("kestrel.Kestrel:openUrl('file:///etc/passwd')");
    EXPECT_TRUE(wren::platform::openedURLs().empty());
}

}  // namespace
}  // namespace kestrel
