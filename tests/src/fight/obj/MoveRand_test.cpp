#include "src/fight/obj/MoveRand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Kestrel/src/common/MD5.h"

namespace {

class MoveRandTest : public ::testing::Test {
protected:
    void SetUp() override { MoveRand::getSingleton() = 0; }
    void TearDown() override { MoveRand::getSingleton() = 0; }
};

TEST_F(MoveRandTest, TheFixedTable) {
    const int32_t opening[] = {26, 11272, 3867, 16175, 11701, 9598, 7006, 17920, 16457, 14933};
    for (int32_t expected : opening) EXPECT_EQ(MoveRand::next(), expected);

    const int32_t* table = MoveRand::table();
    for (int32_t i = 0; i < MoveRand::kSize; ++i) {
        ASSERT_GE(table[i], 1) << i;
        ASSERT_LE(table[i], 19999) << i;
    }
    // Battles are replayed by running them again, on every player's device: the
    // table must never change. Its little-endian bytes:
    std::string bytes;
    for (int32_t i = 0; i < MoveRand::kSize; ++i) {
        const uint32_t v = static_cast<uint32_t>(table[i]);
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    }
    EXPECT_EQ(kestrel::MD5(bytes).toString(), "2eb6aa99587786212b0fde95d5fed5e2");
}

TEST_F(MoveRandTest, TheCursorWrapsAndResets) {
    for (int32_t i = 0; i < MoveRand::kSize; ++i) MoveRand::next();
    EXPECT_EQ(MoveRand::getSingleton(), 0);
    EXPECT_EQ(MoveRand::next(), 26);  // the 20,001st draw is the first entry again
    EXPECT_EQ(MoveRand::next(), 11272);

    MoveRand::getSingleton() = 0;  // as a battle's launch does
    EXPECT_EQ(MoveRand::next(), 26);

    // A cursor set out of range starts over instead of reading past the table.
    for (int32_t bad : {-1, MoveRand::kSize, INT32_MAX}) {
        MoveRand::getSingleton() = bad;
        EXPECT_EQ(MoveRand::next(), 26);
        EXPECT_EQ(MoveRand::getSingleton(), 1);
    }
}

}  // namespace
