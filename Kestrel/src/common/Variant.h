#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Kestrel/src/common/Vector2F.h"

namespace kestrel {

// A small tagged value: a table cell or a script value of one of ten scalar
// types, together with a text.
//
// The scalar types share one 8-byte slot: the 4-byte readers (int, unsigned,
// float) see the same bytes, and the byte readers (unsigned char, bool) the same
// first byte. Readers never convert: each reads its own part of the storage
// whatever the type is.
//
// A value read from text keeps its text. A copy carries only the type and the
// member that the type uses, so the text travels with a copy only for String;
// assigning over a Variant leaves its other members as they were.
class Variant {
public:
    enum VariantType : int32_t {
        TYPE_NONE = 0,
        TYPE_INT = 1,
        TYPE_UINT8 = 2,
        TYPE_FLOAT = 3,
        TYPE_F64 = 4,
        TYPE_U32 = 5,
        TYPE_BOOLEAN = 6,
        TYPE_STRING = 7,
        TYPE_HASHID = 8,
        TYPE_VECTOR2F = 9,
        TYPE_TIME = 10,
        TYPE_COUNT = 11,
    };

    // The type names, indexed by code: the vocabulary of the data tables' column types.
    static const char* const varStr[TYPE_COUNT];

    Variant() = default;
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);

    // The code of a type name (exact, case-sensitive); 0 for any other name.
    static VariantType toType(const std::string& name);

    // Sets the type and the text, then parses the text by the type. Never fails:
    // an unparsable text leaves the value as it was.
    void fromString(VariantType type, std::string_view text);
    void fromString(int type, std::string_view text) { fromString(VariantType(type), text); }

    VariantType type() const { return type_; }
    bool valid() const { return type_ != TYPE_NONE; }

    int32_t asInt() const;
    uint32_t asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    uint8_t asUChar() const { return slot_[0]; }
    bool asBool() const { return slot_[0] != 0; }
    const Vector2F& asVector2f() const { return vector_; }
    Vector2F& asVector2f() { return vector_; }
    const std::string& asString() const { return text_; }

    // Each sets the type and its member only.
    void setInt(int32_t v);
    void setUChar(uint8_t v);
    void setFloat(float v);
    void setDouble(double v);
    void setUnsignedInt(uint32_t v);
    void setBool(bool v);
    void setString(const std::string& v);
    void setHashId(uint32_t id);
    void setVector2f(const Vector2F& v);
    void setTime(int32_t seconds);
    // Changes only the type; the entry of a pre-typed map.
    void setType(VariantType type) { type_ = type; }

private:
    void store4(const void* bytes);
    void copyValueOf(const Variant& other);

    VariantType type_ = TYPE_NONE;
    alignas(8) uint8_t slot_[8] = {};
    Vector2F vector_;
    std::string text_;
};

}  // namespace kestrel
