/*
 * Implements a tagged variant whose type tag decides which union member is live. Strings and
 * containers sit behind owning pointers: copying clones them, moving passes the pointer on and
 * leaves the source NONE, and clear deletes them, so each payload has one owner. Both assignments
 * end in the same steal and clear steps, which keeps them correct when the source lies inside the
 * target. The as... accessors never change the held type; scalar ones convert, and container ones
 * answer an empty container on a mismatch.
 */
#include "wren/base/Value.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

#include "wren/math/MathUtil.h"

namespace wren {

const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
const Value Value::Null;

namespace {

// Truncates toward zero like a C cast, but saturates instead of leaving
// out-of-range and NaN inputs undefined.
template <typename F>
int truncateToInt(F v) {
    // NaN fails both comparisons below and would reach the cast, so it has to be caught first.
    if (std::isnan(v)) return 0;
    // As a float the int maximum rounds up to 2147483648, so `>=` is needed to keep that value
    // away from the cast. 3e9 gives 2147483647, and -3.9 falls through to the cast and gives -3.
    if (v >= static_cast<F>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<F>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Prints with a fixed number of decimals, so 1.5 with 7 digits is "1.5000000". The classic locale
// keeps the decimal separator a point whatever global locale the program has set.
template <typename F>
std::string fixedText(F v, int digits) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(digits);
    out << v;
    return out.str();
}

}  // namespace

// A std::string must not be built from a null pointer, hence the substitution.
Value::Value(const char* v) : type_(Type::STRING) {
    field_.strVal = new std::string(v ? v : "");
}

Value::Value(const std::string& v) : type_(Type::STRING) { field_.strVal = new std::string(v); }
Value::Value(std::string&& v) : type_(Type::STRING) { field_.strVal = new std::string(std::move(v)); }
Value::Value(const ValueVector& v) : type_(Type::VECTOR) { field_.vectorVal = new ValueVector(v); }
Value::Value(ValueVector&& v) : type_(Type::VECTOR) { field_.vectorVal = new ValueVector(std::move(v)); }
Value::Value(const ValueMap& v) : type_(Type::MAP) { field_.mapVal = new ValueMap(v); }
Value::Value(ValueMap&& v) : type_(Type::MAP) { field_.mapVal = new ValueMap(std::move(v)); }
Value::Value(const ValueMapIntKey& v) : type_(Type::INT_KEY_MAP) {
    field_.intKeyMapVal = new ValueMapIntKey(v);
}
Value::Value(ValueMapIntKey&& v) : type_(Type::INT_KEY_MAP) {
    field_.intKeyMapVal = new ValueMapIntKey(std::move(v));
}

// Makes a deep copy: cloning a container copies its elements through this same constructor, level
// by level. Scalars need no more than the union's bytes.
Value::Value(const Value& other) : type_(other.type_) {
    switch (other.type_) {
    case Type::STRING: field_.strVal = new std::string(*other.field_.strVal); break;
    case Type::VECTOR: field_.vectorVal = new ValueVector(*other.field_.vectorVal); break;
    case Type::MAP: field_.mapVal = new ValueMap(*other.field_.mapVal); break;
    case Type::INT_KEY_MAP: field_.intKeyMapVal = new ValueMapIntKey(*other.field_.intKeyMapVal); break;
    default: field_ = other.field_; break;
    }
}

Value::Value(Value&& other) noexcept {
    field_.doubleVal = 0;
    steal(other);
}

// Overwrites the payload without freeing it, so this value must own nothing when it is called.
// Setting `other` to NONE keeps its destructor from deleting the pointer that now belongs here.
void Value::steal(Value& other) noexcept {
    field_ = other.field_;
    type_ = other.type_;
    other.field_.doubleVal = 0;
    other.type_ = Type::NONE;
}

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    // Copy before letting go of our payload: `other` may live inside it
    // (an element of the vector or map this value holds).
    Value copy(other);
    // If the copy above throws, this value still holds its old payload; from here on nothing can
    // throw.
    return *this = std::move(copy);
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    // Take the source over first; it may be an element of our own container,
    // which clearing would otherwise destroy under our feet.
    Value taken;
    taken.steal(other);
    // Has to come between the two steals: it frees the old payload, possibly along with `other`
    // itself, and leaves this value empty for the second one.
    clear();
    steal(taken);
    return *this;
}

// Deleting a container runs the destructors of its elements, which clear nested values in turn.
// The tag is reset at the end, so a second call, such as the one from the destructor, deletes
// nothing.
void Value::clear() {
    switch (type_) {
    case Type::STRING: delete field_.strVal; break;
    case Type::VECTOR: delete field_.vectorVal; break;
    case Type::MAP: delete field_.mapVal; break;
    case Type::INT_KEY_MAP: delete field_.intKeyMapVal; break;
    default: break;
    }
    field_.doubleVal = 0;
    type_ = Type::NONE;
}

ValueVector& Value::asValueVector() {
    if (type_ == Type::VECTOR) return *field_.vectorVal;
    // One scratch serves all mismatched values on a thread: a second such call returns the same
    // vector and wipes what was put in through the first reference.
    static thread_local ValueVector scratch;
    scratch.clear();
    return scratch;
}

const ValueVector& Value::asValueVector() const {
    // Both branches name existing objects, so the reference never points to a temporary.
    return type_ == Type::VECTOR ? *field_.vectorVal : ValueVectorNull;
}

ValueMap& Value::asValueMap() {
    if (type_ == Type::MAP) return *field_.mapVal;
    static thread_local ValueMap scratch;
    scratch.clear();
    return scratch;
}

const ValueMap& Value::asValueMap() const {
    return type_ == Type::MAP ? *field_.mapVal : ValueMapNull;
}

ValueMapIntKey& Value::asIntKeyMap() {
    if (type_ == Type::INT_KEY_MAP) return *field_.intKeyMapVal;
    static thread_local ValueMapIntKey scratch;
    scratch.clear();
    return scratch;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    return type_ == Type::INT_KEY_MAP ? *field_.intKeyMapVal : ValueMapIntKeyNull;
}

int Value::asInt() const {
    switch (type_) {
    case Type::BYTE: return field_.byteVal;
    case Type::INTEGER: return field_.intVal;
    case Type::FLOAT: return truncateToInt(field_.floatVal);
    case Type::DOUBLE: return truncateToInt(field_.doubleVal);
    case Type::BOOLEAN: return field_.boolVal ? 1 : 0;
    // Reads the leading number and ignores the rest: "12abc" gives 12, and text without a leading
    // number gives 0.
    case Type::STRING: return std::atoi(field_.strVal->c_str());
    default: return 0;
    }
}

float Value::asFloat() const {
    switch (type_) {
    case Type::BYTE: return field_.byteVal;
    // A float holds integers exactly only up to 2^24, so 16777217 comes back as 16777216; asDouble
    // keeps every int exact.
    case Type::INTEGER: return static_cast<float>(field_.intVal);
    case Type::FLOAT: return field_.floatVal;
    case Type::DOUBLE: return static_cast<float>(field_.doubleVal);
    case Type::BOOLEAN: return field_.boolVal ? 1.0f : 0.0f;
    case Type::STRING: return static_cast<float>(atofTruncated(field_.strVal->c_str()));
    default: return 0.0f;
    }
}

double Value::asDouble() const {
    switch (type_) {
    case Type::BYTE: return field_.byteVal;
    case Type::INTEGER: return field_.intVal;
    case Type::FLOAT: return field_.floatVal;
    case Type::DOUBLE: return field_.doubleVal;
    case Type::BOOLEAN: return field_.boolVal ? 1.0 : 0.0;
    case Type::STRING: return atofTruncated(field_.strVal->c_str());
    default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (type_) {
    case Type::BYTE: return field_.byteVal != 0;
    case Type::INTEGER: return field_.intVal != 0;
    case Type::FLOAT: return field_.floatVal != 0.0f;
    case Type::DOUBLE: return field_.doubleVal != 0.0;
    case Type::BOOLEAN: return field_.boolVal;
    // Just these two exact spellings are false. The comparison is case-sensitive and not numeric,
    // so "False" and "0.0" are both true.
    case Type::STRING: return *field_.strVal != "0" && *field_.strVal != "false";
    default: return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
    // A byte is taken as a character code, not as a number: BYTE 65 gives "A" where INTEGER 65
    // gives "65".
    case Type::BYTE: return std::string(1, static_cast<char>(field_.byteVal));
    case Type::INTEGER: return std::to_string(field_.intVal);
    case Type::FLOAT: return fixedText(field_.floatVal, 7);
    case Type::DOUBLE: return fixedText(field_.doubleVal, 16);
    case Type::BOOLEAN: return field_.boolVal ? "true" : "false";
    case Type::STRING: return *field_.strVal;
    default: return {};
    }
}

}  // namespace wren
