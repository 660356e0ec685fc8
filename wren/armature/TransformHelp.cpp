/*
 * Converts bone poses (position, skews, scales) to matrices and back, and does arithmetic on
 * poses. Both nodeToMatrix forms share poseMatrix, and transformFromParent goes through matrices
 * to express a pose relative to its parent. nodeConcat and nodeSub instead work field by field.
 */
#include "wren/armature/TransformHelp.h"

#include <cmath>

#include "wren/armature/Datas.h"

namespace wrenkit {

namespace {

constexpr float kTransformHalfPi = 1.5707964f;

wren::AffineTransform poseMatrix(const BaseData& node) {
    wren::AffineTransform m;
    // A plain rotation: one sine and cosine serve both axes, with the same result as the general
    // branch.
    if (node.skewX == -node.skewY) {
        const float sine = std::sin(node.skewX);
        const float cosine = std::cos(node.skewX);
        m.a = node.scaleX * cosine;
        m.b = node.scaleX * -sine;
        m.c = node.scaleY * sine;
        m.d = node.scaleY * cosine;
    } else {
        m.a = node.scaleX * std::cos(node.skewY);
        m.b = node.scaleX * std::sin(node.skewY);
        m.c = node.scaleY * std::sin(node.skewX);
        m.d = node.scaleY * std::cos(node.skewX);
    }
    m.tx = node.x;
    m.ty = node.y;
    return m;
}

}  // namespace

void TransformHelp::nodeToMatrix(const BaseData& node, wren::AffineTransform& matrix) { matrix = poseMatrix(node); }

void TransformHelp::nodeToMatrix(const BaseData& node, wren::Mat4& matrix) {
    const wren::AffineTransform m = poseMatrix(node);
    matrix = wren::Mat4::IDENTITY;
    matrix.m[0] = m.a;
    matrix.m[1] = m.b;
    matrix.m[4] = m.c;
    matrix.m[5] = m.d;
    matrix.m[12] = m.tx;
    matrix.m[13] = m.ty;
}

void TransformHelp::matrixToNode(const wren::AffineTransform& matrix, BaseData& node) {
    // The images of the two unit axes, without the translation.
    const float upX = matrix.c;
    const float upY = matrix.d;
    const float rightX = matrix.a;
    const float rightY = matrix.b;
    // Reverses poseMatrix: a skewX of 0.5236 gives the up axis (0.5, 0.866), whose angle 1.0472
    // less 1.5708, negated, is 0.5236 again.
    node.skewX = -(std::atan2(upY, upX) - kTransformHalfPi);
    node.skewY = std::atan2(rightY, rightX);
    // Lengths are never negative, so a mirrored pose returns in another form: scaleX -1 without
    // skew becomes scaleX 1 with skewY about 3.1416.
    node.scaleX = std::sqrt(matrix.a * matrix.a + matrix.b * matrix.b);
    node.scaleY = std::sqrt(matrix.c * matrix.c + matrix.d * matrix.d);
    node.x = matrix.tx;
    node.y = matrix.ty;
}

void TransformHelp::matrixToNode(const wren::Mat4& matrix, BaseData& node) {
    wren::AffineTransform affine;
    wren::mat4ToAffineTransform(matrix, &affine);
    matrixToNode(affine, node);
}

void TransformHelp::transformFromParent(BaseData& node, const BaseData& parent) {
    const wren::AffineTransform own = poseMatrix(node);
    // With a plain parent at (100, 0), a node at (130, 20) becomes (30, 20).
    const wren::AffineTransform inverse = wren::AffineTransformInvert(poseMatrix(parent));
    matrixToNode(wren::AffineTransformConcat(own, inverse), node);
}

void TransformHelp::nodeConcat(BaseData& target, const BaseData& source) {
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    // Scales add rather than multiply, so a source that changes nothing has scale 0, not 1: 1.0
    // plus 0.5 gives 1.5.
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void TransformHelp::nodeSub(BaseData& target, const BaseData& source) {
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

}  // namespace wrenkit
