/*
 * Moves, turns, scales, fades and tints one node and compares its properties with values worked
 * out by hand. Some tests drive an action directly with startWithTarget() and update(progress),
 * where 1 is the end; others hand it to manager_, whose update() takes seconds. Managed actions
 * get one extra step, either update(0) or a spare dt, before any progress is expected. The last
 * tests wrap actions in easings, which change the progress passed on to the inner action.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "tests/wren/actions/ActionProbe.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionManager.h"
#include "wren/actions/PropertyActions.h"
#include "wren/nodes/Node.h"

namespace wren {
namespace {

class PropertyActionTest : public test::ActionFixture {
protected:
    // Runs `action` alone on the node: starts it, then steps `steps` frames of `dt`.
    void run(Action* action, int steps, float dt) {
        // An action that has not finished stays with the manager after the last step. Tests that
        // want the middle of an action therefore call run() with a dt of 0 and then step manager_
        // themselves.
        manager_->addAction(action, node_, false);
        for (int i = 0; i < steps; ++i) manager_->update(dt);
    }
};

// Each move adds only its own share to wherever the node is, so two can run together. Half way, x
// is 10 + 50 + 15 = 75; if each move wrote a position of its own, the later one would wipe out the
// other.
TEST_F(PropertyActionTest, ConcurrentMovesAddUp) {
    node_->setPosition(Vec2(10, 10));
    manager_->addAction(MoveBy::create(1, Vec2(100, 0)), node_, false);
    manager_->addAction(MoveBy::create(1, Vec2(30, 50)), node_, false);
    manager_->update(0);
    manager_->update(0.5f);
    EXPECT_FLOAT_EQ(node_->getPosition().x, 10 + 50 + 15);
    EXPECT_FLOAT_EQ(node_->getPosition().y, 10 + 25);
    manager_->update(0.5f);
    EXPECT_FLOAT_EQ(node_->getPosition().x, 140);
    EXPECT_FLOAT_EQ(node_->getPosition().y, 60);

    // Movement by other code while a move runs is kept too.
    manager_->addAction(MoveBy::create(1, Vec2(10, 0)), node_, false);
    // This starts the move while the node is at (140, 60). The jump to (0, 0) comes after the
    // start, so an end of x = 10 shows that the move did not go back to its starting point, which
    // would give 150.
    manager_->update(0);
    node_->setPosition(Vec2(0, 0));
    manager_->update(1);
    EXPECT_FLOAT_EQ(node_->getPosition().x, 10);
}

TEST_F(PropertyActionTest, MoveToTakesItsDeltaAtEachStart) {
    MoveTo* move = MoveTo::create(1, Vec2(100, 100));
    MoveBy* before = move->reverse();
    before->startWithTarget(node_);
    before->update(1);
    EXPECT_EQ(node_->getPosition(), Vec2(0, 0));  // a move by (0, 0)

    // The move finishes and leaves the manager before it is run again, so the test needs a
    // reference of its own.
    move->retain();
    node_->setPosition(Vec2(20, 40));
    run(move, 2, 1);
    EXPECT_EQ(node_->getPosition(), Vec2(100, 100));
    node_->setPosition(Vec2(50, 0));
    // The second start must measure again: from (50, 0) the delta is (50, 100), and half of it
    // leads to (75, 50). The first run's delta of (80, 60) would lead to (90, 30).
    run(move, 1, 0);
    manager_->update(0.5f);
    EXPECT_EQ(node_->getPosition(), Vec2(75, 50));
    manager_->removeAllActionsFromTarget(node_);
    move->release();
}

// The control points are offsets from the start (10, 10). At 0.5 the two inner points weigh 3/8
// each and the end point 1/8, so x moves by 37.5 + 12.5 = 50 and y by 37.5 + 37.5 = 75.
TEST_F(PropertyActionTest, BezierFollowsTheCurveAndReverses) {
    BezierConfig config;
    config.controlPoint_1 = Vec2(0, 100);
    config.controlPoint_2 = Vec2(100, 100);
    config.endPosition = Vec2(100, 0);
    node_->setPosition(Vec2(10, 10));
    BezierBy* curve = BezierBy::create(1, config);
    curve->startWithTarget(node_);
    curve->update(0.5f);
    EXPECT_FLOAT_EQ(node_->getPosition().x, 10 + 50);
    EXPECT_FLOAT_EQ(node_->getPosition().y, 10 + 75);
    curve->update(1);
    EXPECT_EQ(node_->getPosition(), Vec2(110, 10));

    BezierBy* back = curve->reverse();
    back->startWithTarget(node_);
    back->update(1);
    EXPECT_EQ(node_->getPosition(), Vec2(10, 10));
    // Going back from progress 1 to 0.5 still lands on the curve, since the place depends on the
    // progress given and not on the updates before it.
    back->update(0.5f);
    EXPECT_FLOAT_EQ(node_->getPosition().y, 10 + 75);

    // BezierTo takes the same config as absolute points: from (40, 40) it ends at (100, 0), not at
    // (140, 40). It has no reverse.
    BezierTo* absolute = BezierTo::create(1, config);
    EXPECT_EQ(absolute->reverse(), nullptr);
    node_->setPosition(Vec2(40, 40));
    absolute->startWithTarget(node_);
    absolute->update(1);
    EXPECT_EQ(node_->getPosition(), Vec2(100, 0));
}

// The end angle equals the requested one only up to whole turns. From 350 to 10 the plain
// difference is -340, so a turn is added to make +20 and the node ends at 370, not at 10.
TEST_F(PropertyActionTest, RotateToTakesTheShortWay) {
    struct Case {
        float from;
        float to;
        float halfway;
        float end;
    };
    const Case cases[] = {
        {350, 10, 360, 370},   // +20
        {10, 350, 0, -10},     // -20
        {-370, 0, -5, 0},      // start reduced to -10
        {0, 180, 90, 180},     // exactly half a turn goes forward
        {720, 90, 45, 90},     // whole turns dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // This sets both skew angles, which is why both are expected to show the same halfway
        // value.
        node_->setRotation(c.from);
        RotateTo* rotate = RotateTo::create(1, c.to);
        rotate->startWithTarget(node_);
        rotate->update(0.5f);
        EXPECT_FLOAT_EQ(node_->getRotationSkewX(), c.halfway);
        EXPECT_FLOAT_EQ(node_->getRotationSkewY(), c.halfway);
        rotate->update(1);
        EXPECT_FLOAT_EQ(node_->getRotationSkewX(), c.end);
    }
}

// The two angles turn independently: from 30, +90 gives 120 and -90 gives -60. The reverse has to
// undo each by its own amount to bring both back to 30.
TEST_F(PropertyActionTest, RotateByTurnsAndReverses) {
    node_->setRotation(30);
    RotateBy* rotate = RotateBy::create(1, 90, -90);
    rotate->startWithTarget(node_);
    rotate->update(1);
    EXPECT_FLOAT_EQ(node_->getRotationSkewX(), 120);
    EXPECT_FLOAT_EQ(node_->getRotationSkewY(), -60);
    RotateBy* back = rotate->reverse();
    back->startWithTarget(node_);
    back->update(1);
    EXPECT_FLOAT_EQ(node_->getRotationSkewX(), 30);
    EXPECT_FLOAT_EQ(node_->getRotationSkewY(), 30);

    RotateBy* turn3D = RotateBy::create(1, Vec3(10, 20, 30));
    turn3D->startWithTarget(node_);
    turn3D->update(0.5f);
    const Vec3 r = node_->getRotation3D();
    EXPECT_FLOAT_EQ(r.x, 5);
    EXPECT_FLOAT_EQ(r.y, 10);
}

// ScaleTo heads for fixed values, so from 2 it is at 3 and 1.5 half way to (4, 1). ScaleBy
// multiplies the current scale: 2 x 3 = 6 on y, where adding would give something else, and its
// reverse divides by the same factors.
TEST_F(PropertyActionTest, ScaleToAndScaleBy) {
    node_->setScale(2);
    ScaleTo* to = ScaleTo::create(1, 4, 1);
    to->startWithTarget(node_);
    to->update(0.5f);
    EXPECT_FLOAT_EQ(node_->getScaleX(), 3);
    EXPECT_FLOAT_EQ(node_->getScaleY(), 1.5f);
    EXPECT_EQ(to->reverse(), nullptr);

    node_->setScale(2);
    ScaleBy* by = ScaleBy::create(1, 2, 3);
    by->startWithTarget(node_);
    by->update(1);
    EXPECT_FLOAT_EQ(node_->getScaleX(), 4);
    EXPECT_FLOAT_EQ(node_->getScaleY(), 6);
    ScaleBy* back = by->reverse();
    back->startWithTarget(node_);
    back->update(1);
    EXPECT_FLOAT_EQ(node_->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node_->getScaleY(), 2);
}

// Opacity is a whole number and fractions are dropped: 255 x 0.5 = 127.5 shows as 127.
TEST_F(PropertyActionTest, FadesTruncateAndReverseToTheStartOpacity) {
    node_->setOpacity(0);
    FadeTo* fade = FadeTo::create(1, 255);
    fade->startWithTarget(node_);
    fade->update(0.5f);
    EXPECT_EQ(node_->getOpacity(), 127);

    node_->setOpacity(200);
    FadeOut* out = FadeOut::create(1);
    // Without this reference the fade-out could be gone once it finishes, before reverse() is
    // called on it.
    out->retain();
    run(out, 2, 1);
    EXPECT_EQ(node_->getOpacity(), 0);

    // The reverse keeps the fade-out it was made from, which may otherwise be gone.
    FadeTo* back = out->reverse();
    back->retain();
    out->release();
    pool_.clear();
    // The test has let go of the fade-out and the pool is empty, so the single reference left is
    // the one held by the reverse.
    EXPECT_EQ(static_cast<FadeIn*>(back)->getReverseAction()->getReferenceCount(), 1u);
    // The reverse returns to 200, the opacity at which the fade-out started, and not to full
    // opacity.
    run(back, 2, 1);
    EXPECT_EQ(node_->getOpacity(), 200);
    back->release();

    // Made directly, they go all the way.
    node_->setOpacity(100);
    run(FadeIn::create(0.5f), 2, 0.5f);
    EXPECT_EQ(node_->getOpacity(), 255);
    FadeIn* in = FadeIn::create(1);
    EXPECT_EQ(in->getReverseAction(), nullptr);
    EXPECT_EQ(in->clone()->getToOpacity(), 255);
}

TEST_F(PropertyActionTest, ColourActionsStopAtTheEndsOfAChannelWhenAnEasingOvershoots) {
    // Back and elastic easings carry the progress past 0 and 1; a channel must then
    // stay at 0 or 255, not wrap round (255 x 1.1 would show 24: a one-frame flash).
    FadeTo* fade = FadeTo::create(1, 255);
    node_->setOpacity(0);
    fade->startWithTarget(node_);
    fade->update(1.1f);
    EXPECT_EQ(node_->getOpacity(), 255);
    // An overshoot below the start gives -25.5, which has to stop at 0.
    fade->update(-0.1f);
    EXPECT_EQ(node_->getOpacity(), 0);
    // One channel rises, one falls and one stands still, so an overshoot pushes red past 255 and
    // green below 0 in the same update, while blue must stay at 128.
    TintTo* tint = TintTo::create(1, 255, 0, 128);
    node_->setColor(Color3B(0, 255, 128));
    tint->startWithTarget(node_);
    tint->update(1.1f);
    EXPECT_EQ(node_->getColor(), Color3B(255, 0, 128));
    tint->update(-0.1f);
    EXPECT_EQ(node_->getColor(), Color3B(0, 255, 128));

    using Ease = ActionInterval* (*)(ActionInterval*);
    const struct {
        const char* name;
        Ease ease;
    } easings[] = {
        {"back in", [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); }},
        {"back out", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }},
        {"back in-out", [](ActionInterval* a) -> ActionInterval* { return EaseBackInOut::create(a); }},
        {"elastic in", [](ActionInterval* a) -> ActionInterval* { return EaseElasticIn::create(a); }},
        {"elastic out", [](ActionInterval* a) -> ActionInterval* { return EaseElasticOut::create(a); }},
        {"elastic in-out", [](ActionInterval* a) -> ActionInterval* { return EaseElasticInOut::create(a); }},
    };
    using Channels = std::array<int, 4>;
    // `make` is a function rather than a ready action because every pairing with an easing needs a
    // fresh one. The channels are in the order red, green, blue, opacity, as in channels() below.
    const struct {
        const char* name;
        Channels from, to;
        ActionInterval* (*make)();
    } colourActions[] = {
        {"fade in", {0, 0, 0, 0}, {0, 0, 0, 255}, []() -> ActionInterval* { return FadeIn::create(1); }},
        {"fade out", {0, 0, 0, 255}, {0, 0, 0, 0}, []() -> ActionInterval* { return FadeOut::create(1); }},
        {"fade to", {0, 0, 0, 10}, {0, 0, 0, 250}, []() -> ActionInterval* { return FadeTo::create(1, 250); }},
        {"tint to", {0, 255, 128, 255}, {255, 0, 128, 255},
         []() -> ActionInterval* { return TintTo::create(1, 255, 0, 128); }},
    };
    // The values are returned as ints so that the difference between two frames can be negative
    // without wrapping.
    auto channels = [this] {
        const Color3B c = node_->getColor();
        return Channels{c.r, c.g, c.b, node_->getOpacity()};
    };
    for (const auto& easing : easings) {
        for (const auto& colour : colourActions) {
            SCOPED_TRACE(testing::Message() << colour.name << " eased " << easing.name);
            node_->setColor(Color3B(uint8_t(colour.from[0]), uint8_t(colour.from[1]), uint8_t(colour.from[2])));
            node_->setOpacity(uint8_t(colour.from[3]));
            manager_->addAction(easing.ease(colour.make()), node_, false);
            manager_->update(0);
            Channels last = channels();
            int largestStep = 0;
            // A few frames past the end, so that the action surely finishes.
            for (int frame = 0; frame < 210; ++frame) {
                // 210 frames of 0.005 s make 1.05 s, against actions of 1 s.
                manager_->update(0.005f);
                const Channels now = channels();
                for (size_t i = 0; i < 4; ++i) largestStep = std::max(largestStep, std::abs(now[i] - last[i]));
                last = now;
            }
            // The steepest easing moves a channel about 30 a frame here; wrapping round
            // jumps by far more.
            EXPECT_LT(largestStep, 100);
            EXPECT_EQ(last, colour.to);
            // A leftover action would go on changing the node during the next pairing.
            EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 0);
        }
    }
}

// The result is truncated, not the change: blue is 255 - 127.5 = 127.5 and shows 127, whereas
// truncating the change first would give 128.
TEST_F(PropertyActionTest, TintToTruncatesEachChannel) {
    node_->setColor(Color3B(0, 100, 255));
    TintTo* tint = TintTo::create(1, 255, 0, 0);
    tint->startWithTarget(node_);
    tint->update(0.5f);
    EXPECT_EQ(node_->getColor(), Color3B(127, 50, 127));
    tint->update(1);
    EXPECT_EQ(node_->getColor(), Color3B(255, 0, 0));
}

// Easing

TEST_F(PropertyActionTest, EaseFeedsEasedProgressAndLastsAsLongAsItsAction) {
    MoveBy* move = MoveBy::create(2, Vec2(100, 0));
    EaseQuadraticActionIn* ease = EaseQuadraticActionIn::create(move);
    EXPECT_EQ(ease->getDuration(), 2.0f);
    run(ease, 1, 0);
    manager_->update(1);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 25);  // (1/2)^2 of the way
    // The ease passes progress straight to the inner action's update(), so the inner action's own
    // clock never moves.
    EXPECT_EQ(move->getElapsed(), 0.0f);
    manager_->update(1);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 100);
    EXPECT_FALSE(manager_->hasEntryFor(node_));
    EXPECT_EQ(move->getTarget(), nullptr);  // the ease stopped its inner action
}

// A quadratic ease-in stays an ease-in when reversed: half way it has covered a quarter of -100,
// so x is -25. A flipped curve would be at -75. The exponential and bounce easings do swap in and
// out, and back in-out maps to itself.
TEST_F(PropertyActionTest, EaseReverseKeepsOrFlipsTheCurve) {
    auto* reversedQuad = dynamic_cast<EaseQuadraticActionIn*>(
        EaseQuadraticActionIn::create(MoveBy::create(1, Vec2(100, 0)))->reverse());
    ASSERT_NE(reversedQuad, nullptr);
    run(reversedQuad, 1, 0);
    manager_->update(0.5f);
    EXPECT_FLOAT_EQ(node_->getPositionX(), -25);  // still slow at its start
    manager_->removeAllActionsFromTarget(node_);

    EXPECT_NE(dynamic_cast<EaseExponentialOut*>(EaseExponentialIn::create(DelayTime::create(1))->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<EaseBounceIn*>(EaseBounceOut::create(DelayTime::create(1))->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<EaseBackInOut*>(EaseBackInOut::create(DelayTime::create(1))->reverse()), nullptr);

    // Four different values show that the reverse reads the parameters back to front, while
    // clone() keeps their order.
    EaseBezierAction* bezier = EaseBezierAction::create(DelayTime::create(1));
    bezier->setBezierParameters(0, 0.2f, 0.8f, 1);
    EaseBezierAction* reversedBezier = bezier->reverse();
    EXPECT_EQ(reversedBezier->getP0(), 1.0f);
    EXPECT_EQ(reversedBezier->getP1(), 0.8f);
    EXPECT_EQ(reversedBezier->getP2(), 0.2f);
    EXPECT_EQ(reversedBezier->getP3(), 0.0f);
    EXPECT_EQ(bezier->clone()->getP1(), 0.2f);

    // The period differs from the default of 0.3, so a clone or reverse that dropped it would be
    // noticed.
    EaseElasticOut* elastic = EaseElasticOut::create(DelayTime::create(1), 0.45f);
    EXPECT_EQ(elastic->clone()->getPeriod(), 0.45f);
    auto* elasticReversed = dynamic_cast<EaseElasticIn*>(elastic->reverse());
    ASSERT_NE(elasticReversed, nullptr);
    EXPECT_EQ(elasticReversed->getPeriod(), 0.45f);
    EXPECT_EQ(EaseElasticIn::create(DelayTime::create(1))->getPeriod(), 0.3f);

    // An action that cannot be reversed gives no eased reverse either.
    EXPECT_EQ(EaseSineIn::create(RotateTo::create(1, 90))->reverse(), nullptr);
}

}  // namespace
}  // namespace wren
