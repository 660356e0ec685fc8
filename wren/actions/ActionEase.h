/*
 * Declares actions that change the pace of another action without changing its length. A common
 * base owns the inner action and forwards start, stop and progress to it; the concrete eases
 * override only the progress step, plus their own creation, copy and reverse. The elastic and
 * bounce families have their own bases, one to hold a period and both to narrow the return types.
 * Most of the classes come from a macro and hold no state of their own, so an ease is fully
 * described by its type, its inner action and, for some, a few curve values.
 */
#pragma once

#include "wren/actions/ActionInterval.h"

namespace wren {

// Wraps an interval action and feeds it reshaped progress. The inner action is
// driven only through `update`, so its own elapsed time stays 0.
class ActionEase : public ActionInterval {
public:
    // Gives up the reference to the inner action that initWithAction took.
    ~ActionEase() override;

    // Takes over the action's duration and keeps a reference to it. A null action returns false
    // and leaves the ease as it was.
    bool initWithAction(ActionInterval* action);

    // Null unless a concrete ease overrides it, as the ones declared below do.
    ActionEase* clone() const override { return nullptr; }
    ActionEase* reverse() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Passes t on unchanged; the concrete eases override this to apply their curve.
    void update(float t) override;
    virtual ActionInterval* getInnerAction();

protected:
    ActionEase() = default;

    // Holds a reference, and is null until initWithAction succeeds. Starting, stopping, updating,
    // cloning and reversing all need it set, which the create functions ensure by returning null
    // otherwise.
    ActionInterval* innerAction_ = nullptr;
};

// Base of the elastic eases: adds the oscillation period.
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return period_; }
    // The period is read on every update, so a change made while running shows from the next one.
    void setPeriod(float period) { period_ = period; }

    // Hides the base version instead of overriding it: called on an elastic type without a period
    // it sets 0.3, while a call through an ActionEase pointer leaves the period alone.
    bool initWithAction(ActionInterval* action, float period = 0.3f);

    EaseElastic* clone() const override { return nullptr; }
    EaseElastic* reverse() const override = 0;

protected:
    EaseElastic() = default;

    float period_ = 0.3f;
};

// Base of the bounce eases.
class EaseBounce : public ActionEase {
public:
    // Returns the narrower type so that callers holding an EaseBounce get one back without a cast.
    EaseBounce* clone() const override { return nullptr; }
    EaseBounce* reverse() const override = 0;

protected:
    EaseBounce() = default;
};

// One ease class: its creator, copy, reverse and curve.
#define WR_DECLARE_EASE(CLASS, BASE, REVERSE)              \
    class CLASS : public BASE {                             \
    public:                                                 \
        static CLASS* create(ActionInterval* action);       \
        CLASS* clone() const override;                      \
        /* a REVERSE around the reversed inner action */    \
        BASE* reverse() const override;                     \
        void update(float t) override;                      \
                                                            \
    protected:                                              \
        CLASS() = default;                                  \
    };

