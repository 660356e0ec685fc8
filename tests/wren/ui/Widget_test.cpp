/*
 * Exercises the behaviour that widgets share: claiming and reporting touches, percent sizes and
 * positions, fitting before a draw, cloning and layout parameters. Touches enter through the
 * view's handlers and travel through the event dispatcher to the widget, whose callback records
 * what it was told. Percent values need a running parent, so several tests set them first and
 * check the result after the tree joins the scene. Unless a test says otherwise, its widget has
 * its lower left corner at the given point, which keeps the expected coordinates easy to work out.
 */
#include "wren/ui/Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/wren/ui/WidgetFixture.h"
#include "wren/base/EventListenerTouch.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LayoutParameter.h"

namespace wren::ui {
namespace {

using test::TouchLog;
using Phase = test::WidgetTest::Phase;
using T = Widget::TouchEventType;

// Supplies widgets with a known box, so that a test can tell by arithmetic whether a touch point
// hits them.
class WidgetBaseTest : public test::WidgetTest {
protected:
    // A touchable widget of a fixed size, its lower left corner at `origin`.
    static Widget* makeWidget(Node* parent, Vec2 origin, Size size = Size(100, 40)) {
        Widget* widget = Widget::create();
        // Must be off for the size set next to hold. While it is on, the renderer's size decides
        // and the widget would have no 100 x 40 area to touch.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(size);
        widget->setAnchorPoint(Vec2(0, 0));
        widget->setPosition(origin);
        widget->setTouchEnabled(true);
        parent->addChild(widget);
        return widget;
    }
};

// The claim rules, each row a small tree with the widget under test at (200, 200),
// 100 x 40, and one touch.
TEST_F(WidgetBaseTest, TouchTable) {
    struct Step {
        Phase phase;
        Vec2 at;
    };
    struct Row {
        const char* name;
        // Builds the tree under the scene; returns the widget whose callbacks are watched.
        std::function<Widget*(Scene*)> build;
        // The touches are sent in this order with the same finger. A row must end with END or
        // CANCEL, so that no finger is still down when the next row starts.
        std::vector<Step> steps;
        std::vector<T> expected;
    };
    // The widget covers x 200 to 300 and y 200 to 240, so the first point lies at its centre and
    // the second lies 50 past its right edge.
    const Vec2 inside(250, 220);
    const Vec2 outside(350, 220);
    auto plain = [](Scene* scene) { return makeWidget(scene, Vec2(200, 200)); };
    // The widget spans x 200 to 300 in the world; the clipping layout ends at 240.
    auto clipped = [](Scene* scene) {
        // Covers x 180 to 240. The child sits at x 20 inside it, which is 200 in the world, so x
        // 250 hits the widget but is clipped away, while x 230 hits both.
        Layout* clip = Layout::create();
        clip->setContentSize(Size(60, 300));
        clip->setPosition(Vec2(180, 0));
        clip->setClippingEnabled(true);
        scene->addChild(clip);
        return makeWidget(clip, Vec2(20, 200));
    };
    // The expected lists show two rules. A claimed touch keeps reporting MOVED even outside the
    // widget, and a release gives ENDED or CANCELED depending on whether the finger is over the
    // widget at that time.
    const std::vector<Row> rows = {
        {"inside, out, released outside", plain,
         {{Phase::BEGIN, inside}, {Phase::MOVE, outside}, {Phase::END, outside}},
         {T::BEGAN, T::MOVED, T::CANCELED}},
        {"out and back in before the release", plain,
         {{Phase::BEGIN, inside}, {Phase::MOVE, outside}, {Phase::MOVE, inside}, {Phase::END, inside}},
         {T::BEGAN, T::MOVED, T::MOVED, T::ENDED}},
        {"cancelled by the system", plain, {{Phase::BEGIN, inside}, {Phase::CANCEL, inside}}, {T::BEGAN, T::CANCELED}},
        {"outside from the start", plain, {{Phase::BEGIN, outside}, {Phase::END, inside}}, {}},
        {"edge included", plain, {{Phase::BEGIN, Vec2(200, 200)}, {Phase::END, Vec2(200, 200)}}, {T::BEGAN, T::ENDED}},
        {"covered by a widget drawn above",
         [](Scene* scene) {
             // Added first, so it is drawn first. The second widget covers (150, 150) to (450,
             // 450) and takes the touch, leaving the watched one with no events.
             Widget* below = makeWidget(scene, Vec2(200, 200));
             makeWidget(scene, Vec2(150, 150), Size(300, 300));
             return below;
         },
         {{Phase::BEGIN, inside}, {Phase::END, inside}},
         {}},
        {"disabled widget ancestor",
         [](Scene* scene) {
             // Touch is switched off so that the parent cannot claim the touch itself; being
             // disabled is what must block the child. The plain node in between shows that the
             // check looks past direct parents.
             Widget* parent = makeWidget(scene, Vec2(0, 0), Size(600, 600));
             parent->setTouchEnabled(false);
             parent->setEnabled(false);
             Node* between = Node::create();
             parent->addChild(between);
             return makeWidget(between, Vec2(200, 200));
         },
         {{Phase::BEGIN, inside}, {Phase::END, inside}},
         {}},
        {"invisible plain ancestor",
         [](Scene* scene) {
             // Visibility counts for plain nodes as well: a widget below a hidden one must not
             // react.
             Node* hidden = Node::create();
             hidden->setVisible(false);
             scene->addChild(hidden);
             return makeWidget(hidden, Vec2(200, 200));
         },
         {{Phase::BEGIN, inside}, {Phase::END, inside}},
         {}},
        {"plain node between enabled widgets",
         [](Scene* scene) {
             // The counterpart of the disabled case: the same tree with the parent enabled, so the
             // plain node alone does not block touches.
             Widget* parent = makeWidget(scene, Vec2(0, 0), Size(600, 600));
             parent->setTouchEnabled(false);
             Node* between = Node::create();
             parent->addChild(between);
             return makeWidget(between, Vec2(200, 200));
         },
         {{Phase::BEGIN, inside}, {Phase::END, inside}},
         {T::BEGAN, T::ENDED}},
        {"outside a clipping layout ancestor", clipped,
         {{Phase::BEGIN, inside}, {Phase::END, inside}},
         {}},
        {"inside a clipping layout ancestor", clipped,
         {{Phase::BEGIN, Vec2(230, 220)}, {Phase::END, Vec2(230, 220)}},
         {T::BEGAN, T::ENDED}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the last row's widgets, which would otherwise still sit at the same place and
        // could claim the touch.
        scene_->removeAllChildren();
        // The callback keeps a pointer to this log, which ends with the row. The old widget must
        // therefore get no more touches, which the lifted finger and the clearing above ensure.
        TouchLog log;
        Widget* watched = row.build(scene_);
        watched->addTouchEventListener(log.callback());
        for (const Step& step : row.steps) touch(step.phase, step.at);
        EXPECT_EQ(log.events, row.expected);
        // However the touch ended, and also when it was never claimed, no highlight may remain.
        EXPECT_FALSE(watched->isHighlighted());
    }
}

TEST_F(WidgetBaseTest, HighlightFollowsTheFingerAndTheClaimStopsTheEvent) {
    Widget* widget = makeWidget(scene_, Vec2(200, 200));
    // A listener below every widget: it must not hear a claimed touch.
    int heardBelow = 0;
    auto* below = EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&heardBelow](Touch*, Event*) {
        ++heardBelow;
        return true;
    };
    // A positive fixed priority puts this listener after those attached to scene nodes, so it
    // hears a touch only if no widget has claimed it.
    director_->getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);

