#pragma once

#include "wren/actions/ActionInterval.h"
#include "wren/math/Vec3.h"

namespace wren {

// Looks at its node from a camera (eye, centre, up) and turns that view into the
// node's additional transform. On its own it changes nothing over time.
class ActionCamera : public ActionInterval {
public:
    static ActionCamera* create();

    ~ActionCamera() override = default;

    // A camera with the default values (this one's camera is not copied).
    ActionCamera* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;

    const Vec3& getEye() const { return eye_; }
    void setEye(const Vec3& eye) { eye_ = eye; }
    const Vec3& getCenter() const { return center_; }
    void setCenter(const Vec3& center) { center_ = center; }
    const Vec3& getUp() const { return up_; }
    void setUp(const Vec3& up) { up_ = up; }

protected:
    ActionCamera();

    // Gives the node the look-at matrix, pivoted about its anchor point.
    void updateTransform();

    Vec3 center_;
    Vec3 eye_;
    Vec3 up_;
};

// Moves the eye over a sphere around the centre: radius (in units of FLT_EPSILON),
// zenith and azimuth angles (degrees), each with a start and a change. A start of
// NaN is taken from the camera when the action starts.
class OrbitCamera : public ActionCamera {
public:
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);

    ~OrbitCamera() override = default;

    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // The eye's spherical position around the centre: radius in units of FLT_EPSILON,
    // zenith and azimuth in radians.
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

protected:
    OrbitCamera() = default;

    float radius_ = 0.0f;
    float deltaRadius_ = 0.0f;
    float angleZ_ = 0.0f;
    float deltaAngleZ_ = 0.0f;
    float angleX_ = 0.0f;
    float deltaAngleX_ = 0.0f;
    float radZ_ = 0.0f;
    float radDeltaZ_ = 0.0f;
    float radX_ = 0.0f;
    float radDeltaX_ = 0.0f;
};

}  // namespace wren
