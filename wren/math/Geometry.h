/*
 * Provides a width and height pair and an axis-aligned rectangle built from a Vec2 origin and a
 * Size. The rectangle stores its minimum corner and derives the maximum edges on demand, and the
 * point and overlap tests are written in terms of those edges. Both types offer an exact and a
 * tolerant comparison.
 */
#pragma once

#include "wren/math/Vec2.h"

#include <cfloat>
#include <cmath>

namespace wren {

class Size {
public:
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size(const Size&) = default;
    constexpr explicit Size(const Vec2& v) : width(v.x), height(v.y) {}
    constexpr Size& operator=(const Size&) = default;
    Size& operator=(const Vec2& v) { width = v.x; height = v.y; return *this; }

    void setSize(float w, float h) { width = w; height = h; }

    constexpr Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    constexpr Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    constexpr Size operator*(float a) const { return Size(width * a, height * a); }
    constexpr Size operator/(float a) const { return Size(width / a, height / a); }

    // Tolerant comparison; operator== is exact.
    bool equals(const Size& s) const
    {
        // The tolerance is absolute. Distinct floats of 1 or more are at least FLT_EPSILON apart,
        // so for such sizes this is as strict as operator==.
        return std::fabs(width - s.width) < FLT_EPSILON && std::fabs(height - s.height) < FLT_EPSILON;
    }
    constexpr bool operator==(const Size&) const = default;

    static const Size ZERO;
};

inline const Size Size::ZERO{0.0f, 0.0f};

class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    constexpr Rect(const Rect&) = default;
    constexpr Rect& operator=(const Rect&) = default;

    void setRect(float x, float y, float w, float h)
    {
        origin.set(x, y);
        size.setSize(w, h);
    }

    // The min and max names hold only for sizes that are not negative: with x = 10 and width = -4
    // the maximum is 6, and containsPoint rejects every point.
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }

    // Tolerant comparison; operator== is exact.
    bool equals(const Rect& r) const
    {
        return origin.equals(r.origin) && std::fabs(size.width - r.size.width) < FLT_EPSILON
            && std::fabs(size.height - r.size.height) < FLT_EPSILON;
    }
    constexpr bool operator==(const Rect&) const = default;

    // Edges belong to the rectangle.
    bool containsPoint(const Vec2& p) const
    {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }

    // Rectangles that only touch still intersect.
    bool intersectsRect(const Rect& r) const
    {
        // Negates the four ways of lying apart. For x ranges 0 to 10 and 10 to 15, 10 < 10 is
        // false, so the shared edge counts as overlap.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY()
            || r.getMaxY() < getMinY());
    }

    static const Rect ZERO;
};

inline const Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace wren
