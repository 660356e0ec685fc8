/*
 * Checks the plain data records of armatures and the conversions between poses and matrices,
 * without files or drawing. The records tests cover defaults, the difference of two key frames
 * that a tween runs along, deep copies, and what happens when a name is added twice. Records made
 * with new start with one reference; a container takes its own, so the tests release theirs after
 * adding. The transform tests go from pose to matrix and back and take a parent's transform out of
 * a child's.
 */
#include "wren/armature/Datas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "wren/armature/TransformHelp.h"

namespace wrenkit {
namespace {

constexpr float kPi = 3.14159265f;

TEST(ArmatureDatas, NewKeyFrameTweensShowsFirstDisplayAndBlendsAlpha) {
    FrameData frame;
    EXPECT_EQ(frame.duration, 1);
    EXPECT_TRUE(frame.isTween);
    EXPECT_EQ(frame.displayIndex, 0);
    EXPECT_EQ(frame.blendFunc.src, 0x302u);
    EXPECT_EQ(frame.blendFunc.dst, 0x303u);
    EXPECT_EQ(TextureData().pivotX, 0.5f);
    EXPECT_EQ(DisplayData().displayType, NO_DISPLAY);
}

TEST(ArmatureDatas, SubtractTakesDifferencesLimitsSkewsAndAddsTurns) {
    struct Case {
        const char* what;
        float fromSkew, toSkew, tweenRotate;
        bool limit;
        bool fromColour, toColour;
        float skewX, skewY;
        int alpha;
        bool colour;
    };
    const float twoPi = 6.2831855f;
    // With the limit on, a difference beyond half a turn goes the short way round: 3.5 becomes 3.5
    // - 6.283 = -2.783. The turns of tweenRotate are added after that, up on skewX and down on
    // skewY, so 0.5 becomes 6.783 and -5.783 and is not limited again.
    const Case cases[] = {
        {"plain", 0.5f, 1.0f, 0, true, false, false, 0.5f, 0.5f, 0, false},
        {"limited", 0.0f, 3.5f, 0, true, false, false, 3.5f - twoPi, 3.5f - twoPi, 0, false},
        {"limited the other way", 3.5f, 0.0f, 0, true, false, false, twoPi - 3.5f, twoPi - 3.5f, 0, false},
        {"unlimited", 0.0f, 3.5f, 0, false, false, false, 3.5f, 3.5f, 0, false},
        {"one turn", 0.0f, 0.5f, 1, true, false, false, 0.5f + twoPi, 0.5f - twoPi, 0, false},
        {"colour on one side", 0.0f, 0.0f, 0, true, true, false, 0, 0, 155, true},
        {"colour on the other", 0.0f, 0.0f, 0, true, false, true, 0, 0, 155, true},
    };
    for (const Case& c : cases) {
        BaseData from, to, between;
        from.skewX = from.skewY = c.fromSkew;
        to.skewX = to.skewY = c.toSkew;
        to.tweenRotate = c.tweenRotate;
        from.x = 1;
        to.x = 4;
        // The alphas differ in every case, but the difference of 155 is taken only if at least one
        // side uses colour; otherwise the result is 0.
        from.a = 100;
        to.a = 255;
        from.isUseColorInfo = c.fromColour;
        to.isUseColorInfo = c.toColour;
        between.subtract(&from, &to, c.limit);
        EXPECT_FLOAT_EQ(between.x, 3) << c.what;
        EXPECT_NEAR(between.skewX, c.skewX, 1e-5) << c.what;
        EXPECT_NEAR(between.skewY, c.skewY, 1e-5) << c.what;
        EXPECT_EQ(between.a, c.alpha) << c.what;
        EXPECT_EQ(between.isUseColorInfo, c.colour) << c.what;
    }
}

TEST(ArmatureDatas, SubtractOfExtremeColoursDoesNotOverflow) {
    BaseData from, to, between;
    from.isUseColorInfo = true;
    // Written as a subtraction because 2147483648 does not fit an int, even with a minus sign
    // before it.
    from.r = -2147483647 - 1;
    to.r = 2147483647;
    between.subtract(&from, &to, true);
    // The true difference is 4294967295, so the result stops at the largest int.
    EXPECT_EQ(between.r, 2147483647);
}

TEST(ArmatureDatas, FrameCopyOwnsItsEasingParameters) {
    auto* source = new FrameData();
    const float four[] = {1, 2, 3, 4};
    source->setEasingParams(four, 4);
    source->duration = 7;
    source->frameIndex = 9;
    source->eventName = "e";
    FrameData target;
    const float two[] = {5, 6};
    // The target already holds a shorter list, so the copy has to replace it with one of another
    // length.
    target.setEasingParams(two, 2);
    target.copy(source);
    // The source and its parameters are gone before the target is read; a copy that shared the
    // array would now point to freed memory.
    source->release();
    ASSERT_EQ(target.easingParamCount, 4);
    EXPECT_EQ(target.easingParams[3], 4);
    EXPECT_EQ(target.duration, 7);
    EXPECT_EQ(target.frameIndex, 0) << "not copied";
    EXPECT_TRUE(target.eventName.empty()) << "not copied";
    // A copy that let go of the old parameters before reading the new ones would lose them here.
    target.copy(&target);
    EXPECT_EQ(target.easingParams[3], 4) << "copying onto itself keeps the parameters";
}

TEST(ArmatureDatas, SameNamesReplaceButMovementsAreListedAgain) {
    auto* armature = new ArmatureData();
    auto* first = new BoneData();
    first->name = "b";
    auto* second = new BoneData();
    second->name = "b";
    armature->addBoneData(first);
    armature->addBoneData(second);
    EXPECT_EQ(armature->getBoneData("b"), second);
    // The one reference left is the test's own, given back just below.
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the table let go of the first one";
    first->release();
    second->release();
    armature->release();

    AnimationData animation;
    for (int i = 0; i < 2; ++i) {
        auto* movement = new MovementData();
        movement->name = "walk";
        movement->duration = i;
        animation.addMovement(movement);
        movement->release();
    }
    EXPECT_EQ(animation.getMovement("walk")->duration, 1);
    // The lookup holds only the later movement, with duration 1, while the list of names has
    // "walk" twice. Its length is therefore no count of distinct movements.
    EXPECT_EQ(animation.movementNames.size(), 2u);
}

TEST(TransformHelp, PoseAndMatrixRoundTrip) {
    BaseData pose;
    pose.scaleX = 2;
    pose.scaleY = 3;
    pose.x = 5;
    pose.y = 7;
    wren::AffineTransform m;
    TransformHelp::nodeToMatrix(pose, m);
    // Without skew the scales stand alone in a and d, and the position goes unchanged into tx and
    // ty.
    EXPECT_FLOAT_EQ(m.a, 2);
    EXPECT_FLOAT_EQ(m.b, 0);
    EXPECT_FLOAT_EQ(m.c, 0);
    EXPECT_FLOAT_EQ(m.d, 3);
    EXPECT_FLOAT_EQ(m.tx, 5);
    EXPECT_FLOAT_EQ(m.ty, 7);

    BaseData back;
    // Set beforehand to a value that the conversion must leave as it is.
    back.zOrder = 4;
    TransformHelp::matrixToNode(m, back);
    EXPECT_NEAR(back.skewX, 0, 1e-6);
    EXPECT_NEAR(back.skewY, 0, 1e-6);
    EXPECT_FLOAT_EQ(back.scaleX, 2);
    EXPECT_FLOAT_EQ(back.scaleY, 3);
    EXPECT_EQ(back.zOrder, 4) << "only the pose is written";

    // A rotation through the Mat4 form comes back as the same two skews.
    pose.skewX = 0.7f;
    // Skews of equal size and opposite sign make a plain rotation, here by 0.7 radians; the scales
    // 2 and 3 stay in the pose and must not disturb the angles.
    pose.skewY = -0.7f;
    wren::Mat4 matrix;
    TransformHelp::nodeToMatrix(pose, matrix);
    TransformHelp::matrixToNode(matrix, back);
    EXPECT_NEAR(back.skewX, 0.7f, 1e-5);
    EXPECT_NEAR(back.skewY, -0.7f, 1e-5);
}

TEST(TransformHelp, TransformFromParentUndoesTheParent) {
    BaseData parent;
    parent.x = 10;
    parent.y = 20;
    parent.skewX = kPi / 2;
    parent.skewY = kPi / 2;
    // A pose 5 along the parent's X axis: the parent turned a quarter maps it to
    // (10, 25) in the parent's parent.
    BaseData child;
    child.x = 10;
    child.y = 25;
    child.skewX = kPi / 2;
    child.skewY = kPi / 2;
    // The child is changed in place. Its offset from the parent is (0, 5), which in the parent's
    // own axes is (5, 0); since both have the same skews, no skew is left and the scale is 1.
    TransformHelp::transformFromParent(child, parent);
    EXPECT_NEAR(child.x, 5, 1e-4);
    EXPECT_NEAR(child.y, 0, 1e-4);
    EXPECT_NEAR(child.skewX, 0, 1e-5);
    EXPECT_NEAR(child.skewY, 0, 1e-5);
    EXPECT_NEAR(child.scaleX, 1, 1e-5);
}

}  // namespace
}  // namespace wrenkit
