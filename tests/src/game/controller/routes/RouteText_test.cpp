/*
 * Checks the text form of ship routes: hex digits for a 12-byte header followed by a zlib stream
 * of the records and one pad byte. The writer is tested on its exact header and on input with
 * nothing to write, and writer and reader together by a round trip. For the refusals, the helpers
 * build texts byte by byte without the writer, because it could not produce the broken ones.
 * Throughout, S is the size of the records without the pad byte, so the stream must unpack to S +
 * 1 bytes.
 */
#include "src/game/controller/routes/RouteText.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

RouteRecord route(uint16_t serial, uint32_t delay, float speed, size_t points, std::vector<army_t> troops = {}) {
    RouteRecord r;
    r.serial = serial;
    r.shipLevel = static_cast<uint16_t>(serial + 1);
    r.launchDelay = delay;
    r.speed = speed;
    // Multiples of 0.25 and 0.5 are exact in binary, so the tests can compare coordinates for
    // equality without a tolerance.
    for (size_t i = 0; i < points; ++i) r.points.emplace_back(0.25f * float(i), -0.5f * float(i) + float(serial));
    r.troops = std::move(troops);
    return r;
}

army_t entry(uint32_t type, uint32_t level, std::vector<uint32_t> times) {
    army_t a;
    a.type = type;
    a.level = level;
    a.dropTimes = std::move(times);
    return a;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        // The high half of each byte comes first, so 100 is written as "64".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first whatever the machine's own order: 100 becomes 64 00 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putF(std::vector<uint8_t>& out, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    put32(out, bits);
}

// A text of the header fields and the compressed `plain` bytes, made here rather than
// by the writer so that a test can say anything a server might.
std::string text(uint8_t count, uint32_t race, uint32_t size, const std::vector<uint8_t>& plain) {
    // Two zero bytes, the record count and a 1, then race and size at four bytes each, make the 12
    // header bytes. The size is taken from the caller and not from the plain bytes, so that it can
    // be made to disagree with them.
    std::vector<uint8_t> bytes = {0, 0, count, 1};
    put32(bytes, race);
    put32(bytes, size);
    // The bound is the room zlib may need at worst. The compress call then lowers packed to the
    // real length, and only that many bytes are appended.
    uLongf packed = compressBound(static_cast<uLong>(plain.size()));
    std::vector<uint8_t> stream(packed);
    EXPECT_EQ(compress(stream.data(), &packed, plain.data(), static_cast<uLong>(plain.size())), Z_OK);
    bytes.insert(bytes.end(), stream.begin(), stream.begin() + static_cast<long>(packed));
    return hex(bytes);
}

// One record head of E entries and P points.
std::vector<uint8_t> head(uint16_t entries, uint16_t points) {
    // A head is 16 bytes: these four, two 16-bit counts, a zero 32-bit field and the float 1.0.
    // The counts are only written here; the caller must append matching points and entries, or
    // leave them out on purpose.
    std::vector<uint8_t> out = {1, 0, 0, 0};
    out.push_back(static_cast<uint8_t>(entries));
    out.push_back(static_cast<uint8_t>(entries >> 8));
    out.push_back(static_cast<uint8_t>(points));
    out.push_back(static_cast<uint8_t>(points >> 8));
    put32(out, 0);
    putF(out, 1.0f);
    return out;
}

