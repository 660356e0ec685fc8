/*
 * Checks the Value variant: how ten kinds convert to numbers, truth and text, which container the
 * accessors hand out, and who owns the payload after copies, moves and clear. The conversions run
 * from one table, where a row pairs a value with its expected type and the result of five readers.
 * The later tests use nested maps and vectors, because a payload that is shared or freed too early
 * shows up there. Reading a value as a kind it does not hold is expected to give a neutral result,
 * not a crash.
 */
#include "wren/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace wren {
namespace {

// One row of the conversion table. The rows are filled by position, so the order of these fields
// must match the braces in add.
struct ConversionCase {
    const char* name;
    Value value;
    Value::Type type;
    int asInt;
    float asFloat;
    double asDouble;
    bool asBool;
    std::string asString;
};

std::vector<ConversionCase> conversionCases() {
    std::vector<ConversionCase> cases;
    auto add = [&](const char* name, Value v, Value::Type type, int i, float f, double d, bool b,
                   std::string s) {
        cases.push_back({name, std::move(v), type, i, f, d, b, std::move(s)});
    };
    using T = Value::Type;
    add("none", Value(), T::NONE, 0, 0.0f, 0.0, false, "");
    // A byte reads as a number through asInt but as a character through asString, so 65 gives "A"
    // and not "65".
    add("byte", Value(static_cast<unsigned char>(65)), T::BYTE, 65, 65.0f, 65.0, true, "A");
    // The expected text is one NUL character, length 1. Writing "" here would mean length 0 and
    // the comparison would fail.
    add("byte zero", Value(static_cast<unsigned char>(0)), T::BYTE, 0, 0.0f, 0.0, false,
        std::string(1, '\0'));
    add("integer", Value(-42), T::INTEGER, -42, -42.0f, -42.0, true, "-42");
    add("integer zero", Value(0), T::INTEGER, 0, 0.0f, 0.0, false, "0");
    // Floats print with seven decimals and doubles with sixteen, trailing zeros included. Text
    // comparisons elsewhere depend on this fixed width.
    add("float", Value(1.5f), T::FLOAT, 1, 1.5f, 1.5, true, "1.5000000");
    add("negative float truncates toward zero", Value(-2.75f), T::FLOAT, -2, -2.75f, -2.75, true,
        "-2.7500000");
    add("float zero", Value(0.0f), T::FLOAT, 0, 0.0f, 0.0, false, "0.0000000");
    add("double", Value(2.5), T::DOUBLE, 2, 2.5f, 2.5, true, "2.5000000000000000");
    // Truth is taken from the value itself and not from its integer form: -0.9 truncates to 0 but
    // still reads as true.
    add("negative double", Value(-0.9), T::DOUBLE, 0, -0.9f, -0.9, true, "-0.9000000000000000");
    // 1e20 lies far above INT_MAX. A plain cast from double to int is undefined for such a value,
    // so the expected result is the clamped one.
    add("double beyond int saturates", Value(1e20), T::DOUBLE, INT_MAX, 1e20f, 1e20, true,
        "100000000000000000000.0000000000000000");
    add("bool true", Value(true), T::BOOLEAN, 1, 1.0f, 1.0, true, "true");
    add("bool false", Value(false), T::BOOLEAN, 0, 0.0f, 0.0, false, "false");
    add("numeric text", Value("42abc"), T::STRING, 42, 42.0f, 42.0, true, "42abc");
    // The digits after the seventh decimal are ignored when text is read as a number: 3.14159265
    // gives 3.1415926. The difference is far larger than the tolerance of EXPECT_DOUBLE_EQ, so a
    // full parse would fail this row. The text itself keeps its digits.
    add("text reads seven decimals", Value("3.14159265"), T::STRING, 3, 3.1415926f, 3.1415926,
        true, "3.14159265");
    add("text with leading space", Value(std::string(" 7")), T::STRING, 7, 7.0f, 7.0, true, " 7");
    add("text 0 is false", Value("0"), T::STRING, 0, 0.0f, 0.0, false, "0");
    add("text false is false", Value("false"), T::STRING, 0, 0.0f, 0.0, false, "false");
    // Text is not judged by its numeric value. In these rows only the exact strings "0" and
    // "false" are false, so empty text and "FALSE" are true although they read as 0.
    add("empty text is true", Value(""), T::STRING, 0, 0.0f, 0.0, true, "");
    add("text FALSE is true", Value("FALSE"), T::STRING, 0, 0.0f, 0.0, true, "FALSE");
    add("null text is empty", Value(static_cast<const char*>(nullptr)), T::STRING, 0, 0.0f, 0.0,
        true, "");
    // Containers have no scalar or text form. Even a non-empty one reads as 0, false and "", so
    // asBool cannot be used to ask whether a container has elements.
    add("vector", Value(ValueVector{Value(1)}), T::VECTOR, 0, 0.0f, 0.0, false, "");
    add("map", Value(ValueMap{{"a", Value(1)}}), T::MAP, 0, 0.0f, 0.0, false, "");
    add("int key map", Value(ValueMapIntKey{{3, Value(1)}}), T::INT_KEY_MAP, 0, 0.0f, 0.0, false,
        "");
    return cases;
}

TEST(Value, ConversionsBetweenEveryKind) {
    for (const auto& c : conversionCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.getType(), c.type);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, ContainerAccessorsOfOtherKindsAreEmpty) {
    const Value text("x");
    // The addresses are compared, not the contents: a const accessor of the wrong kind returns a
    // reference to the shared null container, so no temporary is involved.
    EXPECT_EQ(&text.asValueMap(), &ValueMapNull);
    EXPECT_EQ(&text.asValueVector(), &ValueVectorNull);
    EXPECT_EQ(&text.asIntKeyMap(), &ValueMapIntKeyNull);

    // A mutable read of a missing entry must not crash nor disturb the value.
    ValueMap dict;
    dict["name"] = Value("kept");
    // The entry holds text, so the mutable accessor has to hand out some other map. What is
    // written to it at "junk" must not reach the entry, which still reads "kept" below.
    ValueMap& absent = dict["name"].asValueMap();
    EXPECT_TRUE(absent.empty());
    absent["junk"] = Value(1);
    EXPECT_EQ(dict["name"].asString(), "kept");
    // Indexing creates "metadata" as a none value. Its map must read as empty even though "junk"
    // was written through an earlier mismatched accessor.
    EXPECT_TRUE(dict["metadata"].asValueMap().empty());
    EXPECT_EQ(dict["metadata"].asValueMap()["version"].asInt(), 0);
}

TEST(Value, AccessorsReturnTheHeldContainer) {
    Value v(ValueMap{{"k", Value(1)}});
    v.asValueMap()["added"] = Value(2);
    EXPECT_EQ(v.asValueMap().size(), 2u);
    Value list(ValueVector{});
    list.asValueVector().push_back(Value("a"));
    EXPECT_EQ(list.asValueVector().size(), 1u);
    // 1.0 is the load factor that standard unordered containers start with, so the held map is
    // expected to keep that default.
    EXPECT_FLOAT_EQ(v.asValueMap().max_load_factor(), 1.0f);
}

TEST(Value, CopiesOwnTheirPayload) {
    Value original(ValueMap{{"list", Value(ValueVector{Value("a"), Value(2)})}});
    Value copy(original);
    // The change is made two levels down. If the copy shared the inner vector, the original would
    // also grow to 3 elements.
    copy.asValueMap()["list"].asValueVector().push_back(Value(3));
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 3u);

