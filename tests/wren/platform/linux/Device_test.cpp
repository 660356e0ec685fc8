/*
 * Checks where the Linux device layer gets its languages, idiom and memory figures. Languages and
 * idiom follow the same order: an explicit setting wins, then the environment, then a fixed
 * default. Settings last for the whole process, so the tests clear them, with an empty list or -1,
 * before relying on the environment and again at the end. Memory is checked twice: loosely on the
 * running machine and exactly on fixed text.
 */
#include "wren/platform/linux/Device.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"

namespace wren::platform {
namespace {

using test::ScopedEnv;

// The code is what stands before the first hyphen or underscore, in lower case: EN-us gives en.
TEST(DeviceTest, LanguageCodeOfLocaleIdentifiers) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh-Hans", "zh"}, {"zh-Hant-TW", "zh"}, {"pt_BR", "pt"}, {"pt-BR", "pt"}, {"en", "en"},
        {"sv", "sv"},      {"EN-us", "en"},      {"nb_NO.UTF-8", "nb"}, {"", ""},
    };
    for (auto [id, code] : cases) EXPECT_EQ(languageCodeOf(id), code) << id;
}

// The codeset after the dot and the modifier after the @ are dropped, and the underscore becomes a
// hyphen. C and POSIX name no language and give an empty identifier, also with a codeset.
TEST(DeviceTest, PosixLocaleNamesBecomeIdentifiers) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "zh-CN"}, {"de_DE@euro", "de-DE"}, {"sv_SE.ISO-8859-1@x", "sv-SE"},
        {"fr", "fr"},             {"C", ""},               {"C.UTF-8", ""},
        {"POSIX", ""},            {"", ""},
    };
    for (auto [posix, id] : cases) EXPECT_EQ(localeIdentifierFromPosix(posix), id) << posix;
}

TEST(DeviceTest, PreferredLanguagesFromSettingThenEnvironment) {
    struct Case {
        std::optional<std::string> lcAll, lcMessages, lang;
        std::vector<std::string> expected;
        const char* what;
    };
    // LC_ALL=C ends the search: the answer is the default en, not the zh-CN that LANG would give.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", {"zh-CN"}, "LANG"},
        {std::nullopt, "pt_BR.UTF-8", "zh_CN.UTF-8", {"pt-BR"}, "LC_MESSAGES over LANG"},
        {"sv_SE", "pt_BR", "zh_CN", {"sv-SE"}, "LC_ALL over both"},
        {"", "", "fr_FR", {"fr-FR"}, "empty values are unset"},
        {"C", std::nullopt, "zh_CN", {"en"}, "the C locale names no language"},
        {std::nullopt, std::nullopt, std::nullopt, {"en"}, "nothing set"},
    };
    setPreferredLanguages({});
    for (const Case& c : cases) {
        // All three variables are fixed for each case, so the locale of whoever runs the tests has
        // no influence.
        ScopedEnv a("LC_ALL", c.lcAll), m("LC_MESSAGES", c.lcMessages), l("LANG", c.lang);
        EXPECT_EQ(preferredLanguages(), c.expected) << c.what;
    }

    ScopedEnv l("LANG", std::string("de_DE.UTF-8"));
    ScopedEnv a("LC_ALL", std::nullopt), m("LC_MESSAGES", std::nullopt);
    setPreferredLanguages({"zh-Hans", "en"});
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"zh-Hans", "en"}));
    EXPECT_EQ(languageCodeOf(preferredLanguages().front()), "zh");
    setPreferredLanguages({});
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"de-DE"}));
}

