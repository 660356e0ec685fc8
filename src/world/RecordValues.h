#pragma once

#include <cstdint>

#include "Kestrel/src/common/Variant.h"

class IDatabaseObject;

// A record's cells read as the visuals need them, whatever numeric type the table
// gave the column: the value's own readers reinterpret the stored bytes, so a column
// typed "int" read as a float (or the reverse) would give nonsense.
namespace record {

// The cell as a number; 0 for an empty cell or a text.
double number(const kestrel::Variant& value);
// The cell as an id: a hash id or unsigned number as it is, a text hashed, another
// number converted; 0 for an empty cell.
uint32_t id(const kestrel::Variant& value);
// The cell of the record (null: none) under the column at the level.
const kestrel::Variant& cell(const IDatabaseObject* record, uint32_t column, int32_t level);

}  // namespace record