    Value text("abc");
    Value textCopy = text;
    text = Value("changed");
    EXPECT_EQ(textCopy.asString(), "abc");
}

TEST(Value, CopyAssignmentAcrossKinds) {
    struct Case {
        const char* name;
        Value target;
        Value source;
    };
    std::vector<Case> cases;
    cases.push_back({"string over map", Value(ValueMap{{"a", Value(1)}}), Value("text")});
    cases.push_back({"map over string", Value("text"), Value(ValueMap{{"a", Value(1)}})});
    cases.push_back({"vector over int", Value(5), Value(ValueVector{Value(1), Value(2)})});
    cases.push_back({"int over vector", Value(ValueVector{Value(1)}), Value(9)});
    cases.push_back({"string over string", Value("old"), Value("new")});
    cases.push_back({"none over int key map", Value(ValueMapIntKey{{1, Value(1)}}), Value()});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target has to free the payload of its old kind before it takes on the new one, and
        // the source must stay unchanged.
        c.target = c.source;
        EXPECT_EQ(c.target.getType(), c.source.getType());
        EXPECT_EQ(c.target.asString(), c.source.asString());
        // Containers all read as "" through asString, so the sizes are needed to tell whether
        // their elements arrived. For other kinds both sides give 0.
        EXPECT_EQ(c.target.asValueMap().size(), c.source.asValueMap().size());
        EXPECT_EQ(c.target.asValueVector().size(), c.source.asValueVector().size());
        // Independent: clearing the source leaves the target intact.
        const Value snapshot = c.target;
        c.source.clear();
        EXPECT_EQ(c.target.getType(), snapshot.getType());
        EXPECT_EQ(c.target.asString(), snapshot.asString());
    }
}

