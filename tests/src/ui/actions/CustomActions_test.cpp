#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "src/ui/actions/XCallFunc.h"
#include "src/ui/actions/XFadeout.h"
#include "src/ui/actions/XGrowAction.h"
#include "src/ui/actions/XLoadingAction.h"
#include "src/ui/actions/XMoveScale.h"
#include "src/ui/actions/XMoveToFadeOutAction.h"
#include "src/ui/actions/XStepAction.h"
#include "tests/wren/actions/ActionProbe.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/ui/Widget.h"

namespace {

using wren::test::ActionFixture;

class CustomActionTest : public ActionFixture {
protected:
    // Runs the action on the node through the manager: its first frame counts no
    // time, as the manager's first step never does; then `frames` more of `dt`.
    void run(wren::Action* action, float dt, int frames, wren::Node* target = nullptr) {
        manager_->addAction(action, target ? target : node_, false);
        manager_->update(dt);
        for (int i = 0; i < frames; ++i) manager_->update(dt);
    }
};

TEST_F(CustomActionTest, LoadingAndGrowingCountersReportTheirValues) {
    struct Case {
        const char* what;
        int from1, to1, from2, to2;
        float duration, dt;
        int frames;
        std::pair<int, int> last;
    } cases[] = {
        // The Part's figures: half way, then the end.
        {"0 to 50 with 100 steady, half way", 0, 50, 100, 100, 1.0f, 0.5f, 1, {25, 100}},
        {"0 to 50 with 100 steady, the end", 0, 50, 100, 100, 1.0f, 0.5f, 2, {50, 100}},
        {"falling value truncated toward zero", 10, 0, 0, 0, 1.0f, 0.55f, 1, {4, 0}},
        {"past the end stays at the end", 10, 20, 3, 1, 1.0f, 0.75f, 3, {20, 1}},
    };
    for (const Case& c : cases) {
        std::pair<int, int> last{-999, -999};
        run(XLoadingAction::create(c.from1, c.to1, c.from2, c.to2, [&](int a, int b) { last = {a, b}; }, c.duration),
            c.dt, c.frames);
        EXPECT_EQ(last, c.last) << c.what;
        manager_->removeAllActionsFromTarget(node_);
    }
}

TEST_F(CustomActionTest, GrowActionEndsExactlyOnItsEndValueAndNeverPassesIt) {
    struct Case {
        const char* what;
        int from, to;
        std::vector<int> reported;
    } cases[] = {
        // 0.8 s at 0.2 s a frame: 0, 1/4, 1/2, 3/4, then the end value itself.
        {"rising", 0, 7, {0, 1, 3, 5, 7}},
        // From above, the end value shows from the first step.
        {"falling", 100, 40, {40, 40, 40, 40, 40}},
        {"steady", 5, 5, {5, 5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        std::vector<int> reported;
        run(XGrowAction::create(c.from, c.to, [&](int v) { reported.push_back(v); }, 0.8f), 0.2f, 4);
        EXPECT_EQ(reported, c.reported) << c.what;
        manager_->removeAllActionsFromTarget(node_);
    }
}

TEST_F(CustomActionTest, StepActionTicksAfterEachFullIntervalAtMostOncePerFrame) {
    struct Case {
        const char* what;
        bool fireAtStart;
        float interval;
        std::vector<float> ticks;  // elapsed seconds of the frames that ticked
    } cases[] = {
        // The start call, then the first frames more than 1 s after the last call.
        {"interval 1 with the start call", true, 1.0f, {0.0f, 1.25f, 2.5f}},
        {"interval 1 without it", false, 1.0f, {1.25f, 2.5f}},
        // Interval 0: the start call is not made, then every frame after the first.
        {"interval 0 with the start call", true, 0.0f, {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f,
                                                       2.5f, 2.75f}},
    };
    for (const Case& c : cases) {
        std::vector<float> ticks;
        float now = 0.0f;
        run(XStepAction::create([&] { ticks.push_back(now); }, c.fireAtStart, c.interval), 0.25f, 0);
        for (int i = 1; i <= 11; ++i) {
            now = 0.25f * static_cast<float>(i);
            manager_->update(0.25f);
        }
        EXPECT_EQ(ticks, c.ticks) << c.what;
        manager_->removeAllActionsFromTarget(node_);
    }
}

TEST_F(CustomActionTest, StepActionDrivenByASequenceCountsItsProgress) {
    int ticks = 0;
    auto* stepper = XStepAction::create([&] { ++ticks; }, false, 1.0f);
    // Inside a spawn the inner action is driven through its progress alone.
    run(wren::Spawn::create(stepper, wren::DelayTime::create(1.0f), nullptr), 0.75f, 2);
    EXPECT_EQ(ticks, 1);
}

TEST_F(CustomActionTest, CallFuncPassesItsValueAndAnEmptyCallDoesNothing) {
    std::vector<int> calls;
    run(wren::Sequence::create(XCallFunc::create([&](int v) { calls.push_back(v); }, 42),
                               XCallFunc::create(nullptr, 7), nullptr),
        0.1f, 1);
    EXPECT_EQ(calls, std::vector<int>{42});
    // A clone calls the same function with the same value.
    auto* original = XCallFunc::create([&](int v) { calls.push_back(v + 1); }, 9);
    run(original->clone(), 0.1f, 0);
    EXPECT_EQ(calls, (std::vector<int>{42, 10}));
}

TEST_F(CustomActionTest, FadeoutRemovesTheChildOnItsLastStepAndHoldsItUntilThen) {
    struct Case {
        const char* what;
        bool screenDropsChild;
    } cases[] = {{"child stays on its parent", false}, {"the screen frees the child half way", true}};
    for (const Case& c : cases) {
        wren::ui::Widget* child = wren::ui::Widget::create();
        node_->addChild(child);
        pool_.clear();
        auto* fade = XFadeout::create(child, 0.3f);
        manager_->addAction(fade, node_, false);
        manager_->update(0.1f);
        EXPECT_EQ(child->getOpacity(), 255) << c.what;
        manager_->update(0.15f);
        EXPECT_EQ(child->getOpacity(), 133) << c.what << ": 255 - 244 x 0.5";
        // Freed by its screen, the child would be gone but for the fade's hold.
        if (c.screenDropsChild) node_->removeChild(child, true);
        manager_->update(0.15f);
        // Never left at opacity 11 for a frame: removed on the step that reached it.
        EXPECT_EQ(node_->getChildrenCount(), 0) << c.what;
        EXPECT_EQ(fade->child(), nullptr) << c.what;
        manager_->removeAllActionsFromTarget(node_);
    }
}

TEST_F(CustomActionTest, MoveScaleFollowsAnotherActionsDisplacement) {
    node_->setPosition(wren::Vec2(0, 0));
    // Alone: a straight path and a scale from 3 to 0.5.
    run(XMoveScale::create(wren::Vec2(100, 50), 1.0f, 3.0f, 0.5f), 0.5f, 1);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(node_->getPositionY(), 25.0f);
    EXPECT_FLOAT_EQ(node_->getScale(), 1.75f);
    manager_->update(0.5f);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(node_->getScale(), 0.5f);
    manager_->removeAllActionsFromTarget(node_);

    // With a move of (0, 40) over the same second: that shift is added to the path.
    node_->setPosition(wren::Vec2(0, 0));
    manager_->addAction(XMoveScale::create(wren::Vec2(100, 0), 1.0f, 1.0f, 1.0f), node_, false);
    manager_->addAction(wren::MoveBy::create(1.0f, wren::Vec2(0, 40)), node_, false);
    for (int i = 0; i < 5; ++i) manager_->update(0.25f);
    EXPECT_NEAR(node_->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(node_->getPositionY(), 40.0f, 1e-3f);
}

TEST_F(CustomActionTest, MoveToFadeOutMovesFadesAndRemovesItsNodeEvenWhenStoppedEarly) {
    kestrel::ref_ptr<kestrel::Node2D> parent(new kestrel::Node2D());
    struct Case {
        const char* what;
        float stopAfter;  // seconds; past the duration the action ends by itself
    } cases[] = {{"to its end", 2.0f}, {"stopped half way", 0.5f}};
    for (const Case& c : cases) {
        kestrel::ref_ptr<kestrel::ImageNode> image(new kestrel::ImageNode());
        parent->addChild(image.get());
        auto* action =
            XMoveToFadeOutAction::create(image.get(), image.get(), kestrel::Vector2F(0, 0), kestrel::Vector2F(8, 4), 1.0f);
        action->retain();
        // The screen lets go of its node: the action still holds it.
        kestrel::Node2D* node = image.get();
        image = nullptr;
        manager_->addAction(action, node_, false);
        manager_->update(0.5f);
        manager_->update(0.5f);
        const kestrel::Vector2F* moved = node->getTransformUnit(kestrel::TU_TRANSLATE)->getTranslate();
        EXPECT_FLOAT_EQ(moved->x, 4.0f) << c.what;
        EXPECT_FLOAT_EQ(moved->y, 2.0f) << c.what;
        EXPECT_EQ(node->asRenderable()->getColor().a, 127) << c.what;
        EXPECT_EQ(node->asRenderable()->getColor().r, 255) << c.what;
        EXPECT_EQ(parent->childCount(), 1u) << c.what;
        if (c.stopAfter > 1.0f) {
            manager_->update(0.5f);
            EXPECT_EQ(parent->childCount(), 0u) << c.what;
            EXPECT_EQ(action->node(), nullptr) << c.what;
        } else {
            manager_->removeAllActionsFromTarget(node_);
            EXPECT_EQ(parent->childCount(), 1u) << c.what << ": stopped, not yet gone";
        }
        action->release();
        pool_.clear();
        EXPECT_EQ(parent->childCount(), 0u) << c.what;
    }
}

TEST(CustomActions, NoneOfThemReverses) {
    wren::AutoreleasePool pool("reverse");
    EXPECT_EQ(XGrowAction::create(0, 1, [](int) {}, 1)->reverse(), nullptr);
    EXPECT_EQ(XLoadingAction::create(0, 1, 0, 1, [](int, int) {}, 1)->reverse(), nullptr);
    EXPECT_EQ(XStepAction::create([] {}, true, 1)->reverse(), nullptr);
    EXPECT_EQ(XFadeout::create(nullptr, 1)->reverse(), nullptr);
    EXPECT_EQ(XCallFunc::create(nullptr, 0)->reverse(), nullptr);
    EXPECT_EQ(XMoveToFadeOutAction::create(nullptr, nullptr, {}, {}, 1)->reverse(), nullptr);
    // A day: the ticker runs until it is stopped.
    EXPECT_EQ(XStepAction::create([] {}, true, 1)->getDuration(), 86400.0f);
}

}  // namespace
