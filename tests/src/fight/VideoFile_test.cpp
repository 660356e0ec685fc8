/*
 * Checks the binary form of a recorded battle: BattleVideoFile::write turns VideoTables into bytes
 * and read fills tables from bytes. A file is a fixed header followed by chunks, each a type word,
 * a size word and its contents. The tests compare words at known offsets, send tables through both
 * directions, and feed the reader cut, altered or hand-built files. Bytes builds such files, and
 * wordAt and eventsOffset find a place in the written ones. A refused file must leave the caller's
 * tables untouched.
 */
#include "src/fight/BattleVideoFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Little-endian words for hand-made files.
struct Bytes {
    std::string bytes;
    Bytes& u8(uint8_t v) {
        bytes.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& u32(uint32_t v) {
        // The lowest byte goes first whatever the byte order of the machine: 0x01020304 becomes 04
        // 03 02 01.
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& f32(float v) {
        uint32_t bits = 0;
        // Copies the bit pattern, as a cast would convert the value and reading the float through
        // an integer pointer is undefined.
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes& text(const std::string& t) {
        bytes += t;
        return *this;
    }
    // The length is passed along, so the header is taken by its byte count and not up to a
    // terminating zero.
    Bytes& header() { return text(std::string(BattleVideoFile::kHeader, BattleVideoFile::kHeaderBytes)); }
};

bool readBytes(const std::string& bytes, VideoTables& tables, std::string& extra, bool& hasExtra) {
    return BattleVideoFile::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), tables, extra,
                                 hasExtra);
}

bool readBytes(const std::string& bytes, VideoTables& tables) {
    std::string extra;
    bool hasExtra = false;
    return readBytes(bytes, tables, extra, hasExtra);
}

uint32_t wordAt(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    // The inner cast to uint8_t comes first because char may be signed: 0x80 would widen to
    // 0xffffff80 and spoil the higher bytes. The caller must make sure that four bytes follow, as
    // the index is not checked.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

// The recording of a small battle: two drops (one the replay skips), taps, moat spells,
// events with several at one time, routes and map texts.
VideoTables sampleTables() {
    VideoTables t;
    t.routeText = "0000020101000000";
    t.mapJson = "{\"base\":1}";
    VideoSoliderData troop;
    troop.tag = 11;
    troop.race = 1;
    // As an int32_t this key is negative, so it sorts before 120 and the round trip finds this
    // drop at begin().
    troop.key = static_cast<int32_t>(0x80000000u);
    troop.type = 0xdeadbeef;
    troop.level = 3;
    troop.skip = 0;
    troop.x = 1.5f;
    troop.y = -2.25f;
    t.drops.emplace(troop.key, troop);
    // Keeps the skip value of a fresh record, which is 1.
    VideoSoliderData skipped;
    skipped.key = 120;
    t.drops.emplace(120, skipped);
    t.controlFires.emplace(180, kestrel::Vector2F(0.5f, 0.75f));
    t.controlFires.emplace(180, kestrel::Vector2F(1.5f, 1.75f));
    // 3 goes in before 1 on purpose: a writer or reader that sorted equal times by value would
    // turn them round and be noticed.
    t.moatSpells.emplace(240, 3);
    t.moatSpells.emplace(240, 1);
    t.events.emplace(120, 4);
    t.events.emplace(180, 2);
    t.events.emplace(180, 2);
    t.events.emplace(240, 3);
    t.events.emplace(240, 3);
    t.fightTimes = {3000};
    return t;
}

// Where chunk 4 starts in a file written from `t`.
size_t eventsOffset(const VideoTables& t) {
    // Each 8 is a chunk's type and size. The map text takes one byte more than its length, the
    // route text does not. Drops and events play no part, so the result holds for tables that
    // differ in those.
    return BattleVideoFile::kHeaderBytes + 8 + t.routeText.size() + 8 + t.mapJson.size() + 1;
}

TEST(BattleVideoFileTest, WrittenChunksAreTheFormats) {
    struct Row {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> events;
        std::vector<uint32_t> chunk4;
    } rows[] = {
        {"no events give {4, 0} and no groups", {}, {4, 0}},
        {"three events at 120 and one at 180 give two groups in order",
         {{120, 1}, {120, 2}, {120, 4}, {180, 3}},
         {4, 4, 3, 120, 1, 120, 2, 120, 4, 1, 180, 3}},
    };
    for (const Row& row : rows) {
        VideoTables t;
        for (const auto& [time, type] : row.events) t.events.emplace(time, type);
        const std::string bytes = BattleVideoFile::write(t, nullptr);
        const size_t at = eventsOffset(t);
        // Stops the test here if the file is too short, since wordAt below does not check its
        // offset.
        ASSERT_GE(bytes.size(), at + 4 * row.chunk4.size()) << row.what;
        for (size_t i = 0; i < row.chunk4.size(); ++i) {
            EXPECT_EQ(wordAt(bytes, at + 4 * i), row.chunk4[i]) << row.what << ", word " << i;
        }
        VideoTables back;
        ASSERT_TRUE(readBytes(bytes, back)) << row.what;
        std::vector<std::pair<int32_t, int32_t>> read(back.events.begin(), back.events.end());
        EXPECT_EQ(read, row.events) << row.what;
    }
}

TEST(BattleVideoFileTest, ARecordingRoundTripsRecordForRecord) {
    const VideoTables t = sampleTables();
    const std::string extra = "{\"star\":2}";
    const std::string bytes = BattleVideoFile::write(t, &extra);
    VideoTables back;
    // Emptied so that the equal fight times below can come from the file alone.
    back.fightTimes.clear();
    std::string readExtra;
    bool hasExtra = false;
    ASSERT_TRUE(readBytes(bytes, back, readExtra, hasExtra));
    EXPECT_TRUE(hasExtra);
    EXPECT_EQ(readExtra, extra);
    EXPECT_EQ(back.routeText, t.routeText);
    EXPECT_EQ(back.mapJson, t.mapJson);
    EXPECT_EQ(back.fightTimes, t.fightTimes);
    ASSERT_EQ(back.drops.size(), 2u);
    const VideoSoliderData& troop = back.drops.begin()->second;
    EXPECT_EQ(troop.key, static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(troop.type, 0xdeadbeefu);
    EXPECT_EQ(troop.tag, 11);
    EXPECT_EQ(troop.level, 3);
    EXPECT_EQ(troop.skip, 0);
    // Compared exactly: the file holds the float's bits, so nothing may be rounded on the way.
    EXPECT_EQ(troop.x, 1.5f);
    EXPECT_EQ(troop.y, -2.25f);
    EXPECT_EQ(back.drops.find(120)->second.skip, 1) << "a skipped drop stays skipped";
    // Two taps and a moat end and start in one tick are all kept, in order.
    ASSERT_EQ(back.controlFires.count(180), 2u);
    EXPECT_EQ(back.controlFires.find(180)->second.x, 0.5f);
    EXPECT_EQ(std::next(back.controlFires.find(180))->second.x, 1.5f);
    const std::vector<std::pair<int32_t, int32_t>> moats(back.moatSpells.begin(), back.moatSpells.end());
    EXPECT_THAT(moats, ElementsAre(Pair(240, 3), Pair(240, 1)));
    // Catches what the field checks above do not name, such as a changed order of equal times.
    EXPECT_EQ(BattleVideoFile::write(back, &readExtra), bytes) << "written again, the same bytes";
}

TEST(BattleVideoFileTest, ASkippedDropIsTwentyNineBytes) {
    VideoTables t;
    VideoSoliderData drop;  // the fresh record: skip 1
    drop.key = 60;
    t.drops.emplace(60, drop);
    // The same tables are written with and without the drop. Chunk 1 is there in both, so the
    // difference is the record alone: race, key, type and level of 4 bytes each, skip of 1, then
    // tag, x and y of 4 each, which makes 29.
    const std::string with = BattleVideoFile::write(t, nullptr);
    t.drops.clear();
    const std::string without = BattleVideoFile::write(t, nullptr);
    ASSERT_EQ(with.size(), without.size() + 29);
    // The tables are empty by now, but the offset still fits the file with the drop, as the drop
    // stands behind chunk 4 and added no event to it.
    const size_t at = eventsOffset(t) + 8 + 8;  // chunk 4 {4, 0}, then chunk 1's type and size
    EXPECT_EQ(wordAt(with, at - 8), 1u);
    EXPECT_EQ(wordAt(with, at - 4), 1u);
    EXPECT_EQ(wordAt(with, at + 4), 60u) << "race, then the key";
    EXPECT_EQ(static_cast<uint8_t>(with[at + 16]), 1) << "the skip byte between level and tag";
}

TEST(BattleVideoFileTest, WithoutExtraDataTheFileEndsAfterTheFightTimes) {
    VideoTables t = sampleTables();
    const std::string bytes = BattleVideoFile::write(t, nullptr);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(wordAt(bytes, bytes.size() - 12), 7u);
    EXPECT_EQ(wordAt(bytes, bytes.size() - 8), 1u);
    EXPECT_EQ(wordAt(bytes, bytes.size() - 4), 3000u);
}

TEST(BattleVideoFileTest, AnyChangedHeaderByteIsRefusedBeforeAChunk) {
    const std::string bytes = BattleVideoFile::write(sampleTables(), nullptr);
    for (size_t i = 0; i < BattleVideoFile::kHeaderBytes; ++i) {
        std::string changed = bytes;
        // Flipping one bit always gives a different byte, and for a letter it swaps upper and
        // lower case, so the header is compared with its case.
        changed[i] = static_cast<char>(changed[i] ^ 0x20);
        VideoTables t;
        EXPECT_FALSE(readBytes(changed, t)) << "byte " << i;
        EXPECT_TRUE(t.drops.empty() && t.events.empty()) << "byte " << i;
    }
}

// Every cut of a file is refused but the one right after chunk 7, which reads as a
// file without extra data; a refused file leaves the tables as they were.
TEST(BattleVideoFileTest, CutFilesAreRefusedWhole) {
    const std::string extra = "x";
    const std::string bytes = BattleVideoFile::write(sampleTables(), &extra);
    // The extra chunk is type and size, the text and one closing byte: 8 + 1 + 1 = 10 bytes off
    // the end.
    const size_t afterTimes = bytes.size() - (8 + extra.size() + 1);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        VideoTables t;
        // The tables and outputs start with values of their own, so that anything written before a
        // refusal would show.
        t.mapJson = "before";
        t.events.emplace(5, 1);
        std::string readExtra = "kept";
        // Starts as true, so the false expected after chunk 7 has to be set by the reader.
        bool hasExtra = true;
        const bool ok = readBytes(bytes.substr(0, cut), t, readExtra, hasExtra);
        if (cut == afterTimes) {
            EXPECT_TRUE(ok) << "cut right after chunk 7";
            EXPECT_FALSE(hasExtra);
            continue;
        }
        EXPECT_FALSE(ok) << "cut at " << cut;
        EXPECT_EQ(t.mapJson, "before") << "cut at " << cut;
        EXPECT_EQ(t.events.size(), 1u) << "cut at " << cut;
        EXPECT_EQ(readExtra, "kept") << "cut at " << cut;
    }
}

TEST(BattleVideoFileTest, DamagedChunksAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A valid chunk 7 is added to most damaged bodies, so that they fail through their own damage
    // and not for want of fight times.
    const std::string times = Bytes().u32(7).u32(1).u32(60).bytes;
    // Several sizes are picked to overflow a 32-bit product: 0x40000000 fight times of 4 bytes, or
    // 0x20000000 events of 8, come to exactly 2^32 bytes, which would wrap to 0 and seem to fit. A
    // check against the bytes left has to avoid that multiplication or do it in a wider type.
    struct Row {
        const char* what;
        std::string body;
        bool ok;
    } rows[] = {
        {"only the fight times", times, true},
        {"no fight times", Bytes().u32(4).u32(0).bytes, false},
        {"fight times without values", Bytes().u32(7).u32(0).bytes, false},
        {"more fight times than bytes", Bytes().u32(7).u32(0x40000000).u32(60).bytes, false},
        {"an unknown chunk", times + Bytes().u32(9).u32(0).bytes, false},
        {"a route text over a MiB", Bytes().u32(5).u32((1u << 20) + 1).bytes + std::string((1u << 20) + 1, 'a') + times,
         false},
        {"a route text larger than the file", Bytes().u32(5).u32(100).text("ab").bytes + times, false},
        {"a map text larger than the file", Bytes().u32(6).u32(0xffffffffu).bytes + times, false},
        {"drops larger than the file", Bytes().u32(1).u32(0x10000000).bytes + times, false},
        {"taps larger than the file", Bytes().u32(2).u32(0xffffffffu).bytes + times, false},
        {"moat records larger than the file", Bytes().u32(3).u32(2).u32(60).u32(1).bytes + times, false},
        {"events larger than the file", Bytes().u32(4).u32(0x20000000).u32(1).u32(60).u32(1).bytes + times, false},
        {"an event group of 0", Bytes().u32(4).u32(1).u32(0).u32(1).u32(60).u32(1).bytes + times, false},
        {"groups summing past the count",
         Bytes().u32(4).u32(1).u32(2).u32(60).u32(1).u32(60).u32(1).bytes + times, false},
        {"groups summing short of the count",
         Bytes().u32(4).u32(2).u32(1).u32(60).u32(1).bytes + times, false},
        {"a tap at a NaN point", Bytes().u32(2).u32(1).u32(60).f32(nan).f32(0).bytes + times, false},
        {"a drop at an infinite point",
         Bytes().u32(1).u32(1).u32(1).u32(0).u32(5).u32(0).u8(0).u32(11).f32(0).f32(inf).bytes + times, false},
        {"two groups that sum to the count",
         Bytes().u32(4).u32(3).u32(2).u32(60).u32(1).u32(60).u32(2).u32(1).u32(120).u32(3).bytes + times, true},
    };
    for (const Row& row : rows) {
        VideoTables t;
        EXPECT_EQ(readBytes(Bytes().header().text(row.body).bytes, t), row.ok) << row.what;
        if (!row.ok) {
            EXPECT_TRUE(t.events.empty() && t.drops.empty()) << row.what;
        }
    }
}

}  // namespace
