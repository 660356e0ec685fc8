/*
 * Checks that values survive being written as property-list XML and read back, through strings and
 * through files. The tests build Value trees, serialize and parse them, then compare both kind and
 * content, because a wrong kind can still print the same text. Others feed in hand-written or
 * broken text, nest arrays around the depth cap, and look at what a write leaves in its folder.
 * File tests work in a temporary directory of their own.
 */
#include "wren/platform/linux/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace wren::platform {
namespace {

using Type = Value::Type;

TEST(PropertyList, RoundTripKeepsEveryKindApart) {
    ValueMap nested{{"deep", Value(ValueVector{Value(false), Value(-3)})}};
    ValueMap root{
        {"yes", Value(true)},
        {"no", Value(false)},
        {"int", Value(7)},
        {"negative", Value(-2147483647 - 1)},
        {"float", Value(1.5f)},
        {"double", Value(0.1)},
        {"text", Value("a <b> & \"c\" \xE4\xB8\xAD")},
        {"empty", Value("")},
        {"spaces", Value("  ")},
        {"list", Value(ValueVector{Value(1), Value("two"), Value(true), Value(ValueMap{{"k", Value(2.25)}}),
                                   Value(), Value(static_cast<unsigned char>(9))})},
        {"dict", Value(nested)},
        // No property-list kind: left out with their keys.
        {"none", Value()},
        {"byte", Value(static_cast<unsigned char>(4))},
        {"intKeys", Value(ValueMapIntKey{{1, Value(1)}})},
    };

    Value parsed;
    // Parsing has to succeed before anything below runs, since the lookups that follow rely on a
    // filled map.
    ASSERT_TRUE(parsePropertyList(serializePropertyList(Value(root)), parsed));
    ASSERT_EQ(parsed.getType(), Type::MAP);
    const ValueMap& map = parsed.asValueMap();

    // Both kind and text are compared: the string "true" and the boolean true would give the same
    // asString().
    const struct {
        const char* key;
        Type type;
        std::string text;
    } cases[] = {
        {"yes", Type::BOOLEAN, "true"},
        {"no", Type::BOOLEAN, "false"},
        {"int", Type::INTEGER, "7"},
        {"negative", Type::INTEGER, "-2147483648"},
        {"text", Type::STRING, "a <b> & \"c\" \xE4\xB8\xAD"},
        {"empty", Type::STRING, ""},
        {"spaces", Type::STRING, "  "},
    };
    for (const auto& c : cases) {
        auto it = map.find(c.key);
        // A missing key ends the test here, before the iterator is dereferenced.
        ASSERT_NE(it, map.end()) << c.key;
        EXPECT_EQ(it->second.getType(), c.type) << c.key;
        EXPECT_EQ(it->second.asString(), c.text) << c.key;
    }
    // Reals come back as doubles, exactly.
    EXPECT_EQ(map.at("float").getType(), Type::DOUBLE);
    // 1.5 is exact in binary, so widening the float to a double changes nothing and plain equality
    // holds.
    EXPECT_EQ(map.at("float").asDouble(), 1.5);
    EXPECT_EQ(map.at("double").getType(), Type::DOUBLE);
    // 0.1 has no exact binary form. Equality holds only if the written text carries enough digits
    // to give back the very same double.
    EXPECT_EQ(map.at("double").asDouble(), 0.1);

    const ValueVector& list = map.at("list").asValueVector();
    // Six elements went in. The empty value and the unsigned char have no property-list kind and
    // are left out, which leaves four.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].getType(), Type::INTEGER);
    EXPECT_EQ(list[1].getType(), Type::STRING);
    EXPECT_EQ(list[2].getType(), Type::BOOLEAN);
    ASSERT_EQ(list[3].getType(), Type::MAP);
    EXPECT_EQ(list[3].asValueMap().at("k").asDouble(), 2.25);

    const ValueVector& deep = map.at("dict").asValueMap().at("deep").asValueVector();
    ASSERT_EQ(deep.size(), 2u);
    EXPECT_EQ(deep[0].getType(), Type::BOOLEAN);
    EXPECT_EQ(deep[1].asInt(), -3);

    EXPECT_EQ(map.count("none"), 0u);
    EXPECT_EQ(map.count("byte"), 0u);
    EXPECT_EQ(map.count("intKeys"), 0u);
    // Fourteen entries went in and the three above were dropped with their keys, so nothing else
    // was lost or added.
    EXPECT_EQ(map.size(), 11u);
}

TEST(PropertyList, ReadsHandWrittenFilesKindByKind) {
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>long</key><integer>4294967301</integer>
    <key>wholeReal</key><real>2</real>
    <key>flag</key><true/>
    <key>one</key><integer>1</integer>
    <key>when</key><date>2014-01-01T00:00:00Z</date>
    <key>blob</key><data>AAEC</data>
    <key>dangling</key>
    <key>after</key><string>still read</string>
    <key>list</key><array><date>2014-01-01T00:00:00Z</date><string>x</string></array>
</dict>
</plist>)";
    Value parsed;
    ASSERT_TRUE(parsePropertyList(text, parsed));
    const ValueMap& map = parsed.asValueMap();
    // 4294967301 is 2^32 + 5, more than 32 bits can hold. The check covers its kind, not its
    // value.
    EXPECT_EQ(map.at("long").getType(), Type::INTEGER);
    // The tag decides the kind, not the text: "2" inside a real element is still a double.
    EXPECT_EQ(map.at("wholeReal").getType(), Type::DOUBLE);
    EXPECT_EQ(map.at("wholeReal").asDouble(), 2.0);
    // A stored boolean is a boolean, not the integer 1.
    EXPECT_EQ(map.at("flag").getType(), Type::BOOLEAN);
    EXPECT_EQ(map.at("one").getType(), Type::INTEGER);
    EXPECT_EQ(map.count("when"), 0u);
    EXPECT_EQ(map.count("blob"), 0u);
    // A key followed directly by another key has no value and is dropped. It must not take the
    // next key's value, which is why "after" is checked as well.
    EXPECT_EQ(map.count("dangling"), 0u);
    EXPECT_EQ(map.at("after").asString(), "still read");
    // The date is left out of the array without a placeholder, so "x" moves up to index 0.
    ASSERT_EQ(map.at("list").asValueVector().size(), 1u);
    EXPECT_EQ(map.at("list").asValueVector()[0].asString(), "x");

