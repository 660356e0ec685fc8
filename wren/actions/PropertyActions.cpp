/*
 * Timed actions that change one property of a node: position, rotation, scale, opacity or colour.
 * A `create` stores the duration and goal, `startWithTarget` reads the node's present value, and
 * `update(t)` writes the value for progress t, so a start must come before the updates. The moves
 * and Bezier paths carry outside movement along, while the other actions write from their start
 * value and overwrite what others set. MoveTo, BezierTo and ScaleBy reuse a base class by working
 * out its relative values at the start. A fade made by `reverse` reads its goal from the fade it
 * undoes.
 */
#include "wren/actions/PropertyActions.h"

#include <algorithm>
#include <cmath>

#include "wren/actions/TweenFunction.h"
#include "wren/nodes/Node.h"

namespace wren {

namespace {

// Leaves the new object's reference to the autorelease pool, so a caller that keeps the action
// must retain it. The template preserves the concrete type, which lets a `create` return the
// result directly.
template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// from + (to - from) * t, the difference taken as an integer and the result
// truncated toward zero to a byte. Easings that overshoot (back, elastic) carry t
// past 0..1: the channel stops at 0 or 255 instead of wrapping round, which would
// flash the opposite colour for a frame.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    const int diff = static_cast<int>(to) - static_cast<int>(from);
    // Fading 200 to 50 at t 0.5 gives 200 - 75 = 125. At t -0.5 the sum is 275 and is held at 255.
    const float value = std::clamp(static_cast<float>(from) + static_cast<float>(diff) * t, 0.0f, 255.0f);
    // Because of the truncation a rising channel does not reach its goal before t 1: 10 to 11 at t
    // 0.99 is still 10.
    return static_cast<uint8_t>(static_cast<int>(value));
}

}  // namespace

// MoveBy

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    auto* action = new MoveBy();
    action->initWithDuration(duration, deltaPosition);
    return autoreleased(action);
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition) {
    ActionInterval::initWithDuration(duration);
    positionDelta_ = deltaPosition;
    return true;
}

// Copies the settings, not the progress: the copy reads its own start position when it is started.
MoveBy* MoveBy::clone() const { return create(duration_, positionDelta_); }

MoveBy* MoveBy::reverse() const { return create(duration_, -positionDelta_); }

// Both positions begin equal, so the first `update` finds no outside movement unless the node is
// moved in between.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previousPosition_ = startPosition_ = target->getPosition();
}

// Outside movement shifts the start rather than being overwritten. With a delta of (100, 0) from
// (0, 0), t 0.5 writes (50, 0); if another action then moves the node to (50, 20), the start
// becomes (0, 20) and t 0.6 writes (60, 20).
void MoveBy::update(float t) {
    if (!target_) return;
    const Vec2 current = target_->getPosition();
    // Whatever moved the node since the last update is kept.
    startPosition_ = startPosition_ + (current - previousPosition_);
    const Vec2 position = startPosition_ + positionDelta_ * t;
    target_->setPosition(position);
    // Holds what this action itself wrote, so a difference found at the next update is movement by
    // others.
    previousPosition_ = position;
}

// MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration, position);
    return autoreleased(action);
}

// The delta stays zero here, since it depends on where the node stands when the action starts.
bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    ActionInterval::initWithDuration(duration);
    endPosition_ = position;
    return true;
}

MoveTo* MoveTo::clone() const { return create(duration_, endPosition_); }

MoveBy* MoveTo::reverse() const { return MoveBy::create(duration_, -positionDelta_); }

// The inherited `update` does the moving once the delta is known: from (30, 0) to (100, 0) it is
// (70, 0). As outside movement is kept, a node pushed 20 to the right meanwhile ends at 120, not
// 100.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    positionDelta_ = endPosition_ - target->getPosition();
}

// BezierBy

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* action = new BezierBy();
    action->initWithDuration(duration, config);
    return autoreleased(action);
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config) {
    ActionInterval::initWithDuration(duration);
    config_ = config;
    return true;
}

BezierBy* BezierBy::clone() const { return create(duration_, config_); }

// The same curve walked backwards, with its points measured from the old end. The end (100, 0)
// with control points (20, 50) and (80, 50) becomes the end (-100, 0) with (-20, 50) and (-80,
// 50); the control points swap places.
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -config_.endPosition;
    r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
    r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
    return create(duration_, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previousPosition_ = startPosition_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    // The first control value is 0 because the curve is an offset from the start position, which
    // is added below.
    const float x = tweenfunc::bezierAt(0, config_.controlPoint_1.x, config_.controlPoint_2.x,
                                        config_.endPosition.x, t);
    const float y = tweenfunc::bezierAt(0, config_.controlPoint_1.y, config_.controlPoint_2.y,
                                        config_.endPosition.y, t);
    const Vec2 current = target_->getPosition();
    // The same correction as in `MoveBy::update`: the whole curve shifts with outside movement.
    startPosition_ = startPosition_ + (current - previousPosition_);
    const Vec2 position = startPosition_ + Vec2(x, y);
    target_->setPosition(position);
    previousPosition_ = position;
}

