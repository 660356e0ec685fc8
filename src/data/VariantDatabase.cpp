/*
 * Keeps a record's values in an ordered map; replacing a value tells the listeners first, while
 * the table reader's insert path tells nobody.
 */
#include "src/data/VariantDatabase.h"

#include "Kestrel/src/script/LuaSupport.h"

IDatabaseObject::~IDatabaseObject() { kestrel::forgetScriptOwnership(this); }

void IDatabaseObject::notifyListeners(const kestrel::MutiHash& key, const kestrel::Variant& value) const {
    if (!notify_) return;
    for (IDatabaseListener* listener : listeners_) listener->onValueChanging(key, value);
}

const kestrel::Variant& VariantDatabase::value(const kestrel::MutiHash& key) const {
    // One shared empty value gives a missing key something to refer to after the call returns.
    static const kestrel::Variant none;
    const auto found = values_.find(key);
    return found == values_.end() ? none : found->second;
}

void VariantDatabase::setValue(const kestrel::MutiHash& key, const kestrel::Variant& value) {
    notifyListeners(key, value);
    // try_emplace leaves an existing entry as it is, so replacing one needs the assignment below.
    const auto [entry, inserted] = values_.try_emplace(key, value);
    if (!inserted) entry->second = value;
}

void VariantDatabase::insertValue(const kestrel::MutiHash& key, const kestrel::Variant& value) {
    values_.try_emplace(key, value);
}
