/*
 * Reads table cells by the type each value really carries. The record overloads fetch the cell
 * through cell(), which answers a shared empty value when there is nothing to read, and convert it
 * with number(); toInt() then truncates, while has() and levelCount() look only at what is
 * present.
 */
#include "src/world/RecordValues.h"

#include <limits>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/MathUtil.h"
#include "src/data/IDatabaseObject.h"

namespace record {

// A double holds each signed and unsigned 32-bit value exactly, so no integer cell loses digits
// here.
double number(const kestrel::Variant& value) {
    switch (value.type()) {
    case kestrel::Variant::TYPE_INT:
    case kestrel::Variant::TYPE_TIME: return value.asInt();
    case kestrel::Variant::TYPE_UINT8:
    case kestrel::Variant::TYPE_BOOLEAN: return value.asUChar();
    case kestrel::Variant::TYPE_FLOAT: return value.asFloat();
    case kestrel::Variant::TYPE_F64: return value.asDouble();
    case kestrel::Variant::TYPE_U32:
    case kestrel::Variant::TYPE_HASHID: return value.asUnsignedInt();
    default: return 0.0;
    }
}

uint32_t id(const kestrel::Variant& value) {
    switch (value.type()) {
    case kestrel::Variant::TYPE_NONE: return 0;
    // Unsigned values skip truncToInt32(), whose signed range would cut an id such as 3000000000.
    case kestrel::Variant::TYPE_U32:
    case kestrel::Variant::TYPE_HASHID: return value.asUnsignedInt();
    case kestrel::Variant::TYPE_STRING: return kestrel::HashString(value.asString()).id();
    default: return static_cast<uint32_t>(kestrel::truncToInt32(number(value)));
    }
}

const kestrel::Variant& cell(const IDatabaseObject* record, uint32_t column, int32_t level) {
    static const kestrel::Variant none;
    // The level is tested before the cast below, which would turn -1 into 4294967295.
    if (!record || level < 0) return none;
    return record->value({column, static_cast<uint32_t>(level)});
}

double number(const IDatabaseObject* record, uint32_t column, int32_t level) {
    return number(cell(record, column, level));
}

float toFloat(const IDatabaseObject* record, uint32_t column, int32_t level) {
    const kestrel::Variant& value = cell(record, column, level);
    // A float cell as it is, not through a double and back.
    if (value.type() == kestrel::Variant::TYPE_FLOAT) return value.asFloat();
    return static_cast<float>(number(value));
}

int32_t toInt(const IDatabaseObject* record, uint32_t column, int32_t level) {
    return kestrel::truncToInt32(number(record, column, level));
}

bool has(const IDatabaseObject* record, uint32_t column, int32_t level) { return cell(record, column, level).valid(); }

int32_t levelCount(const IDatabaseObject* record, uint32_t column) {
    if (!record) return 0;
    const IDatabaseObject::ValueMap& values = record->values();
    // Keys sort by column, then level, so the entry just before this bound is the column's highest
    // level, if it has one. Levels 0, 1 and 4 give 5: gaps count.
    auto after = values.upper_bound({column, std::numeric_limits<uint32_t>::max()});
    if (after == values.begin()) return 0;
    --after;
    if (after->first.id != column) return 0;
    const uint32_t last = after->first.level;
    // Adding one to the largest int32_t would overflow, so the count stops there.
    return last >= uint32_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                  : static_cast<int32_t>(last) + 1;
}

}  // namespace record
