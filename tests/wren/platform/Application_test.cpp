/*
 * Checks the application object: its global instance, language and platform queries, launch,
 * animation interval and memory figure. The queries are driven by process-wide platform settings
 * that a test sets first and the fixture puts back afterwards. Launch and interval are observed
 * through the shared DirectorCaller, whose display link shows whether frames would be delivered.
 */
#include "wren/platform/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wren/platform/linux/Device.h"
#include "wren/platform/linux/DirectorCaller.h"
#include "wren/platform/linux/RunLoop.h"

namespace wren {
namespace {

using Language = Application::Language;
using Platform = Application::Platform;

// Lets a test choose the launch result and count how often run() asks for it; the background
// callbacks are empty because nothing here depends on them.
class TestApp : public Application {
public:
    explicit TestApp(bool launches = true) : launches_(launches) {}
    bool applicationDidFinishLaunching() override {
        ++launchCalls;
        return launches_;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    int launchCalls = 0;

private:
    bool launches_;
};

// DirectorCaller is shared by the whole process, so it is destroyed on both sides of a test; a
// display link left by an earlier one would spoil the checks for null. Languages and idiom are
// reset afterwards for the same reason.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { DirectorCaller::destroy(); }
    void TearDown() override {
        DirectorCaller::destroy();
        platform::setPreferredLanguages({});
        platform::setUserInterfaceIdiom(-1);
    }
};

// Construction registers the instance and destruction clears it, so a pointer from getInstance()
// must not be kept past the application's life.
TEST_F(ApplicationTest, IsReachableOnlyWhileItLives) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

// Only the first entry counts, cut at '-' or '_'. The code and the value can disagree: "sv" keeps
// its code but maps to ENGLISH for want of a value, and "no" does too, although "nb" is NORWEGIAN.
TEST_F(ApplicationTest, LanguageComesFromTheFirstPreferredLanguage) {
    struct Case {
        std::vector<std::string> preferred;
        Language language;
        const char* code;
    };
    const Case cases[] = {
        {{"zh-Hans"}, Language::CHINESE, "zh"},
        {{"zh-Hant-TW"}, Language::CHINESE, "zh"},
        {{"pt-BR"}, Language::PORTUGUESE, "pt"},
        {{"sv"}, Language::ENGLISH, "sv"},
        {{"en-GB", "fr"}, Language::ENGLISH, "en"},
        {{"fr-CA", "en"}, Language::FRENCH, "fr"},
        {{"nb-NO"}, Language::NORWEGIAN, "nb"},
        {{"no"}, Language::ENGLISH, "no"},
        {{"ja_JP"}, Language::JAPANESE, "ja"},
    };
    TestApp app;
    for (const Case& c : cases) {
        // Set after the application was built, so each query has to read the list afresh.
        platform::setPreferredLanguages(c.preferred);
        EXPECT_EQ(app.getCurrentLanguage(), c.language) << c.preferred[0];
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code) << c.preferred[0];
    }
}

// Pins the numeric values, so reordering the enum fails here. Matching is exact: the empty code
// and upper-case "ZH" both fall back to 0, which is English.
TEST_F(ApplicationTest, EveryLanguageCodeHasItsValue) {
    const std::pair<const char*, int> table[] = {
        {"en", 0}, {"zh", 1}, {"fr", 2}, {"it", 3},  {"de", 4},  {"es", 5},  {"nl", 6},  {"ru", 7},
        {"ko", 8}, {"ja", 9}, {"hu", 10}, {"pt", 11}, {"ar", 12}, {"nb", 13}, {"pl", 14},
        {"sv", 0}, {"", 0},  {"ZH", 0},
    };
    for (const auto& [code, value] : table) {
        EXPECT_EQ(static_cast<int>(Application::languageForCode(code)), value) << code;
    }
}

TEST_F(ApplicationTest, LanguageCodeBufferIsOverwrittenByEveryCall) {
    TestApp app;
    platform::setPreferredLanguages({"de-AT"});
    const char* first = app.getCurrentLanguageCode();
    platform::setPreferredLanguages({"ko"});
    const char* second = app.getCurrentLanguageCode();
    // Compares addresses, not text. Both calls return the same buffer, so `first` now reads "ko"
    // as well; a caller that needs the old code must copy it.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "ko");
}

TEST_F(ApplicationTest, TargetPlatformFollowsTheIdiom) {
    TestApp app;
    platform::setUserInterfaceIdiom(platform::kIdiomTablet);
    EXPECT_EQ(app.getTargetPlatform(), Platform::IPAD);
    platform::setUserInterfaceIdiom(platform::kIdiomPhone);
    EXPECT_EQ(app.getTargetPlatform(), Platform::IPHONE);
    // The numbers themselves are part of the contract, not just the names.
    EXPECT_EQ(static_cast<int>(Platform::IPHONE), 5);
    EXPECT_EQ(static_cast<int>(Platform::IPAD), 6);
}

TEST_F(ApplicationTest, RunStartsTheDisplayLinkOnlyAfterASuccessfulLaunch) {
    {
        TestApp app(false);
        // run() returns 0 after a refused launch too, so its result does not tell failure from
        // success; the missing display link does.
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.launchCalls, 1);
        EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);
    }
    {
        TestApp app(true);
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.launchCalls, 1);
        // The refused launch above left no link, so this one comes from the second run. The ASSERT
        // stops the test before a null link is used.
        ASSERT_NE(DirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);
        EXPECT_TRUE(DirectorCaller::sharedDirectorCaller()->displayLink()->isValid());
    }
}

