/*
 * Checks the two ways of splitting a string: nextField() ends a piece at each delimiter and so
 * keeps empty ones, while nextToken() skips runs of delimiters. Both return false once the source
 * is used up, and the piece is read with token() after a call that returned true.
 */
#include "Kestrel/src/common/StringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel {
namespace {

std::vector<std::string> fields(const std::string& source, const char* delimiters) {
    StringTokenizer t(source);
    std::vector<std::string> out;
    while (t.nextField(delimiters)) out.push_back(t.token());
    // EXPECT is used because ASSERT cannot be used in a function that returns a value.
    EXPECT_FALSE(t.nextField(delimiters));  // stays at the end
    return out;
}

std::vector<std::string> tokens(const std::string& source, const char* delimiters) {
    StringTokenizer t(source);
    std::vector<std::string> out;
    while (t.nextToken(delimiters)) out.push_back(t.token());
    EXPECT_FALSE(t.nextToken(delimiters));
    return out;
}

using Pieces = std::vector<std::string>;

TEST(StringTokenizer, NextFieldKeepsEmptyPiecesButNoTrailingOne) {
    struct Case {
        const char* source;
        const char* delimiters;
        Pieces expected;
    };
    // A delimiter closes the piece before it and opens none at the end: "a,b," gives two pieces
    // and "," a single empty one. Each character of the delimiter string separates on its own.
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"", ",", {}},
        {",", ",", {""}},
        {"abc", ",", {"abc"}},
        {"a;b,c", ",;", {"a", "b", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(fields(c.source, c.delimiters), c.expected) << c.source;
}

TEST(StringTokenizer, NextTokenSkipsDelimiterRuns) {
    struct Case {
        const char* source;
        const char* delimiters;
        Pieces expected;
    };
    // A source of delimiters alone gives no token, where nextField() would give empty pieces.
    const Case cases[] = {
        {",,a,,b,", ",", {"a", "b"}},
        {"  hello   world ", " ", {"hello", "world"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"x", ",", {"x"}},
        {"1 2\t3", " \t", {"1", "2", "3"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.source, c.delimiters), c.expected) << c.source;
}

TEST(StringTokenizer, SourceIsCopied) {
    std::string source = "a b";
    StringTokenizer t(source);
    // Changed before the first piece is read, so a tokenizer that only referred to the caller's
    // string would return "changed".
    source = "changed";
    ASSERT_TRUE(t.nextToken(" "));
    EXPECT_EQ(t.token(), "a");
}

}  // namespace
}  // namespace kestrel
