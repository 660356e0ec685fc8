/*
 * Exercises a view that moves an inner container behind a clipped window. Most checks read the
 * container's lower or upper edge in the view's coordinates: content of 600 in a view of 200 runs
 * from -400, top aligned, to 0, bottom aligned. Strokes and touches drive dragging, bouncing and
 * gliding, and frames let the timed movements run. One listener gathers the events of the views a
 * test makes, so tests clear the log before the part they want to check.
 */
#include "wren/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/ui/ScrollFixture.h"
#include "wren/ui/Button.h"

namespace wren::ui {
namespace {

using Phase = test::WidgetTest::Phase;
using Event = ScrollView::EventType;

const Color3B kRed(220, 30, 30);
const Color3B kGreen(30, 200, 60);

// A 200 x 200 view at (100, 100) over content 600 high, top aligned.
class ScrollViewTest : public test::ScrollTest {
protected:
    // The view's own size is set before the inner size, because the inner container is not let
    // below the size of the view. The listener comes last, so the log starts after the set-up.
    ScrollView* view(ScrollView::Direction direction = ScrollView::Direction::VERTICAL, Size inner = Size(200, 600)) {
        ScrollView* v = ScrollView::create();
        v->setContentSize(Size(200, 200));
        v->setPosition(Vec2(100, 100));
        v->setDirection(direction);
        v->setInnerContainerSize(inner);
        scene_->addChild(v);
        v->addEventListener([this](Ref*, Event type) { events_.push_back(type); });
        return v;
    }
    float bottom(ScrollView* v) const { return v->getInnerContainer()->getPositionY(); }
    // Top aligned, this is -400 + 600 = 200, the height of the view.
    float top(ScrollView* v) const { return bottom(v) + v->getInnerContainerSize().height; }