// BezierTo

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* action = new BezierTo();
    action->initWithDuration(duration, config);
    return autoreleased(action);
}

// The absolute points are kept apart from `config_`, which is rewritten at each start, so a
// restart from another place still aims at the same points.
bool BezierTo::initWithDuration(float duration, const BezierConfig& config) {
    ActionInterval::initWithDuration(duration);
    toConfig_ = config;
    return true;
}

BezierTo* BezierTo::clone() const { return create(duration_, toConfig_); }

// The base call must come first, as it sets `startPosition_`. From (10, 10), an absolute end of
// (110, 10) becomes the offset (100, 0) that `BezierBy::update` expects.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    config_.controlPoint_1 = toConfig_.controlPoint_1 - startPosition_;
    config_.controlPoint_2 = toConfig_.controlPoint_2 - startPosition_;
    config_.endPosition = toConfig_.endPosition - startPosition_;
}

// RotateTo

RotateTo* RotateTo::create(float duration, float dstAngle) {
    auto* action = new RotateTo();
    action->ActionInterval::initWithDuration(duration);
    action->dstAngleX_ = action->dstAngleY_ = dstAngle;
    return autoreleased(action);
}

// Fills the fields directly because `create` takes one angle for both axes, while the two goals
// are stored separately.
RotateTo* RotateTo::clone() const {
    auto* action = new RotateTo();
    action->ActionInterval::initWithDuration(duration_);
    action->dstAngleX_ = dstAngleX_;
    action->dstAngleY_ = dstAngleY_;
    return autoreleased(action);
}

namespace {

// Start reduced into (-360, 360) and the shorter difference to `dst`.
void shortestTurn(float current, float dst, float* start, float* diff) {
    *start = current > 0 ? std::fmod(current, 360.0f) : std::fmod(current, -360.0f);
    *diff = dst - *start;
    // From 350 to 10 the difference is -340, so one whole turn is added and the node turns by 20.
    // It finishes at 370, which points the same way as 10.
    if (*diff > 180) *diff -= 360;
    if (*diff < -180) *diff += 360;
}

}  // namespace

// Each axis gets its own difference, so the two may turn in opposite directions if their present
// angles differ.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shortestTurn(target->getRotationSkewX(), dstAngleX_, &startAngleX_, &diffAngleX_);
    shortestTurn(target->getRotationSkewY(), dstAngleY_, &startAngleY_, &diffAngleY_);
}

// Written from the stored start, so rotation set by others during the action is replaced at the
// next update.
void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotationSkewX(startAngleX_ + diffAngleX_ * t);
    target_->setRotationSkewY(startAngleY_ + diffAngleY_ * t);
}

// RotateBy

RotateBy* RotateBy::create(float duration, float deltaAngle) { return create(duration, deltaAngle, deltaAngle); }

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->angleX_ = deltaAngleX;
    action->angleY_ = deltaAngleY;
    return autoreleased(action);
}

// The flag set here decides which set of angles the other methods use; the 2D angles stay 0.
RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->angle3D_ = deltaAngle3D;
    action->is3D_ = true;
    return autoreleased(action);
}

RotateBy* RotateBy::clone() const {
    return is3D_ ? create(duration_, angle3D_) : create(duration_, angleX_, angleY_);
}

RotateBy* RotateBy::reverse() const {
    return is3D_ ? create(duration_, Vec3(-angle3D_.x, -angle3D_.y, -angle3D_.z))
                 : create(duration_, -angleX_, -angleY_);
}

// Reads just the start values of the mode in use; `update` branches on the same flag, so the other
// set is not needed.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (is3D_) {
        startAngle3D_ = target->getRotation3D();
    } else {
        startAngleX_ = target->getRotationSkewX();
        startAngleY_ = target->getRotationSkewY();
    }
}

void RotateBy::update(float t) {
    if (!target_) return;
    if (is3D_) {
        target_->setRotation3D(Vec3(startAngle3D_.x + angle3D_.x * t, startAngle3D_.y + angle3D_.y * t,
                                    startAngle3D_.z + angle3D_.z * t));
    } else {
        target_->setRotationSkewX(startAngleX_ + angleX_ * t);
        target_->setRotationSkewY(startAngleY_ + angleY_ * t);
    }
}

// ScaleTo

ScaleTo* ScaleTo::create(float duration, float s) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration, s, s, s);
    return autoreleased(action);
}

