/*
 * Drives the scroll view with simulated touches and animated moves, steps the scene frame by frame
 * and compares the container's offset with values worked out by hand. Probe opens up the settling
 * step, the claimed touches and the glide velocity, which the public interface does not show.
 * Offsets are mostly negative, because content larger than the view is moved left or down to reach
 * its far end. Results of a glide or an animation can be read only after enough frames have run.
 */
#include "wren/extension/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/wren/ui/ScrollFixture.h"
#include "wren/platform/Device.h"

namespace wren::extension {
namespace {

using Phase = test::WidgetTest::Phase;

// The view with its inner steps in reach.
class Probe : public ScrollView {
public:
    // The base class's create() would make a plain ScrollView, so the same steps are repeated for
    // this type. The result is autoreleased: a caller has to add it to the scene to keep it.
    static Probe* create(const Size& size) {
        auto* probe = new Probe();
        probe->initWithViewSize(size);
        probe->autorelease();
        return probe;
    }
    using ScrollView::settleContainer;
    size_t claimed() const { return touches_.size(); }
    // A reference to the live value in points per frame, so it changes as the glide slows down.
    const Vec2& velocity() const { return scrollDistance_; }
};

// Counts scroll notifications. The view must let go of it before it goes out of scope.
struct ScrollCount : ScrollViewDelegate {
    int scrolled = 0;
    void scrollViewDidScroll(ScrollView*) override { ++scrolled; }
};

// A 200 x 200 viewport at (100, 100).
class ExtensionScrollViewTest : public test::ScrollTest {
protected:
    // The default content gives offsets from 200 - 5000 = -4800 up to 0, so a drag that starts at
    // -2000 stays far from both limits.
    Probe* view(Size content = Size(200, 5000), ScrollView::Direction direction = ScrollView::Direction::VERTICAL) {
        Probe* v = Probe::create(Size(200, 200));
        v->setDirection(direction);
        v->setPosition(Vec2(100, 100));
        v->setContentSize(content);
        scene_->addChild(v);
        return v;
    }
    // The threshold distance in points.
    static float threshold() { return ScrollView::kMoveInch * static_cast<float>(Device::getDPI()); }
};

TEST_F(ExtensionScrollViewTest, TheMoveThresholdIsAFixedDistanceOnTheScreen) {
    ASSERT_EQ(Device::getDPI(), 163) << "a phone at scale 1";
    // 12.225 points at 163 per inch are 0.075 inch.
    EXPECT_NEAR(ScrollView::convertDistanceToInch(12.225f), 0.075f, 1e-6);
    // A view scaled up twice: half the points cover the same screen.
    keyboard_->setDesignResolutionSize(test::HeadlessGL::kWidth / 2.0f, test::HeadlessGL::kHeight / 2.0f,
                                       ResolutionPolicy::EXACT_FIT);
    // 6.1125 points x 2 / 163 is 0.075 again.
    EXPECT_NEAR(ScrollView::convertDistanceToInch(6.1125f), 0.075f, 1e-6);
}

TEST_F(ExtensionScrollViewTest, TheFirstMovePastTheThresholdDoesNotMoveThenItGlidesAndSlowsDown) {
    Probe* v = view();
    v->setContentOffset(Vec2(0, -2000));
    const float start = v->getContentOffset().y;
    const float below = threshold() - 0.5f;
    touch(Phase::BEGIN, Vec2(200, 200));
    touch(Phase::MOVE, Vec2(200, 200 + below));
    EXPECT_FALSE(v->isTouchMoved());
    // One point further is half a point past the threshold: enough to start the drag, and this
    // move is used up by that.
    touch(Phase::MOVE, Vec2(200, 200 + below + 1));
    EXPECT_TRUE(v->isTouchMoved());
    EXPECT_FLOAT_EQ(v->getContentOffset().y, start) << "the first move past the threshold does not move";
    touch(Phase::MOVE, Vec2(200, 200 + below + 21));
    EXPECT_NEAR(v->getContentOffset().y, start + 20, 1e-3);
    // The finger lifts where it last was, so the last step of 20 points becomes the starting
    // velocity.
    touch(Phase::END, Vec2(200, 200 + below + 21));

    // Each frame moves by the held velocity, which keeps 95 % of itself, until it is
    // down to a point a frame: 20 x 0.95^n passes 1 after 59 moves.
    std::vector<float> moves;
    float last = v->getContentOffset().y;
    for (int frame = 0; frame < 100; ++frame) {
        frames(1);
        const float now = v->getContentOffset().y;
        // Frames without movement are left out, so the size of the list is the number of glide
        // steps.
        if (now != last) moves.push_back(now - last);
        last = now;
    }
    // The first step is 20, so the 59th is 20 x 0.95^58, about 1.02. The velocity left after it is
    // about 0.97, which ends the glide.
    ASSERT_EQ(moves.size(), 59u);
    EXPECT_FLOAT_EQ(moves.front(), 20.0f);
    for (size_t i = 1; i < moves.size(); ++i) EXPECT_NEAR(moves[i] / moves[i - 1], 0.95f, 1e-3) << "move " << i;
    EXPECT_GT(moves.back(), ScrollView::kStopSpeed);
    EXPECT_LE(std::fabs(v->velocity().y), ScrollView::kStopSpeed);
    const float stopped = v->getContentOffset().y;
    frames(30);
    EXPECT_FLOAT_EQ(v->getContentOffset().y, stopped) << "it stays where it stopped";
}

TEST_F(ExtensionScrollViewTest, ASmallDragMovesNothingAndDoesNotGlide) {
    Probe* v = view();
    v->setContentOffset(Vec2(0, -2000));
    touch(Phase::BEGIN, Vec2(200, 200));
    // One point short of the threshold, so the drag has not started when the finger turns
    // sideways.
    touch(Phase::MOVE, Vec2(200, 200 + threshold() - 1));
    touch(Phase::MOVE, Vec2(260, 200));  // sideways does not count in a vertical view
    touch(Phase::END, Vec2(260, 200));
    // A glide started by mistake would show within these frames.
    frames(10);
    EXPECT_FLOAT_EQ(v->getContentOffset().y, -2000.0f);
}

TEST_F(ExtensionScrollViewTest, TouchesAreClaimedInsideTheViewAndAtMostThree) {
    Probe* v = view();
    // The last argument identifies the finger. The view covers 100 to 300 on both axes, so (50,
    // 50) misses it.
    touch(Phase::BEGIN, Vec2(50, 50), 1);
    EXPECT_EQ(v->claimed(), 0u) << "outside the view";
    touch(Phase::BEGIN, Vec2(150, 150), 2);
    touch(Phase::BEGIN, Vec2(160, 150), 3);
    touch(Phase::BEGIN, Vec2(170, 150), 4);
    EXPECT_EQ(v->claimed(), 3u);
    touch(Phase::BEGIN, Vec2(180, 150), 5);
    EXPECT_EQ(v->claimed(), 3u) << "a fourth finger is not claimed";
    const Vec2 before = v->getContentOffset();
    touch(Phase::MOVE, Vec2(170, 250), 4);
    EXPECT_EQ(v->getContentOffset(), before) << "a third finger moves nothing";
    // Ends all five fingers, the unclaimed ones too, at a point outside the view: a claimed touch
    // is released wherever it ends.
    for (intptr_t finger = 1; finger <= 5; ++finger) touch(Phase::END, Vec2(0, 0), finger);
    EXPECT_EQ(v->claimed(), 0u);
    EXPECT_FALSE(v->isDragging());
}

TEST_F(ExtensionScrollViewTest, LimitsKeepASmallContainerInTheCorner) {
    Probe* v = view(Size(100, 100), ScrollView::Direction::BOTH);
    // Without bouncing, a direct setContentOffset is held to the limits; the next checks depend on
    // that.
    v->setBounceable(false);
    // The minimum is view minus content, 200 - 100 = 100, which here lies above the maximum of 0.
    // In this reversed range the minimum wins, so 50 becomes 100 below.
    EXPECT_EQ(v->getMinContainerOffset(), Vec2(100, 100));
    EXPECT_EQ(v->getMaxContainerOffset(), Vec2(0, 0));
    v->setContentOffset(Vec2(50, 50));
    EXPECT_EQ(v->getContentOffset(), Vec2(100, 100)) << "right and top aligned";
    // Settling animates, and an animated move is not clamped.
    v->settleContainer(true);
    frames(12);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 100)) << "settled: left and top aligned";
}

