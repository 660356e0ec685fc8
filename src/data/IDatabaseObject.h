#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Variant.h"

// Told before a value of a record changes, while the old value is still in place.
class IDatabaseListener {
public:
    virtual ~IDatabaseListener() = default;
    virtual void onValueChanging(const kestrel::MutiHash& key, const kestrel::Variant& value) = 0;
};

// One record of a game-design table: typed values under {column key, level}, found
// by its id (the hashed id of the record's name) through its data centre.
class IDatabaseObject : public virtual kestrel::IBase {
public:
    using ValueMap = std::map<kestrel::MutiHash, kestrel::Variant>;

    // The scripts' values of the record are forgotten: its data centre let it go.
    ~IDatabaseObject() override;

    virtual uint32_t id() const = 0;
    // The value under the key; a shared empty value (type none) when there is none.
    virtual const kestrel::Variant& value(const kestrel::MutiHash& key) const = 0;
    // The same by column key and level (the scripts' reader).
    virtual const kestrel::Variant& constValue(uint32_t column, uint32_t level) const { return value({column, level}); }
    virtual const ValueMap& values() const = 0;
    // Tells the listeners (while notification is on), then stores a copy.
    virtual void setValue(const kestrel::MutiHash& key, const kestrel::Variant& value) = 0;

    void addListener(IDatabaseListener* listener) { listeners_.push_back(listener); }
    void setNotify(bool notify) { notify_ = notify; }

protected:
    void notifyListeners(const kestrel::MutiHash& key, const kestrel::Variant& value) const;

private:
    bool notify_ = true;
    std::vector<IDatabaseListener*> listeners_;
};
