#pragma once

#include "wren/math/Geometry.h"
#include "wren/math/Mat4.h"
#include "wren/math/Vec2.h"

namespace wren {

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    constexpr bool operator==(const AffineTransform&) const = default;
};

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// Bounding box of the four transformed corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// Translation applied before t.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty);
// Rotation (radians) applied before t.
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle);
// t1 applied first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// No test for a singular transform: the result is then made of infinities or NaNs.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// The point as (x, y, 0) through the matrix; z is dropped.
Vec2 PointApplyTransform(const Vec2& point, const Mat4& m);
// Bounding box of the four transformed corners.
Rect RectApplyTransform(const Rect& rect, const Mat4& m);
// m1 x m2
Mat4 TransformConcat(const Mat4& m1, const Mat4& m2);
// Keeps the 2D part of the matrix.
void mat4ToAffineTransform(const Mat4& m, AffineTransform* dst);

} // namespace wren
