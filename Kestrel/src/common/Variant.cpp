#include "Kestrel/src/common/Variant.h"

#include <cstdio>
#include <cstring>

#include "Kestrel/src/common/HashString.h"

namespace kestrel {

const char* const Variant::varStr[TYPE_COUNT] = {
    "", "int", "Uint8", "Float", "mF64", "U32", "boolean", "String", "HashID", "Vector2F", "Time",
};

Variant::Variant(const Variant& other) {
    copyValueOf(other);
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) copyValueOf(other);
    return *this;
}

void Variant::copyValueOf(const Variant& other) {
    type_ = other.type_;
    switch (type_) {
    case TYPE_INT:
    case TYPE_FLOAT:
    case TYPE_U32:
    case TYPE_HASHID:
    case TYPE_TIME:
        std::memcpy(slot_, other.slot_, 4);
        break;
    case TYPE_F64:
        std::memcpy(slot_, other.slot_, 8);
        break;
    case TYPE_UINT8:
    case TYPE_BOOLEAN:
        slot_[0] = other.slot_[0];
        break;
    case TYPE_VECTOR2F:
        vector_ = other.vector_;
        break;
    case TYPE_STRING:
        text_ = other.text_;
        break;
    default:
        break;
    }
}

Variant::VariantType Variant::toType(const std::string& name) {
    for (int code = TYPE_INT; code < TYPE_COUNT; ++code) {
        if (name == varStr[code]) return VariantType(code);
    }
    return TYPE_NONE;
}

void Variant::fromString(VariantType type, const std::string& text) {
    type_ = type;
    text_ = text;
    const char* s = text_.c_str();
    switch (type) {
    case TYPE_INT: {
        int32_t v;
        if (std::sscanf(s, "%d", &v) == 1) store4(&v);
        break;
    }
    case TYPE_UINT8:
        type_ = TYPE_STRING;
        break;
    case TYPE_FLOAT: {
        float v;
        if (std::sscanf(s, "%f", &v) == 1) store4(&v);
        break;
    }
    case TYPE_F64: {
        double v;
        if (std::sscanf(s, "%lf", &v) == 1) std::memcpy(slot_, &v, 8);
        break;
    }
    case TYPE_U32: {
        uint32_t v;
        if (std::sscanf(s, "%u", &v) == 1) store4(&v);
        break;
    }
    case TYPE_BOOLEAN:
        slot_[0] = text_ == "true" ? 1 : 0;
        break;
    case TYPE_HASHID: {
        const uint32_t id = HashString(text_).id();
        store4(&id);
        break;
    }
    case TYPE_VECTOR2F: {
        float x = 0;
        float y = 0;
        std::sscanf(s, "%fx%f", &x, &y);
        vector_.set(x, y);
        break;
    }
    case TYPE_TIME: {
        int32_t seconds = 0;
        if (!text_.empty()) {
            int d = 0;
            int h = 0;
            int m = 0;
            int sec = 0;
            std::sscanf(s, "%d:%d:%d:%d", &d, &h, &m, &sec);
            seconds = int32_t(int64_t(d) * 86400 + int64_t(h) * 3600 + int64_t(m) * 60 + sec);
        }
        store4(&seconds);
        break;
    }
    default:
        break;
    }
}

int32_t Variant::asInt() const {
    int32_t v;
    std::memcpy(&v, slot_, 4);
    return v;
}

uint32_t Variant::asUnsignedInt() const {
    uint32_t v;
    std::memcpy(&v, slot_, 4);
    return v;
}

float Variant::asFloat() const {
    float v;
    std::memcpy(&v, slot_, 4);
    return v;
}

double Variant::asDouble() const {
    double v;
    std::memcpy(&v, slot_, 8);
    return v;
}

void Variant::store4(const void* bytes) {
    std::memcpy(slot_, bytes, 4);
}

void Variant::setInt(int32_t v) {
    type_ = TYPE_INT;
    store4(&v);
}

void Variant::setUChar(uint8_t v) {
    type_ = TYPE_UINT8;
    slot_[0] = v;
}

void Variant::setFloat(float v) {
    type_ = TYPE_FLOAT;
    store4(&v);
}

void Variant::setDouble(double v) {
    type_ = TYPE_F64;
    std::memcpy(slot_, &v, 8);
}

void Variant::setUnsignedInt(uint32_t v) {
    type_ = TYPE_U32;
    store4(&v);
}

void Variant::setBool(bool v) {
    type_ = TYPE_BOOLEAN;
    slot_[0] = v ? 1 : 0;
}

void Variant::setString(const std::string& v) {
    type_ = TYPE_STRING;
    text_ = v;
}

void Variant::setHashId(uint32_t id) {
    type_ = TYPE_HASHID;
    store4(&id);
}

void Variant::setVector2f(const Vector2F& v) {
    type_ = TYPE_VECTOR2F;
    vector_ = v;
}

void Variant::setTime(int32_t seconds) {
    type_ = TYPE_TIME;
    store4(&seconds);
}

}  // namespace kestrel