TEST(RouteTextTest, TwoRoutesOfRaceOneStartWithTheirHeader) {
    // 16 + 3 points + an entry of two drops = 60 bytes, and 16 + 3 points = 40.
    const RouteRecord a = route(0, 0, 1.0f, 3, {entry(7, 1, {100, 200})});
    const RouteRecord b = route(1, 0, 1.0f, 3);
    // A point takes 8 bytes and an entry 12 plus 4 for each drop, so a is 16 + 24 + 20 = 60 and b
    // is 16 + 24 = 40.
    ASSERT_EQ(a.recordSize() + b.recordSize(), 100u);
    size_t size = 0;
    const std::string written = routetext::write(1, {&a, &b}, &size);
    EXPECT_EQ(size, 100u);
    // 24 digits are the 12 header bytes: count 02 in the third byte, race 01000000, and size
    // 64000000, which is 100 with its lowest byte first.
    EXPECT_EQ(written.substr(0, 24), "000002010100000064000000");
    // The rest is the zlib stream of the 100 record bytes and the pad byte.
    std::vector<uint8_t> stream;
    for (size_t i = 24; i + 1 < written.size(); i += 2) stream.push_back(uint8_t(std::stoi(written.substr(i, 2), nullptr, 16)));
    // Room for exactly 101 bytes: a longer stream would make uncompress fail, and a shorter one
    // would show in plainSize.
    std::vector<uint8_t> plain(101);
    uLongf plainSize = 101;
    ASSERT_EQ(uncompress(plain.data(), &plainSize, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
    EXPECT_EQ(plainSize, 101u);
}

TEST(RouteTextTest, RoutesRoundTrip) {
    // Covers a repeated drop time and a level of 0; route b adds an entry with no drops and 1024
    // points, the largest count accepted, as 1025 is refused below.
    const RouteRecord a = route(3, 5000, 1.5f, 40, {entry(7, 1, {100, 200, 200}), entry(251, 0, {900})});
    const RouteRecord empty;  // no points: not written
    const RouteRecord b = route(4, 0, 2.0f, 1024, {entry(9, 2, {})});
    const std::string written = routetext::write(2, {&a, &empty, &b});
    uint32_t race = 0;
    std::vector<RouteRecord> read;
    ASSERT_TRUE(routetext::read(written, race, read));
    EXPECT_EQ(race, 2u);
    ASSERT_EQ(read.size(), 2u);
    const RouteRecord* expected[] = {&a, &b};
    for (size_t i = 0; i < 2; ++i) {
        const RouteRecord& got = read[i];
        const RouteRecord& want = *expected[i];
        EXPECT_EQ(got.serial, want.serial);
        EXPECT_EQ(got.shipLevel, want.shipLevel);
        EXPECT_EQ(got.launchDelay, want.launchDelay);
        EXPECT_EQ(got.speed, want.speed);
        ASSERT_EQ(got.points.size(), want.points.size());
        for (size_t p = 0; p < got.points.size(); ++p) {
            EXPECT_EQ(got.points[p].x, want.points[p].x);
            EXPECT_EQ(got.points[p].y, want.points[p].y);
        }
        ASSERT_EQ(got.troops.size(), want.troops.size());
        for (size_t e = 0; e < got.troops.size(); ++e) {
            EXPECT_EQ(got.troops[e].type, want.troops[e].type);
            EXPECT_EQ(got.troops[e].level, want.troops[e].level);
            EXPECT_EQ(got.troops[e].dropTimes, want.troops[e].dropTimes);
            EXPECT_EQ(got.troops[e].next, 0u);
        }
    }
}

TEST(RouteTextTest, NothingWithPointsWritesTheEmptyText) {
    const RouteRecord empty;
    // Starts at a value that write must overwrite, so the zero proves that the size is set even
    // when the text is empty.
    size_t size = 77;
    EXPECT_EQ(routetext::write(1, {}, &size), "");
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(routetext::write(1, {&empty, &empty}, &size), "");
    EXPECT_EQ(size, 0u);
}

TEST(RouteTextTest, DamagedTextsAreRefusedAndChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One point and one entry of type 7, level 0, with a single drop at 100: 16 + 8 + 12 + 4 = 40
    // bytes.
    std::vector<uint8_t> one = head(1, 1);
    putF(one, 1.0f);
    putF(one, 2.0f);
    put32(one, 7);
    put32(one, 0);
    put32(one, 1);
    put32(one, 100);
    const uint32_t oneSize = static_cast<uint32_t>(one.size());
    std::vector<uint8_t> onePadded = one;
    onePadded.push_back(0);
    const std::string good = text(1, 1, oneSize, onePadded);

    std::vector<uint8_t> nanPoint = head(0, 1);
    putF(nanPoint, nan);
    putF(nanPoint, 0.0f);
    nanPoint.push_back(0);
    std::vector<uint8_t> noPoints = head(0, 0);
    noPoints.push_back(0);
    std::vector<uint8_t> manyPoints = head(0, 1025);
    // All 1025 points are really present, as zeros, plus the pad byte, so the count is the only
    // thing left to refuse.
    manyPoints.resize(manyPoints.size() + 8 * 1025 + 1);
    std::vector<uint8_t> dropsPast = head(1, 1);
    // Eight zero bytes stand for the one point that the head announces.
    dropsPast.resize(dropsPast.size() + 8);
    put32(dropsPast, 7);
    put32(dropsPast, 0);
    // At four bytes each, this many drops take 2^32 bytes, which wraps to 0 in 32-bit arithmetic;
    // a bounds check that multiplied in that width would let the entry through.
    put32(dropsPast, 0x40000000);
    dropsPast.push_back(0);

    struct Row {
        const char* what;
        std::string text;
        bool ok;
    } rows[] = {
        {"a good text", good, true},
        {"upper-case digits", [&] {
             // The reader takes hex digits of either case. The cast to unsigned char is needed
             // because toupper is undefined for negative values other than EOF.
             std::string t = good;
             for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return t;
         }(),
         true},
        {"empty", "", false},
        {"odd length", good + "0", false},
        {"a character that is no digit", "zz" + good.substr(2), false},
        {"twelve bytes", good.substr(0, 24), false},
        {"race 0", text(1, 0, oneSize, onePadded), false},
        {"race 3", text(1, 3, oneSize, onePadded), false},
        {"S over a MiB", text(1, 1, (1u << 20) + 1, onePadded), false},
        {"a stream short of S + 1", text(1, 1, oneSize + 1, onePadded), false},
        {"a stream past S + 1", text(1, 1, oneSize - 1, onePadded), false},
        {"no stream", good.substr(0, 24) + "00", false},
        {"more records than S holds", text(2, 1, oneSize, onePadded), false},
        {"a NaN point", text(1, 1, uint32_t(nanPoint.size() - 1), nanPoint), false},
        {"a route without points", text(1, 1, uint32_t(noPoints.size() - 1), noPoints), false},
        {"more points than a spline holds", text(1, 1, uint32_t(manyPoints.size() - 1), manyPoints), false},
        {"drop times past S", text(1, 1, uint32_t(dropsPast.size() - 1), dropsPast), false},
    };
    for (const Row& row : rows) {
        // Marker values that a refused text must leave alone: race 9 and one record with serial
        // 77. An accepted text replaces them, so the loop skips these checks for it.
        uint32_t race = 9;
        std::vector<RouteRecord> read(1);
        read[0].serial = 77;
        EXPECT_EQ(routetext::read(row.text, race, read), row.ok) << row.what;
        if (row.ok) continue;
        EXPECT_EQ(race, 9u) << row.what;
        ASSERT_EQ(read.size(), 1u) << row.what;
        EXPECT_EQ(read[0].serial, 77) << row.what;
    }
}

}  // namespace