    touch(Phase::BEGIN, Vec2(210, 210));
    EXPECT_TRUE(widget->isHighlighted());
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);
    // The widget ends at x 300, so the finger is now off it. The highlight goes, but the touch
    // stays claimed, and moving back to x 220 lights the widget again.
    touch(Phase::MOVE, Vec2(400, 210));
    EXPECT_FALSE(widget->isHighlighted());
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL);
    touch(Phase::MOVE, Vec2(220, 210));
    EXPECT_TRUE(widget->isHighlighted());
    touch(Phase::END, Vec2(220, 210));
    // Points come back through the projection: equal up to rounding.
    EXPECT_NEAR(widget->getTouchBeganPosition().x, 210, 0.01);
    EXPECT_NEAR(widget->getTouchBeganPosition().y, 210, 0.01);
    EXPECT_NEAR(widget->getTouchEndPosition().x, 220, 0.01);
    // Begin, two moves and the end have passed, and the listener has not been called for this
    // touch.
    EXPECT_EQ(heardBelow, 0);

    // Off the widget the touch goes on to the listener below.
    tap(Vec2(600, 600));
    EXPECT_EQ(heardBelow, 1);
    // The listener's callback refers to a local counter, so it has to be taken out before this
    // function returns.
    director_->getEventDispatcher()->removeEventListener(below);
}