TEST_F(ExtensionScrollViewTest, AnAnimatedMoveDeceleratesOnceWhenAsked) {
    Probe* v = Probe::create(Size(200, 100));
    v->setCenteredMode(1);
    v->setDirection(ScrollView::Direction::HORIZONTAL);
    v->setViewSize(Size(200, 100));
    v->setCentredCellSize(Size(100, 100));
    v->setContentSize(Size(2000, 100));
    scene_->addChild(v);
    ScrollCount count;
    v->setDelegate(&count);

    v->requestDecelerationAfterAnimatedScroll();
    v->setContentOffset(Vec2(-100, 0), true);
    frames(10);
    EXPECT_GT(count.scrolled, 5) << "the delegate follows the animation";
    // With 22 frames in all, the move to -100 and the snap that follows are both over.
    frames(12);
    EXPECT_FLOAT_EQ(v->getContentOffset().x, -130.5f) << "snapped onto a cell";

    // Without a new request an animated move just ends.
    v->setContentOffset(Vec2(-50, 0), true);
    frames(22);
    // The nearest cell would rest at -40.5, so staying at -50 shows that the earlier request was
    // used up.
    EXPECT_FLOAT_EQ(v->getContentOffset().x, -50.0f);
    // count lives on the stack while the scene still holds the view, so the pointer has to be
    // cleared before the test returns.
    v->setDelegate(nullptr);
}

