#include "src/world/RecordValues.h"

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/MathUtil.h"
#include "src/data/IDatabaseObject.h"

namespace record {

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
    case kestrel::Variant::TYPE_U32:
    case kestrel::Variant::TYPE_HASHID: return value.asUnsignedInt();
    case kestrel::Variant::TYPE_STRING: return kestrel::HashString(value.asString()).id();
    default: return static_cast<uint32_t>(kestrel::truncToInt32(number(value)));
    }
}

const kestrel::Variant& cell(const IDatabaseObject* record, uint32_t column, int32_t level) {
    static const kestrel::Variant none;
    if (!record || level < 0) return none;
    return record->value({column, static_cast<uint32_t>(level)});
}

}  // namespace record
