/*
 * Pins how ColorI packs its four 8-bit channels into words, parses them from text and blends them.
 * Red is the lowest byte of the uint32_t form, so the expected words read alpha, blue, green, red
 * from the left, and the text cases compare that form. The tests share no state and can run in any
 * order.
 */
#include "Kestrel/src/common/ColorI.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(ColorI, PackingAndConstants) {
    const ColorI c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(uint32_t(c), 0x44332211u);
    EXPECT_EQ(c.as_abgr(), 0x44332211u);
    EXPECT_EQ(c.as_rgba(), 0x11332244u);  // blue above green
    EXPECT_EQ(c.as_bgra(), 0x33221144u);
    const uint8_t* bytes = c.GetPtr();
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0x44);

    EXPECT_EQ(ColorI(), ColorI::White);
    EXPECT_EQ(ColorI(255, 0, 0, 255), ColorI::Red);
    EXPECT_EQ(ColorI(0, 255, 0, 255), ColorI::Green);
    EXPECT_EQ(ColorI(0, 0, 255, 255), ColorI::Blue);
    EXPECT_EQ(ColorI(0, 0, 0, 255), ColorI::Black);
    EXPECT_EQ(uint32_t(ColorI::ZERO), 0u);
    EXPECT_EQ(ColorI(256 + 1, -1, 512, 255), ColorI(1, 255, 0, 255));  // modulo 256
}

TEST(ColorI, FromStrDefaultsMissingChannelsToOpaque) {
    struct Case {
        const char* text;
        int count;
        uint32_t value;
    };
    // The two failures return different counts, -1 for empty text and 0 for "x", though both end
    // as opaque white. Numbers out of range wrap as in the constructor: 300 is 0x12C and keeps
    // 0x2C, and -1 becomes 0xFF.
    const Case cases[] = {
        {"10,20,30,40", 4, 40u << 24 | 30u << 16 | 20u << 8 | 10u},
        {"255,0,0", 3, 0xFF0000FFu},
        {"0,0,255", 3, 0xFFFF0000u},
        {"", -1, 0xFFFFFFFFu},
        {"x", 0, 0xFFFFFFFFu},
        {"300,-1,0,0", 4, 0x0000FF2Cu},
        {"1, 2", 2, 0xFFFF0201u},
    };
    for (const Case& c : cases) {
        ColorI color(0x12345678u);
        EXPECT_EQ(color.fromStr(c.text), c.count) << c.text;
        EXPECT_EQ(uint32_t(color), c.value) << c.text;
    }
    // Null leaves the old value in place, where empty text overwrites it with white.
    ColorI untouched(0x12345678u);
    EXPECT_EQ(untouched.fromStr(nullptr), 0);
    EXPECT_EQ(uint32_t(untouched), 0x12345678u);
}

TEST(ColorI, LerpPerChannel) {
    const ColorI from(0, 100, 200, 255);
    const ColorI to(100, 0, 200, 55);
    struct Case {
        float f;
        ColorI result;
    };
    // At 0.333 green is 100 - 33.3 = 66.7 and must come out as 66, so rounding to nearest would
    // fail here.
    const Case cases[] = {
        {0.0f, from},
        {1.0f, to},
        {0.5f, ColorI(50, 50, 200, 155)},
        {0.25f, ColorI(25, 75, 200, 205)},
        {0.333f, ColorI(33, 66, 200, 188)},  // truncated
    };
    for (const Case& c : cases) {
        ColorI out(0u);
        from.lerp(out, to, c.f);
        EXPECT_EQ(out, c.result) << c.f;
    }
}

}  // namespace
}  // namespace kestrel
