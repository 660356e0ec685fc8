/*
 * Turns a camera (eye, centre, up) into a look-at matrix and hands it to the target node as its
 * additional transform. The orbit variant takes start values and changes in degrees, settles its
 * start position when started, and on each update puts the eye on a sphere around the centre
 * before rebuilding the matrix. It has to be started before it is updated, because the start
 * angles in radians are filled in only then.
 */
#include "wren/actions/ActionCamera.h"

#include <cfloat>
#include <cmath>

#include "wren/math/Mat4.h"
#include "wren/nodes/Node.h"

namespace wren {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

// ActionCamera

ActionCamera::ActionCamera() : center_(0, 0, 0), eye_(0, 0, FLT_EPSILON), up_(0, 1, 0) { duration_ = 0; }

ActionCamera* ActionCamera::create() {
    auto* action = new ActionCamera();
    action->autorelease();
    return action;
}

ActionCamera* ActionCamera::clone() const { return create(); }

ActionInterval* ActionCamera::reverse() const { return ReverseTime::create(const_cast<ActionCamera*>(this)); }

void ActionCamera::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

void ActionCamera::updateTransform() {
    Mat4 lookAt;
    Mat4::createLookAt(eye_, center_, up_, &lookAt);
    const Vec2 anchor = target_->getAnchorPointInPoints();
    const bool useAnchor = !anchor.equals(Vec2(0, 0));

    Mat4 m = Mat4::IDENTITY;
    if (useAnchor) {
        Mat4 translation;
        Mat4::createTranslation(anchor.x, anchor.y, 0, &translation);
        m = m * translation;
    }
    // The look-at has to stay between the two opposite translations; that is what makes the anchor
    // point the pivot.
    m = m * lookAt;
    if (useAnchor) {
        Mat4 translation;
        Mat4::createTranslation(-anchor.x, -anchor.y, 0, &translation);
        m = m * translation;
    }
    target_->setAdditionalTransform(&m);
}

// OrbitCamera

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* orbit = new OrbitCamera();
    if (!orbit->initWithDuration(duration)) {
        delete orbit;
        return nullptr;
    }
    orbit->radius_ = radius;
    orbit->deltaRadius_ = deltaRadius;
    orbit->angleZ_ = angleZ;
    orbit->deltaAngleZ_ = deltaAngleZ;
    orbit->angleX_ = angleX;
    orbit->deltaAngleX_ = deltaAngleX;
    orbit->radDeltaZ_ = deltaAngleZ * kDegToRad;
    orbit->radDeltaX_ = deltaAngleX * kDegToRad;
    orbit->autorelease();
    return orbit;
}

OrbitCamera* OrbitCamera::clone() const {
    return create(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
}

// The default camera, eye (0, 0, FLT_EPSILON) around (0, 0, 0), gives radius 1, zenith 0 and
// azimuth 0.
void OrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) const {
    const float ex = eye_.x - center_.x;
    const float ey = eye_.y - center_.y;
    const float ez = eye_.z - center_.z;
    float r = std::sqrt(ex * ex + ey * ey + ez * ez);
    float s = std::sqrt(ex * ex + ey * ey);
    // Avoids dividing 0 by 0: an eye on the z axis through the centre gets azimuth 0, and an eye
    // exactly at the centre gets zenith pi/2.
    if (s == 0.0f) s = FLT_EPSILON;
    if (r == 0.0f) r = FLT_EPSILON;
    *zenith = std::acos(ez / r);
    *azimuth = ex < 0 ? 3.1415927f - std::asin(ey / s) : std::asin(ey / s);
    *newRadius = r / FLT_EPSILON;
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionCamera::startWithTarget(target);
    float r = 0;
    float zenith = 0;
    float azimuth = 0;
    sphericalRadius(&r, &zenith, &azimuth);
    // The value found replaces the NaN, so a later start or a clone reuses it instead of reading
    // the camera again.
    if (std::isnan(radius_)) radius_ = r;
    if (std::isnan(angleZ_)) angleZ_ = zenith * kRadToDeg;
    if (std::isnan(angleX_)) angleX_ = azimuth * kRadToDeg;
    radZ_ = angleZ_ * kDegToRad;
    radX_ = angleX_ * kDegToRad;
}

void OrbitCamera::update(float t) {
    if (!target_) return;
    // With radius 1, start angles 0 and a zenith change of 90 degrees, t = 0.5 gives a zenith of
    // 45 degrees and an eye about 0.707 * FLT_EPSILON from the centre along both x and z.
    const float r = (radius_ + deltaRadius_ * t) * FLT_EPSILON;
    const float za = radZ_ + radDeltaZ_ * t;
    const float xa = radX_ + radDeltaX_ * t;
    eye_ = Vec3(center_.x + r * std::sin(za) * std::cos(xa), center_.y + r * std::sin(za) * std::sin(xa),
                center_.z + r * std::cos(za));
    updateTransform();
}

}  // namespace wren
