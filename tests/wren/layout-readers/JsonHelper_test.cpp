/*
 * Reads values out of parsed JSON and checks what comes back when a key, a type or an index does
 * not fit. The first two tests parse the same sample text and query it through the shared helper,
 * which answers with a default or with one shared null value instead of failing. Because that null
 * value is accepted as input again, lookups can be chained without a check at each level. The last
 * test covers the parser itself: broken text, nesting depth and text given by length.
 */
#include "wren/layout-readers/JsonHelper.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

namespace wrenkit {
namespace {

// Uses EXPECT because GoogleTest's ASSERT macros work in void functions only. A failed parse is
// reported with its text and the test goes on.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document d;
    EXPECT_TRUE(parseJsonDocument(d, text.data(), text.size())) << text;
    return d;
}

// The odd entries each serve a case: "s" is a string that looks like a boolean, "big" exceeds a
// float, "neg" lies below the int range, and "dup" appears twice.
const char* const kDoc = R"({
  "one": 1, "t": true, "f": false, "s": "true", "three": 3, "half": 2.5, "big": 1e300, "neg": -4000000000,
  "text": "hello", "nothing": null, "list": [{"k": 5}, null, 1.5, "x"], "obj": {"k": 6},
  "dup": 1, "dup": 2
})";

TEST(JsonHelperTest, TypedGettersWithDefaults) {
    const rapidjson::Document d = parse(kDoc);
    JsonHelper* h = JsonHelper::getInstance();
    EXPECT_EQ(h, JsonHelper::getInstance());

    // Booleans: only the literal true.
    EXPECT_TRUE(h->getBooleanValue(d, "t"));
    EXPECT_FALSE(h->getBooleanValue(d, "f", true));
    // The default is true here, so the false result shows that a value of the wrong type counts as
    // false and does not fall back to the default. Just a missing or null member does that.
    EXPECT_FALSE(h->getBooleanValue(d, "one", true));
    EXPECT_FALSE(h->getBooleanValue(d, "s", true));
    EXPECT_TRUE(h->getBooleanValue(d, "missing", true));
    EXPECT_TRUE(h->getBooleanValue(d, "nothing", true));

    struct FloatCase { const char* key; float def; float expected; };
    const FloatCase floats[] = {
        {"three", 0.f, 3.f}, {"half", 0.f, 2.5f}, {"missing", 7.f, 7.f}, {"nothing", 7.f, 7.f},
        {"text", 7.f, 7.f}, {"big", 0.f, 3.4028234663852886e38f},
    };
    // Numbers of either kind are converted, and 1e300 is clamped to the largest float instead of
    // becoming infinity. Text is not converted and gives the default, unlike the boolean getter's
    // treatment of a wrong type.
    for (const auto& c : floats) EXPECT_EQ(h->getFloatValue(d, c.key, c.def), c.expected) << c.key;

    struct IntCase { const char* key; int def; int expected; };
    const IntCase ints[] = {
        {"three", 0, 3}, {"half", 0, 2}, {"missing", 7, 7}, {"nothing", 7, 7}, {"text", 7, 7},
        {"neg", 0, -2147483647 - 1}, {"dup", 0, 1},
    };
    // Fractions are cut off, so 2.5 gives 2, and -4000000000 is clamped to the lowest int. Of two
    // members with the same key, the first one counts.
    for (const auto& c : ints) EXPECT_EQ(h->getIntValue(d, c.key, c.def), c.expected) << c.key;

    EXPECT_STREQ(h->getStringValue(d, "text"), "hello");
    // Without a default of its own, the string getter gives a null pointer, not an empty string.
    EXPECT_EQ(h->getStringValue(d, "nothing"), nullptr);
    EXPECT_STREQ(h->getStringValue(d, "three", "def"), "def");
    // The null element counts as well.
    EXPECT_EQ(h->getArrayCount(d, "list"), 4);
    EXPECT_EQ(h->getArrayCount(d, "obj", -1), -1);
}

