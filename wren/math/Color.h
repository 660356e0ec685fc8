/*
 * Defines colours in three layouts: three bytes, four bytes and four floats, each with the same
 * set of named constants. Conversions go only toward less information, from Color4F to Color4B to
 * Color3B, and are explicit so that a loss shows in the calling code. A Color3B can also be
 * compared with a Color4B, in which case it counts as opaque. The constants are defined below the
 * types because a class is incomplete inside its own body.
 */
#pragma once

#include <cstdint>

namespace wren {

// Color3B names Color4B in a constructor before that type exists, so the declaration has to come
// first.
struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    // The first three channels; the alpha is dropped.
    constexpr explicit Color3B(const Color4B& c);

    constexpr bool operator==(const Color3B&) const = default;

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

// Nothing clamps the channels. Converting to Color4B needs values from 0 to 1, since a scaled
// float that does not fit a uint8_t is undefined behaviour.
struct Color4F {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}

    constexpr bool operator==(const Color4F&) const = default;

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

struct Color4B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    // Alpha starts at 0, so a default Color4B is fully transparent and does not equal BLACK, whose
    // alpha is 255.
    uint8_t a = 0;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Each channel times 255, truncated toward zero.
    constexpr explicit Color4B(const Color4F& c)
        : r(static_cast<uint8_t>(c.r * 255)), g(static_cast<uint8_t>(c.g * 255))
        , b(static_cast<uint8_t>(c.b * 255)), a(static_cast<uint8_t>(c.a * 255))
    {
    }

    constexpr bool operator==(const Color4B&) const = default;

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

// Defined here and not in the class because reading c.r needs the complete Color4B.
constexpr Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}

// An opaque Color4B with the same channels is the only one "equal" to a Color3B.
constexpr bool operator!=(const Color3B& lhs, const Color4B& rhs)
{
    // {255, 0, 0} against {255, 0, 0, 254} is unequal: the colours match, but the alpha is not
    // 255.
    return lhs.r != rhs.r || lhs.g != rhs.g || lhs.b != rhs.b || rhs.a != 255;
}
constexpr bool operator!=(const Color4B& lhs, const Color3B& rhs)
{
    // The swapped operands select the overload above, so this does not call itself.
    return rhs != lhs;
}

inline const Color3B Color3B::WHITE{255, 255, 255};
inline const Color3B Color3B::YELLOW{255, 255, 0};
inline const Color3B Color3B::GREEN{0, 255, 0};
inline const Color3B Color3B::BLUE{0, 0, 255};
inline const Color3B Color3B::RED{255, 0, 0};
inline const Color3B Color3B::MAGENTA{255, 0, 255};
inline const Color3B Color3B::BLACK{0, 0, 0};
inline const Color3B Color3B::ORANGE{255, 127, 0};
// 0.65 * 255 is 165.75, rounded up here. Converting Color4F::GRAY truncates to 165 instead, so the
// result is not equal to Color4B::GRAY.
inline const Color3B Color3B::GRAY{166, 166, 166};

inline const Color4B Color4B::WHITE{255, 255, 255, 255};
inline const Color4B Color4B::YELLOW{255, 255, 0, 255};
inline const Color4B Color4B::GREEN{0, 255, 0, 255};
inline const Color4B Color4B::BLUE{0, 0, 255, 255};
inline const Color4B Color4B::RED{255, 0, 0, 255};
inline const Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline const Color4B Color4B::BLACK{0, 0, 0, 255};
inline const Color4B Color4B::ORANGE{255, 127, 0, 255};
inline const Color4B Color4B::GRAY{166, 166, 166, 255};

inline const Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline const Color4F Color4F::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline const Color4F Color4F::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline const Color4F Color4F::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline const Color4F Color4F::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline const Color4F Color4F::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline const Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline const Color4F Color4F::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline const Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

} // namespace wren
