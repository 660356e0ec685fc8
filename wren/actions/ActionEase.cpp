/*
 * Implements eases as wrappers that bend progress before passing it to an inner action. Creation
 * goes through one helper that sets the inner action and yields null if there is none, so copying
 * or reversing an ease whose inner action cannot do so also ends in null. Starting and stopping
 * are forwarded to the inner action, while each ease's update maps t through its curve and calls
 * the inner update. Two macros generate the plain and the elastic eases; the Bezier ease is
 * written by hand because it carries four control values.
 */
#include "wren/actions/ActionEase.h"

#include "wren/actions/TweenFunction.h"

namespace wren {

// ActionEase

ActionEase::~ActionEase() { safeRelease(innerAction_); }

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    // The duration is copied once, so changing the inner action's duration later does not change
    // the ease's.
    initWithDuration(action->getDuration());
    assignRetained(innerAction_, action);
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Comes after the base start, which sets the target_ passed on here.
    innerAction_->startWithTarget(target_);
}

void ActionEase::stop() {
    // The inner action was started separately and keeps its own target, so it needs its own stop.
    innerAction_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) { innerAction_->update(t); }

ActionInterval* ActionEase::getInnerAction() { return innerAction_; }

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    // The period is stored only once the inner action is accepted; on failure the old one stays.
    if (!ActionEase::initWithAction(action)) return false;
    period_ = period;
    return true;
}

