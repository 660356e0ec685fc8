/*
 * Checks __Dictionary, which maps either string or integer keys to reference-counted objects. The
 * first stored key fixes the kind, and keys of the other kind are then refused. The tests follow
 * the iteration order, the references held when an object is replaced, deep cloning, and
 * conversion from a ValueMap. Results of create() and clone() belong to the autorelease pool,
 * which the fixture empties after each test, but newFromValueMap returns an object that the caller
 * must release.
 */
#include "wren/base/__Dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wren/base/__Array.h"
#include "wren/base/__String.h"

namespace wren {
namespace {

// A plain object that cannot clone itself.
struct Plain : Ref {};

class DictionaryTest : public testing::Test {
protected:
    // Emptying the pool destroys the dictionaries made with create() and, through them, the
    // objects only they hold.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// Returns the keys in iteration order, which is the order of insertion except that a replaced key
// moves to the end.
std::vector<std::string> textKeys(const __Dictionary* d) {
    std::vector<std::string> keys;
    d->forEachEntry([&](const DictionaryEntry& e) { keys.push_back(e.textKey); });
    return keys;
}

std::vector<int64_t> integerKeys(const __Dictionary* d) {
    std::vector<int64_t> keys;
    d->forEachEntry([&](const DictionaryEntry& e) { keys.push_back(e.integerKey); });
    return keys;
}

// The cast gives null for a missing object as well as for one of another type, so both produce the
// marker text and a failed lookup shows up as a mismatch, not a crash.
std::string textOf(Ref* object) {
    auto* s = dynamic_cast<__String*>(object);
    return s ? s->getString() : "<not a string>";
}

TEST_F(DictionaryTest, StringKeys) {
    auto* d = __Dictionary::create();
    // The kind stays NONE until something has been stored.
    EXPECT_EQ(d->getKeyKind(), __Dictionary::KeyKind::NONE);
    EXPECT_EQ(d->objectForKey("a"), nullptr);

    const std::string longKey(300, 'k');
    // Dropping 44 of the 300 characters leaves the last 256. The lookup with this key must find
    // nothing, although it equals the end of a stored key.
    const std::string tail256 = longKey.substr(44);
    std::string similar = longKey;
    similar[0] = 'x';  // differs only in a character a 256-character suffix would drop
    struct Case {
        std::string key;
        const char* text;
    };
    const Case cases[] = {
        {"alpha", "1"}, {"", "empty key"}, {"beta", "2"}, {longKey, "long"}, {similar, "similar"},
    };
    for (const auto& c : cases) d->setObject(__String::create(c.text), c.key);
    EXPECT_EQ(d->getKeyKind(), __Dictionary::KeyKind::STRING);
    EXPECT_EQ(d->count(), 5u);
    for (const auto& c : cases) {
        // Shortens the 300-character keys in failure messages. Both long keys still differ there,
        // since they differ in their first character.
        SCOPED_TRACE(c.key.size() > 20 ? c.key.substr(0, 20) + "..." : c.key);
        EXPECT_EQ(textOf(d->objectForKey(c.key)), c.text);
    }
    EXPECT_EQ(d->objectForKey(tail256), nullptr) << "the whole key is stored, not its tail";
    EXPECT_EQ(d->objectForKey(longKey.substr(0, 299)), nullptr);
    EXPECT_EQ(d->objectForKey("gamma"), nullptr);
    EXPECT_EQ(textKeys(d), (std::vector<std::string>{"alpha", "", "beta", longKey, similar}));

    // The dictionary now uses string keys: integer keys are refused.
    d->setObject(__String::create("int"), int64_t{1});
    // The refusal is silent: nothing is stored and the kind does not change.
    EXPECT_EQ(d->count(), 5u);
    EXPECT_EQ(d->objectForKey(int64_t{1}), nullptr);
}

TEST_F(DictionaryTest, IntegerKeys) {
    auto* d = __Dictionary::create();
    // The keys cover negative numbers, zero and a value beyond 32 bits. Cut to 32 bits, 1 << 40
    // would become 0 and collide with the key 0.
    const int64_t keys[] = {5, -1, 0, int64_t{1} << 40, 7};
    for (int64_t key : keys) d->setObject(__String::create(std::to_string(key)), key);
    EXPECT_EQ(d->getKeyKind(), __Dictionary::KeyKind::INTEGER);
    for (int64_t key : keys) EXPECT_EQ(textOf(d->objectForKey(key)), std::to_string(key));
    EXPECT_EQ(d->objectForKey(int64_t{6}), nullptr);
    // No conversion takes place between the kinds: the text "5" does not find the integer 5, and
    // storing under it below is refused.
    EXPECT_EQ(d->objectForKey("5"), nullptr);
    EXPECT_EQ(integerKeys(d), (std::vector<int64_t>{5, -1, 0, int64_t{1} << 40, 7}));
    d->setObject(__String::create("text"), "5");
    EXPECT_EQ(d->count(), 5u);
}

TEST_F(DictionaryTest, ReplacingReleasesTheOldObjectAndMovesTheKeyLast) {
    auto* d = __Dictionary::create();
    auto* first = new Plain();
    auto* second = new Plain();
    auto* other = new Plain();
    d->setObject(first, "a");
    d->setObject(other, "b");
    EXPECT_EQ(first->getReferenceCount(), 2u);

    d->setObject(first, "a");  // the same object again changes nothing
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(textKeys(d), (std::vector<std::string>{"a", "b"}));

    // The old object is released and the new one retained. The key is treated as newly added, so
    // the order changes from a, b to b, a while the count stays at 2.
    d->setObject(second, "a");
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_EQ(d->objectForKey("a"), second);
    EXPECT_EQ(d->count(), 2u);
    EXPECT_EQ(textKeys(d), (std::vector<std::string>{"b", "a"}));

    // Storing null is ignored. It does not remove the entry.
    d->setObject(nullptr, "a");
    EXPECT_EQ(d->objectForKey("a"), second);

    // The dictionary's end releases what it holds.
    d->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    d->release();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(other->getReferenceCount(), 1u);
    first->release();
    second->release();
    other->release();
}

TEST_F(DictionaryTest, ReplacingWithAnObjectOwnedByTheOldOne) {
    // The old object is the only owner of the new one: it must stay alive
    // until the new one has been retained.
    struct Holder : Ref {
        // Takes over the reference of the caller without a retain, and the destructor gives it
        // back.
        explicit Holder(Ref* held) : held(held) {}
        ~Holder() override { held->release(); }
        Ref* held;
    };
    auto* inner = new Plain();
    auto* holder = new Holder(inner);
    auto* d = __Dictionary::create();
    d->setObject(holder, "k");
    // Leaves the dictionary as the only owner of the holder, which in turn is the only owner of
    // inner.
    holder->release();
    // The new object must be retained first, which takes inner to 2. Releasing the holder then
    // destroys it and brings inner back to 1. In the reverse order inner would be freed before it
    // was stored.
    d->setObject(inner, "k");
    EXPECT_EQ(d->objectForKey("k"), inner);
    EXPECT_EQ(inner->getReferenceCount(), 1u);
}

TEST_F(DictionaryTest, CloneKeepsClonableObjectsUnderTheirKeys) {
    for (bool useIntegers : {false, true}) {
        SCOPED_TRACE(useIntegers ? "integer keys" : "string keys");
        auto* d = __Dictionary::create();
        auto* plain = new Plain();
        auto* nested = __Dictionary::create();
        nested->setObject(__String::create("deep"), "d");
        // Stores under the number itself or under its decimal text, so that the same checks run
        // for both kinds of key.
        auto put = [&](Ref* o, int64_t k) {
            if (useIntegers) {
                d->setObject(o, k);
            } else {
                d->setObject(o, std::to_string(k));
            }
        };
        auto get = [&](const __Dictionary* from, int64_t k) {
            return useIntegers ? from->objectForKey(k) : from->objectForKey(std::to_string(k));
        };
        put(__String::create("one"), 1);
        put(plain, 2);
        put(nested, 3);
        put(__String::create("four"), 4);
        // From here on the dictionary alone owns plain.
        plain->release();

        __Dictionary* copy = d->clone();
        EXPECT_EQ(copy->getKeyKind(), d->getKeyKind());
        EXPECT_EQ(copy->count(), 3u);
        EXPECT_EQ(textOf(get(copy, 1)), "one");
        // The clone is deep: its objects are new ones with equal content, and this also holds for
        // the nested dictionary checked below.
        EXPECT_NE(get(copy, 1), get(d, 1));
        EXPECT_EQ(get(copy, 2), nullptr) << "objects that cannot clone are left out";
        auto* nestedCopy = dynamic_cast<__Dictionary*>(get(copy, 3));
        ASSERT_NE(nestedCopy, nullptr);
        EXPECT_NE(nestedCopy, nested);
        EXPECT_EQ(textOf(nestedCopy->objectForKey("d")), "deep");
        EXPECT_EQ(textOf(get(copy, 4)), "four");
        if (useIntegers) {
            // The entries keep their own keys and order, and the skipped object leaves a gap at 2
            // instead of renumbering the rest.
            EXPECT_EQ(integerKeys(copy), (std::vector<int64_t>{1, 3, 4}));
        } else {
            EXPECT_EQ(textKeys(copy), (std::vector<std::string>{"1", "3", "4"}));
        }
    }
    auto* empty = __Dictionary::create()->clone();
    EXPECT_EQ(empty->count(), 0u);
    // With no entry to copy, the clone has no key kind yet and could take either one.
    EXPECT_EQ(empty->getKeyKind(), __Dictionary::KeyKind::NONE);
}

TEST_F(DictionaryTest, ConvertsAValueMap) {
    ValueMap inner{{"x", Value(1.5f)}};
    ValueMap map{
        {"name", Value("hero")},
        {"count", Value(3)},
        {"flag", Value(true)},
        {"frames", Value(ValueVector{Value("a.png"), Value(ValueMap{{"k", Value(2)}}), Value(ValueVector{})})},
        {"inner", Value(inner)},
        {"ids", Value(ValueMapIntKey{{1, Value(1)}})},
        {"nothing", Value()},
    };
    // Scalars become strings in the form that asString gives, vectors become __Array and maps
    // become __Dictionary, at every depth tested here.
    __Dictionary* d = __Dictionary::newFromValueMap(map);
    EXPECT_EQ(d->getReferenceCount(), 1u);
    EXPECT_FALSE(PoolManager::getInstance()->isObjectInPools(d)) << "the caller owns the result";
    // No entry is dropped, not even the none value.
    EXPECT_EQ(d->count(), map.size());
    EXPECT_EQ(textOf(d->objectForKey("name")), "hero");
    EXPECT_EQ(textOf(d->objectForKey("count")), "3");
    EXPECT_EQ(textOf(d->objectForKey("flag")), "true");
    // A map with integer keys is not converted to a nested dictionary. It becomes empty text, as
    // the none value does, and its contents are not carried over.
    EXPECT_EQ(textOf(d->objectForKey("ids")), "");
    EXPECT_EQ(textOf(d->objectForKey("nothing")), "");

    auto* frames = dynamic_cast<__Array*>(d->objectForKey("frames"));
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->count(), 3);
    EXPECT_EQ(textOf(frames->getObjectAtIndex(0)), "a.png");
    auto* frameMap = dynamic_cast<__Dictionary*>(frames->getObjectAtIndex(1));
    ASSERT_NE(frameMap, nullptr);
    EXPECT_EQ(textOf(frameMap->objectForKey("k")), "2");
    auto* emptyList = dynamic_cast<__Array*>(frames->getObjectAtIndex(2));
    ASSERT_NE(emptyList, nullptr);
    EXPECT_EQ(emptyList->count(), 0);
    // The conversion must give up its own reference once the child is stored. A count of 2 here
    // would keep the array alive after the dictionary is gone.
    EXPECT_EQ(frames->getReferenceCount(), 1u) << "only the dictionary holds its children";

    auto* innerDict = dynamic_cast<__Dictionary*>(d->objectForKey("inner"));
    ASSERT_NE(innerDict, nullptr);
    // A float nested in a map goes through the same text form, so 1.5 appears with seven decimals.
    EXPECT_EQ(textOf(innerDict->objectForKey("x")), "1.5000000");
    // This is the last reference, so the whole tree goes with it. The pointers frames, frameMap,
    // emptyList and innerDict must not be used afterwards.
    d->release();

    // An empty map still gives a real dictionary, and the caller has to release it too.
    __Dictionary* fromEmpty = __Dictionary::newFromValueMap(ValueMapNull);
    EXPECT_EQ(fromEmpty->count(), 0u);
    fromEmpty->release();
}

}  // namespace
}  // namespace wren
