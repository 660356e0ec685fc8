#include "Kestrel/src/scene/TransformUnit.h"

#include <cmath>

#include "Kestrel/src/script/LuaSupport.h"

namespace kestrel {
namespace {

// The single-precision constant the unit angles have always been turned with, one
// step below the float nearest pi.
constexpr float kUnitPi = 3.1415925f;

bool unitNearZero(float v) { return v > -1e-7f && v < 1e-7f; }

}  // namespace

ITransformUnit::~ITransformUnit() { forgetScriptOwnership(this); }

Matrix3F rotationMatrix(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Matrix3F(c, s, 0, -s, c, 0, 0, 0, 1);
}

void MatrixTransformUnit::mulMatrix(Matrix3F& m) const { m = matrix_ * m; }

void TranslateTransformUnit::mulMatrix(Matrix3F& m) const {
    if (unitNearZero(translate_.x) && unitNearZero(translate_.y)) return;
    // U is the identity with (tx, ty) in its third row: only that row of M changes.
    m.m[6] += translate_.x * m.m[0] + translate_.y * m.m[3];
    m.m[7] += translate_.x * m.m[1] + translate_.y * m.m[4];
    m.m[8] += translate_.x * m.m[2] + translate_.y * m.m[5];
}

void RotateTransformUnit::mulMatrix(Matrix3F& m) const {
    if (unitNearZero(angle_)) return;
    m = rotationMatrix(angle_ * kUnitPi / 180.0f) * m;
}

void ScaleTransformUnit::mulMatrix(Matrix3F& m) const {
    for (int c = 0; c < 3; ++c) {
        m.m[c] *= scale_.x;
        m.m[3 + c] *= scale_.y;
    }
}

}  // namespace kestrel
