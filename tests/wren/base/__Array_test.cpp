/*
 * Checks the reference-counted __Array and __String: ownership of elements, deep cloning, text
 * equality and visitor dispatch. Objects from create() and clone() belong to the autorelease pool,
 * while those made with new are released by hand. The fixture empties the pool after each test.
 */
#include "wren/base/__Array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wren/base/__Dictionary.h"
#include "wren/base/__String.h"

namespace wren {
namespace {

// Has a reference count but no way to clone itself, and it is not a __String.
struct Plain : Ref {};

class LegacyContainerTest : public testing::Test {
protected:
    // Destroys the autoreleased objects of a test here, so none of them carry over into the next
    // one.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(LegacyContainerTest, ArrayRetainsWhatItHoldsAndGrows) {
    auto* array = new __Array();
    ASSERT_TRUE(array->init());
    auto* plain = new Plain();
    for (int i = 0; i < 8; ++i) array->addObject(plain);
    // Null is not added: the count stays at 8, and plain has 9 references, eight from the array
    // and one from the test.
    array->addObject(nullptr);
    EXPECT_EQ(array->count(), 8);
    EXPECT_EQ(plain->getReferenceCount(), 9u);
    EXPECT_EQ(array->getObjectAtIndex(7), plain);
    EXPECT_EQ(array->getObjectAtIndex(8), nullptr);
    EXPECT_EQ(array->getObjectAtIndex(-1), nullptr);
    // This drops the only reference to the array, so its destructor must release all eight slots
    // and take plain from 9 to 1.
    array->release();
    EXPECT_EQ(plain->getReferenceCount(), 1u);
    plain->release();
}

TEST_F(LegacyContainerTest, ArrayCloneKeepsClonableElementsInOrder) {
    auto* array = __Array::create();
    auto* plain = new Plain();
    array->addObject(__String::create("a"));
    array->addObject(plain);
    auto* inner = __Array::create();
    inner->addObject(__String::create("deep"));
    array->addObject(inner);
    array->addObject(__String::create("b"));
    // The array is now the only owner of plain, so the object lives until the pool is cleared.
    plain->release();

    __Array* copy = array->clone();
    // Plain is left out and the later elements close the gap: the inner array moves from index 2
    // to 1 and "b" from 3 to 2.
    ASSERT_EQ(copy->count(), 3);
    EXPECT_EQ(dynamic_cast<__String*>(copy->getObjectAtIndex(0))->getString(), "a");
    auto* innerCopy = dynamic_cast<__Array*>(copy->getObjectAtIndex(1));
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_NE(innerCopy, inner);
    EXPECT_EQ(dynamic_cast<__String*>(innerCopy->getObjectAtIndex(0))->getString(), "deep");
    EXPECT_EQ(dynamic_cast<__String*>(copy->getObjectAtIndex(2))->getString(), "b");
    EXPECT_NE(copy->getObjectAtIndex(0), array->getObjectAtIndex(0));

    EXPECT_EQ(__Array::create()->clone()->count(), 0);
}

TEST_F(LegacyContainerTest, StringEqualityAndClone) {
    auto* a = __String::create("text");
    struct Case {
        const char* name;
        const Ref* other;
        bool equal;
    };
    // Living on the stack is possible because the comparison neither retains nor releases it.
    Plain plain;
    const Case cases[] = {
        {"same text", __String::create("text"), true},
        {"itself", a, true},
        {"other text", __String::create("Text"), false},
        {"not a string", &plain, false},
        {"null", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison is by exact text, so "Text" differs from "text". A null or an object of
        // another type gives false.
        EXPECT_EQ(a->isEqual(c.other), c.equal);
    }
    __String* copy = a->clone();
    EXPECT_NE(copy, a);
    EXPECT_TRUE(copy->isEqual(a));
    EXPECT_TRUE(PoolManager::getInstance()->isObjectInPools(copy)) << "clones are autoreleased";
}

TEST_F(LegacyContainerTest, VisitorsReachTheMatchingOperation) {
    // Each object picks the overload for its own type when it accepts the visitor. An "object"
    // entry in the list would mean that the general method was reached instead.
    struct Recorder : DataVisitor {
        void visitObject(const Ref*) override { seen.push_back("object"); }
        void visit(const __String* s) override { seen.push_back("string " + s->getString()); }
        void visit(const __Dictionary*) override { seen.push_back("dictionary"); }
        void visit(const __Array*) override { seen.push_back("array"); }
        std::vector<std::string> seen;
    } recorder;
    __String::create("s")->acceptVisitor(recorder);
    __Dictionary::create()->acceptVisitor(recorder);
    __Array::create()->acceptVisitor(recorder);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"string s", "dictionary", "array"}));
}

}  // namespace
}  // namespace wren
