#pragma once

#include <cstdint>

#include "Kestrel/src/common/Variant.h"

class IDatabaseObject;

// A record's cells read as the world and the battle need them, whatever numeric type
// the table gave the column: the value's own readers reinterpret the stored bytes, so
// a column typed "int" read as a float (or the reverse) would give nonsense. Tables
// can be updated by download, so every cell is taken as it comes: an empty or missing
// cell, a text, a null record or a negative level reads 0.
namespace record {

// The cell as a number; 0 for an empty cell or a text.
double number(const kestrel::Variant& value);
// The cell as an id: a hash id or unsigned number as it is, a text hashed, another
// number converted; 0 for an empty cell.
uint32_t id(const kestrel::Variant& value);
// The cell of the record (null: none) under the column at the level.
const kestrel::Variant& cell(const IDatabaseObject* record, uint32_t column, int32_t level);

double number(const IDatabaseObject* record, uint32_t column, int32_t level);
float toFloat(const IDatabaseObject* record, uint32_t column, int32_t level);
// Truncated toward zero and held inside the 32-bit range.
int32_t toInt(const IDatabaseObject* record, uint32_t column, int32_t level);
// Whether the record has a value there at all.
bool has(const IDatabaseObject* record, uint32_t column, int32_t level);
// How many levels of the column the record holds: one past its highest level.
int32_t levelCount(const IDatabaseObject* record, uint32_t column);

}  // namespace record