TEST_F(WidgetBaseTest, ACallbackMayRemoveTheWidget) {
    Widget* widget = makeWidget(scene_, Vec2(200, 200));
    bool ended = false;
    widget->addTouchEventListener([&ended](Ref* sender, Widget::TouchEventType type) {
        // BEGAN arrives first and must leave the widget in place, so that the removal happens
        // during the last event.
        if (type != T::ENDED) return;
        ended = true;
        // The scene lets go of the widget while the widget's own touch code is still running. That
        // code must be able to finish after the callback returns.
        static_cast<Widget*>(sender)->removeFromParent();
    });
    tap(Vec2(210, 210));
    EXPECT_TRUE(ended);
    EXPECT_EQ(scene_->getChildrenCount(), 0);
}

TEST_F(WidgetBaseTest, PercentSizesAndPositions) {
    Layout* parent = Layout::create();
    parent->setContentSize(Size(200, 100));
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    // The percent type makes the size follow the parent: half of 200 is 100 and a quarter of 100
    // is 25, once the child is in a running tree.
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.25f));
    parent->addChild(child);
    EXPECT_EQ(child->getContentSize(), Size(0, 0)) << "not running: only the percent is stored";
    scene_->addChild(parent);
    EXPECT_EQ(child->getContentSize(), Size(100, 25));
    EXPECT_EQ(child->getCustomSize(), Size(100, 25));

    // The parent's size change reaches the percent child.
    parent->setContentSize(Size(300, 200));
    // Half of 300 is 150 and a quarter of 200 is 50. Nothing was called on the child itself.
    EXPECT_EQ(child->getContentSize(), Size(150, 50));
    // With ignore size on the renderer's size wins, the percent size is kept as custom size.
    child->ignoreContentAdaptWithSize(true);
    parent->setContentSize(Size(200, 100));
    // The custom size follows the parent back to 200 x 100, although the content size no longer
    // comes from it.
    EXPECT_EQ(child->getCustomSize(), Size(100, 25));

    Widget* placed = Widget::create();
    parent->setContentSize(Size(300, 200));
    parent->addChild(placed);
    placed->setPositionPercent(Vec2(0.5f, 0.5f));
    // Half of 300 and half of 200. Setting a plain position below works the other way: 75 / 300
    // and 50 / 200 both store 0.25.
    EXPECT_EQ(placed->getPosition(), Vec2(150, 100));
    placed->setPosition(Vec2(75, 50));
    EXPECT_EQ(placed->getPositionPercent(), Vec2(0.25f, 0.25f));

    // Not running: the percent waits for onEnter.
    Layout* later = Layout::create();
    later->setContentSize(Size(40, 20));
    Widget* waiting = Widget::create();
    later->addChild(waiting);
    waiting->setPositionType(Widget::PositionType::PERCENT);
    waiting->setPositionPercent(Vec2(0.5f, 0.5f));
    // The parent has a size already, but neither node is running. Joining the scene applies the
    // percent: half of 40 and half of 20.
    EXPECT_EQ(waiting->getPosition(), Vec2(0, 0));
    scene_->addChild(later);
    EXPECT_EQ(waiting->getPosition(), Vec2(20, 10));

    // A parent without width gives no fraction.
    Layout* flat = Layout::create();
    flat->setContentSize(Size(0, 100));
    Widget* sized = Widget::create();
    sized->ignoreContentAdaptWithSize(false);
    sized->setContentSize(Size(30, 50));
    sized->setPosition(Vec2(10, 10));
    flat->addChild(sized);
    scene_->addChild(flat);
    // 30 / 0 has no value, so the width share is 0, while the height still gives 50 / 100 = 0.5.
    // The position share is 0 on both axes.
    EXPECT_EQ(sized->getSizePercent(), Vec2(0.0f, 0.5f));
    EXPECT_EQ(sized->getPositionPercent(), Vec2(0, 0));
}

