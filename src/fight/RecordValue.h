#pragma once

#include <cstdint>

class IDatabaseObject;

// A record's cell read as the battle needs it, whatever numeric type the table gave
// the column: a value's own readers reinterpret its stored bytes, so a column typed
// "int" read as a float (or the reverse) would give nonsense. Tables can be updated
// by download, so every cell is taken as it comes. An empty or missing cell, a text,
// a null record or a negative level reads 0.
namespace recordvalue {

double number(const IDatabaseObject* record, uint32_t column, int32_t level);
float toFloat(const IDatabaseObject* record, uint32_t column, int32_t level);
// Truncated toward zero and held inside the 32-bit range.
int32_t toInt(const IDatabaseObject* record, uint32_t column, int32_t level);
// Whether the record has a value there at all.
bool has(const IDatabaseObject* record, uint32_t column, int32_t level);
// How many levels of the column the record holds: one past its highest level.
int32_t levelCount(const IDatabaseObject* record, uint32_t column);

}  // namespace recordvalue
