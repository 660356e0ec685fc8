/*
 * Keeps retained objects in a uthash table under text or integer keys, and converts property-list
 * values into trees of such objects. Both setObject overloads settle the key kind, look for an
 * existing entry and pass a fresh one to storeEntry, which does the swap and the reference
 * counting. Entries are taken out through removeEntry, so the table's reference is dropped in one
 * place. Conversion recurses between the two helpers and newFromValueMap, each returning an owned
 * object that its container retains before the helper's own reference is released.
 */
#include "wren/base/__Dictionary.h"

#include "wren/base/__Array.h"
#include "wren/base/__String.h"
#include "wren/platform/FileUtils.h"

namespace wren {

namespace {

// Declared ahead because this function and newObjectFromValue call each other for nested vectors.
__Array* newArrayFromValueVector(const ValueVector& vector);

// An owned (count 1) object for one property-list value.
Ref* newObjectFromValue(const Value& value) {
    switch (value.getType()) {
    case Value::Type::VECTOR: return newArrayFromValueVector(value.asValueVector());
    case Value::Type::MAP: return __Dictionary::newFromValueMap(value.asValueMap());
    default: return new __String(value.asString());
    }
}

__Array* newArrayFromValueVector(const ValueVector& vector) {
    auto* array = new __Array();
    array->init();
    for (const Value& element : vector) {
        Ref* object = newObjectFromValue(element);
        array->addObject(object);
        // The array now holds its own reference, so dropping the creation count leaves the array
        // as the owner; without this the element would outlive it.
        object->release();
    }
    return array;
}

}  // namespace

__Dictionary* __Dictionary::create() {
    auto* dictionary = new __Dictionary();
    dictionary->autorelease();
    return dictionary;
}

__Dictionary* __Dictionary::newFromValueMap(const ValueMap& map) {
    auto* dictionary = new __Dictionary();
    // An empty map leaves the key kind at NONE, so the resulting dictionary can still take integer
    // keys later.
    for (const auto& [key, value] : map) {
        Ref* object = newObjectFromValue(value);
        dictionary->setObject(object, key);
        object->release();
    }
    return dictionary;
}

__Dictionary* __Dictionary::createWithContentsOfFile(const std::string& path) {
    return newFromValueMap(FileUtils::getInstance()->getValueMapFromFile(path));
}

__Dictionary::~__Dictionary() {
    removeAllEntries();
}

// The first key offered with a non-null object fixes the kind, and removing entries does not reset
// it. With STRING in place, a later integer key is logged and refused.
bool __Dictionary::useKeyKind(KeyKind kind) {
    if (keyKind_ == KeyKind::NONE) keyKind_ = kind;
    if (keyKind_ == kind) return true;
    log("__Dictionary: %s key refused, the dictionary uses %s keys",
        kind == KeyKind::STRING ? "string" : "integer",
        keyKind_ == KeyKind::STRING ? "string" : "integer");
    return false;
}

void __Dictionary::setObject(Ref* object, const std::string& key) {
    if (!object || !useKeyKind(KeyKind::STRING)) return;
    DictionaryEntry* found = nullptr;
    HASH_FIND(hh, entries_, key.data(), key.size(), found);
    // Storing the same object under its key again is a no-op, so the key also keeps its place in
    // the insertion order.
    if (found && found->object == object) return;
    auto* created = new DictionaryEntry();
    // Copied before storeEntry deletes the old entry, so `key` may even refer to that entry's own
    // text.
    created->textKey = key;
    storeEntry(found, created, object);
}

void __Dictionary::setObject(Ref* object, int64_t key) {
    if (!object || !useKeyKind(KeyKind::INTEGER)) return;
    DictionaryEntry* found = nullptr;
    // The raw eight bytes of the key are hashed, so the width here must match the one storeEntry
    // adds with.
    HASH_FIND(hh, entries_, &key, sizeof(key), found);
    if (found && found->object == object) return;
    auto* created = new DictionaryEntry();
    created->integerKey = key;
    storeEntry(found, created, object);
}

void __Dictionary::storeEntry(DictionaryEntry* found, DictionaryEntry* created, Ref* object) {
    // Hold the old object across the swap: it may be what keeps `object`
    // (or this dictionary) alive.
    Ref* previous = found ? found->object : nullptr;
    if (previous) previous->retain();
    // The old entry has to go before the new one is added, because uthash does not reject a
    // duplicate key.
    if (found) removeEntry(found);
    object->retain();
    created->object = object;
    // The key bytes live in the entry itself, which never moves.
    if (keyKind_ == KeyKind::STRING) {
        HASH_ADD_KEYPTR(hh, entries_, created->textKey.data(), created->textKey.size(), created);
    } else {
        HASH_ADD_KEYPTR(hh, entries_, &created->integerKey, sizeof(created->integerKey), created);
    }
    if (previous) previous->release();
}

// The entry is unlinked and freed before the object is released: the release may run a destructor,
// which then finds a table that no longer contains it.
void __Dictionary::removeEntry(DictionaryEntry* entry) {
    HASH_DEL(entries_, entry);
    Ref* object = entry->object;
    delete entry;
    object->release();
}

void __Dictionary::removeAllEntries() {
    DictionaryEntry* entry = nullptr;
    DictionaryEntry* next = nullptr;
    // HASH_ITER fetches the following entry before the body runs, which is what allows the current
    // one to be deleted.
    HASH_ITER(hh, entries_, entry, next) {
        removeEntry(entry);
    }
}

// The result is not retained for the caller. A key of the other kind gives null without the log
// message that setObject writes.
Ref* __Dictionary::objectForKey(const std::string& key) const {
    if (keyKind_ != KeyKind::STRING || !entries_) return nullptr;
    DictionaryEntry* found = nullptr;
    HASH_FIND(hh, entries_, key.data(), key.size(), found);
    return found ? found->object : nullptr;
}

Ref* __Dictionary::objectForKey(int64_t key) const {
    if (keyKind_ != KeyKind::INTEGER || !entries_) return nullptr;
    DictionaryEntry* found = nullptr;
    HASH_FIND(hh, entries_, &key, sizeof(key), found);
    return found ? found->object : nullptr;
}

__Dictionary* __Dictionary::clone() const {
    auto* copy = create();
    // Set before copying, so that a clone left with no entries still refuses keys of the other
    // kind.
    copy->keyKind_ = keyKind_;
    forEachEntry([copy](const DictionaryEntry& entry) {
        auto* clonable = dynamic_cast<Clonable*>(entry.object);
        if (!clonable) return;
        auto* cloned = dynamic_cast<Ref*>(clonable->clone());
        if (!cloned) return;
        if (copy->keyKind_ == KeyKind::STRING) {
            copy->setObject(cloned, entry.textKey);
        } else {
            copy->setObject(cloned, entry.integerKey);
        }
    });
    return copy;
}

}  // namespace wren