// REVERSE appears only inside the macro's comment and has no effect on the declaration. The class
// that reverse really builds is chosen by the matching list in ActionEase.cpp, so the two lists
// have to be kept in step. As reverse returns BASE, an ease can be declared ahead of its
// counterpart.
WR_DECLARE_EASE(EaseExponentialIn, ActionEase, EaseExponentialOut)
WR_DECLARE_EASE(EaseExponentialOut, ActionEase, EaseExponentialIn)
WR_DECLARE_EASE(EaseExponentialInOut, ActionEase, EaseExponentialInOut)
WR_DECLARE_EASE(EaseSineIn, ActionEase, EaseSineOut)
WR_DECLARE_EASE(EaseSineOut, ActionEase, EaseSineIn)
WR_DECLARE_EASE(EaseSineInOut, ActionEase, EaseSineInOut)
WR_DECLARE_EASE(EaseBounceIn, EaseBounce, EaseBounceOut)
WR_DECLARE_EASE(EaseBounceOut, EaseBounce, EaseBounceIn)
WR_DECLARE_EASE(EaseBounceInOut, EaseBounce, EaseBounceInOut)
WR_DECLARE_EASE(EaseBackIn, ActionEase, EaseBackOut)
WR_DECLARE_EASE(EaseBackOut, ActionEase, EaseBackIn)
WR_DECLARE_EASE(EaseBackInOut, ActionEase, EaseBackInOut)
WR_DECLARE_EASE(EaseQuadraticActionIn, ActionEase, EaseQuadraticActionIn)
WR_DECLARE_EASE(EaseQuadraticActionOut, ActionEase, EaseQuadraticActionOut)
WR_DECLARE_EASE(EaseQuadraticActionInOut, ActionEase, EaseQuadraticActionInOut)
WR_DECLARE_EASE(EaseQuarticActionIn, ActionEase, EaseQuarticActionIn)
WR_DECLARE_EASE(EaseQuarticActionInOut, ActionEase, EaseQuarticActionInOut)
WR_DECLARE_EASE(EaseQuinticActionIn, ActionEase, EaseQuinticActionIn)
WR_DECLARE_EASE(EaseQuinticActionOut, ActionEase, EaseQuinticActionOut)
WR_DECLARE_EASE(EaseQuinticActionInOut, ActionEase, EaseQuinticActionInOut)
WR_DECLARE_EASE(EaseCircleActionIn, ActionEase, EaseCircleActionIn)
WR_DECLARE_EASE(EaseCircleActionOut, ActionEase, EaseCircleActionOut)
WR_DECLARE_EASE(EaseCircleActionInOut, ActionEase, EaseCircleActionInOut)
WR_DECLARE_EASE(EaseCubicActionIn, ActionEase, EaseCubicActionIn)
WR_DECLARE_EASE(EaseCubicActionOut, ActionEase, EaseCubicActionOut)
WR_DECLARE_EASE(EaseCubicActionInOut, ActionEase, EaseCubicActionInOut)

#undef WR_DECLARE_EASE

// The elastic eases keep their period through clone and reverse.
#define WR_DECLARE_ELASTIC_EASE(CLASS, REVERSE)                          \
    class CLASS : public EaseElastic {                                  \
    public:                                                             \
        static CLASS* create(ActionInterval* action);                   \
        static CLASS* create(ActionInterval* action, float period);     \
        CLASS* clone() const override;                                  \
        /* a REVERSE around the reversed inner action */                \
        EaseElastic* reverse() const override;                          \
        void update(float t) override;                                  \
                                                                        \
    protected:                                                          \
        CLASS() = default;                                              \
    };

WR_DECLARE_ELASTIC_EASE(EaseElasticIn, EaseElasticOut)
WR_DECLARE_ELASTIC_EASE(EaseElasticOut, EaseElasticIn)
WR_DECLARE_ELASTIC_EASE(EaseElasticInOut, EaseElasticInOut)

#undef WR_DECLARE_ELASTIC_EASE

// A cubic Bezier curve of four control values; callers set them right after
// `create` (until then the curve is linear: 0, 1/3, 2/3, 1).
class EaseBezierAction : public ActionEase {
public:
    // Autoreleased, so a caller that wants to keep it must retain it; null when the action is
    // null.
    static EaseBezierAction* create(ActionInterval* action);

    // Copies the four control values along with a clone of the inner action.
    EaseBezierAction* clone() const override;
    EaseBezierAction* reverse() const override;
    void update(float t) override;
    // Can be called again while running; the next update uses the new values.
    virtual void setBezierParameters(float p0, float p1, float p2, float p3);

    float getP0() const { return p0_; }
    float getP1() const { return p1_; }
    float getP2() const { return p2_; }
    float getP3() const { return p3_; }

protected:
    EaseBezierAction() = default;

    // The first and last values are the progress given to the inner action at t = 0 and t = 1.
    // With 0 and 1 it runs exactly from its start to its end; the middle two only shape the way
    // between.
    float p0_ = 0.0f;
    float p1_ = 1.0f / 3.0f;
    float p2_ = 2.0f / 3.0f;
    float p3_ = 1.0f;
};

}  // namespace wren
