/*
 * Checks text conversion between UTF-8, UTF-16 and UTF-32, together with the character
 * classification and trimming helpers, using literal inputs with known answers. The string-level
 * functions are tested for their return value and for what they leave in the output argument,
 * which differs between them on failure and on empty input. The cursor-based converters underneath
 * are tested for their result codes and for where the source and target pointers stop. Inputs sit
 * mostly on the edges of the valid ranges, so a bound that is off by one shows up. The tests share
 * no state beyond the byte-string helper and can run in any order.
 */
#include "wren/base/StringUtils.h"
#include "wren/base/UnicodeConversion.h"

#include <gtest/gtest.h>

namespace wren {
namespace {

// Taking unsigned char lets values above 0x7F be written without casts, and building from the
// range keeps the length independent of any terminator.
std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}

TEST(Utf8ToUtf16Test, ValidTexts)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // Characters above U+FFFF need a surrogate pair. F0 9F 98 80 is U+1F600: subtracting 0x10000
    // leaves 0xF600, whose upper ten bits 0x3D give 0xD83D and whose lower ten bits 0x200 give
    // 0xDE00. The row after it is U+10FFFF, the highest code point, and the last is the largest
    // that still fits one unit.
    const Case cases[] = {
        {"", u""},
        {"A", u"A"},
        {bytes({0xC3, 0xA9}), u"\u00E9"},
        {bytes({0xE4, 0xB8, 0xAD}), u"\u4E2D"},
        {bytes({0xF0, 0x9F, 0x98, 0x80}), std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
        {bytes({0xF4, 0x8F, 0xBF, 0xBF}), std::u16string{char16_t(0xDBFF), char16_t(0xDFFF)}},
        {bytes({0xEF, 0xBF, 0xBF}), std::u16string{char16_t(0xFFFF)}},
    };
    for (const Case& c : cases) {
        // Prefilled so that a conversion which appended, or skipped the empty case, would fail the
        // comparison.
        std::u16string out = u"junk";
        EXPECT_TRUE(utf8ToUtf16(c.utf8, out));
        EXPECT_EQ(out, c.utf16);

        // And back again.
        std::string back = "junk";
        EXPECT_TRUE(utf16ToUtf8(c.utf16, back));
        EXPECT_EQ(back, c.utf8);
    }
}

TEST(Utf8ToUtf16Test, MalformedInputFailsAndKeepsOutput)
{
    // Each entry breaks one rule of well-formed UTF-8. For example, ED A0 80 would decode to
    // 0xD800, and F4 90 80 80 to 0x110000.
    const std::string cases[] = {
        bytes({0xED, 0xA0, 0x80}), // encoded surrogate
        bytes({0x41, 0xE4, 0xB8}), // cut in the middle of a sequence
        bytes({0xF0, 0x9F, 0x98}),
        bytes({0x80}), // lone continuation byte
        bytes({0xC0, 0xAF}), // overlong '/'
        bytes({0xE0, 0x80, 0xAF}), // overlong three-byte form
        bytes({0xF0, 0x80, 0x80, 0xAF}), // overlong four-byte form
        bytes({0xF4, 0x90, 0x80, 0x80}), // above U+10FFFF
        bytes({0xF5, 0x80, 0x80, 0x80}),
        bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), // five-byte form
        bytes({0xC3, 0x41}), // continuation missing
        bytes({0xFF}),
    };
    for (const std::string& c : cases) {
        std::u16string out = u"kept";
        EXPECT_FALSE(utf8ToUtf16(c, out)) << testing::PrintToString(c);
        // A valid prefix must not leak out either: in 41 E4 B8 the leading 'A' is convertible, yet
        // the old content stays.
        EXPECT_EQ(out, u"kept");
    }
}

TEST(Utf16ToUtf8Test, ByteOrderMarks)
{
    std::string out;
    // A leading 0xFFFE marks the units after it as byte-swapped, so 0x4100 is read as 0x0041. The
    // mark itself produces no output in either byte order.
    EXPECT_TRUE(utf16ToUtf8(std::u16string{char16_t(0xFFFE), char16_t(0x4100)}, out));
    EXPECT_EQ(out, "A");
    EXPECT_TRUE(utf16ToUtf8(std::u16string{char16_t(0xFEFF), char16_t(0x0041)}, out));
    EXPECT_EQ(out, "A");
    EXPECT_TRUE(utf16ToUtf8(std::u16string{char16_t(0xFEFF)}, out));
    EXPECT_EQ(out, "");
}