TEST_F(ApplicationTest, AnimationIntervalGoesToTheDisplayLink) {
    TestApp app;
    // A quarter of a second is 0.25 * 60 = 15 frames. Setting the interval creates the link by
    // itself, without run().
    app.setAnimationInterval(0.25);
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->interval(), 15);
    ASSERT_NE(DirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->displayLink()->frameInterval(), 15);
}

// Four gibibytes is already 2^32 bytes, one more than 32 bits can hold, so the product needs the
// wider type.
TEST_F(ApplicationTest, MemoryIsCountedIn64Bits) {
    constexpr uint64_t kGiB = 1024ull * 1024 * 1024;
    struct Case {
        uint64_t pageSize, freePages, activePages, inactivePages, wiredPages, mb;
    };
    // The counts are added before the division: 255 + 1 pages of 4096 bytes make exactly 1 MB,
    // while dividing each count first would give 0. The remainder is dropped, so one 64 KiB page
    // gives 0. 2^32 pages of 4096 bytes are 2^44 bytes, or 16777216 MB.
    const Case cases[] = {
        {4096, 262144, 262144, 262144, 262144, 4096},                      // exactly 4 GiB
        {4096, 4 * kGiB / 4096, 2 * kGiB / 4096, kGiB / 4096, kGiB / 4096, 8192},
        {16384, 1048576, 0, 0, 0, 16384},                                   // 16 KiB pages
        {65536, 1, 0, 0, 0, 0},                                             // below one MiB
        {4096, 255, 1, 0, 0, 1},                                            // exactly one MiB
        {4096, 1ull << 32, 0, 0, 0, 16ull * 1024 * 1024},                   // 2^32 pages
        {0, 1000, 1000, 1000, 1000, 0},                                     // unread page size
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Application::memoryMBFromPages(c.pageSize, c.freePages, c.activePages, c.inactivePages,
                                                  c.wiredPages),
                  c.mb)
            << c.pageSize << " " << c.freePages;
    }
}

TEST_F(ApplicationTest, MemoryOfThisMachineIsMeasuredAtConstruction) {
    uint32_t pageSize = 0;
    uint64_t freePages = 0, activePages = 0, inactivePages = 0, wiredPages = 0;
    // Without readable page figures there is nothing to compare with, so the test stops here
    // instead of checking zeros.
    ASSERT_TRUE(platform::pageSize(pageSize));
    ASSERT_TRUE(platform::memoryPageCounts(freePages, activePages, inactivePages, wiredPages));
    TestApp app;
    EXPECT_GT(app.getMemoryMB(), 0u);
    // Goes through the same conversion as the cases above, so the comparison is in whole
    // megabytes.
    EXPECT_EQ(app.getMemoryMB(),
              Application::memoryMBFromPages(pageSize, freePages, activePages, inactivePages, wiredPages));
}

}  // namespace
}  // namespace wren
