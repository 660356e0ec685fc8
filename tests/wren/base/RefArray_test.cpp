/*
 * Checks the growth, ownership and removal rules of an array of reference-counted objects. A
 * helper fills arrays so that the array holds the only reference to each item; an id in the list
 * of destroyed items then proves that the array released it.
 */
#include "wren/base/RefArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/wren/base/ItemFixture.h"

namespace wren {
namespace {

using test::Item;

std::vector<int> ids(const RefArray* array) {
    std::vector<int> out;
    for (int64_t i = 0; i < array->count; ++i) out.push_back(static_cast<Item*>(array->items[i])->id);
    return out;
}

// Fills an array with items 0..n-1 that only the array keeps alive.
RefArray* filled(int n, std::vector<int>* destroyed, int64_t capacity = 0) {
    RefArray* array = refArrayNew(capacity);
    for (int i = 0; i < n; ++i) {
        auto* item = new Item(i, destroyed);
        refArrayAppendWithResize(array, item);
        // Gives up the reference made by new; the one the array took on appending remains.
        item->release();
    }
    return array;
}

TEST(RefArray, GrowsByDoubling) {
    struct Case {
        int64_t requested;
        int appended;
        int64_t capacity;
    };
    // A requested capacity of 0 or less becomes 7, others are taken as they are, and a full array
    // doubles: 15 items need 7, 14, 28, and 11 items in an array of 10 need 20.
    const Case cases[] = {
        {0, 0, 7}, {0, 7, 7}, {0, 8, 14}, {0, 15, 28}, {-3, 1, 7}, {1, 2, 2}, {10, 11, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "requested " << c.requested << ", appended " << c.appended);
        RefArray* array = filled(c.appended, nullptr, c.requested);
        EXPECT_EQ(array->count, c.appended);
        EXPECT_EQ(array->capacity, c.capacity);
        EXPECT_EQ(ids(array).size(), static_cast<size_t>(c.appended));
        refArrayFree(array);
        // Freeing also sets the caller's pointer to null, so a repeated call gets null.
        EXPECT_EQ(array, nullptr);
    }

    RefArray* array = refArrayNew(3);
    // Capacity doubles until 10 more items fit beside the 0 present: 3, 6, 12.
    refArrayEnsureExtraCapacity(array, 10);
    EXPECT_EQ(array->capacity, 12);
    refArrayDoubleCapacity(array);
    EXPECT_EQ(array->capacity, 24);
    refArrayEnsureExtraCapacity(array, 24);
    EXPECT_EQ(array->capacity, 24);
    refArrayFree(array);
    refArrayFree(array);  // nothing for null
}

TEST(RefArray, AppendWithoutRoomStillGrows) {
    RefArray* array = refArrayNew(1);
    // These items live on the stack, so the array has to drop its references before they go out of
    // scope.
    Item a(1), b(2);
    refArrayAppend(array, &a);
    refArrayAppend(array, &b);
    EXPECT_EQ(array->count, 2);
    EXPECT_GE(array->capacity, 2);
    EXPECT_EQ(b.getReferenceCount(), 2u);
    refArrayRemoveAll(array);
    EXPECT_EQ(a.getReferenceCount(), 1u);
    EXPECT_EQ(b.getReferenceCount(), 1u);
    refArrayFree(array);
}

TEST(RefArray, RemoveAtMovesTheTailDown) {
    struct Case {
        const char* name;
        int64_t index;
        bool release;
        std::vector<int> left;
        std::vector<int> destroyed;
    };
    const Case cases[] = {
        {"first", 0, true, {1, 2, 3, 4}, {0}},
        {"middle", 2, true, {0, 1, 3, 4}, {2}},
        {"last moves nothing", 4, true, {0, 1, 2, 3}, {4}},
        {"out of range", 5, true, {0, 1, 2, 3, 4}, {}},
        {"negative", -1, true, {0, 1, 2, 3, 4}, {}},
        {"kept when not released", 1, false, {0, 2, 3, 4}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> destroyed;
        RefArray* array = filled(5, &destroyed);
        // Without release the array's reference passes to the caller. The pointer is fetched
        // before the removal, since the array no longer has it afterwards, and the test must
        // release it.
        Ref* kept = c.release ? nullptr : array->items[c.index];
        refArrayRemoveAt(array, c.index, c.release);
        EXPECT_EQ(ids(array), c.left);
        // Compared before the array is freed, which would add the remaining ids.
        EXPECT_EQ(destroyed, c.destroyed);
        if (kept) {
            EXPECT_EQ(kept->getReferenceCount(), 1u);
            kept->release();
        }
        refArrayFree(array);
    }
}

TEST(RefArray, SearchAndRemoveAll) {
    std::vector<int> destroyed;
    RefArray* array = filled(4, &destroyed);
    Ref* second = array->items[1];
    Item stranger(9);
    EXPECT_EQ(refArrayIndexOf(array, second), 1);
    EXPECT_EQ(refArrayIndexOf(array, &stranger), -1);
    EXPECT_TRUE(refArrayContains(array, second));
    EXPECT_FALSE(refArrayContains(array, &stranger));

    refArrayRemoveAll(array);
    EXPECT_EQ(array->count, 0);
    // Emptying the array keeps its storage.
    EXPECT_EQ(array->capacity, 7);
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1, 0})) << "released from the last to the first";

    refArrayFree(array);
    destroyed.clear();
    array = filled(3, &destroyed);
    refArrayFree(array);
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 0}));
}

}  // namespace
}  // namespace wren
