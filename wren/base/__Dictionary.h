#pragma once

#include <uthash.h>

#include <cstdint>
#include <string>

#include "wren/base/DataVisitor.h"
#include "wren/base/Ref.h"
#include "wren/base/Value.h"

namespace wren {

// One element of a __Dictionary: the key (text or integer) and the retained
// object, linked into the dictionary's insertion-ordered hash table.
struct DictionaryEntry {
    std::string textKey;
    int64_t integerKey = 0;
    Ref* object = nullptr;
    UT_hash_handle hh;
};

// Legacy reference-counted dictionary of objects, keyed either by text or by
// integer (whichever its first setObject uses), iterated in insertion order.
class __Dictionary : public Ref, public Clonable {
public:
    enum class KeyKind : int32_t { NONE = 0, STRING = 1, INTEGER = 2 };

    // A new, empty, autoreleased dictionary.
    static __Dictionary* create();
    // A value map converted to objects, recursively: maps become
    // dictionaries, vectors arrays, everything else the __String of
    // Value::asString. The caller owns the result (count 1).
    static __Dictionary* newFromValueMap(const ValueMap& map);
    // The property-list dictionary file at `path` (resolved by the file
    // utilities), converted as newFromValueMap. The caller owns the result
    // (count 1); a missing file gives an empty dictionary.
    static __Dictionary* createWithContentsOfFile(const std::string& path);

    __Dictionary() = default;
    ~__Dictionary() override;

    // Stores `object` under the key, retaining it and releasing whatever the
    // key held; a replaced key moves to the end of the insertion order. A key
    // of the other kind than the dictionary's, or a null object, is refused.
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, int64_t key);

    // Null when absent (or when the dictionary uses the other key kind).
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(int64_t key) const;

    unsigned int count() const { return HASH_COUNT(entries_); }
    KeyKind getKeyKind() const { return keyKind_; }

    // Calls fn(const DictionaryEntry&) for each element in insertion order.
    template <typename F>
    void forEachEntry(F&& fn) const {
        for (const DictionaryEntry* e = entries_; e; e = static_cast<const DictionaryEntry*>(e->hh.next)) {
            fn(*e);
        }
    }

    virtual void acceptVisitor(DataVisitor& visitor) const { visitor.visit(this); }
    // Same key kind; each object that can clone itself is replaced by its
    // clone, the others are left out.
    __Dictionary* clone() const override;

private:
    bool useKeyKind(KeyKind kind);
    void storeEntry(DictionaryEntry* found, DictionaryEntry* created, Ref* object);
    void removeEntry(DictionaryEntry* entry);
    void removeAllEntries();

    DictionaryEntry* entries_ = nullptr;
    KeyKind keyKind_ = KeyKind::NONE;
};

}  // namespace wren
