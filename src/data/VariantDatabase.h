#pragma once

#include <cstdint>

#include "src/data/IDatabaseObject.h"

// The record the table reader builds: a map of typed values and an id.
class VariantDatabase : public IDatabaseObject {
public:
    VariantDatabase() = default;

    uint32_t id() const override { return id_; }
    const kestrel::Variant& value(const kestrel::MutiHash& key) const override;
    const ValueMap& values() const override { return values_; }
    void setValue(const kestrel::MutiHash& key, const kestrel::Variant& value) override;

    void setId(uint32_t id) { id_ = id; }
    // Stores a copy only when the key holds nothing yet (the first of two columns of
    // one name wins), without telling the listeners.
    void insertValue(const kestrel::MutiHash& key, const kestrel::Variant& value);

private:
    ValueMap values_;
    uint32_t id_ = 0;
};
