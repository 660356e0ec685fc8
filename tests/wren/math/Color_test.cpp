/*
 * Checks colour constants and conversions, the blend function presets, and two small numeric
 * helpers. The colour tests compare the byte and float forms with each other and fix the rounding
 * rule between them. The helper tests run tables of inputs and expected outputs that lean on the
 * edges: null, negative, overflowing and overlong input.
 */
#include "wren/math/BlendFunc.h"
#include "wren/math/Color.h"
#include "wren/math/MathUtil.h"

#include <gtest/gtest.h>

#include <climits>

namespace wren {
namespace {

TEST(ColorTest, ConstantsAgreeAcrossForms)
{
    // One colour in its three forms. The loop below ties the two byte forms together by value, but
    // checks just the alpha of the float form, because converting a float constant need not give
    // the byte constant.
    struct Row {
        Color3B c3;
        Color4B c4;
        Color4F cf;
    };
    const Row rows[] = {
        {Color3B::WHITE, Color4B::WHITE, Color4F::WHITE},
        {Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW},
        {Color3B::GREEN, Color4B::GREEN, Color4F::GREEN},
        {Color3B::BLUE, Color4B::BLUE, Color4F::BLUE},
        {Color3B::RED, Color4B::RED, Color4F::RED},
        {Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA},
        {Color3B::BLACK, Color4B::BLACK, Color4F::BLACK},
        {Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE},
        {Color3B::GRAY, Color4B::GRAY, Color4F::GRAY},
    };
    for (const Row& row : rows) {
        // Written as a negated != because the mixed operator between Color3B and Color4B is what
        // is being tested.
        EXPECT_FALSE(row.c3 != row.c4);
        EXPECT_EQ(Color3B(row.c4), row.c3);
        EXPECT_EQ(row.c4.a, 255);
        EXPECT_EQ(row.cf.a, 1.0f);
    }
    EXPECT_EQ(Color3B::ORANGE, Color3B(255, 127, 0));
    EXPECT_EQ(Color3B::GRAY, Color3B(166, 166, 166));
    EXPECT_EQ(Color4F::GRAY, Color4F(0.65f, 0.65f, 0.65f, 1));
    EXPECT_EQ(Color3B(), Color3B(0, 0, 0));
    // A default float colour is transparent, with alpha 0, unlike the constants above with alpha
    // 1.
    EXPECT_EQ(Color4F(), Color4F(0, 0, 0, 0));
}

TEST(ColorTest, FloatToByteTruncates)
{
    EXPECT_EQ(Color4B(Color4F::ORANGE), Color4B(255, 127, 0, 255));
    // 0.65 * 255 = 165.75 is cut to 165, so the float gray does not convert to the byte constant
    // 166.
    EXPECT_EQ(Color4B(Color4F::GRAY), Color4B(165, 165, 165, 255));
    EXPECT_EQ(Color4B(Color4F(0.999f, 0.5f, 0.0f, 0.1f)), Color4B(254, 127, 0, 25));
}

TEST(ColorTest, Color3BDiffersFromTranslucentColor4B)
{
    // The colour channels match, yet alpha 254 is enough to make the two differ; a Color3B counts
    // as fully opaque.
    EXPECT_TRUE(Color3B(1, 2, 3) != Color4B(1, 2, 3, 254));
    EXPECT_TRUE(Color3B(1, 2, 3) != Color4B(1, 2, 4, 255));
    EXPECT_FALSE(Color3B(1, 2, 3) != Color4B(1, 2, 3, 255));
}

TEST(BlendFuncTest, Constants)
{
    // The extra parentheses keep the preprocessor from splitting the braced value at its comma.
    EXPECT_EQ(BlendFunc::DISABLE, (BlendFunc{GL_ONE, GL_ZERO}));
    EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED, (BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(BlendFunc::ADDITIVE, (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
}

TEST(MathUtilTest, NextPot)
{
    // Zero and negatives give 0, and exact powers of two stay as they are. Just above 2^30 the
    // next power is 2^31, which does not fit in int32_t and comes out as INT32_MIN.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {-5, 0}, {INT32_MIN, 0}, {1, 1}, {2, 2}, {3, 4},
        {5, 8}, {1024, 1024}, {1025, 2048}, {1 << 30, 1 << 30}, {(1 << 30) + 1, INT32_MIN}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(nextPOT(in), out) << in;
    }
}

TEST(MathUtilTest, AtofTruncated)
{
    struct Case {
        const char* text;
        double value;
    };
    // At most seven digits after the point are kept, cut rather than rounded: 0.123456789 reads as
    // 0.1234567. Null and text without a leading number read as 0.
    const Case cases[] = {
        {nullptr, 0.0},
        {"", 0.0},
        {"abc", 0.0},
        {"0.123456789", 0.1234567},
        {"  -12.5px", -12.5},
        {"3", 3.0},
        {"1.23456789e3", 1.2345678}, // the exponent is cut off with the digits
        {"7.1234567", 7.1234567},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(atofTruncated(c.text), c.value) << (c.text ? c.text : "(null)");
    }

    // A '.' beyond index 247 is not cut; the text is clipped to 255 characters.
    std::string late(250, '0');
    // The point sits at index 250, so the 255-character limit leaves indices 251 to 254, the
    // digits 1234. With the point at 247, seven digits would just reach index 254.
    late += ".123456789";
    EXPECT_DOUBLE_EQ(atofTruncated(late.c_str()), 0.1234);
    std::string longText = "1." + std::string(300, '5');
    EXPECT_DOUBLE_EQ(atofTruncated(longText.c_str()), 1.5555555);
    EXPECT_TRUE(STD_STRING_EMPTY.empty());
}

} // namespace
} // namespace wren