TEST(JsonHelperTest, MissingContainersDegradeIntoDefaults) {
    const rapidjson::Document d = parse(kDoc);
    JsonHelper* h = JsonHelper::getInstance();

    const rapidjson::Value& missing = h->getSubDictionary(d, "absent");
    // Addresses are compared, since the rule is that the one shared object is returned, not just
    // some null value.
    EXPECT_EQ(&missing, &JsonHelper::nullValue());
    EXPECT_FALSE(h->checkObjectExist(missing));
    // Two missing levels in a row: the first lookup gives the null value, the second accepts it
    // and gives it again, and the getter ends at the default 7.
    EXPECT_EQ(h->getIntValue(h->getSubDictionary(missing, "deeper"), "any", 7), 7);
    EXPECT_EQ(h->getIntValue(h->getSubDictionary(d, "obj"), "k"), 6);

    // A null member is present for hasMember, missing for the getters.
    EXPECT_TRUE(h->hasMember(d, "nothing"));
    EXPECT_EQ(h->getIntValue(d, "nothing", 9), 9);
    EXPECT_FALSE(h->hasMember(d, "absent"));
    EXPECT_FALSE(h->hasMember(JsonHelper::nullValue(), "x"));
    // An array has no members; asking it for a key gives false.
    EXPECT_FALSE(h->hasMember(d["list"], "k"));

    // Index reads are checked; past the end is the shared null value.
    EXPECT_EQ(h->getIntValue(h->getDictionaryFromArray(d, "list", 0), "k"), 5);
    // The list has four elements, so 3 is the last valid index and 4 is the first one past the
    // end.
    EXPECT_EQ(&h->getDictionaryFromArray(d, "list", 4), &JsonHelper::nullValue());
    EXPECT_EQ(&h->getDictionaryFromArray(d, "list", -1), &JsonHelper::nullValue());
    EXPECT_EQ(&h->getDictionaryFromArray(d, "absent", 0), &JsonHelper::nullValue());
    EXPECT_EQ(&h->getElement(d["obj"], 0), &JsonHelper::nullValue());
    EXPECT_EQ(h->getElement(d["list"], 2).GetDouble(), 1.5);
    EXPECT_EQ(h->getFloatValueAt(d, "list", 2, 9.f), 1.5f);
    // Index 1 is in range but holds null, which gives the default just as index 40 does.
    EXPECT_EQ(h->getFloatValueAt(d, "list", 1, 9.f), 9.f);
    EXPECT_EQ(h->getFloatValueAt(d, "list", 40, 9.f), 9.f);
    EXPECT_STREQ(h->getStringValueAt(d, "list", 3), "x");
    EXPECT_STREQ(h->getStringValueAt(d, "list", 2, "def"), "def");
    EXPECT_TRUE(h->hasElement(d["list"], 3));
    EXPECT_FALSE(h->hasElement(d["list"], 4));
    EXPECT_FALSE(h->hasElement(d["list"], -1));
    EXPECT_FALSE(h->hasElement(d["obj"], 0));
}

TEST(JsonHelperTest, ParsingRefusesBrokenAndTooDeepDocuments) {
    rapidjson::Document d;
    // The five characters end right after the colon, where a value has to follow.
    EXPECT_FALSE(parseJsonDocument(d, "{\"a\":", 5));
    EXPECT_FALSE(parseJsonDocument(d, nullptr, 3));
    // The limit is inclusive: exactly kMaxJsonDepth nested arrays are still accepted.
    const std::string deepOk = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(parseJsonDocument(d, deepOk.data(), deepOk.size()));
    // Far deeper than any stack would take recursively.
    const std::string tooDeep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_FALSE(parseJsonDocument(d, tooDeep.data(), tooDeep.size()));
    // Text that is not terminated where its length ends.
    const char text[] = {'{', '"', 'a', '"', ':', '1', '}', 'x'};
    // A length of 7 ends at the closing brace. The array has no terminator, and the "x" behind it
    // must not be read as part of the document.
    EXPECT_TRUE(parseJsonDocument(d, text, 7));
}

}  // namespace
}  // namespace wrenkit