    std::vector<Event> events_;
};

TEST_F(ScrollViewTest, ChildrenGoIntoTheInnerContainerWhichKeepsItsTopLeftCorner) {
    ScrollView* v = view();
    EXPECT_EQ(v->getDescription(), "ScrollView");
    EXPECT_TRUE(v->isClippingEnabled());
    EXPECT_EQ(v->getInnerContainerSize(), Size(200, 600));
    EXPECT_FLOAT_EQ(top(v), 200.0f);
    Layout* item = panel(Size(50, 50), kRed);
    item->setName("item");
    item->setTag(7);
    v->addChild(item);
    EXPECT_EQ(item->getParent(), v->getInnerContainer());
    // The lookups on the view answer for the inner container's children, so a caller need not know
    // that the item went there.
    EXPECT_EQ(v->getChildrenCount(), 1);
    EXPECT_EQ(v->getChildByName("item"), item);
    EXPECT_EQ(v->getChildByTag(7), item);

    // To keep the top at 200 the lower edge has to go from -400 to -700.
    v->setInnerContainerSize(Size(200, 900));
    EXPECT_FLOAT_EQ(top(v), 200.0f) << "a growing container keeps its top edge";
    // Both sides are too small, 100 and 50, and both are raised to the view's 200.
    v->setInnerContainerSize(Size(100, 50));
    EXPECT_EQ(v->getInnerContainerSize(), Size(200, 200)) << "never smaller than the view";
    EXPECT_FLOAT_EQ(top(v), 200.0f);
    v->removeAllChildren();
    EXPECT_EQ(v->getChildrenCount(), 0);
}

TEST_F(ScrollViewTest, DraggingPastTheEndStopsExactlyAtTheEdge) {
    ScrollView* v = view();
    // The content moves up with the finger, 60 points a frame, 400 to go.
    stroke(Vec2(200, 150), Vec2(0, 60), 9);
    // Six steps cover 360 of the 400. The seventh would reach 420 and is cut to the edge, and the
    // last two find nothing left to move.
    EXPECT_FLOAT_EQ(bottom(v), 0.0f);
    // Six free steps, then every clamped one reports the edge right after scrolling.
    std::vector<Event> expected(6, Event::SCROLLING);
    for (int i = 0; i < 3; ++i) {
        expected.push_back(Event::SCROLLING);
        expected.push_back(Event::REACHED_BOTTOM);
    }
    EXPECT_EQ(events_, expected);
    touch(Phase::END, Vec2(200, 150 + 9 * 60));
    // A second of frames after the release shows that no glide carries the content past the edge.
    frames(60);
    EXPECT_FLOAT_EQ(bottom(v), 0.0f);

    // And down again past the top.
    events_.clear();
    // Two steps of 250 are 500, more than the 400 back to the top, so the second step is cut.
    stroke(Vec2(200, 250), Vec2(0, -250), 2);
    EXPECT_FLOAT_EQ(top(v), 200.0f);
    EXPECT_EQ(events_.back(), Event::REACHED_TOP);
    touch(Phase::END, Vec2(200, -250));
}

TEST_F(ScrollViewTest, WithBounceTheContentPullsToAThirdAndSpringsBack) {
    ScrollView* v = view();
    v->setBounceEnabled(true);
    // The finger covers 600, which would bring the lower edge from -400 to 200, but the pull stops
    // at a third of the view, about 66.7.
    stroke(Vec2(200, 110), Vec2(0, 100), 6);
    EXPECT_NEAR(bottom(v), 200.0f / 3.0f, 1e-3) << "pulled a third of the view past its end";
    events_.clear();
    touch(Phase::END, Vec2(200, 710));
    EXPECT_TRUE(v->isBouncing());
    EXPECT_FALSE(v->isAutoScrolling()) << "a bounce starts no glide";
    EXPECT_EQ(events_, std::vector<Event>{Event::REACHED_BOTTOM});
    // 11 frames are about 0.183 s, so the 0.2 s spring back is still under way.
    frames(11);
    EXPECT_GT(bottom(v), 0.0f);
    EXPECT_TRUE(v->isBouncing());
    frames(2);  // 0.2 s, give or take the rounding of a frame
    EXPECT_FALSE(v->isBouncing());
    EXPECT_FLOAT_EQ(bottom(v), 0.0f);
    EXPECT_EQ(events_.back(), Event::BOUNCED_BOTTOM);
    EXPECT_EQ(std::count(events_.begin(), events_.end(), Event::SCROLLING), 0) << "a bounce is no scroll";
}

TEST_F(ScrollViewTest, AGlideNeedsALongerPressAndIsCappedAt1000PointsASecond) {
    struct Row {
        float pressed;
        bool glides;
    };
    // The time between press and release decides: 0.016 s is still too short, while one frame of
    // about 0.0167 s is enough.
    const Row rows[] = {{0.0f, false}, {0.016f, false}, {1.0f / 60.0f, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pressed);
        ScrollView* v = view(ScrollView::Direction::VERTICAL, Size(200, 3000));
        // The container can travel from -2800 to 0, so -1400 leaves the glide room on both sides
        // and no edge cuts it short.
        v->jumpToDestination(Vec2(0, -1400));
        touch(Phase::BEGIN, Vec2(200, 150));
        // The frame's length stands for the time the finger was down. The first row runs no frame
        // at all, so no time passes.
        if (row.pressed > 0) frames(1, row.pressed);
        touch(Phase::MOVE, Vec2(200, 200));
        touch(Phase::END, Vec2(200, 200));
        EXPECT_EQ(v->isAutoScrolling(), row.glides);
        if (!row.glides) {
            v->removeFromParent();
            continue;
        }
        // 50 points in a 60th of a second would be 3000 points a second.
        const float start = bottom(v);
        frames(1);
        const float dt = 1.0f / 60.0f;
        // The speed starts at the cap of 1000 and falls by 1000 a second. Its mean over the first
        // frame is about 991.7, which gives about 16.5 points.
        EXPECT_NEAR(bottom(v) - start, (1000.0f - 1000.0f * dt / 2.0f) * dt, 1e-3);
        frames(60);
        EXPECT_FALSE(v->isAutoScrolling()) << "a glide lasts at most a second";
        // Slowing evenly from 1000 to 0 within a second covers 500 points. The bounds leave room
        // for the steps of whole frames.
        EXPECT_LE(bottom(v) - start, 500.5f);
        EXPECT_GE(bottom(v) - start, 490.0f);
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, AButtonKeepsItsClickUnlessTheFingerMovesMoreThanFivePoints) {
    const std::string image = writeImage("button.png", 80, 40, Color4B(200, 200, 0, 255));
    // 5 is the largest move that leaves the click alone, and 6 the first whole point beyond it.
    for (float moved : {5.0f, 6.0f}) {
        SCOPED_TRACE(moved);
        ScrollView* v = view();
        Button* button = Button::create();
        button->loadTextureNormal(image);
        button->setPosition(Vec2(100, 500));  // (200, 200) in the scene, top aligned
        v->addChild(button);
        test::TouchLog clicks;
        button->addTouchEventListener(clicks.callback());
        events_.clear();
        touch(Phase::BEGIN, Vec2(200, 200));
        touch(Phase::MOVE, Vec2(200, 200 - moved));
        // The button reaches 20 points below its middle, so the finger is still on it, and a
        // cancelled click comes from the view taking over.
        touch(Phase::END, Vec2(200, 200 - moved));
        const bool clicked = moved <= 5.0f;
        EXPECT_EQ(clicks.events.back(),
                  clicked ? Widget::TouchEventType::ENDED : Widget::TouchEventType::CANCELED);
        // Scrolling down at the top edge: it clamps, but the view did take the drag.
        EXPECT_EQ(!events_.empty(), !clicked);
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, JumpingIsSilentAndAutomaticScrollsLandExactly) {
    ScrollView* v = view(ScrollView::Direction::HORIZONTAL, Size(600, 200));
    // The content is 600 wide in a view of 200, so the left edge can go no further than 200 - 600
    // = -400.
    v->jumpToDestination(Vec2(-1000, 0));
    EXPECT_FLOAT_EQ(v->getInnerContainer()->getPositionX(), -400.0f) << "no further than the end";
    v->jumpToDestination(Vec2(50, 0));
    EXPECT_FLOAT_EQ(v->getInnerContainer()->getPositionX(), 50.0f) << "destinations above 0 are not clamped";
    EXPECT_TRUE(events_.empty());

    v->jumpToDestination(Vec2(0, 0));
    v->scrollToPercentHorizontal(100, 0.5f, false);
    // Half a second is 30 frames: at 29 the scroll still runs, and three more put it surely past
    // the end.
    frames(29);
    EXPECT_TRUE(v->isAutoScrolling());
    frames(3);
    EXPECT_FALSE(v->isAutoScrolling());
    EXPECT_FLOAT_EQ(v->getInnerContainer()->getPositionX() + 600.0f, 200.0f) << "right aligned";

    // With the speed decreasing it comes to rest about in time, just short.
    v->jumpToDestination(Vec2(0, 0));
    v->scrollToPercentHorizontal(50, 0.5f, true);
    // 50 percent of the 400 to travel is -200. The two checks below allow stopping up to a point
    // short of it but not going beyond.
    frames(32);
    EXPECT_FALSE(v->isAutoScrolling());
    EXPECT_NEAR(v->getInnerContainer()->getPositionX(), -200.0f, 1.0f);
    EXPECT_GE(v->getInnerContainer()->getPositionX(), -200.0f);

    // This view reports to the same log as the first one, which is why the log is cleared before
    // the jump.
    ScrollView* list = view();
    list->jumpToDestination(Vec2(0, 0));
    events_.clear();
    list->jumpToTop();
    EXPECT_FLOAT_EQ(top(list), 200.0f);
    EXPECT_TRUE(events_.empty()) << "jumpToTop sends nothing";
}

TEST_F(ScrollViewTest, OnlyTheContentInsideTheViewIsDrawn) {
    // Top aligned, the view shows the content from 400 to 600, all of it in the upper panel. After
    // the jump to 0 it shows 0 to 200, all in the lower one.
    ScrollView* v = view();
    Layout* lower = panel(Size(200, 300), kRed);
    Layout* upper = panel(Size(200, 300), kGreen);
    upper->setPosition(Vec2(0, 300));
    v->addChild(lower);
    v->addChild(upper);
    renderScene();
    EXPECT_EQ(at(200, 150), rgb(kGreen));
    EXPECT_EQ(at(200, 350), kBlack) << "clipped above the view";
    v->jumpToDestination(Vec2(0, 0));
    renderScene();
    EXPECT_EQ(at(200, 150), rgb(kRed));
    EXPECT_EQ(at(200, 290), rgb(kRed));
    // This point is 210 up the content, where the red panel goes on to 300, so black here means
    // that it was clipped.
    EXPECT_EQ(at(200, 310), kBlack);
}

}  // namespace
}  // namespace wren::ui
