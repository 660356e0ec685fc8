/*
 * Checks that Vector holds exactly one reference for each slot that contains an object, whatever
 * edits, copies or moves are made. A table runs each edit on a fresh vector of three items and
 * compares both the resulting order and the reference counts. Further tests cover copy and move,
 * reads that must not retain, and the moment at which elements die. The test keeps its own
 * reference to the items it counts, so they outlive the vectors and their counts can still be read
 * afterwards.
 */
#include "wren/base/Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/wren/base/ItemFixture.h"

namespace wren {
namespace {

using test::Item;

// Three items owned by the test (count 1 each) so that every count seen
// above 1 belongs to the vector under test.
struct Items {
    // A new Item starts with a count of 1, which this struct owns and gives back in its
    // destructor. Pass Items by reference: a copy would hold the same raw pointers and release
    // them a second time.
    Items() {
        for (int i = 0; i < 3; ++i) items.push_back(new Item(i));
    }
    ~Items() {
        for (Item* item : items) item->release();
    }
    // The counts are listed by item id, not by position in the vector under test.
    std::vector<uint32_t> counts() const {
        std::vector<uint32_t> out;
        for (Item* item : items) out.push_back(item->getReferenceCount());
        return out;
    }
    Item* operator[](int i) const { return items[static_cast<size_t>(i)]; }
    std::vector<Item*> items;
};

std::vector<int> ids(const Vector<Item*>& v) {
    std::vector<int> out;
    for (Item* item : v) out.push_back(item->id);
    return out;
}

TEST(Vector, ReferenceCountsFollowMembership) {
    using Counts = std::vector<uint32_t>;
    // The expected count of an item is 1 for the test plus the number of slots that hold it. After
    // "insert at front" the order is 2, 0, 1, 2, so item 2 fills two slots and has count 3. The
    // edits are plain function pointers, so their lambdas cannot capture anything and get the
    // items as an argument.
    struct Case {
        const char* name;
        void (*edit)(Vector<Item*>&, const Items&);
        std::vector<int> order;
        Counts counts;
    };
    // Every case starts from [0, 1, 2], all pushed back once.
    const Case cases[] = {
        {"nothing", [](Vector<Item*>&, const Items&) {}, {0, 1, 2}, {2, 2, 2}},
        {"push the same twice", [](Vector<Item*>& v, const Items& it) { v.pushBack(it[0]); },
         {0, 1, 2, 0}, {3, 2, 2}},
        {"insert at front", [](Vector<Item*>& v, const Items& it) { v.insert(0, it[2]); },
         {2, 0, 1, 2}, {2, 2, 3}},
        {"insert past the end is refused",
         [](Vector<Item*>& v, const Items& it) { v.insert(4, it[2]); }, {0, 1, 2}, {2, 2, 2}},
        {"erase by index", [](Vector<Item*>& v, const Items&) { v.erase(1); }, {0, 2}, {2, 1, 2}},
        {"erase out of range", [](Vector<Item*>& v, const Items&) { v.erase(3); }, {0, 1, 2},
         {2, 2, 2}},
        {"erase by iterator", [](Vector<Item*>& v, const Items&) { v.erase(v.begin()); }, {1, 2},
         {1, 2, 2}},
        {"erase a range",
         [](Vector<Item*>& v, const Items&) { v.erase(v.begin() + 1, v.end()); }, {0}, {2, 1, 1}},
        {"erase object", [](Vector<Item*>& v, const Items& it) { v.eraseObject(it[2]); }, {0, 1},
         {2, 2, 1}},
        {"erase every copy of an object",
         [](Vector<Item*>& v, const Items& it) {
             // The vector becomes 0, 1, 2, 1, 1 and item 1 has count 4. Removing all its copies
             // must release three references, not one, to get back to 1.
             v.pushBack(it[1]);
             v.pushBack(it[1]);
             v.eraseObject(it[1], true);
         },
         {0, 2}, {2, 1, 2}},
        {"erase only the first copy",
         [](Vector<Item*>& v, const Items& it) {
             // The vector is 0, 1, 2, 1 before the erase. Removing the first copy leaves 0, 2, 1,
             // so the result also shows which of the two was taken.
             v.pushBack(it[1]);
             v.eraseObject(it[1]);
         },
         {0, 2, 1}, {2, 2, 2}},
        {"replace", [](Vector<Item*>& v, const Items& it) { v.replace(0, it[2]); }, {2, 1, 2},
         {1, 2, 3}},
        {"replace with itself", [](Vector<Item*>& v, const Items& it) { v.replace(1, it[1]); },
         {0, 1, 2}, {2, 2, 2}},
        {"pop back", [](Vector<Item*>& v, const Items&) { v.popBack(); }, {0, 1}, {2, 2, 1}},
        {"clear", [](Vector<Item*>& v, const Items&) { v.clear(); }, {}, {1, 1, 1}},
        {"append itself", [](Vector<Item*>& v, const Items&) { v.pushBack(v); },
         {0, 1, 2, 0, 1, 2}, {3, 3, 3}},
        {"null is never stored",
         [](Vector<Item*>& v, const Items&) {
             // A null is ignored by all three calls. In particular, replacing slot 0 with null
             // keeps item 0 there and does not release it.
             v.pushBack(nullptr);
             v.insert(0, nullptr);
             v.replace(0, nullptr);
         },
         {0, 1, 2}, {2, 2, 2}},
        {"reorder without touching counts",
         [](Vector<Item*>& v, const Items&) {
             // The order goes from 2, 1, 0 after the reverse to 1, 2, 0 after the swap, and the
             // descending sort restores 2, 1, 0. The iterators expose raw pointers, so std::sort
             // moves them about without any retain or release.
             v.reverse();
             v.swap(0, 1);
             std::sort(v.begin(), v.end(), [](Item* a, Item* b) { return a->id > b->id; });
         },
         {2, 1, 0}, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Items items;
        {
            // The vector sits in an inner scope so that it is destroyed before the last count
            // check, while the items are still alive.
            Vector<Item*> v;
            for (Item* item : items.items) v.pushBack(item);
            c.edit(v, items);
            EXPECT_EQ(ids(v), c.order);
            EXPECT_EQ(items.counts(), c.counts);
        }
        EXPECT_EQ(items.counts(), (Counts{1, 1, 1})) << "destructor releases every element";
    }
}

TEST(Vector, CopyAndMove) {
    Items items;
    Vector<Item*> a;
    a.pushBack(items[0]);
    a.pushBack(items[1]);
    {
        Vector<Item*> copy(a);
        // Items 0 and 1 are now held by the test, by a and by the copy, which makes 3.
        EXPECT_EQ(items.counts(), (std::vector<uint32_t>{3, 3, 1}));
        Vector<Item*> assigned;
        assigned.pushBack(items[2]);
        assigned = a;  // drops the old element, retains the new ones
        EXPECT_EQ(items.counts(), (std::vector<uint32_t>{4, 4, 1}));
        // Self-assignment must not release the elements before retaining them, nor retain them
        // twice, so the counts stay at 4.
        assigned = assigned;
        EXPECT_EQ(items.counts(), (std::vector<uint32_t>{4, 4, 1}));
        EXPECT_TRUE(assigned.equals(a));
    }
    EXPECT_EQ(items.counts(), (std::vector<uint32_t>{2, 2, 1}));

    // A move hands the references over without retaining or releasing, so the counts stay the same
    // while a becomes empty.
    Vector<Item*> moved(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(items.counts(), (std::vector<uint32_t>{2, 2, 1}));
    Vector<Item*> target;
    target.pushBack(items[2]);
    // The target held item 2 and must release it, which takes that count from 2 back to 1.
    target = std::move(moved);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(ids(target), (std::vector<int>{0, 1}));
    EXPECT_EQ(items.counts(), (std::vector<uint32_t>{2, 2, 1}));
}

TEST(Vector, ReadingLeavesCountsAlone) {
    Items items;
    // The argument reserves capacity only. The size is still 2 after two items are pushed.
    Vector<Item*> v(8);
    EXPECT_GE(v.capacity(), 8);
    v.pushBack(items[0]);
    v.pushBack(items[1]);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v.at(1), items[1]);
    // An index outside the range, negative ones included, gives null instead of failing.
    EXPECT_EQ(v.at(2), nullptr);
    EXPECT_EQ(v.at(-1), nullptr);
    EXPECT_EQ(v.front(), items[0]);
    EXPECT_EQ(v.back(), items[1]);
    EXPECT_EQ(v.getIndex(items[1]), 1);
    EXPECT_EQ(v.getIndex(items[2]), -1);
    EXPECT_TRUE(v.contains(items[0]));
    EXPECT_FALSE(v.contains(items[2]));
    EXPECT_EQ(items.counts(), (std::vector<uint32_t>{2, 2, 1}));

    Vector<Item*> empty;
    EXPECT_EQ(empty.front(), nullptr);
    EXPECT_EQ(empty.back(), nullptr);
    // Popping from an empty vector must do nothing.
    empty.popBack();
}

// An element whose destructor looks at the vector that held it.
struct Watcher : Ref {
    explicit Watcher(Vector<Watcher*>* owner, std::vector<ssize_t>* seen) : owner(owner), seen(seen) {}
    // Reads the size of the owner while the element is being destroyed, so the vector must still
    // exist at that point.
    ~Watcher() override { seen->push_back(owner->size()); }
    Vector<Watcher*>* owner;
    std::vector<ssize_t>* seen;
};

TEST(Vector, ClearReleasesLastReferences) {
    // Declared before the vector so that it outlives it, since the watchers write to it as they
    // die.
    std::vector<ssize_t> seen;
    Vector<Watcher*> v;
    for (int i = 0; i < 3; ++i) {
        auto* w = new Watcher(&v, &seen);
        v.pushBack(w);
        w->release();  // the vector holds the only reference now
    }
    v.clear();
    EXPECT_EQ(seen, (std::vector<ssize_t>{0, 0, 0})) << "elements die after the vector is emptied";
    EXPECT_TRUE(v.empty());

    std::vector<int> destroyed;
    {
        Vector<Item*> owner;
        for (int i = 0; i < 3; ++i) {
            auto* item = new Item(i, &destroyed);
            owner.pushBack(item);
            item->release();
        }
        // The vector holds the last reference, so erasing the slot destroys item 1 at once.
        owner.erase(1);
        EXPECT_EQ(destroyed, std::vector<int>{1});
    }
    // The destructor of the vector releases the remaining items from front to back, hence 0 before
    // 2.
    EXPECT_EQ(destroyed, (std::vector<int>{1, 0, 2}));
}

}  // namespace
}  // namespace wren
