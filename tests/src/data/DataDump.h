#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Variant.h"
#include "src/data/DataCenter.h"
#include "src/data/IDatabaseObject.h"

namespace datatest {

// One value as the tests write it: the number of a numeric type, the text of a
// String, "none" for a value without a type.
inline std::string describe(const kestrel::Variant& v) {
    char buffer[64];
    switch (v.type()) {
    case kestrel::Variant::TYPE_NONE: return "none";
    case kestrel::Variant::TYPE_INT: std::snprintf(buffer, sizeof buffer, "%d", v.asInt()); return buffer;
    case kestrel::Variant::TYPE_FLOAT: std::snprintf(buffer, sizeof buffer, "%g", double(v.asFloat())); return buffer;
    case kestrel::Variant::TYPE_STRING: return "'" + v.asString() + "'";
    default: std::snprintf(buffer, sizeof buffer, "type%d", int(v.type())); return buffer;
    }
}

// The named records of a data centre with the values of the named columns, as
// "A{a0=1 b2='x'} B{...}", columns in the order named, each by level; a record the
// centre lacks shows as "A?". A value under no named column shows as "?0=...", so a
// stray value is seen.
inline std::string dump(const DataCenter& center, std::initializer_list<const char*> records,
                        std::initializer_list<const char*> columns) {
    std::string out;
    testing::internal::CaptureStderr();  // data() warns about missing records
    for (const char* name : records) {
        if (!out.empty()) out += ' ';
        out += name;
        const IDatabaseObject* record = center.data(kestrel::HashString(name).id());
        if (!record) {
            out += '?';
            continue;
        }
        out += '{';
        std::string values;
        const auto add = [&values](const std::string& column, const kestrel::MutiHash& key,
                                   const kestrel::Variant& value) {
            if (!values.empty()) values += ' ';
            values += column + std::to_string(key.level) + "=" + describe(value);
        };
        for (const char* column : columns) {
            const uint32_t id = kestrel::HashString(column).id();
            for (const auto& [key, value] : record->values()) {
                if (key.id == id) add(column, key, value);
            }
        }
        for (const auto& [key, value] : record->values()) {
            bool named = false;
            for (const char* column : columns) named = named || kestrel::HashString(column).id() == key.id;
            if (!named) add("?", key, value);
        }
        out += values;
        out += '}';
    }
    testing::internal::GetCapturedStderr();
    return out;
}

}  // namespace datatest
