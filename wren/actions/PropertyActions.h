#pragma once

#include <cstdint>

#include "wren/actions/ActionInterval.h"
#include "wren/math/Color.h"
#include "wren/math/Vec2.h"
#include "wren/math/Vec3.h"

namespace wren {

// Moves its node by a delta. Movements made by others while it runs are kept:
// two moves on one node add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    bool initWithDuration(float duration, const Vec2& deltaPosition);

    Vec2 positionDelta_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

// Moves its node to a point; the delta is taken at each start.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    MoveTo* clone() const override;
    // A MoveBy by the negated delta of the last start ((0, 0) before any start).
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;
    bool initWithDuration(float duration, const Vec2& position);

    Vec2 endPosition_;
};

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Moves along a cubic Bezier relative to the start position (stacking like MoveBy).
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);

    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierBy() = default;
    bool initWithDuration(float duration, const BezierConfig& config);

    BezierConfig config_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

// Moves along a cubic Bezier of absolute points.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);

    BezierTo* clone() const override;
    BezierBy* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;
    bool initWithDuration(float duration, const BezierConfig& config);

    BezierConfig toConfig_;
};

// Turns to an angle the short way (at most 180 degrees).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float dstAngle);

    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;

    float dstAngleX_ = 0.0f;
    float startAngleX_ = 0.0f;
    float diffAngleX_ = 0.0f;
    float dstAngleY_ = 0.0f;
    float startAngleY_ = 0.0f;
    float diffAngleY_ = 0.0f;
};

// Turns by a delta, in 2D (rotation skews) or 3D.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;

    float angleX_ = 0.0f;
    float startAngleX_ = 0.0f;
    float angleY_ = 0.0f;
    float startAngleY_ = 0.0f;
    bool is3D_ = false;
    Vec3 angle3D_;
    Vec3 startAngle3D_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    bool initWithDuration(float duration, float sx, float sy, float sz);

    float startScaleX_ = 0.0f;
    float startScaleY_ = 0.0f;
    float startScaleZ_ = 0.0f;
    float endScaleX_ = 0.0f;
    float endScaleY_ = 0.0f;
    float endScaleZ_ = 0.0f;
    float deltaX_ = 0.0f;
    float deltaY_ = 0.0f;
    float deltaZ_ = 0.0f;
};

// Multiplies the scale by factors (held in the end scales).
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float sx, float sy);
    static ScaleBy* create(float duration, float sx, float sy, float sz);

    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    uint8_t getToOpacity() const { return toOpacity_; }
    uint8_t getFromOpacity() const { return fromOpacity_; }

protected:
    FadeTo() = default;
    bool initWithDuration(float duration, uint8_t opacity);

    uint8_t toOpacity_ = 0;
    uint8_t fromOpacity_ = 0;
    friend class FadeIn;
    friend class FadeOut;
};

// Fades to 255, or, when made by a FadeOut's `reverse`, back to the opacity that
// fade-out started from. That fade-out is retained.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    ~FadeIn() override;

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    FadeTo* getReverseAction() const { return reverseAction_; }

protected:
    FadeIn() = default;
    void setReverseAction(FadeTo* action);

    FadeTo* reverseAction_ = nullptr;
    friend class FadeOut;
};

// Fades to 0, or, when made by a FadeIn's `reverse`, back to the opacity that
// fade-in started from. That fade-in is retained.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    ~FadeOut() override;

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    FadeTo* getReverseAction() const { return reverseAction_; }

protected:
    FadeOut() = default;
    void setReverseAction(FadeTo* action);

    FadeTo* reverseAction_ = nullptr;
    friend class FadeIn;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo() = default;

    Color3B to_;
    Color3B from_;
};

}  // namespace wren
