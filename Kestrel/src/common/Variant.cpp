#include "Kestrel/src/common/Variant.h"

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <system_error>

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

namespace {

// Numbers in table cells are read as the C library's scanf reads them ("%d", "%u",
// "%f", "%lf"): leading blanks skipped, an optional sign, the longest number that
// fits, and a failed scan leaving the target alone. Tables hold thousands of cells,
// and scanf costs more than the rest of reading a cell, so the plain shapes (decimal
// digits, a fraction, a well-formed exponent) are read here with from_chars; anything
// else (hexadecimal, inf and nan, a dangling exponent, a number out of range, 19 or
// more digits) goes to scanf itself, whose answer it then is.

enum class Scan { Read, Failed, AskScanf };

bool isScanfBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipBlanks(const char* p, const char* end) {
    while (p < end && isScanfBlank(*p)) ++p;
    return p;
}

// An integer as "%d" or "%u" has it: scanf reads it with strtol or strtoul, which
// hold 64 bits, and stores the low 32. Up to 18 digits no 64-bit value overflows, so
// the low 32 bits of the exact value are scanf's answer; longer numbers saturate
// first and are left to scanf.
Scan scanInteger(const char*& p, const char* end, uint32_t& out) {
    const char* at = skipBlanks(p, end);
    bool negative = false;
    if (at < end && (*at == '-' || *at == '+')) negative = *at++ == '-';
    const char* digits = at;
    uint64_t value = 0;
    while (at < end && isDigit(*at)) value = value * 10 + uint64_t(*at++ - '0');
    const ptrdiff_t count = at - digits;
    if (count == 0) return Scan::Failed;
    if (count > 18) return Scan::AskScanf;
    out = static_cast<uint32_t>(negative ? 0 - value : value);
    p = at;
    return Scan::Read;
}

// A decimal number as "%f" or "%lf" has it: digits with an optional fraction and an
// optional exponent, correctly rounded, as strtof and strtod round.
template <typename T>
Scan scanReal(const char*& p, const char* end, T& out) {
    const char* at = skipBlanks(p, end);
    const char* number = at;
    if (at < end && (*at == '-' || *at == '+')) ++at;
    const char* mantissa = at;
    while (at < end && isDigit(*at)) ++at;
    // "0x" starts a hexadecimal number.
    if (at - mantissa == 1 && *mantissa == '0' && at < end && (*at == 'x' || *at == 'X')) return Scan::AskScanf;
    ptrdiff_t digits = at - mantissa;
    if (at < end && *at == '.') {
        const char* fraction = ++at;
        while (at < end && isDigit(*at)) ++at;
        digits += at - fraction;
    }
    // No digits: inf, nan, a lone point or no number at all.
    if (digits == 0) return Scan::AskScanf;
    if (at < end && (*at == 'e' || *at == 'E')) {
        const char* exponent = at + 1;
        if (exponent < end && (*exponent == '-' || *exponent == '+')) ++exponent;
        // scanf takes the letter (and sign) of an exponent without digits as part of
        // the number, which matters to what follows it.
        if (exponent >= end || !isDigit(*exponent)) return Scan::AskScanf;
        while (exponent < end && isDigit(*exponent)) ++exponent;
        at = exponent;
    }
    // from_chars reads no plus sign.
    if (*number == '+') ++number;
    T value;
    const std::from_chars_result result = std::from_chars(number, at, value, std::chars_format::general);
    // Out of range, scanf gives infinity or the nearest denormal.
    if (result.ec != std::errc() || result.ptr != at) return Scan::AskScanf;
    out = value;
    p = at;
    return Scan::Read;
}

// True when the fast readers took the whole format; false when scanf must.
bool scanVector(const std::string& text, float& x, float& y) {
    const char* p = text.data();
    const char* end = p + text.size();
    Scan scan = scanReal(p, end, x);
    if (scan != Scan::Read) return scan == Scan::Failed;
    if (p == end || *p != 'x') return true;
    ++p;
    scan = scanReal(p, end, y);
    return scan != Scan::AskScanf;
}

bool scanTime(const std::string& text, int32_t (&fields)[4]) {
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < 4; ++i) {
        uint32_t value = 0;
        const Scan scan = scanInteger(p, end, value);
        if (scan == Scan::AskScanf) return false;
        if (scan == Scan::Failed) return true;
        fields[i] = static_cast<int32_t>(value);
        if (p == end || *p != ':') return true;
        ++p;
    }
    return true;
}

}  // namespace

void Variant::fromString(VariantType type, std::string_view text) {
    type_ = type;
    text_.assign(text.data(), text.size());
    const char* s = text_.c_str();
    const char* end = s + text_.size();
    switch (type) {
    case TYPE_INT:
    case TYPE_U32: {
        // "%d" and "%u" store the same low 32 bits of the number they read.
        uint32_t v;
        const char* p = s;
        const Scan scan = scanInteger(p, end, v);
        if (scan == Scan::Read) {
            store4(&v);
        } else if (scan == Scan::AskScanf) {
            if (type == TYPE_INT) {
                int32_t i;
                if (std::sscanf(s, "%d", &i) == 1) store4(&i);
            } else if (std::sscanf(s, "%u", &v) == 1) {
                store4(&v);
            }
        }
        break;
    }
    case TYPE_UINT8:
        type_ = TYPE_STRING;
        break;
    case TYPE_FLOAT: {
        float v;
        const char* p = s;
        const Scan scan = scanReal(p, end, v);
        if (scan == Scan::Read || (scan == Scan::AskScanf && std::sscanf(s, "%f", &v) == 1)) store4(&v);
        break;
    }
    case TYPE_F64: {
        double v;
        const char* p = s;
        const Scan scan = scanReal(p, end, v);
        if (scan == Scan::Read || (scan == Scan::AskScanf && std::sscanf(s, "%lf", &v) == 1)) {
            std::memcpy(slot_, &v, 8);
        }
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
        if (!scanVector(text_, x, y)) {
            x = 0;
            y = 0;
            std::sscanf(s, "%fx%f", &x, &y);
        }
        vector_.set(x, y);
        break;
    }
    case TYPE_TIME: {
        int32_t seconds = 0;
        if (!text_.empty()) {
            int32_t f[4] = {0, 0, 0, 0};
            if (!scanTime(text_, f)) {
                f[0] = f[1] = f[2] = f[3] = 0;
                std::sscanf(s, "%d:%d:%d:%d", &f[0], &f[1], &f[2], &f[3]);
            }
            seconds = int32_t(int64_t(f[0]) * 86400 + int64_t(f[1]) * 3600 + int64_t(f[2]) * 60 + f[3]);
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