// The z goal is 1, not the node's present z: a node with a z scale of 2 is brought to 1 during the
// action.
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration, sx, sy, 1.0f);
    return autoreleased(action);
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz) {
    ActionInterval::initWithDuration(duration);
    endScaleX_ = sx;
    endScaleY_ = sy;
    endScaleZ_ = sz;
    return true;
}

// Goes through `initWithDuration` because neither `create` accepts a z goal.
ScaleTo* ScaleTo::clone() const {
    auto* action = new ScaleTo();
    action->initWithDuration(duration_, endScaleX_, endScaleY_, endScaleZ_);
    return autoreleased(action);
}

// The differences are taken anew at each start, so a restarted action begins from the node's scale
// at that moment.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startScaleX_ = target->getScaleX();
    startScaleY_ = target->getScaleY();
    startScaleZ_ = target->getScaleZ();
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
    deltaZ_ = endScaleZ_ - startScaleZ_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startScaleX_ + deltaX_ * t);
    target_->setScaleY(startScaleY_ + deltaY_ * t);
    target_->setScaleZ(startScaleZ_ + deltaZ_ * t);
}

// ScaleBy

ScaleBy* ScaleBy::create(float duration, float sx, float sy) { return create(duration, sx, sy, 1.0f); }

// The inherited init stores the factors where ScaleTo keeps its goals; `startWithTarget` gives
// them their other meaning.
ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz) {
    auto* action = new ScaleBy();
    action->initWithDuration(duration, sx, sy, sz);
    return autoreleased(action);
}

ScaleBy* ScaleBy::clone() const { return create(duration_, endScaleX_, endScaleY_, endScaleZ_); }

// Uses the inverse factors: 2 becomes 0.5, so a scale of 3 goes to 6 and back to 3.
ScaleBy* ScaleBy::reverse() const { return create(duration_, 1 / endScaleX_, 1 / endScaleY_, 1 / endScaleZ_); }

// The base call reads the start scales but treats the factors as goals, so its differences must be
// replaced afterwards. For scale 3 and factor 2 it leaves 2 - 3 = -1; the right difference is 3 *
// 2 - 3 = 3, ending at 6.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
    deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
    deltaZ_ = startScaleZ_ * endScaleZ_ - startScaleZ_;
}

// FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(duration, opacity);
    return autoreleased(action);
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    toOpacity_ = opacity;
    return true;
}

FadeTo* FadeTo::clone() const { return create(duration_, toOpacity_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromOpacity_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    target_->setOpacity(lerpByte(fromOpacity_, toOpacity_, t));
}

// FadeIn

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithDuration(duration, 255);
    return autoreleased(action);
}

// Gives back the reference held through `setReverseAction`.
FadeIn::~FadeIn() { safeRelease(reverseAction_); }

void FadeIn::setReverseAction(FadeTo* action) { assignRetained(reverseAction_, action); }

// The copy carries no link to another fade, so it goes to 255.
FadeIn* FadeIn::clone() const { return create(duration_); }

FadeTo* FadeIn::reverse() const {
    FadeOut* action = FadeOut::create(duration_);
    // The reverse reads this fade's start opacity when it starts, so it keeps this
    // fade alive until then.
    action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

// The goal is settled at the start, not at creation, because the linked fade may record its
// opacity only later. That fade must therefore start first: after a fade-out that began at 200,
// this one returns to 200.
void FadeIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    toOpacity_ = reverseAction_ ? reverseAction_->fromOpacity_ : 255;
    fromOpacity_ = target->getOpacity();
}

// FadeOut

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithDuration(duration, 0);
    return autoreleased(action);
}

FadeOut::~FadeOut() { safeRelease(reverseAction_); }

void FadeOut::setReverseAction(FadeTo* action) { assignRetained(reverseAction_, action); }

FadeOut* FadeOut::clone() const { return create(duration_); }

// The new fade holds this one and this one does not point back, so repeated reversing builds a
// chain of references, not a circle. The cast is needed because the method is const while the link
// is not.
FadeTo* FadeOut::reverse() const {
    FadeIn* action = FadeIn::create(duration_);
    action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

// Mirrors `FadeIn::startWithTarget`: a fade-in that began at 80 makes its reverse stop at 80
// instead of 0.
void FadeOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    toOpacity_ = reverseAction_ ? reverseAction_->fromOpacity_ : 0;
    fromOpacity_ = target->getOpacity();
}

// TintTo

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    auto* action = new TintTo();
    action->initWithDuration(duration);
    action->to_ = Color3B(red, green, blue);
    return autoreleased(action);
}

TintTo* TintTo::clone() const { return create(duration_, to_.r, to_.g, to_.b); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

// Each channel is blended alone from the colour read at the start, so a colour set by others
// meanwhile is replaced.
void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

}  // namespace wren
