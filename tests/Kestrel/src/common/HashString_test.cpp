/*
 * Checks the XTEA block cipher against known pairs, then pins the 32-bit ids that HashString gives
 * to texts and the comparisons built on them. Ordering goes by the unsigned id, so a map keyed by
 * HashString is not in alphabetical order. MutiHash adds a level that decides between equal ids.
 * If a constant in IdsArePinned has to change, ids stored earlier no longer match their texts.
 */
#include "Kestrel/src/common/HashString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace kestrel {
namespace {

TEST(Xtea, MatchesThePublishedVectors) {
    struct Case {
        uint32_t key[4];
        uint32_t plain[2];
        uint32_t cipher[2];
    };
    const Case cases[] = {
        {{0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f}, {0x41424344, 0x45464748}, {0x497df3d0, 0x72612cb5}},
        {{0, 0, 0, 0}, {0, 0}, {0xdee9d4d8, 0xf7131ed9}},
    };
    for (const Case& c : cases) {
        // xteaEncipher works in place, so the plain text goes into a scratch pair and the table
        // can stay const.
        uint32_t v[2] = {c.plain[0], c.plain[1]};
        xteaEncipher(v, c.key);
        EXPECT_EQ(v[0], c.cipher[0]);
        EXPECT_EQ(v[1], c.cipher[1]);
    }
}

// Ids are compared across the whole system and stored where a data format says
// so: these pin the algorithm and its key.
TEST(HashString, IdsArePinned) {
    struct Case {
        const char* text;
        uint32_t id;
    };
    const Case cases[] = {
        {"a", 0xa03d7435u},
        {"Building", 0x01e85e68u},
        {"texture/ui/button.png", 0xf0469472u},
        {"0123456789abcdef", 0x2531adf7u},   // one block
        {"0123456789abcdefg", 0x546950a3u},  // two blocks
        {"TaskCenter.newTask", 0x82023385u},
        {"hello world, this is a longer name of 40b", 0x829bb9b5u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HashString(c.text).id(), c.id) << c.text;
        // The raw hash takes an element size and a count, here 1 and the length without the
        // terminator, and must agree with the constructor.
        EXPECT_EQ(HashString::hash(c.text, 1, uint32_t(std::strlen(c.text))), c.id) << c.text;
    }
}

TEST(HashString, EmptyAndDegenerateInputsGiveZero) {
    EXPECT_EQ(HashString().id(), 0u);
    EXPECT_TRUE(HashString().str().empty());
    EXPECT_EQ(HashString("").id(), 0u);
    EXPECT_EQ(HashString(std::string()).id(), 0u);
    EXPECT_EQ(HashString(static_cast<const char*>(nullptr)).id(), 0u);
    EXPECT_EQ(HashString::hash(nullptr, 1, 4), 0u);
    // A zero in either factor leaves no bytes to hash, which gives 0 just as empty text does.
    EXPECT_EQ(HashString::hash("abcd", 0, 4), 0u);
    EXPECT_EQ(HashString::hash("abcd", 1, 0), 0u);
}

TEST(HashString, ElementSizeTimesCountBytesAreHashed) {
    const char text[] = "abcdefgh";
    // 4 x 2 covers all eight letters, while 2 x 2 stops after "abcd".
    EXPECT_EQ(HashString::hash(text, 4, 2), HashString("abcdefgh").id());
    EXPECT_EQ(HashString::hash(text, 2, 2), HashString("abcd").id());
}

TEST(HashString, SixteenBytesAndOneMoreDiffer) {
    const std::string sixteen = "ABCDEFGHIJKLMNOP";
    EXPECT_NE(HashString(sixteen).id(), HashString(sixteen + "Q").id());
    // Bytes are summed into the key block across blocks, so a block-aligned
    // prefix does not decide the id alone.
    EXPECT_NE(HashString(sixteen + sixteen).id(), HashString(sixteen).id());
}

TEST(HashString, EqualTextsAreEqualAndUnordered) {
    const HashString a("texture/button");
    const HashString b(std::string("texture/button"));
    EXPECT_EQ(a.id(), b.id());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
}

TEST(HashString, ComparisonWithTextIgnoresTheId) {
    const HashString a("name");
    EXPECT_TRUE(a == std::string("name"));
    EXPECT_TRUE(a == "name");
    EXPECT_FALSE(a == "other");
    EXPECT_FALSE(a == static_cast<const char*>(nullptr));
    EXPECT_FALSE(a == HashString("other"));
}

TEST(HashString, OrderIsTheUnsignedIdAlone) {
    // Find two texts whose ids fall on either side of 2^31.
    HashString low;
    HashString high;
    // Each text replaces the one kept on its side of 2^31, and the search ends once neither side
    // is empty. A signed comparison would read the high id as negative and put it first.
    for (int i = 0; low.empty() || high.empty(); ++i) {
        HashString h("name" + std::to_string(i));
        (h.id() < 0x80000000u ? low : high) = h;
    }
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);

    std::map<HashString, int> byName;
    byName["b"] = 1;
    byName["a"] = 2;
    // This must land on the entry made two lines up, so the map keeps two entries and the value 1
    // is overwritten.
    byName["b"] = 3;
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName.at("b"), 3);
    EXPECT_EQ(byName.begin()->first.id(), std::min(HashString("a").id(), HashString("b").id()));
}

TEST(HashString, AssignNullKeepsTheOldValue) {
    HashString h("kept");
    const uint32_t id = h.id();
    // Null is ignored and keeps both text and id, whereas the empty text assigned at the end is a
    // real value and brings the id to 0.
    h.assign(nullptr);
    EXPECT_EQ(h.str(), "kept");
    EXPECT_EQ(h.id(), id);
    h.assign("other");
    EXPECT_EQ(h.str(), "other");
    EXPECT_EQ(h.id(), HashString("other").id());
    h.assign("");
    EXPECT_EQ(h.id(), 0u);
}

TEST(MutiHash, OrdersByIdThenLevelUnsigned) {
    struct Case {
        MutiHash a;
        MutiHash b;
        bool less;
    };
    // The level matters where the ids are equal, so {5, 1} still comes before {6, 0}. In either
    // field 0x80000000 sorts after 7; read as signed it would be negative and come first.
    const Case cases[] = {
        {{5, 0}, {5, 1}, true},
        {{5, 1}, {5, 0}, false},
        {{5, 1}, {6, 0}, true},
        {{6, 0}, {5, 1}, false},
        {{5, 1}, {5, 1}, false},
        {{7, 9}, {0x80000000u, 0}, true},
        {{0x80000000u, 0}, {7, 9}, false},
        {{1, 7}, {1, 0x80000000u}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.less) << c.a.id << "/" << c.a.level << " < " << c.b.id << "/" << c.b.level;
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE((MutiHash{3, 4} == MutiHash{3, 4}));
}

}  // namespace
}  // namespace kestrel