    // A top-level array, and texts that are no property list.
    ASSERT_TRUE(parsePropertyList("<plist><array><integer>3</integer></array></plist>", parsed));
    EXPECT_EQ(parsed.getType(), Type::VECTOR);
    // Four ways to fail: no text at all, elements left open, a root with nothing in it, and a root
    // holding a kind that is not supported.
    EXPECT_FALSE(parsePropertyList("", parsed));
    EXPECT_FALSE(parsePropertyList("<plist><dict>", parsed));
    EXPECT_FALSE(parsePropertyList("<plist></plist>", parsed));
    EXPECT_FALSE(parsePropertyList("<plist><date>x</date></plist>", parsed));
}

// `levels` arrays, one inside the other, around a string; as text and as a value.
std::string nestedArrays(int levels) {
    std::string text = "<plist>";
    for (int i = 0; i < levels; ++i) text += "<array>";
    text += "<string>core</string>";
    for (int i = 0; i < levels; ++i) text += "</array>";
    return text + "</plist>";
}
Value nestedValue(int levels) {
    Value v("core");
    // Each pass wraps the value so far in a one-element vector, so the string ends up under
    // exactly `levels` vectors; with 0 it stays bare.
    for (int i = 0; i < levels; ++i) v = Value(ValueVector{std::move(v)});
    return v;
}

TEST(PropertyList, NestingIsCappedWhenReadAndWhenWritten) {
    // Sprite sheets, the file-name lookup table, dictionaries and user defaults all come
    // through here: deep nesting once overflowed the stack, reading and writing alike.
    struct Case {
        // The cap itself is accepted and one more is refused; 60000 stands for input far beyond
        // it.
        int levels;
        bool accepted;
    } cases[] = {{kMaxPropertyListDepth, true}, {kMaxPropertyListDepth + 1, false}, {60000, false}};
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        Value parsed;
        EXPECT_EQ(parsePropertyList(nestedArrays(c.levels), parsed), c.accepted);
        ASSERT_TRUE(dir.write("deep.plist", nestedArrays(c.levels)));
        // The vector reader has no error result, so refusal shows as an empty vector. An accepted
        // file gives one element, the next array or the string.
        EXPECT_EQ(readPropertyListVector(dir.file("deep.plist")).empty(), !c.accepted);

        // One level over the cap is already enough to be refused, so the value is not built any
        // deeper; the 60000 case is met in full by the text above.
        const Value deep = nestedValue(std::min(c.levels, kMaxPropertyListDepth + 1));
        EXPECT_EQ(serializePropertyList(deep).empty(), !c.accepted);
        // The accepted case comes first in the table. The refused writes that follow must leave
        // its file untouched, because it is read back after the loop.
        EXPECT_EQ(writePropertyListFile(deep, dir.file("written.plist")), c.accepted);
    }
    // What is written at the cap reads back whole.
    Value back;
    ASSERT_TRUE(readPropertyListFile(dir.file("written.plist"), back));
    // Unwraps all but the innermost array. The element lives inside `back`, so it is copied into a
    // temporary before `back` is assigned over.
    for (int i = 1; i < kMaxPropertyListDepth; ++i) back = Value(back.asValueVector().at(0));
    EXPECT_EQ(back.asValueVector().at(0).asString(), "core");
}

TEST(PropertyList, FilesAreReplacedAtomically) {
    test::TempDir dir;
    const std::string path = dir.file("settings.plist");
    ASSERT_TRUE(writePropertyListFile(Value(ValueMap{{"v", Value(1)}}), path));
    // The second write meets an existing file, which must be replaced and not refused or appended
    // to.
    ASSERT_TRUE(writePropertyListFile(Value(ValueMap{{"v", Value(2)}}), path));
    EXPECT_EQ(readPropertyListMap(path).at("v").asInt(), 2);

    // Only the file itself is left: no temporaries beside it.
    int entries = 0;
    // The count catches a leftover temporary, and the name check tells which file it was.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "settings.plist");
    }
    EXPECT_EQ(entries, 1);

    // A missing parent folder is not created, so the write fails.
    EXPECT_FALSE(writeFileAtomically(dir.file("missing/x.plist"), "x"));
    EXPECT_FALSE(writeFileAtomically("", "x"));
    EXPECT_TRUE(readPropertyListMap(dir.file("missing.plist")).empty());
    // The dictionary is cut off after a key. The map reader answers with an empty map, just as for
    // a missing file.
    ASSERT_TRUE(dir.write("broken.plist", "<plist><dict><key>a</key>"));
    EXPECT_TRUE(readPropertyListMap(dir.file("broken.plist")).empty());
    // A folder is not a property-list file.
    EXPECT_TRUE(readPropertyListMap(dir.path()).empty());
}

}  // namespace
}  // namespace wren::platform