namespace {

// Allocates, initialises and autoreleases; null (nothing leaked) when the inner
// action is missing, e.g. the clone or reverse of an action that has none.
template <typename T, typename... Args>
T* makeEase(T* ease, ActionInterval* action, Args... args) {
    // For elastic eases args holds the period, which selects the EaseElastic overload; for the
    // others it is empty and the ActionEase one is called.
    if (!ease->initWithAction(action, args...)) {
        // Deleted directly because it has not been handed to the autorelease pool yet.
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}


}  // namespace

// CLASS is constructed inside its own create because its constructor is protected and makeEase
// could not call it. BASE is the return type of reverse, which must match the base class for the
// override to compile. Pairing In with Out gives a true mirror when Out(t) = 1 - In(1 - t): the
// reversed inner action at Out(t) shows the forward one at 1 - Out(t) = In(1 - t).
#define WR_DEFINE_EASE(CLASS, BASE, REVERSE, CURVE)                                             \
    CLASS* CLASS::create(ActionInterval* action) { return makeEase(new CLASS(), action); }            \
    CLASS* CLASS::clone() const { return create(innerAction_->clone()); }                       \
    BASE* CLASS::reverse() const { return REVERSE::create(innerAction_->reverse()); }           \
    void CLASS::update(float t) { innerAction_->update(tweenfunc::CURVE(t)); }

WR_DEFINE_EASE(EaseExponentialIn, ActionEase, EaseExponentialOut, expoEaseIn)
WR_DEFINE_EASE(EaseExponentialOut, ActionEase, EaseExponentialIn, expoEaseOut)
WR_DEFINE_EASE(EaseExponentialInOut, ActionEase, EaseExponentialInOut, expoEaseInOut)
WR_DEFINE_EASE(EaseSineIn, ActionEase, EaseSineOut, sineEaseIn)
WR_DEFINE_EASE(EaseSineOut, ActionEase, EaseSineIn, sineEaseOut)
WR_DEFINE_EASE(EaseSineInOut, ActionEase, EaseSineInOut, sineEaseInOut)
WR_DEFINE_EASE(EaseBounceIn, EaseBounce, EaseBounceOut, bounceEaseIn)
WR_DEFINE_EASE(EaseBounceOut, EaseBounce, EaseBounceIn, bounceEaseOut)
WR_DEFINE_EASE(EaseBounceInOut, EaseBounce, EaseBounceInOut, bounceEaseInOut)
WR_DEFINE_EASE(EaseBackIn, ActionEase, EaseBackOut, backEaseIn)
WR_DEFINE_EASE(EaseBackOut, ActionEase, EaseBackIn, backEaseOut)
WR_DEFINE_EASE(EaseBackInOut, ActionEase, EaseBackInOut, backEaseInOut)
WR_DEFINE_EASE(EaseQuadraticActionIn, ActionEase, EaseQuadraticActionIn, quadEaseIn)
WR_DEFINE_EASE(EaseQuadraticActionOut, ActionEase, EaseQuadraticActionOut, quadEaseOut)
WR_DEFINE_EASE(EaseQuadraticActionInOut, ActionEase, EaseQuadraticActionInOut, quadEaseInOut)
WR_DEFINE_EASE(EaseQuarticActionIn, ActionEase, EaseQuarticActionIn, quartEaseIn)
WR_DEFINE_EASE(EaseQuarticActionInOut, ActionEase, EaseQuarticActionInOut, quartEaseInOut)
WR_DEFINE_EASE(EaseQuinticActionIn, ActionEase, EaseQuinticActionIn, quintEaseIn)
WR_DEFINE_EASE(EaseQuinticActionOut, ActionEase, EaseQuinticActionOut, quintEaseOut)
WR_DEFINE_EASE(EaseQuinticActionInOut, ActionEase, EaseQuinticActionInOut, quintEaseInOut)
WR_DEFINE_EASE(EaseCircleActionIn, ActionEase, EaseCircleActionIn, circEaseIn)
WR_DEFINE_EASE(EaseCircleActionOut, ActionEase, EaseCircleActionOut, circEaseOut)
WR_DEFINE_EASE(EaseCircleActionInOut, ActionEase, EaseCircleActionInOut, circEaseInOut)
WR_DEFINE_EASE(EaseCubicActionIn, ActionEase, EaseCubicActionIn, cubicEaseIn)
WR_DEFINE_EASE(EaseCubicActionOut, ActionEase, EaseCubicActionOut, cubicEaseOut)
WR_DEFINE_EASE(EaseCubicActionInOut, ActionEase, EaseCubicActionInOut, cubicEaseInOut)

#undef WR_DEFINE_EASE

#define WR_DEFINE_ELASTIC_EASE(CLASS, REVERSE, CURVE)                                                  \
    CLASS* CLASS::create(ActionInterval* action) { return makeEase(new CLASS(), action, 0.3f); }             \
    CLASS* CLASS::create(ActionInterval* action, float period) { return makeEase(new CLASS(), action, period); } \
    CLASS* CLASS::clone() const { return create(innerAction_->clone(), period_); }                     \
    EaseElastic* CLASS::reverse() const { return REVERSE::create(innerAction_->reverse(), period_); }  \
    void CLASS::update(float t) { innerAction_->update(tweenfunc::CURVE(t, period_)); }

WR_DEFINE_ELASTIC_EASE(EaseElasticIn, EaseElasticOut, elasticEaseIn)
WR_DEFINE_ELASTIC_EASE(EaseElasticOut, EaseElasticIn, elasticEaseOut)
WR_DEFINE_ELASTIC_EASE(EaseElasticInOut, EaseElasticInOut, elasticEaseInOut)

#undef WR_DEFINE_ELASTIC_EASE

// EaseBezierAction

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) { return makeEase(new EaseBezierAction(), action); }

void EaseBezierAction::setBezierParameters(float p0, float p1, float p2, float p3) {
    p0_ = p0;
    p1_ = p1;
    p2_ = p2;
    p3_ = p3;
}

EaseBezierAction* EaseBezierAction::clone() const {
    EaseBezierAction* copy = create(innerAction_->clone());
    // The copy is null when the inner action cannot be cloned. Otherwise it starts with the linear
    // defaults, so the control values have to be carried over.
    if (copy) copy->setBezierParameters(p0_, p1_, p2_, p3_);
    return copy;
}

EaseBezierAction* EaseBezierAction::reverse() const {
    EaseBezierAction* reversed = create(innerAction_->reverse());
    if (reversed) reversed->setBezierParameters(p3_, p2_, p1_, p0_);
    return reversed;
}

// Control values 0, 0, 0, 1 turn t = 0.5 into 0.125, a slow start. The result is passed on without
// clamping, so control values outside 0 to 1 can push the inner action past its ends.
void EaseBezierAction::update(float t) { innerAction_->update(tweenfunc::bezierAt(p0_, p1_, p2_, p3_, t)); }

}  // namespace wren
