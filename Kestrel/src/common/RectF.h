#pragma once

#include "Kestrel/src/common/Vector2F.h"

namespace kestrel {

// Axis-aligned rectangle from the left-top corner `lt` (x0, y0) to the
// right-bottom corner `rb` (x1, y1); valid when x1 > x0 and y1 > y0.
struct RectF {
    Vector2F lt;
    Vector2F rb;

    static const RectF UNIT;
    static const RectF ZERO;

    constexpr RectF() = default;
    constexpr RectF(float x0, float y0, float x1, float y1) : lt(x0, y0), rb(x1, y1) {}
    constexpr RectF(const Vector2F& leftTop, const Vector2F& rightBottom) : lt(leftTop), rb(rightBottom) {}

    RectF operator+(const Vector2F& v) const { return {lt + v, rb + v}; }
    RectF operator-(const Vector2F& v) const { return {lt - v, rb - v}; }
    bool operator==(const RectF& r) const { return lt.equals(r.lt) && rb.equals(r.rb); }
    // By area.
    bool operator<(const RectF& r) const { return getArea() < r.getArea(); }

    float getArea() const { return getWidth() * getHeight(); }
    float getWidth() const { return rb.x - lt.x; }
    float getHeight() const { return rb.y - lt.y; }
    // Both keep the centre.
    void setWidth(float w);
    void setHeight(float h);

    // Borders included.
    bool isPointInside(const Vector2F& v) const { return isPointInside(v.x, v.y); }
    bool isPointInside(float x, float y) const { return lt.x <= x && x <= rb.x && lt.y <= y && y <= rb.y; }
    // True when a corner of r lies inside this rectangle or the two overlap with
    // positive area.
    bool isRectCollided(const RectF& r) const;
    // Strict overlap, comparing centres with the summed extents.
    bool intersects(const RectF& r) const;
    // Shrinks this to its overlap with r; disjoint rectangles give zero width or height.
    void clipAgainst(const RectF& r);
    // Moves this inside r; false, unchanged, when r is narrower or lower than this.
    bool constrainTo(const RectF& r);
    // Orders the corners.
    void repair();
    bool valid() const { return rb.x > lt.x && rb.y > lt.y; }

    Vector2F getCenter() const { return {(lt.x + rb.x) / 2, (lt.y + rb.y) / 2}; }
    Vector2F getSize() const { return {getWidth(), getHeight()}; }
    void addInternalPoint(const Vector2F& v) { addInternalPoint(v.x, v.y); }
    void addInternalPoint(float x, float y);
    // Centres the rectangle on v.
    RectF& moveTo(const Vector2F& v);
};

inline constexpr RectF RectF::UNIT{0, 0, 1, 1};
inline constexpr RectF RectF::ZERO{0, 0, 0, 0};

}  // namespace kestrel