TEST(DeviceTest, IdiomFromSettingThenEnvironment) {
    setUserInterfaceIdiom(-1);
    {
        ScopedEnv e("SKYFORT_IDIOM", std::nullopt);
        EXPECT_EQ(userInterfaceIdiom(), kIdiomPhone);
    }
    {
        ScopedEnv e("SKYFORT_IDIOM", std::string("tablet"));
        EXPECT_EQ(userInterfaceIdiom(), kIdiomTablet);
        setUserInterfaceIdiom(kIdiomPhone);
        EXPECT_EQ(userInterfaceIdiom(), kIdiomPhone);
        setUserInterfaceIdiom(-1);
        EXPECT_EQ(userInterfaceIdiom(), kIdiomTablet);
    }
    {
        ScopedEnv e("SKYFORT_IDIOM", std::string("phone"));
        // No setter was called since the tablet answer above, so the variable must be read anew
        // and not remembered.
        EXPECT_EQ(userInterfaceIdiom(), kIdiomPhone);
        setUserInterfaceIdiom(kIdiomTablet);
        EXPECT_EQ(userInterfaceIdiom(), kIdiomTablet);
        setUserInterfaceIdiom(-1);
    }
}

TEST(DeviceTest, MemoryOfThisMachineIsSane) {
    uint32_t page = 0;
    ASSERT_TRUE(pageSize(page));
    EXPECT_GE(page, 4096u);
    // Subtracting 1 flips the lowest set bit and those below it, so the result is 0 for a single
    // set bit: 4096 & 4095 is 0.
    EXPECT_EQ(page & (page - 1), 0u) << "a power of two";

    uint64_t freePages = 0, active = 0, inactive = 0, wired = 0;
    ASSERT_TRUE(memoryPageCounts(freePages, active, inactive, wired));
    EXPECT_GT(freePages, 0u);
    EXPECT_GT(active, 0u);
    // Wired alone may be 0, as the parser test below shows, so the sum is checked.
    EXPECT_GT(inactive + wired, 0u);
    // At least 64 MiB in all, computed without 32-bit overflow.
    const uint64_t bytes = (freePages + active + inactive + wired) * page;
    EXPECT_GE(bytes, uint64_t{64} << 20);
}

TEST(DeviceTest, MemInfoParsing) {
    // The Active(anon) line must not be taken for Active, though it begins with the same word.
    const std::string sixGiB =
        "MemTotal:        6291456 kB\n"
        "MemFree:         1048576 kB\n"
        "MemAvailable:    3000000 kB\n"
        "Buffers:           10000 kB\n"
        "Active:          2097152 kB\n"
        "Inactive:        1048576 kB\n"
        "Active(anon):     500000 kB\n";
    uint64_t f = 0, a = 0, i = 0, w = 0;
    ASSERT_TRUE(parseMemInfo(sixGiB, 4096, f, a, i, w));
    // 1048576 kB is 1048576 / 4 = 262144 pages of 4 KiB. Wired is the rest: 1572864 pages in total
    // less 262144, 524288 and 262144 leaves 524288.
    EXPECT_EQ(f, 262144u);
    EXPECT_EQ(a, 524288u);
    EXPECT_EQ(i, 262144u);
    EXPECT_EQ(w, 524288u);  // the 2 GiB outside the page lists
    // 6 GiB in 4 KiB pages: the sum times the page size is past 32 bits.
    EXPECT_EQ((f + a + i + w) * 4096u / 1048576u, 6144u);

    // The lists may briefly add up to more than the total: wired is then 0.
    ASSERT_TRUE(parseMemInfo("MemTotal: 100 kB\nMemFree: 60 kB\nActive: 40 kB\nInactive: 8 kB\n", 4096, f, a, i, w));
    // The lists add up to 108 kB of 100; an unsigned difference would wrap to a huge count.
    EXPECT_EQ(w, 0u);

    // A missing Inactive line, an empty text and a page size of 0, by which nothing can be
    // divided, are reported as failures rather than as zero counts.
    EXPECT_FALSE(parseMemInfo("MemTotal: 100 kB\nMemFree: 60 kB\nActive: 40 kB\n", 4096, f, a, i, w));
    EXPECT_FALSE(parseMemInfo("", 4096, f, a, i, w));
    EXPECT_FALSE(parseMemInfo(sixGiB, 0, f, a, i, w));
}

}  // namespace
}  // namespace wren::platform
