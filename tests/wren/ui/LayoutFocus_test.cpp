/*
 * Checks how directional focus moves among the widgets of a layout. findNextFocusedWidget both
 * answers the next widget and moves the focus to it, so each call in a chain starts from the
 * widget the previous call left focused, and reordering the calls changes the answers. The current
 * focus is shared through a static getter on Widget, which the tests read beside isFocused on the
 * widgets themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/wren/ui/WidgetFixture.h"
#include "wren/ui/Layout.h"

namespace wren::ui {
namespace {

using Direction = Widget::FocusDirection;

class LayoutFocusTest : public test::WidgetTest {
protected:
    static Widget* addWidget(Layout* layout, Vec2 position) {
        Widget* widget = Widget::create();
        // Turned off before sizing, so the widget keeps the 40 x 20 given to it.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(40, 20));
        widget->setPosition(position);
        layout->addChild(widget);
        return widget;
    }
    static Layout* column(Node* parent, std::vector<Widget*>& out) {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(100, 300));
        layout->setLayoutType(Layout::Type::VERTICAL);
        // Centres at y 250, 150 and 50: child order runs from top to bottom, so DOWN means the
        // next index and UP the previous one.
        for (int i = 0; i < 3; ++i) out.push_back(addWidget(layout, Vec2(50, 250 - 100 * i)));
        parent->addChild(layout);
        return layout;
    }
};

TEST_F(LayoutFocusTest, DownThroughAColumnStopsOrLoopsAtTheEnd) {
    std::vector<Widget*> w;
    Layout* layout = column(scene_, w);
    w[0]->setFocused(true);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), w[0]);

    EXPECT_EQ(w[0]->findNextFocusedWidget(Direction::DOWN, w[0]), w[1]);
    EXPECT_TRUE(w[1]->isFocused());
    EXPECT_FALSE(w[0]->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), w[1]);
    EXPECT_EQ(w[1]->findNextFocusedWidget(Direction::UP, w[1]), w[0]);
    EXPECT_EQ(w[0]->findNextFocusedWidget(Direction::DOWN, w[0]), w[1]);
    EXPECT_EQ(w[1]->findNextFocusedWidget(Direction::DOWN, w[1]), w[2]);

    // The last one, in a column whose parent is no layout: the focus stays.
    EXPECT_EQ(w[2]->findNextFocusedWidget(Direction::DOWN, w[2]), w[2]);
    EXPECT_TRUE(w[2]->isFocused());
    // Sideways in a column, with nowhere to go: stays too.
    EXPECT_EQ(w[2]->findNextFocusedWidget(Direction::LEFT, w[2]), w[2]);

    // w[2] still has the focus from the steps above, so the same DOWN that stayed put now wraps to
    // w[0].
    layout->setLoopFocus(true);
    EXPECT_EQ(w[2]->findNextFocusedWidget(Direction::DOWN, w[2]), w[0]);
    EXPECT_TRUE(w[0]->isFocused());
    EXPECT_EQ(w[0]->findNextFocusedWidget(Direction::UP, w[0]), w[2]);

    // A widget without focus is answered unchanged.
    Widget* loose = Widget::create();
    EXPECT_EQ(layout->findNextFocusedWidget(Direction::DOWN, loose), loose);
    EXPECT_EQ(layout->findNextFocusedWidget(Direction::DOWN, nullptr), nullptr);
}

// Entering a layout from the left hands the focus to its child nearest to the widget
// that had it, not to its first child.
TEST_F(LayoutFocusTest, EnteringALayoutPicksTheNearestChild) {
    Layout* row = Layout::create();
    row->setLayoutType(Layout::Type::HORIZONTAL);
    row->setContentSize(Size(600, 400));
    scene_->addChild(row);
    Widget* start = addWidget(row, Vec2(50, 100));
    Layout* inner = Layout::create();
    inner->setContentSize(Size(300, 400));
    inner->setPosition(Vec2(200, 0));
    row->addChild(inner);
    // Between centres, start is about 302 from far, 170 from near and 400 from farther. far is
    // added first, so that taking the first child would fail the test.
    Widget* far = addWidget(inner, Vec2(20, 350));
    Widget* near = addWidget(inner, Vec2(20, 100));
    Widget* farther = addWidget(inner, Vec2(250, 100));

    start->setFocused(true);
    EXPECT_EQ(start->findNextFocusedWidget(Direction::RIGHT, start), near);
    EXPECT_TRUE(near->isFocused());
    EXPECT_FALSE(start->isFocused());
    EXPECT_FALSE(far->isFocused());
    EXPECT_FALSE(farther->isFocused());

    // Choosing by distance directly.
    EXPECT_EQ(inner->findNearestChildWidgetIndex(Direction::RIGHT, start), 1);
    EXPECT_EQ(inner->findFarthestChildWidgetIndex(Direction::RIGHT, start), 2);
    // Without a base widget, or with the cast direction 7, the answer is index 0, which differs
    // from the 1 that measuring gives.
    EXPECT_EQ(inner->findNearestChildWidgetIndex(Direction::RIGHT, nullptr), 0);
    EXPECT_EQ(inner->findNearestChildWidgetIndex(static_cast<Direction>(7), start), 0);
}

TEST_F(LayoutFocusTest, NextFocusHookDecidesFirst) {
    std::vector<Widget*> w;
    column(scene_, w);
    w[0]->setFocused(true);
    int asked = 0;
    // Plain DOWN from w[0] would give w[1], so an answer of w[2] has to come from the hook.
    w[0]->onNextFocusedWidget = [&](Direction) {
        ++asked;
        return w[2];
    };
    EXPECT_EQ(w[0]->findNextFocusedWidget(Direction::DOWN, w[0]), w[2]);
    // One search calls the hook twice, so its side effects happen twice.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(w[2]->isFocused());
}

TEST_F(LayoutFocusTest, ADestroyedFocusedWidgetIsForgotten) {
    {
        // The widget gets no parent, so leaving the pool's scope destroys it; the static focus
        // must be cleared then, or it would dangle.
        AutoreleasePool pool;
        Widget* widget = Widget::create();
        widget->setFocused(true);
        EXPECT_EQ(Widget::getCurrentFocusedWidget(), widget);
    }
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
}

}  // namespace
}  // namespace wren::ui
