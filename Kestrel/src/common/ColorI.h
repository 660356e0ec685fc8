#pragma once

#include <cstdint>

namespace kestrel {

// Packed RGBA colour: the bytes r, g, b, a lie in memory in this order, so the
// packed value is a << 24 | b << 16 | g << 8 | r. Text form "r,g,b,a".
struct ColorI {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    static const ColorI ZERO;
    static const ColorI Black;
    static const ColorI White;
    static const ColorI Red;
    static const ColorI Green;
    static const ColorI Blue;

    constexpr ColorI() = default;
    // Each channel taken modulo 256.
    constexpr ColorI(int red, int green, int blue, int alpha)
        : r(uint8_t(red)), g(uint8_t(green)), b(uint8_t(blue)), a(uint8_t(alpha)) {}
    explicit constexpr ColorI(uint32_t value)
        : r(uint8_t(value)), g(uint8_t(value >> 8)), b(uint8_t(value >> 16)), a(uint8_t(value >> 24)) {}

    bool operator==(const ColorI& other) const = default;

    constexpr uint32_t as_abgr() const { return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | r; }
    constexpr operator uint32_t() const { return as_abgr(); }  // NOLINT: the packed value
    // Blue in the second byte from the top and green below it, as the callers
    // have always read it.
    constexpr uint32_t as_rgba() const { return uint32_t(r) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | a; }
    constexpr uint32_t as_bgra() const { return uint32_t(b) << 24 | uint32_t(g) << 16 | uint32_t(r) << 8 | a; }

    // The four bytes in memory order.
    uint8_t* GetPtr() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* GetPtr() const { return reinterpret_cast<const uint8_t*>(this); }

    // Parses "r,g,b,a"; missing fields are 255. Returns the number of fields read
    // (the C library's end-of-input value for an empty text, 0 for a null text,
    // which changes nothing).
    int fromStr(const char* text);

    // out = this + (other - this) * f, channel by channel, truncated to bytes.
    void lerp(ColorI& out, const ColorI& other, float f) const;
};

static_assert(sizeof(ColorI) == 4, "a colour is exactly four bytes");

inline constexpr ColorI ColorI::ZERO{0x00000000u};
inline constexpr ColorI ColorI::Black{0xFF000000u};
inline constexpr ColorI ColorI::White{0xFFFFFFFFu};
inline constexpr ColorI ColorI::Red{0xFF0000FFu};
inline constexpr ColorI ColorI::Green{0xFF00FF00u};
inline constexpr ColorI ColorI::Blue{0xFFFF0000u};

}  // namespace kestrel
