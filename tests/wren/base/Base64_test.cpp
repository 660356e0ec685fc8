/*
 * Decodes short texts, malformed padding and a long input, then checks the buffer size computed
 * ahead of decoding. The decoder allocates the output and hands it over through a pointer, and
 * that pointer tells an error from an empty result, since both have length 0.
 */
#include "wren/base/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace wren {
namespace {

struct Decoded {
    size_t length;
    unsigned char* bytes;
    // The decoder's buffer comes from malloc, and freeing null after an error does nothing.
    ~Decoded() { std::free(bytes); }
    std::string text() const { return std::string(reinterpret_cast<const char*>(bytes), length); }
};

Decoded decode(const std::string& in)
{
    Decoded d{0, nullptr};
    d.length = base64Decode(reinterpret_cast<const unsigned char*>(in.data()), in.size(), &d.bytes);
    return d;
}

TEST(Base64Test, DecodesTexts)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFu\nTWFu\r\n", "ManMan"}, // line breaks skipped
        {"TW Fu", "Man"},
        {"TWFuTQ", "Man"}, // incomplete group at the end dropped
        {"TWFuT", "Man"},
        {"TWFu=TWFu", "Man"}, // stops at the first '='
        {"+/+/", "\xfb\xff\xbf"},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(c.in);
        // Even empty input yields a buffer, since null is kept for errors.
        ASSERT_NE(d.bytes, nullptr) << c.in;
        EXPECT_EQ(d.text(), c.out) << c.in;
    }
}

TEST(Base64Test, SingleCharacterBeforePaddingIsAnError)
{
    // One character carries 6 bits, too few for a byte, so padding after it cannot be valid.
    for (const std::string in : {"T=", "TWFuT=", "TWFuT==="}) {
        // Starts as a non-null dummy, so the null check below proves that the decoder wrote to it.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(base64Decode(reinterpret_cast<const unsigned char*>(in.data()), in.size(), &out), 0u) << in;
        EXPECT_EQ(out, nullptr);
    }
}

TEST(Base64Test, FitsTheAllocatedBuffer)
{
    // Under AddressSanitizer, a decode that outgrew its buffer would fail here.
    std::string in;
    for (int i = 0; i < 1000; ++i) {
        in += "/+/+";
    }
    const Decoded d = decode(in);
    EXPECT_EQ(d.length, 3000u);
    EXPECT_LE(d.length, base64DecodedCapacity(in.size()));
}

TEST(Base64Test, CapacityIsExactForLargeInputs)
{
    struct Case {
        size_t in;
        size_t capacity;
    };
    const Case cases[] = {
        {0, 1},
        {1, 1},
        {4, 4},
        {7, 6},
        {8, 7},
        // 2^26 + 3 rounds down to 2^26 as a float: a single-precision product
        // would give 50331649 and under-allocate by two bytes.
        {(size_t(1) << 26) + 3, 50331651},
        {size_t(4000000000u) + 3, size_t(3000000002u) + 1},
        {SIZE_MAX, SIZE_MAX / 4 * 3 + 2 + 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64DecodedCapacity(c.in), c.capacity) << c.in;
        // Dividing before multiplying keeps SIZE_MAX from overflowing. For 7 characters the bound
        // is 3 + 9 / 4 = 5 bytes, and the capacity of 6 has one to spare.
        EXPECT_GE(base64DecodedCapacity(c.in), c.in / 4 * 3 + (c.in % 4) * 3 / 4);
    }
    // What the single-precision formula would have given.
    const size_t big = (size_t(1) << 26) + 3;
    EXPECT_LT(static_cast<size_t>(static_cast<float>(big) * 3.0f / 4.0f + 1.0f), base64DecodedCapacity(big));
}

} // namespace
} // namespace wren
