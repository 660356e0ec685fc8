/*
 * Checks how a Variant is filled from text under a given type code, what its typed readers see in
 * the stored bits, and what a copy takes along. The first tests pin hand-picked inputs with known
 * answers. The last one runs fixed and generated texts through the type codes from 0 up to
 * TYPE_COUNT and compares each outcome with a scanf-based reference. The tests build their own
 * Variants and share no state, so their order does not matter.
 */
#include "Kestrel/src/common/Variant.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "tests/Kestrel/src/common/ScanfVariant.h"

namespace kestrel {
namespace {

TEST(Variant, ToTypeIsExact) {
    struct Case {
        const char* name;
        int code;
    };
    // Names match in full and by case: "Int", "float" and "int " with its trailing space all give
    // 0, the same answer as the empty name.
    const Case cases[] = {
        {"int", 1},     {"Uint8", 2},  {"Float", 3},    {"mF64", 4},     {"U32", 5},      {"boolean", 6},
        {"String", 7},  {"HashID", 8}, {"Vector2F", 9}, {"Time", 10},    {"Int", 0},      {"", 0},
        {"int ", 0},    {"float", 0},  {"string", 0},   {"Vector2", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Variant::toType(c.name), c.code) << '"' << c.name << '"';
    // Round trip through varStr, starting at 1 because 0 is the answer for an unknown name. A new
    // type code needs a varStr entry that toType maps back to the same code, or this loop fails.
    for (int code = 1; code < Variant::TYPE_COUNT; ++code) EXPECT_EQ(Variant::toType(Variant::varStr[code]), code);
}

// What each type makes of a text, read through the accessor that matches it.
TEST(Variant, FromStringByType) {
    struct Case {
        Variant::VariantType type;
        const char* text;
        Variant::VariantType resultType;
        double number;  // through the matching reader
    };
    // Time texts are days:hours:minutes:seconds, and fields left out at the end count as zero:
    // "2:3" is 2 * 86400 + 3 * 3600 = 183600. Booleans are true for the exact text "true" alone,
    // so even "1" reads as false.
    const Case cases[] = {
        {Variant::TYPE_INT, "12abc", Variant::TYPE_INT, 12},
        {Variant::TYPE_INT, "abc", Variant::TYPE_INT, 0},
        {Variant::TYPE_INT, "  -7", Variant::TYPE_INT, -7},
        {Variant::TYPE_FLOAT, "2.5", Variant::TYPE_FLOAT, 2.5},
        {Variant::TYPE_FLOAT, "x", Variant::TYPE_FLOAT, 0},
        {Variant::TYPE_F64, "0.1", Variant::TYPE_F64, 0.1},
        {Variant::TYPE_U32, "4000000000", Variant::TYPE_U32, 4000000000.0},
        {Variant::TYPE_BOOLEAN, "true", Variant::TYPE_BOOLEAN, 1},
        {Variant::TYPE_BOOLEAN, "TRUE", Variant::TYPE_BOOLEAN, 0},
        {Variant::TYPE_BOOLEAN, "True", Variant::TYPE_BOOLEAN, 0},
        {Variant::TYPE_BOOLEAN, "1", Variant::TYPE_BOOLEAN, 0},
        {Variant::TYPE_BOOLEAN, "true ", Variant::TYPE_BOOLEAN, 0},
        {Variant::TYPE_TIME, "1:0:0:0", Variant::TYPE_TIME, 86400},
        {Variant::TYPE_TIME, "", Variant::TYPE_TIME, 0},
        {Variant::TYPE_TIME, "2:3", Variant::TYPE_TIME, 183600},
        {Variant::TYPE_TIME, "0:0:5:0", Variant::TYPE_TIME, 300},
        {Variant::TYPE_TIME, "0:1:1:1", Variant::TYPE_TIME, 3661},
        {Variant::TYPE_HASHID, "", Variant::TYPE_HASHID, 0},
    };
    for (const Case& c : cases) {
        // A fresh Variant for each row, since a failed scan keeps the number already there. The 0
        // expected for "abc" is the starting value, not something parsed.
        Variant v;
        v.fromString(c.type, c.text);
        EXPECT_EQ(v.type(), c.resultType) << c.text;
        EXPECT_EQ(v.asString(), c.text);  // a value read from text keeps it
        double got = 0;
        // The readers do not convert, so the one that fits the stored type has to be called:
        // 4000000000 read through asInt would come out negative. A double holds any 32-bit integer
        // or float exactly, so one column can serve these types.
        switch (c.resultType) {
        case Variant::TYPE_INT:
        case Variant::TYPE_TIME: got = v.asInt(); break;
        case Variant::TYPE_FLOAT: got = v.asFloat(); break;
        case Variant::TYPE_F64: got = v.asDouble(); break;
        case Variant::TYPE_U32:
        case Variant::TYPE_HASHID: got = v.asUnsignedInt(); break;
        case Variant::TYPE_BOOLEAN: got = v.asBool() ? 1 : 0; break;
        default: break;
        }
        EXPECT_DOUBLE_EQ(got, c.number) << Variant::varStr[c.type] << " \"" << c.text << '"';
    }
}

TEST(Variant, FromStringSpecialTypes) {
    // Kept out of the table above because the resulting type differs from the one asked for: the
    // text is stored as a String and the byte reader still sees 0.
    Variant byte;
    byte.fromString(Variant::TYPE_UINT8, "7");
    EXPECT_EQ(byte.type(), Variant::TYPE_STRING);  // not parsed
    EXPECT_EQ(byte.asString(), "7");
    EXPECT_EQ(byte.asUChar(), 0);

    struct VectorCase {
        const char* text;
        Vector2F value;
    };
    // Components that cannot be read stay 0. The separator is a lower-case x only, so "3X4" stops
    // after the 3 and y remains 0.
    const VectorCase vectors[] = {{"3x4.5", {3, 4.5f}}, {"3", {3, 0}}, {"1.5x2", {1.5f, 2}}, {"abc", {0, 0}},
                                  {"3X4", {3, 0}}};
    for (const VectorCase& c : vectors) {
        Variant v;
        v.fromString(Variant::TYPE_VECTOR2F, c.text);
        EXPECT_EQ(v.type(), Variant::TYPE_VECTOR2F);
        EXPECT_EQ(v.asVector2f().x, c.value.x) << c.text;
        EXPECT_EQ(v.asVector2f().y, c.value.y) << c.text;
    }

    Variant id;
    id.fromString(Variant::TYPE_HASHID, "Barracks");
    EXPECT_EQ(id.asUnsignedInt(), HashString("Barracks").id());
    // The signed reader returns the same 32 bits as the unsigned one, so an id above 2147483647
    // shows up as a negative int.
    EXPECT_EQ(id.asInt(), int32_t(HashString("Barracks").id()));

    // An unusable type keeps its code and text, with no value.
    Variant none;
    none.fromString(0, "5");
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.asString(), "5");
    EXPECT_EQ(none.asInt(), 0);

    // A failed scan leaves the earlier value.
    Variant kept;
    kept.fromString(Variant::TYPE_INT, "41");
    kept.fromString(Variant::TYPE_INT, "none");
    EXPECT_EQ(kept.asInt(), 41);
}

TEST(Variant, ReadersShareTheSlotWithoutConverting) {
    Variant v;
    v.setInt(0x40490fdb);  // the bits of a float close to pi
    EXPECT_NEAR(v.asFloat(), 3.14159f, 1e-5);
    EXPECT_EQ(v.asUnsignedInt(), 0x40490fdbu);
    // The byte readers look at the first byte in memory, which is the low byte 0xdb on a
    // little-endian machine. The expectation depends on that byte order, as does the 0xffffff00
    // below.
    EXPECT_EQ(v.asUChar(), 0xdb);
    EXPECT_TRUE(v.asBool());
    // Setting all 32 bits first makes visible which of them setBool leaves alone.
    v.setInt(-1);
    EXPECT_EQ(v.asUnsignedInt(), 0xffffffffu);
    v.setBool(false);
    EXPECT_EQ(v.asUChar(), 0);
    EXPECT_EQ(v.asUnsignedInt(), 0xffffff00u);  // only the first byte was written
    EXPECT_FALSE(Variant().valid());
    EXPECT_TRUE(v.valid());
}

TEST(Variant, CopiesCarryOnlyTheTypesMember) {
    Variant text;
    text.fromString(Variant::TYPE_STRING, "hello");
    Variant number;
    number.fromString(Variant::TYPE_INT, "12");
    Variant vector;
    vector.fromString(Variant::TYPE_VECTOR2F, "1x2");
    Variant real;
    real.fromString(Variant::TYPE_F64, "2.25");
    Variant flag;
    flag.fromString(Variant::TYPE_BOOLEAN, "true");

    // Emplacing copy-constructs each Variant into the map, so the checks below see copies and not
    // the sources.
    std::map<MutiHash, Variant> record;
    record.emplace(MutiHash{1, 0}, text);
    record.emplace(MutiHash{2, 0}, number);
    record.emplace(MutiHash{3, 0}, vector);
    record.emplace(MutiHash{4, 0}, real);
    record.emplace(MutiHash{5, 0}, flag);
    record.emplace(MutiHash{6, 0}, Variant());

    EXPECT_EQ(record.at(MutiHash{1, 0}).asString(), "hello");
    EXPECT_EQ(record.at(MutiHash{2, 0}).asInt(), 12);
    // The source still holds its text "12", but the copy of an int takes the number only and
    // starts with an empty text.
    EXPECT_EQ(record.at(MutiHash{2, 0}).asString(), "");
    EXPECT_EQ(record.at(MutiHash{3, 0}).asVector2f(), Vector2F(1, 2));
    EXPECT_EQ(record.at(MutiHash{3, 0}).asString(), "");
    EXPECT_EQ(record.at(MutiHash{4, 0}).asDouble(), 2.25);
    EXPECT_TRUE(record.at(MutiHash{5, 0}).asBool());
    EXPECT_FALSE(record.at(MutiHash{6, 0}).valid());

    // Assigning over an existing Variant sets the type and one member: a
    // String's old text stays behind an int.
    Variant target = text;
    target = number;
    EXPECT_EQ(target.type(), Variant::TYPE_INT);
    EXPECT_EQ(target.asInt(), 12);
    EXPECT_EQ(target.asString(), "hello");
}

// Cells are read with the C library's rules for "%d", "%u", "%f", "%lf", "%fx%f" and
// "%d:%d:%d:%d"; whatever shortcut reads them must give scanf's answer bit for bit,
// for the odd texts too.
TEST(Variant, NumbersReadAsScanfReadsThem) {
    // The list sits on the edges of each format: integers on both sides of the 32-bit and 64-bit
    // limits, floats around overflow and underflow, unfinished exponents, hex forms and misplaced
    // separators. "24855:3:14:8" adds up to 2147472000 + 10800 + 840 + 8 = 2147483648 seconds, one
    // more than a signed 32-bit int can hold.
    const char* const texts[] = {
        "", "0", "-0", "+5", "-", "+", "- 5", "--5", " \t\n\v\f\r7", "12abc", "abc", "007", "2147483647",
        "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296", "-1", "999999999999999999",
        "1000000000000000000", "9223372036854775807", "9223372036854775808", "99999999999999999999",
        "-99999999999999999999", "0x10", "0X1p3", "0x", "0xg", "00x1", "-0x1.8p1", "1.", ".5", "-.5", ".", "-.",
        "1e", "1e+", "1e-", "1ex2", "1e+x2", "1e5", "1E-3", "1e39", "1e-39", "1e-46", "1e309", "1e-400",
        "3.4028235e38", "3.4028236e38", "0.1", "0.30000000000000004", "123456789012345678901234567890.5",
        "inf", "-INF", "infinity", "infx", "nan", "-nan", "NaN(12)", "1.5x2", "3x4.5", "3x", "x3", "3 x4",
        "3x 4", "3X4", "0x4.5", "1e5x2", "3x4.5x6", "2:3", "1:0:0:0", "0:0:5:0", "1: 2", "1 :2", "1::2",
        "-1:-2:-3:-4", "24855:3:14:8", "99999999999999999999:1", "1:2:3:4:5", ":5", "true", "true ", "TRUE",
    };
    std::vector<std::string> cases(std::begin(texts), std::end(texts));
    // And a few thousand made of the characters these formats look at.
    std::mt19937 random(20240611);
    const std::string alphabet = "0123456789+-.eExX:infa \t9";
    // Lengths run from 0 to 11 characters. The fixed seed and the plain remainder give the same
    // texts on every run, so a failure can be repeated; a standard distribution could differ
    // between libraries.
    for (int i = 0; i < 4000; ++i) {
        std::string text(random() % 12, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        cases.push_back(text);
    }
    for (const std::string& text : cases) {
        // Starts at 0, unlike the loop over varStr in the first test, so the unusable type is
        // compared with the reference as well.
        for (int type = 0; type < Variant::TYPE_COUNT; ++type) {
            Variant got;
            got.fromString(type, text);
            // An empty string means that both Variants agree; otherwise the text names the
            // difference and appears in the failure message.
            const std::string why = test::variantDifference(got, test::scanfFromString(Variant::VariantType(type), text));
            EXPECT_EQ(why, "") << Variant::varStr[type] << " \"" << text << '"';
        }
    }
}

}  // namespace
}  // namespace kestrel