TEST(Utf16ToUtf8Test, UnpairedSurrogatesFailWithEmptyOutput)
{
    const std::u16string cases[] = {
        {char16_t(0xDC00)},
        {char16_t(0x41), char16_t(0xDC00), char16_t(0x42)},
        {char16_t(0xD800), char16_t(0x41)},
        {char16_t(0x41), char16_t(0xD800)}, // cut off at the end
    };
    for (const std::u16string& c : cases) {
        std::string out = "junk";
        EXPECT_FALSE(utf16ToUtf8(c, out));
        // Unlike utf8ToUtf16, which keeps the caller's string on failure, this direction clears
        // it.
        EXPECT_EQ(out, "");
    }
}

TEST(Utf16ToUtf8Test, EmptyInput)
{
    std::string out = "junk";
    EXPECT_TRUE(utf16ToUtf8(u"", out));
    EXPECT_EQ(out, "");

    // The two functions differ here: utf16ToUtf8 empties the output, while utf16ToUtf8String
    // reports success and leaves it untouched.
    out = "kept";
    EXPECT_TRUE(utf16ToUtf8String(u"", out));
    EXPECT_EQ(out, "kept");
}

TEST(Utf8CharacterCountTest, CountsOrZero)
{
    EXPECT_EQ(utf8CharacterCount(""), 0);
    EXPECT_EQ(utf8CharacterCount("abc"), 3);
    EXPECT_EQ(utf8CharacterCount(bytes({'a', 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80})), 3);
    // Zero stands for both empty and malformed text, so callers can't tell them apart by the
    // count; the valid characters before the bad byte are not reported.
    EXPECT_EQ(utf8CharacterCount(bytes({'a', 'b', 0xFF, 'c'})), 0);
    EXPECT_EQ(utf8CharacterCount(bytes({'a', 'b', 0xE4, 0xB8})), 0);
}

TEST(UnicodeConversionTest, ResultCodesAndCursors)
{
    // Cut-off sequence: source exhausted, cursor on its first byte.
    const std::string cut = bytes({'a', 0xE4, 0xB8});
    const auto* src = reinterpret_cast<const uint8_t*>(cut.data());
    char16_t out[8];
    char16_t* dst = out;
    EXPECT_EQ(convertUtf8ToUtf16(&src, src + cut.size(), &dst, out + 8, ConversionFlags::Strict),
        ConversionResult::SourceExhausted);
    EXPECT_EQ(src, reinterpret_cast<const uint8_t*>(cut.data()) + 1);
    EXPECT_EQ(dst, out + 1);

    // No room for the second half of a pair: target exhausted, cursor back.
    const std::string emoji = bytes({'a', 0xF0, 0x9F, 0x98, 0x80});
    src = reinterpret_cast<const uint8_t*>(emoji.data());
    dst = out;
    // The target ends after two units: 'a' takes one, and the pair does not fit in the one
    // remaining.
    EXPECT_EQ(convertUtf8ToUtf16(&src, src + emoji.size(), &dst, out + 2, ConversionFlags::Strict),
        ConversionResult::TargetExhausted);
    EXPECT_EQ(src, reinterpret_cast<const uint8_t*>(emoji.data()) + 1);

    // UTF-32 decoding.
    src = reinterpret_cast<const uint8_t*>(emoji.data());
    char32_t wide[4];
    char32_t* wdst = wide;
    EXPECT_EQ(convertUtf8ToUtf32(&src, src + emoji.size(), &wdst, wide + 4, ConversionFlags::Strict),
        ConversionResult::Ok);
    // Fatal on mismatch, because wide[1] would be uninitialised if fewer than two characters were
    // written.
    ASSERT_EQ(wdst, wide + 2);
    EXPECT_EQ(wide[1], char32_t(0x1F600));

    // UTF-16 to UTF-8 with too small a target.
    const char16_t text[] = {u'\u4E2D'};
    const char16_t* s16 = text;
    uint8_t narrow[2];
    uint8_t* n = narrow;
    // U+4E2D takes three bytes in UTF-8 and only two are available, so the source cursor must not
    // move.
    EXPECT_EQ(convertUtf16ToUtf8(&s16, text + 1, &n, narrow + 2, ConversionFlags::Strict),
        ConversionResult::TargetExhausted);
    EXPECT_EQ(s16, text);

    // Lenient mode lets a lone low surrogate through.
    const char16_t lone[] = {char16_t(0xDC00)};
    s16 = lone;
    uint8_t three[3];
    n = three;
    EXPECT_EQ(convertUtf16ToUtf8(&s16, lone + 1, &n, three + 3, ConversionFlags::Lenient), ConversionResult::Ok);
    EXPECT_EQ(n, three + 3);
}