TEST(Value, SelfAndNestedAssignment) {
    Value v("same");
    const Value& alias = v;
    v = alias;
    EXPECT_EQ(v.asString(), "same");
    // A self-move must keep the value. An implementation that resets the source after taking its
    // payload would leave v as none here.
    v = std::move(v);
    EXPECT_EQ(v.asString(), "same");

    // Assigning a value from inside its own container: the element must
    // survive the freeing of the container it came from.
    Value nested(ValueVector{Value("inner"), Value(2)});
    nested = nested.asValueVector()[0];
    EXPECT_EQ(nested.getType(), Value::Type::STRING);
    EXPECT_EQ(nested.asString(), "inner");

    Value moved(ValueMap{{"child", Value(ValueVector{Value(7)})}});
    // The child lives inside the map that this assignment frees. Its payload, the vector with 7,
    // must be detached before the map is destroyed.
    moved = std::move(moved.asValueMap()["child"]);
    EXPECT_EQ(moved.getType(), Value::Type::VECTOR);
    ASSERT_EQ(moved.asValueVector().size(), 1u);
    EXPECT_EQ(moved.asValueVector()[0].asInt(), 7);
}

TEST(Value, MovingLeavesSourceNone) {
    Value source(ValueVector{Value(1), Value(2)});
    Value target(std::move(source));
    // A moved-from Value has a defined state: it is none and can still be read, which gives empty
    // containers.
    EXPECT_EQ(source.getType(), Value::Type::NONE);
    EXPECT_TRUE(source.asValueVector().empty());
    EXPECT_EQ(target.asValueVector().size(), 2u);

    Value other("x");
    other = std::move(target);
    EXPECT_TRUE(target.isNull());
    EXPECT_EQ(other.asValueVector().size(), 2u);

    // Values move inside standard containers without copying their payload.
    ValueVector list;
    list.emplace_back("a");
    list.emplace_back(ValueMap{{"k", Value(1)}});
    // Without a reserve, these appends make the list reallocate several times. std::vector moves
    // elements on growth only if their move constructor is noexcept or they cannot be copied. The
    // first two entries must come through with their payload.
    for (int i = 0; i < 50; ++i) list.emplace_back(i);
    EXPECT_EQ(list[0].asString(), "a");
    EXPECT_EQ(list[1].asValueMap().at("k").asInt(), 1);
}

TEST(Value, ClearFreesAndResets) {
    Value v(ValueMap{{"a", Value("b")}});
    v.clear();
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(v.asString(), "");
    // Clearing a value that is already none must be harmless, with no second free of the map.
    v.clear();
    EXPECT_TRUE(v.isNull());
    EXPECT_TRUE(Value::Null.isNull());
}

}  // namespace
}  // namespace wren
