/*
 * Moves points and rectangles through 2D affine transforms or 4x4 matrices, and builds, joins and
 * inverts such transforms. The functions keep no state and depend only on their arguments. Both
 * rectangle versions send the four corners through the matching point function and then share one
 * bounding-box helper.
 */
#include "wren/math/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace wren {

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t)
{
    // Products and sums are done in double, so rounding to float happens once, at the end.
    const double x = static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y + t.tx;
    const double y = static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y + t.ty;
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

namespace {

Rect boundingBox(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3)
{
    const float minX = std::min({p0.x, p1.x, p2.x, p3.x});
    const float maxX = std::max({p0.x, p1.x, p2.x, p3.x});
    const float minY = std::min({p0.y, p1.y, p2.y, p3.y});
    const float maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

// All four corners are needed because a rotation can make any of them the extreme one. A quarter
// turn (a=0, b=1, c=-1, d=0) takes the rectangle (0, 0, 2, 1) to (-1, 0, 1, 2).
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    return boundingBox(PointApplyAffineTransform(Vec2(left, bottom), t),
        PointApplyAffineTransform(Vec2(right, bottom), t), PointApplyAffineTransform(Vec2(left, top), t),
        PointApplyAffineTransform(Vec2(right, top), t));
}

AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty)
{
    // The offset goes through t's linear part: with a = 2, c = 0 and t.tx = 10, a tx of 3 gives
    // 16.
    return AffineTransform{t.a, t.b, t.c, t.d, t.a * tx + t.c * ty + t.tx, t.b * tx + t.d * ty + t.ty};
}

AffineTransform AffineTransformRotate(const AffineTransform& t, float angle)
{
    const float si = std::sin(angle);
    const float co = std::cos(angle);
    return AffineTransform{t.a * co + t.c * si, t.b * co + t.d * si, t.c * co - t.a * si,
        t.d * co - t.b * si, t.tx, t.ty};
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    // The translation of t1 is carried through t2's linear part before t2's own is added, so
    // swapping the arguments generally changes the result.
    return AffineTransform{t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
        t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx,
        t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransformInvert(const AffineTransform& t)
{
    // Divides by the determinant. For a = d = 2, b = c = 0 and tx = 4, k is 0.25, giving a = 0.5
    // and tx = -2, which takes 6 back to 1.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return AffineTransform{k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx),
        k * (t.b * t.tx - t.a * t.ty)};
}

Vec2 PointApplyTransform(const Vec2& point, const Mat4& m)
{
    Vec3 v(point.x, point.y, 0.0f);
    m.transformPoint(&v);
    return Vec2(v.x, v.y);
}

Rect RectApplyTransform(const Rect& rect, const Mat4& m)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    return boundingBox(PointApplyTransform(Vec2(left, bottom), m), PointApplyTransform(Vec2(right, bottom), m),
        PointApplyTransform(Vec2(left, top), m), PointApplyTransform(Vec2(right, top), m));
}

Mat4 TransformConcat(const Mat4& m1, const Mat4& m2)
{
    Mat4 r;
    Mat4::multiply(m1, m2, &r);
    return r;
}

void mat4ToAffineTransform(const Mat4& m, AffineTransform* dst)
{
    // The elements lie column by column: 0 and 1 are the x column, 4 and 5 the y column, 12 and 13
    // the translation.
    dst->a = m.m[0];
    dst->b = m.m[1];
    dst->c = m.m[4];
    dst->d = m.m[5];
    dst->tx = m.m[12];
    dst->ty = m.m[13];
}

} // namespace wren