TEST(UnicodeConversionTest, Utf8ToWideWidths)
{
    const std::string text = bytes({'a', 0xC3, 0xA9});
    char buffer[64] = {};
    char* cursor = buffer;
    const char* error = nullptr;
    // The first argument is the unit width in bytes, and the cursor advances by units times width:
    // three bytes at width 1, two characters of four bytes at width 4.
    EXPECT_TRUE(utf8ToWide(1, text, &cursor, &error));
    EXPECT_EQ(cursor, buffer + 3);

    cursor = buffer;
    EXPECT_TRUE(utf8ToWide(4, text, &cursor, &error));
    EXPECT_EQ(cursor, buffer + 2 * 4);

    cursor = buffer;
    // Only widths 1, 2 and 4 are exercised as valid; 3 is refused even for well-formed text.
    EXPECT_FALSE(utf8ToWide(3, text, &cursor, &error));

    const std::string bad = bytes({'a', 'b', 0xFF});
    for (int width : {1, 2, 4}) {
        cursor = buffer;
        error = nullptr;
        EXPECT_FALSE(utf8ToWide(width, bad, &cursor, &error));
        // The error pointer lands on the offending byte itself, index 2, while the output cursor
        // stays at the start despite the two good characters before it.
        EXPECT_EQ(error, bad.data() + 2) << width;
        EXPECT_EQ(cursor, buffer);
    }
}

TEST(UnicodeConversionTest, LegalSequenceTable)
{
    struct Case {
        std::string seq;
        bool legal;
    };
    // Legal and illegal neighbours are paired around each bound. E0 9F BF would be 0x7FF, which
    // fits in two bytes, so it is overlong; E0 A0 80 is 0x800, the first value that needs three.
    const Case cases[] = {
        {bytes({0x7F}), true},
        {bytes({0xC2, 0x80}), true},
        {bytes({0xC1, 0xBF}), false},
        {bytes({0xE0, 0xA0, 0x80}), true},
        {bytes({0xE0, 0x9F, 0xBF}), false},
        {bytes({0xED, 0x9F, 0xBF}), true},
        {bytes({0xED, 0xA0, 0x80}), false},
        {bytes({0xF0, 0x90, 0x80, 0x80}), true},
        {bytes({0xF0, 0x8F, 0xBF, 0xBF}), false},
        {bytes({0xF4, 0x8F, 0xBF, 0xBF}), true},
        {bytes({0xF4, 0x90, 0x80, 0x80}), false},
        {bytes({0xE4, 0xB8, 0x2D}), false},
        {bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isLegalUtf8Sequence(reinterpret_cast<const uint8_t*>(c.seq.data()), static_cast<int>(c.seq.size())),
            c.legal)
            << testing::PrintToString(c.seq);
    }
}

TEST(CharacterClassTest, SpacesAndCjk)
{
    for (char16_t u : {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
             0x3000}) {
        EXPECT_TRUE(isUnicodeSpace(u)) << std::hex << int(u);
    }
    // U+200B directly follows the accepted U+200A, and despite being called a zero-width space it
    // does not count as one.
    for (char16_t u : {0x08, 0x0E, 0x41, 0x200B, 0xFEFF, 0x3001}) {
        EXPECT_FALSE(isUnicodeSpace(u)) << std::hex << int(u);
    }
    for (char16_t u : {0x2E80, 0x3042, 0x30FF, 0x4E2D, 0x9FBF, 0xAC00, 0xD7AF, 0xF900, 0xFE30, 0xFE4F}) {
        EXPECT_TRUE(isCJKUnicode(u)) << std::hex << int(u);
    }
    for (char16_t u : {0x0041, 0x2FE0, 0x9FC0, 0xD7B0, 0xFE50, 0xFF21}) {
        EXPECT_FALSE(isCJKUnicode(u)) << std::hex << int(u);
    }
}

TEST(CharacterClassTest, TrimAndLastIndex)
{
    std::vector<char16_t> text{u'a', u' ', u'b', u' ', u'\u3000'};
    trimTrailingSpaces(text);
    // Only the tail is cut, including the ideographic space U+3000; the space between the letters
    // survives.
    EXPECT_EQ(text, (std::vector<char16_t>{u'a', u' ', u'b'}));

    std::vector<char16_t> spaces{u' ', u'\t'};
    trimTrailingSpaces(spaces);
    EXPECT_TRUE(spaces.empty());
    std::vector<char16_t> empty;
    trimTrailingSpaces(empty);
    EXPECT_TRUE(empty.empty());

    // Scans for the last element that differs from the given value: in {1, 2, 2} that is index 0.
    // When nothing differs, or the list is empty, the answer is -1.
    EXPECT_EQ(lastIndexNotChar({1, 2, 2}, 2), 0);
    EXPECT_EQ(lastIndexNotChar({1, 2, 3}, 2), 2);
    EXPECT_EQ(lastIndexNotChar({2, 2}, 2), -1);
    EXPECT_EQ(lastIndexNotChar({}, 2), -1);
}

} // namespace
} // namespace wren
