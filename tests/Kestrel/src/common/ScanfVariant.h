#pragma once

// The reference for Variant::fromString's number reading: the same conversion made
// with the C library's scanf alone, as the table cells have always been read, and a
// comparison of every member of the two results, bit for bit.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Variant.h"

namespace kestrel::test {

inline Variant scanfFromString(Variant::VariantType type, const std::string& text) {
    Variant v;
    // Type 0 keeps the text and reads nothing.
    v.fromString(Variant::TYPE_NONE, text);
    v.setType(type);
    const char* s = text.c_str();
    switch (type) {
    case Variant::TYPE_INT: {
        int32_t i;
        if (std::sscanf(s, "%d", &i) == 1) v.setInt(i);
        break;
    }
    case Variant::TYPE_UINT8: v.setType(Variant::TYPE_STRING); break;
    case Variant::TYPE_FLOAT: {
        float f;
        if (std::sscanf(s, "%f", &f) == 1) v.setFloat(f);
        break;
    }
    case Variant::TYPE_F64: {
        double d;
        if (std::sscanf(s, "%lf", &d) == 1) v.setDouble(d);
        break;
    }
    case Variant::TYPE_U32: {
        uint32_t u;
        if (std::sscanf(s, "%u", &u) == 1) v.setUnsignedInt(u);
        break;
    }
    case Variant::TYPE_BOOLEAN: v.setBool(text == "true"); break;
    case Variant::TYPE_HASHID: v.setHashId(HashString(text).id()); break;
    case Variant::TYPE_VECTOR2F: {
        float x = 0;
        float y = 0;
        std::sscanf(s, "%fx%f", &x, &y);
        v.setVector2f({x, y});
        break;
    }
    case Variant::TYPE_TIME: {
        int32_t seconds = 0;
        if (!text.empty()) {
            int d = 0, h = 0, m = 0, sec = 0;
            std::sscanf(s, "%d:%d:%d:%d", &d, &h, &m, &sec);
            seconds = int32_t(int64_t(d) * 86400 + int64_t(h) * 3600 + int64_t(m) * 60 + sec);
        }
        v.setTime(seconds);
        break;
    }
    default: break;
    }
    return v;
}

// Empty when the two agree in type, text, the whole value slot and the vector's bits;
// otherwise what differs.
inline std::string variantDifference(const Variant& got, const Variant& want) {
    const auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    const auto slot = [](const Variant& v) {
        const double d = v.asDouble();
        uint64_t b;
        std::memcpy(&b, &d, 8);
        return b;
    };
    std::string why;
    if (got.type() != want.type()) why += " type " + std::to_string(got.type()) + " not " + std::to_string(want.type());
    if (got.asString() != want.asString()) why += " text";
    if (slot(got) != slot(want)) why += " slot " + std::to_string(slot(got)) + " not " + std::to_string(slot(want));
    if (bits(got.asVector2f().x) != bits(want.asVector2f().x) || bits(got.asVector2f().y) != bits(want.asVector2f().y)) {
        why += " vector";
    }
    return why;
}

}  // namespace kestrel::test
