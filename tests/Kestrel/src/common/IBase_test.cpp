#include "Kestrel/src/common/IBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrel {
namespace {

struct Tracked : IBase {
    explicit Tracked(std::vector<int>* log, int id = 0) : log_(log), id_(id) {}
    ~Tracked() override { log_->push_back(id_); }
    std::vector<int>* log_;
    int id_;
};

// Two interfaces over one virtual base share a single count.
struct InterfaceA : virtual IBase {};
struct InterfaceB : virtual IBase {};
struct Both : InterfaceA, InterfaceB {
    explicit Both(bool* deleted) : deleted_(deleted) {}
    ~Both() override { *deleted_ = true; }
    bool* deleted_;
};

TEST(RefPtr, FreshObjectIsOwnedByNobodyAndDiesWithItsLastOwner) {
    std::vector<int> destroyed;
    auto* object = new Tracked(&destroyed);
    EXPECT_EQ(object->getRefCount(), 0);
    {
        ref_ptr<Tracked> first(object);
        EXPECT_EQ(object->getRefCount(), 1);
        {
            ref_ptr<Tracked> second(first);
            EXPECT_EQ(object->getRefCount(), 2);
        }
        // Dropping one of two owners leaves it alive with count 1.
        EXPECT_EQ(object->getRefCount(), 1);
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_EQ(destroyed.size(), 1u);
}

TEST(RefPtr, SelfAssignmentAndSameObjectLeaveTheCountAlone) {
    std::vector<int> destroyed;
    ref_ptr<Tracked> a(new Tracked(&destroyed));
    ref_ptr<Tracked> b(a);
    ref_ptr<Tracked>& alias = a;
    a = alias;
    a.assign(alias);
    EXPECT_EQ(a->getRefCount(), 2);
    a = b;
    a.assign(b.get());
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_TRUE(destroyed.empty());
}

TEST(RefPtr, AssigningNullReleasesAndDeletesTheLastReference) {
    std::vector<int> destroyed;
    ref_ptr<Tracked> a(new Tracked(&destroyed, 1));
    a = nullptr;
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(a);
    EXPECT_EQ(destroyed, std::vector<int>{1});

    ref_ptr<Tracked> empty;
    empty = nullptr;  // releasing nothing is fine
    EXPECT_EQ(destroyed.size(), 1u);
}

TEST(RefPtr, NewObjectIsTakenBeforeTheOldIsReleased) {
    // `owner` is the only owner of the holder, and the holder the only owner of
    // `inner`. Re-pointing `owner` at `inner` deletes the holder; had the old
    // object been released first, `inner` would die with it.
    struct Holder : IBase {
        explicit Holder(std::vector<int>* log) : log_(log) {}
        ~Holder() override { log_->push_back(0); }
        ref_ptr<IBase> inner;
        std::vector<int>* log_;
    };
    std::vector<int> destroyed;
    auto* holder = new Holder(&destroyed);
    auto* inner = new Tracked(&destroyed, 1);
    holder->inner = inner;
    ref_ptr<IBase> owner(holder);
    owner = static_cast<IBase*>(inner);
    EXPECT_EQ(destroyed, std::vector<int>{0});
    EXPECT_EQ(inner->getRefCount(), 1);
    owner = nullptr;
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1}));
}

TEST(RefPtr, VirtualBaseHasOneCountAndConvertsBetweenInterfaces) {
    bool deleted = false;
    auto* both = new Both(&deleted);
    ref_ptr<InterfaceA> a(both);
    ref_ptr<InterfaceB> b(both);
    ref_ptr<IBase> base(a);
    EXPECT_EQ(both->getRefCount(), 3);
    a = nullptr;
    b = nullptr;
    EXPECT_FALSE(deleted);
    base = nullptr;
    EXPECT_TRUE(deleted);
}

TEST(RefPtr, StackObjectsAreNotDeletedByTheCounting) {
    std::vector<int> destroyed;
    {
        Tracked local(&destroyed, 5);
        EXPECT_EQ(local.getRefCount(), 0);
        Tracked copy(local);  // a copy starts owned by nobody
        EXPECT_EQ(copy.getRefCount(), 0);
    }
    EXPECT_EQ(destroyed, (std::vector<int>{5, 5}));
}

}  // namespace
}  // namespace kestrel