TEST_F(ExtensionScrollViewTest, CentredModeSnapsToCellsAndWidensTheView) {
    struct Row {
        float x;
        float snapped;
    };
    // Cells are 90 apart, starting from 100 - 50 = 50, which gives 50, -40, -130, -220, -310; the
    // resting places lie half a point lower. From -100, -130 is 30 away and -40 is 60 away, so it
    // ends at -130.5.
    const Row rows[] = {{-100, -130.5f}, {-50, -40.5f}, {-280, -310.5f}};
    for (const Row& row : rows) {
        Probe* v = Probe::create(Size(200, 100));
        v->setCenteredMode(1);
        v->setDirection(ScrollView::Direction::HORIZONTAL);
        v->setCentredCellSize(Size(100, 100));
        v->setContentSize(Size(2000, 100));
        scene_->addChild(v);
        // Moves the container directly, past the view's own setter, so settling starts from
        // exactly this position.
        v->getContainer()->setPosition(Vec2(row.x, 0));
        v->settleContainer(false);
        EXPECT_FLOAT_EQ(v->getContentOffset().x, row.snapped) << row.x;
        v->removeFromParent();
    }

    Probe* wide = Probe::create(Size(10, 10));
    wide->setCenteredMode(1);
    wide->setDirection(ScrollView::Direction::HORIZONTAL);
    wide->setViewSize(Size(320, 100));
    EXPECT_EQ(wide->getViewSize(), Size(320, 110));
    // The qualified call reads the node's own size, which keeps the height of 100 while the view
    // size reports 110.
    EXPECT_EQ(wide->Node::getContentSize(), Size(320, 100));
    // n cells of w every 0.9 w: the first and the last can be centred.
    wide->setCentredCellSize(Size(100, 100));
    wide->setContentSize(Size(5 * 90, 100));
    EXPECT_FLOAT_EQ(wide->getMaxContainerOffset().x, 160.0f - 50.0f);
    // The fifth cell is four steps from the first: 110 - 4 x 90 = -250, the same value.
    EXPECT_FLOAT_EQ(wide->getMinContainerOffset().x, 160.0f + 40.0f - 450.0f);
}

TEST_F(ExtensionScrollViewTest, TheViewRectFollowsScaledAndMirroredParents) {
    Node* parent = Node::create();
    parent->setScale(2.0f);
    parent->setPosition(Vec2(10, 20));
    scene_->addChild(parent);
    ScrollView* v = ScrollView::create(Size(50, 40));
    v->setPosition(Vec2(5, 5));
    parent->addChild(v);
    // The corner is 10 + 5 x 2 = 20 and 20 + 5 x 2 = 30, and 50 x 40 doubles to 100 x 80.
    EXPECT_EQ(v->getViewRect(), Rect(20, 30, 100, 80));
    parent->setScaleX(-2.0f);
    // Mirrored, the view's origin lands at 10 - 5 x 2 = 0 and it extends 100 to the left. The
    // rectangle must still have a positive width, so it starts at -100.
    EXPECT_EQ(v->getViewRect(), Rect(0 - 100, 30, 100, 80));
}

}  // namespace
}  // namespace wren::extension
