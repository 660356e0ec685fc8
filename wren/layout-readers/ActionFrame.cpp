/*
 * Turns a key frame's stored value into an autoreleased action that brings a widget to it. Each
 * kind builds its plain action and passes it to getEasingAction, which wraps it in the ease chosen
 * by the easing type, so a new kind gets easing only by doing the same. The call that also takes a
 * source frame falls back on the plain one, except for rotation, which turns by the difference
 * between two frames.
 */
#include "wren/layout-readers/ActionFrame.h"

#include "wren/actions/ActionEase.h"
#include "wren/actions/PropertyActions.h"

namespace wrenkit {

namespace {

// The pool takes over the reference the new frame is born with, so whoever keeps the frame must
// retain it.
template <typename T>
T* made() {
    auto* frame = new T();
    frame->autorelease();
    return frame;
}

}  // namespace

// Fallback for a kind without its own version; ActionNode skips the null and leaves the widget as
// it is.
wren::ActionInterval* ActionFrame::getAction(float /*duration*/) {
    wren::log("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

// Dispatches to the kind's own one-argument version, so kinds that aim at an absolute value need
// not look at the source.
wren::ActionInterval* ActionFrame::getAction(float duration, ActionFrame* /*source*/) { return getAction(duration); }

void ActionFrame::setEasingParameter(const std::vector<float>& parameter) { easingParameter_ = parameter; }

wren::ActionInterval* ActionFrame::getEasingAction(wren::ActionInterval* action) {
    using namespace wren;
    if (!action) return nullptr;
    switch (easingType_) {
    case -1: {
        EaseBezierAction* bezier = EaseBezierAction::create(action);
        if (!bezier) return nullptr;
        // Missing control values keep the straight line's.
        float p[4] = {bezier->getP0(), bezier->getP1(), bezier->getP2(), bezier->getP3()};
        // Parameters replace the control values from the front: {0.2, 0.8} changes the first two
        // and keeps the last two, and anything after the fourth is ignored.
        for (size_t i = 0; i < 4 && i < easingParameter_.size(); ++i) p[i] = easingParameter_[i];
        bezier->setBezierParameters(p[0], p[1], p[2], p[3]);
        return bezier;
    }
    case 1: return EaseSineIn::create(action);
    case 2: return EaseSineOut::create(action);
    case 3: return EaseSineInOut::create(action);
    case 4: return EaseQuadraticActionIn::create(action);
    case 5: return EaseQuadraticActionOut::create(action);
    case 6: return EaseQuadraticActionInOut::create(action);
    case 7: return EaseCubicActionIn::create(action);
    case 8: return EaseCubicActionOut::create(action);
    case 9: return EaseCubicActionInOut::create(action);
    case 10: return EaseQuarticActionIn::create(action);
    // The editor has no quartic ease-out: its number gives the quadratic one.
    case 11: return EaseQuadraticActionOut::create(action);
    case 12: return EaseQuarticActionInOut::create(action);
    case 13: return EaseQuinticActionIn::create(action);
    case 14: return EaseQuinticActionOut::create(action);
    case 15: return EaseQuinticActionInOut::create(action);
    case 16: return EaseExponentialIn::create(action);
    case 17: return EaseExponentialOut::create(action);
    case 18: return EaseExponentialInOut::create(action);
    case 19: return EaseCircleActionIn::create(action);
    case 20: return EaseCircleActionOut::create(action);
    case 21: return EaseCircleActionInOut::create(action);
    case 22: return EaseElasticIn::create(action, 0.3f);
    case 23: return EaseElasticOut::create(action, 0.3f);
    case 24: return EaseElasticInOut::create(action, 0.3f);
    case 25: return EaseBackIn::create(action);
    case 26: return EaseBackOut::create(action);
    case 27: return EaseBackInOut::create(action);
    case 28: return EaseBounceIn::create(action);
    case 29: return EaseBounceOut::create(action);
    case 30: return EaseBounceInOut::create(action);
    // Type 0, the initial value, and any number without a case leave the action unwrapped.
    default: return action;
    }
}

ActionMoveFrame* ActionMoveFrame::create() { return made<ActionMoveFrame>(); }
ActionScaleFrame* ActionScaleFrame::create() { return made<ActionScaleFrame>(); }
ActionRotationFrame* ActionRotationFrame::create() { return made<ActionRotationFrame>(); }
ActionFadeFrame* ActionFadeFrame::create() { return made<ActionFadeFrame>(); }
ActionTintFrame* ActionTintFrame::create() { return made<ActionTintFrame>(); }

wren::ActionInterval* ActionMoveFrame::getAction(float duration) {
    return getEasingAction(wren::MoveTo::create(duration, position_));
}

wren::ActionInterval* ActionScaleFrame::getAction(float duration) {
    return getEasingAction(wren::ScaleTo::create(duration, scaleX_, scaleY_));
}

wren::ActionInterval* ActionRotationFrame::getAction(float duration) {
    return getEasingAction(wren::RotateTo::create(duration, rotation_));
}

// A null source, or one of another kind, fails the cast and gives the turn to an absolute angle.
// Between rotation frames the signed difference keeps direction and full turns: from 10 to 370
// degrees it turns by 360, from 90 to 30 by -60.
wren::ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* source) {
    auto* from = dynamic_cast<ActionRotationFrame*>(source);
    if (!from) return getAction(duration);
    return getEasingAction(wren::RotateBy::create(duration, rotation_ - from->rotation_));
}

wren::ActionInterval* ActionFadeFrame::getAction(float duration) {
    return getEasingAction(wren::FadeTo::create(duration, uint8_t(int(opacity_))));
}

wren::ActionInterval* ActionTintFrame::getAction(float duration) {
    return getEasingAction(wren::TintTo::create(duration, color_.r, color_.g, color_.b));
}

}  // namespace wrenkit
