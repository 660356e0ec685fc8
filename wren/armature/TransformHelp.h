#pragma once

#include "wren/math/AffineTransform.h"
#include "wren/math/Mat4.h"

namespace wrenkit {

class BaseData;

// Conversions between a pose (position, the two skews that carry rotation, scales)
// and a matrix. They keep no state of their own, so any thread may use them.
class TransformHelp {
public:
    // a = scaleX cos(skewY), b = scaleX sin(skewY), c = scaleY sin(skewX),
    // d = scaleY cos(skewX), translation (x, y).
    static void nodeToMatrix(const BaseData& node, wren::AffineTransform& matrix);
    // The same in a Mat4 that is otherwise the identity.
    static void nodeToMatrix(const BaseData& node, wren::Mat4& matrix);
    // The pose of a matrix: skews from the images of the two axes, scales from their
    // lengths. Other fields of `node` are left alone.
    static void matrixToNode(const wren::AffineTransform& matrix, BaseData& node);
    static void matrixToNode(const wren::Mat4& matrix, BaseData& node);
    // `node` becomes its pose relative to `parent`.
    static void transformFromParent(BaseData& node, const BaseData& parent);
    // Position, skews and scales added or taken away; z order and colour untouched.
    static void nodeConcat(BaseData& target, const BaseData& source);
    static void nodeSub(BaseData& target, const BaseData& source);
};

}  // namespace wrenkit
