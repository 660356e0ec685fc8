/*
 * Checks who owns the bytes in a buffer object: copy() and copy construction or assignment
 * allocate their own, while fastSet() and moves take over an existing pointer. Emptiness goes by
 * the size, so a held pointer with size 0 still counts as null.
 */
#include "wren/base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace wren {
namespace {

const unsigned char kBytes[] = {1, 2, 3, 4, 5};

TEST(DataTest, CopyAndEmptiness)
{
    Data d;
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(d.getBytes(), nullptr);
    EXPECT_EQ(d.getSize(), 0);
    EXPECT_TRUE(Data::Null.isNull());

    d.copy(kBytes, sizeof(kBytes));
    ASSERT_FALSE(d.isNull());
    EXPECT_NE(d.getBytes(), kBytes);
    EXPECT_EQ(d.getSize(), 5);
    EXPECT_EQ(std::memcmp(d.getBytes(), kBytes, 5), 0);

    // Copying nothing leaves the object empty (and frees what it held).
    d.copy(kBytes, 0);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(d.getBytes(), nullptr);
}

TEST(DataTest, BytesWithoutSizeCountAsNull)
{
    Data d;
    // The test never frees this block: fastSet hands it to d, which is why it comes from malloc.
    d.fastSet(static_cast<unsigned char*>(std::malloc(4)), 0);
    EXPECT_NE(d.getBytes(), nullptr);
    EXPECT_TRUE(d.isNull());
}

TEST(DataTest, FastSetAdoptsTheBuffer)
{
    auto* buffer = static_cast<unsigned char*>(std::malloc(3));
    std::memcpy(buffer, kBytes, 3);
    Data d;
    d.fastSet(buffer, 3);
    EXPECT_EQ(d.getBytes(), buffer);
    EXPECT_EQ(d.getSize(), 3);
}

TEST(DataTest, CopiesAreDeepAndMovesTransfer)
{
    Data original;
    original.copy(kBytes, sizeof(kBytes));

    Data copy(original);
    EXPECT_NE(copy.getBytes(), original.getBytes());
    EXPECT_EQ(std::memcmp(copy.getBytes(), kBytes, 5), 0);

    Data assigned;
    // Gives the target 2 bytes first, so the assignment has to replace an existing buffer and
    // size.
    assigned.copy(kBytes, 2);
    assigned = original;
    EXPECT_EQ(assigned.getSize(), 5);
    EXPECT_NE(assigned.getBytes(), original.getBytes());
    // Self-assignment must not free the bytes before copying them.
    assigned = assigned;
    EXPECT_EQ(assigned.getSize(), 5);

    // Read before the move, since afterwards the source holds null.
    unsigned char* bytes = original.getBytes();
    Data moved(std::move(original));
    EXPECT_EQ(moved.getBytes(), bytes);
    EXPECT_TRUE(original.isNull());
    EXPECT_EQ(original.getBytes(), nullptr);

    Data target;
    target.copy(kBytes, 1);
    target = std::move(moved);
    EXPECT_EQ(target.getBytes(), bytes);
    EXPECT_EQ(target.getSize(), 5);
    EXPECT_TRUE(moved.isNull());
}

} // namespace
} // namespace wren
