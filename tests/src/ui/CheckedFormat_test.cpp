#include "src/ui/CheckedFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Translated texts come from files that can be downloaded: a format that does not
// match its arguments is shown as it is, never handed to printf.
TEST(CheckedFormat, FillsOnlyWhatMatches) {
    const std::string longName(150, 'n');
    const struct {
        std::string got;
        std::string want;
        const char* why;
    } rows[] = {
        {formatChecked("%s beat %s", {"Alice", "Bob"}), "Alice beat Bob", "two texts"},
        {formatChecked("%d/%d", {3, 10}), "3/10", "two numbers"},
        {formatChecked("%d/%d", {3}), "%d/%d", "an argument missing"},
        {formatChecked("%d", {3, 4}), "%d", "an argument left over"},
        {formatChecked("%s", {42}), "%s", "a number for a text"},
        {formatChecked("%d", {"42"}), "%d", "a text for a number"},
        {formatChecked("%d", {2.5}), "%d", "a fraction for an integer"},
        {formatChecked("%n", {0}), "%n", "no writing through a format"},
        {formatChecked("%p %x %c", {1, 2, 3}), "%p %x %c", "conversions not taken"},
        {formatChecked("%ld", {1L}), "%ld", "no length modifiers"},
        {formatChecked("%.9999d", {1}), "%.9999d", "no precision on an integer"},
        {formatChecked("%5d", {1}), "%5d", "no width on an integer"},
        {formatChecked("%.999f", {1.0}), "%.999f", "at most two digits of precision"},
        {formatChecked("100%%", {}), "100%", "a percent sign"},
        {formatChecked("100%% of %d", {7}), "100% of 7", "a percent sign among conversions"},
        {formatChecked("100%", {}), "100%", "a lone percent sign at the end"},
        {formatChecked("%u gems", {4294967295u}), "4294967295 gems", "unsigned"},
        {formatChecked("%d", {-2147483647 - 1}), "-2147483648", "the smallest int"},
        {formatChecked("%u", {-1}), "-1", "an integer prints as its own value"},
        {formatChecked("%.2f%%", {12.345}), "12.35%", "precision on a fraction"},
        {formatChecked("%+08.3f", {-1.5}), "-001.500", "flags and width"},
        {formatChecked("%e", {1000}), "1.000000e+03", "an integer for a fraction"},
        {formatChecked("%g", {0.5f}), "0.5", "float"},
        {formatChecked("no conversions", {}), "no conversions", "plain text"},
        {formatChecked("%s", {nullptr}), "", "a null text is empty"},
        {formatChecked("%s!", {std::string("ok")}), "ok!", "a string"},
        {formatChecked("%s %d", {longName, 1}).size() == 127 ? "127" : "other", "127", "cut at the limit"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.got, row.want) << row.why;
}

TEST(CheckedFormat, LongResultsStopAtACharacterBoundary) {
    // "加" is three bytes: 42 of them are 126 bytes, the 43rd would end at byte 129.
    std::string wide;
    for (int i = 0; i < 67; ++i) wide += "\xE5\x8A\xA0";  // 201 bytes
    const std::string filled = formatChecked("%s", {wide});
    EXPECT_EQ(filled.size(), 126u);
    EXPECT_EQ(filled, wide.substr(0, 126));
    // One byte before it moves the cut.
    const std::string shifted = formatChecked("x%s", {wide});
    EXPECT_EQ(shifted.size(), 127u);
    // The raw text of a format that does not match is cut the same way.
    const std::string raw = formatChecked(wide + "%d", {});
    EXPECT_EQ(raw.size(), 126u);
    // A 200-byte fill of plain letters stops at 127 bytes.
    EXPECT_EQ(formatChecked("%s", {std::string(200, 'a')}), std::string(127, 'a'));
    // A short line's buffer cuts sooner, at a character too; a larger one is the usual.
    EXPECT_EQ(formatChecked("%s", {wide}, 31), wide.substr(0, 30));
    EXPECT_EQ(formatChecked("%d men", {int64_t(12)}, 31), "12 men");
    EXPECT_EQ(formatChecked("%s", {std::string(200, 'a')}, 500), std::string(127, 'a'));
}

}  // namespace