// Counts the fits before drawing.
class CountingWidget : public Widget {
public:
    // Autorelease hands the first reference to the pool, so the widget lives on only if it gets a
    // parent or is retained.
    static CountingWidget* create() {
        auto* widget = new CountingWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    int adapted = 0;

protected:
    // Replaces the real fitting, so a call leaves no trace but the count.
    void adaptRenderers() override { ++adapted; }
};

TEST_F(WidgetBaseTest, InvisibleWidgetIsNotFitted) {
    CountingWidget* widget = CountingWidget::create();
    scene_->addChild(widget);
    renderScene();
    EXPECT_EQ(widget->adapted, 1);
    widget->setVisible(false);
    renderScene();
    // The count stays at 1: the second draw skips a hidden widget before it gets to fitting.
    EXPECT_EQ(widget->adapted, 1);
}

TEST_F(WidgetBaseTest, CloneCopiesWidgetChildrenListenerAndCallback) {
    Widget* model = makeWidget(scene_, Vec2(200, 200));
    model->setName("model");
    model->setActionTag(7);
    model->setFlippedX(true);
    model->setColor(Color3B(10, 20, 30));
    auto* linear = LinearLayoutParameter::create();
    linear->setMargin(Margin(1, 2, 3, 4));
    auto* relative = RelativeLayoutParameter::create();
    relative->setRelativeName("r");
    model->setLayoutParameter(relative);
    // The model now holds one parameter of each kind. The linear one was set last and is therefore
    // the current one, which the clone has to preserve.
    model->setLayoutParameter(linear);
    Widget* first = Widget::create();
    first->setName("first");
    Widget* second = Widget::create();
    second->setName("second");
    model->addChild(first);
    model->addChild(second);
    // A plain sprite is not a widget and is left out of the clone, so three children become two.
    model->addChild(Sprite::create());
    int calls = 0;
    model->addTouchEventListener([&calls](Ref*, Widget::TouchEventType) { ++calls; });

    Widget* copy = model->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getActionTag(), 7);
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getContentSize(), Size(100, 40));
    ASSERT_EQ(copy->getChildrenCount(), 2);
    EXPECT_EQ(copy->getChildren().at(0)->getName(), "first");
    EXPECT_EQ(copy->getChildren().at(1)->getName(), "second");
    // Children are cloned in turn, in the same order, and not shared with the model.
    EXPECT_NE(copy->getChildren().at(0), first);
    // Parameters are copies, and the model's current kind stays current.
    auto* copied = dynamic_cast<LinearLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, linear);
    EXPECT_EQ(copied->getMargin(), Margin(1, 2, 3, 4));

    // Its own listener: the clone alone, placed elsewhere, takes touches there.
    copy->setPosition(Vec2(500, 500));
    scene_->addChild(copy);
    EXPECT_TRUE(copy->isTouchEnabled());
    tap(Vec2(510, 510));
    // A tap sends BEGAN and ENDED, hence 2. The clone's callback is a copy that still refers to
    // the same counter, so the tap on the model brings it to 4.
    EXPECT_EQ(calls, 2);
    tap(Vec2(210, 210));
    EXPECT_EQ(calls, 4);
}

TEST_F(WidgetBaseTest, LayoutParametersAreKeptPerKind) {
    Widget* widget = Widget::create();
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    // Null must be accepted and change nothing, even when no parameter has been set.
    widget->setLayoutParameter(nullptr);
    auto* linear = LinearLayoutParameter::create();
    widget->setLayoutParameter(linear);
    auto* relative = RelativeLayoutParameter::create();
    widget->setLayoutParameter(relative);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    auto* linear2 = LinearLayoutParameter::create();
    widget->setLayoutParameter(linear2);
    // Setting a kind again replaces the earlier parameter of that kind, and whichever was set last
    // is the one returned.
    EXPECT_EQ(widget->getLayoutParameter(), linear2);
}

}  // namespace
}  // namespace wren::ui
