/*
 * Keeps a quad's placement and derives its four corners on demand. The setters only store values
 * and mark the corners stale; corners() rebuilds them at the next request.
 */
#include "Kestrel/src/scene/Billboard.h"

#include <cmath>

#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/common/Matrix3F.h"
#include "Kestrel/src/scene/TransformUnit.h"

namespace kestrel {
namespace {

constexpr float kSamePlace = 1e-7f;

}  // namespace

void Billboard::setPosition(const Vector2F& position) {
    if (std::fabs(position.x - mPosition.x) >= kSamePlace || std::fabs(position.y - mPosition.y) >= kSamePlace) {
        mDirty = true;
    }
    // Stored even when the move is too small to mark the corners stale.
    mPosition = position;
}

void Billboard::setSize(float width, float height) {
    if (width != mWidth || height != mHeight) mDirty = true;
    mWidth = width;
    mHeight = height;
}

void Billboard::setRotation(float degrees) {
    if (degrees != mRotation) mDirty = true;
    mRotation = degrees;
}

const Vector2F* Billboard::corners() {
    if (mDirty) {
        Matrix3F m = rotationMatrix(mRotation * kRadiansPerDegree);
        Matrix3F move;
        move.buildTranslate2D(mPosition);
        // Turning comes before moving, so the quad turns about its own centre. Unturned, a 4 by 2
        // quad at (10, 5) has corner 0 at (8, 4).
        m = m * move;
        const float w = mWidth / 2.0f;
        const float h = mHeight / 2.0f;
        const Vector2F local[4] = {{-w, -h}, {-w, h}, {w, h}, {w, -h}};
        for (int i = 0; i < 4; ++i) m.transformVector2D(local[i], mCorners[i]);
        mDirty = false;
    }
    return mCorners;
}

}  // namespace kestrel
