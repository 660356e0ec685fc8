/*
 * Builds a perspective view-projection matrix from eye, target and field of view, and converts
 * points between screen and scene with it. The setters only mark the matrix stale;
 * getViewProjection recomputes it on demand, so a conversion may also rewrite the director's
 * matrices. A new frame size does not mark it stale: that takes a call to update or
 * updateProjection.
 */
#include "Kestrel/src/scene/WrenCamera.h"

#include "wren/math/Vec4.h"
#include "wren/platform/GLView.h"

namespace kestrel {

void WrenCamera::setEye(float x, float y, float z) {
    eye_ = wren::Vec3(x, y, z);
    dirty_ = true;
}

void WrenCamera::setTarget(float x, float y, float z) {
    target_ = wren::Vec3(x, y, z);
    dirty_ = true;
}

void WrenCamera::setFov(float degrees) {
    fov_ = degrees;
    dirty_ = true;
}

void WrenCamera::frameSize(float& width, float& height) {
    // The fallback of 1 keeps the aspect ratio and the divisions in toScene defined when there is
    // no usable frame.
    width = height = 1.0f;
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    if (!view) return;
    const wren::Size size = view->getFrameSize();
    if (size.width > 0 && size.height > 0) {
        width = size.width;
        height = size.height;
    }
}

void WrenCamera::update() {
    float w = 1.0f;
    float h = 1.0f;
    frameSize(w, h);
    wren::Director* director = wren::Director::getInstance();
    director->loadIdentityMatrix(wren::MatrixStackType::PROJECTION);
    wren::Mat4::createPerspective(fov_, w / h, near_, far_, &projection_);
    director->multiplyMatrix(wren::MatrixStackType::PROJECTION, projection_);
    wren::Mat4::createLookAt(eye_, target_, up_, &view_);
    // The view goes on the projection stack too, and the model-view stack is left at identity, so
    // the projection stack alone holds the full camera matrix.
    director->multiplyMatrix(wren::MatrixStackType::PROJECTION, view_);
    director->loadIdentityMatrix(wren::MatrixStackType::MODELVIEW);
    wren::Mat4::multiply(projection_, view_, &viewProjection_);
    dirty_ = false;
}

const wren::Mat4& WrenCamera::getViewProjection() {
    if (dirty_) update();
    return viewProjection_;
}

void WrenCamera::toScene(const Vector2F& screen, Vector2F& scene) {
    float w = 1.0f;
    float h = 1.0f;
    frameSize(w, h);
    const wren::Mat4& m = getViewProjection();
    // Screen y runs down and clip y runs up, hence the flip below: in an 800 × 600 frame (0, 0)
    // becomes (-1, 1) and (400, 300) becomes (0, 0).
    const wren::Mat4 inverse = m.getInversed();
    // The depth of the scene origin, so that the point lands on the plane z = 0.
    const wren::Vec4 n(2.0f * screen.x / w - 1.0f, 1.0f - 2.0f * screen.y / h, m.m[14] / m.m[15], 1.0f);
    wren::Vec4 v;
    inverse.transformVector(n, &v);
    // The inverse of a perspective matrix leaves w other than 1, so the division is needed to get
    // scene units.
    scene.set(v.x / v.w, v.y / v.w);
}

void WrenCamera::toScreen(const Vector2F& scene, Vector2F& screen) {
    float w = 1.0f;
    float h = 1.0f;
    frameSize(w, h);
    wren::Vec4 c;
    getViewProjection().transformVector(wren::Vec4(scene.x, scene.y, 0.0f, 1.0f), &c);
    // Maps -1..1 to the frame: with a width of 800, a clip x of 0.5 after the division gives 600.
    screen.set(w * (0.5f + 0.5f * c.x / c.w), h * (0.5f + 0.5f * c.y / c.w));
}

}  // namespace kestrel
