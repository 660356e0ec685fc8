/*
 * Checks reference counting through the autorelease pool, then the length limits of two text
 * functions. Tracked objects write their id to a list when destroyed, which shows when and in what
 * order they end. Since autorelease() only puts a release off, the tests clear the pool by hand to
 * carry it out.
 */
#include "wren/base/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wren {
namespace {

struct Tracked : Ref {
    explicit Tracked(std::vector<int>* log, int id) : log_(log), id_(id) {}
    ~Tracked() override { log_->push_back(id_); }
    std::vector<int>* log_;
    int id_;
};

TEST(Ref, AutoreleaseKeepsObjectUntilPoolClear) {
    std::vector<int> destroyed;
    auto* pool = PoolManager::getInstance()->getCurrentPool();
    auto* a = new Tracked(&destroyed, 1);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->autorelease();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    auto* b = new Tracked(&destroyed, 2);
    b->autorelease();
    // Raises the count to 2, of which the clear takes one.
    b->retain();
    pool->clear();
    EXPECT_EQ(destroyed, std::vector<int>{1});  // b survives its extra retain
    EXPECT_EQ(b->getReferenceCount(), 1u);
    b->release();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST(Ref, ReleasedInAutoreleaseOrderAndOncePerCall) {
    std::vector<int> destroyed;
    auto* pool = PoolManager::getInstance()->getCurrentPool();
    auto* twice = new Tracked(&destroyed, 7);
    // Two references stand against two pool entries. The clear releases 7 (one left), then 8,
    // which is destroyed, then 7 again, which ends it; hence 8 before 7.
    twice->retain();
    twice->autorelease();
    auto* other = new Tracked(&destroyed, 8);
    other->autorelease();
    twice->autorelease();  // entered twice: released twice at the clear
    pool->clear();
    EXPECT_EQ(destroyed, (std::vector<int>{8, 7}));
    EXPECT_EQ(pool->size(), 0u);
}

struct AutoreleasesInDestructor : Ref {
    explicit AutoreleasesInDestructor(Ref* child) : child_(child) {}
    ~AutoreleasesInDestructor() override { child_->autorelease(); }
    Ref* child_;
};

// The child enters the pool while the pool is being cleared, so the clear has to cope with an
// entry added under way.
TEST(Ref, DestructorMayAutoreleaseDuringClear) {
    auto* pool = PoolManager::getInstance()->getCurrentPool();
    std::vector<int> destroyed;
    auto* child = new Tracked(&destroyed, 3);
    (new AutoreleasesInDestructor(child))->autorelease();
    pool->clear();
    EXPECT_TRUE(destroyed.empty());  // the child waits for the next clear
    pool->clear();
    EXPECT_EQ(destroyed, std::vector<int>{3});
}

TEST(Ref, FormatStringTruncatesAtItsBuffer) {
    std::string big(150000, 'x');
    std::string out = formatString("%s", big.c_str());
    // The rest of the 150000 characters is cut off without an error.
    EXPECT_EQ(out.size(), 102399u);
    EXPECT_EQ(formatString("<LabelAtlas | Tag = %d, Label = '%s'>", 3, "ab"),
              "<LabelAtlas | Tag = 3, Label = 'ab'>");
}

TEST(Ref, LogTruncatesLongTextAndEndsTheLine) {
    std::string big(20000, 'y');
    testing::internal::CaptureStdout();
    log("%s", big.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    // The prefix, 16380 of the 20000 characters and the newline: 6 + 16380 + 1 = 16387.
    ASSERT_EQ(out.size(), std::string("wren: ").size() + 16380 + 1);
    EXPECT_EQ(out.substr(0, 6), "wren: ");
    EXPECT_EQ(out.back(), '\n');
}

}  // namespace
}  // namespace wren
