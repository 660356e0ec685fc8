/*
 * Runs doLayout on 300 x 200 layouts and compares the child positions with centres worked out by
 * hand, y growing upwards. Adding a child to a layout gives it the kind of parameter that the
 * layout type places by; the tests then fill in gravity, align, margins and names before calling
 * doLayout, which reads them. Linear layouts place children one after another, while relative ones
 * resolve names between siblings over several passes. No frame is drawn here, so doLayout has to
 * be called directly.
 */
#include "wren/ui/LayoutManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/wren/ui/WidgetFixture.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LayoutParameter.h"

namespace wren::ui {
namespace {

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

class LayoutManagerTest : public test::WidgetTest {
protected:
    // A 300 x 200 layout of the type.
    static Layout* makeLayout(Layout::Type type) {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(300, 200));
        layout->setLayoutType(type);
        return layout;
    }
    // A child of a fixed size, centred on its position.
    static Widget* addChild(Layout* layout, Size size, const std::string& name = "") {
        Widget* child = Widget::create();
        // The size set next has to stick, because the expected centres depend on half the width
        // and height.
        child->ignoreContentAdaptWithSize(false);
        child->setContentSize(size);
        child->setName(name);
        layout->addChild(child);
        return child;
    }
    // Gives null when the child carries another kind of parameter. The table rows dereference the
    // result at once, which works because addChild on a vertical or horizontal layout has just
    // attached a linear one.
    static LinearLayoutParameter* linear(Widget* child) {
        return dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter());
    }
    static RelativeLayoutParameter* relative(Widget* child) {
        return dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
    }
};

// Linear placement; each row builds a layout, arranges it, and checks every child.
TEST_F(LayoutManagerTest, LinearTable) {
    struct Row {
        const char* name;
        Layout::Type type;
        // Adds the children and sets their parameters.
        std::function<void(Layout*)> build;
        // Centres, in the order the children were added.
        std::vector<Vec2> expected;
    };
    const std::vector<Row> rows = {
        {"column of two 50 high: centres 25 and 75 below the top", Layout::Type::VERTICAL,
         [](Layout* l) {
             // The running edge starts at the top: 200 - 25 = 175, then 150 - 25 = 125. With no
             // gravity set, the child sits at the left, 40 / 2 = 20.
             addChild(l, Size(40, 50));
             addChild(l, Size(40, 50));
         },
         {Vec2(20, 175), Vec2(20, 125)}},
        {"column, centred across 300", Layout::Type::VERTICAL,
         [](Layout* l) {
             linear(addChild(l, Size(40, 50)))->setGravity(Gravity::CENTER_HORIZONTAL);
             linear(addChild(l, Size(40, 50)))->setGravity(Gravity::CENTER_HORIZONTAL);
         },
         {Vec2(150, 175), Vec2(150, 125)}},
        {"column, right gravity ignores the right margin", Layout::Type::VERTICAL,
         [](Layout* l) {
             // 300 - 20 = 280; counting the right margin of 9 would give 271.
             LinearLayoutParameter* p = linear(addChild(l, Size(40, 50)));
             p->setGravity(Gravity::RIGHT);
             p->setMargin(Margin(0, 0, 9, 0));
         },
         {Vec2(280, 175)}},
        {"column, top 10 moves down, bottom 5 pushes the next one", Layout::Type::VERTICAL,
         [](Layout* l) {
             // x is 2 + 20 = 22 and y is 200 - 10 - 25 = 165. The lower edge is then 140, less the
             // bottom margin 135, so the next centre is 135 - 25 = 110.
             linear(addChild(l, Size(40, 50)))->setMargin(Margin(2, 10, 0, 5));
             addChild(l, Size(40, 50));
         },
         {Vec2(22, 165), Vec2(20, 110)}},
        {"column, a child without a linear parameter keeps its place", Layout::Type::VERTICAL,
         [](Layout* l) {
             addChild(l, Size(40, 50));
             Widget* loose = addChild(l, Size(40, 50));
             // Replaces the linear parameter that addChild attached. The child is then skipped
             // without using up space, so the third one lands at 125 as if it were the second.
             loose->setLayoutParameter(RelativeLayoutParameter::create());
             loose->setPosition(Vec2(1, 2));
             addChild(l, Size(40, 50));
         },
         {Vec2(20, 175), Vec2(1, 2), Vec2(20, 125)}},
        {"row: after the right edge plus its right margin plus the own left margin", Layout::Type::HORIZONTAL,
         [](Layout* l) {
             // The first right edge is 40; 40 + 7 + 3 puts the second left edge at 50, and half of
             // 60 more gives 80. Its top margin gives 200 - 4 - 25 = 171.
             linear(addChild(l, Size(40, 50)))->setMargin(Margin(0, 0, 7, 0));
             linear(addChild(l, Size(60, 50)))->setMargin(Margin(3, 4, 0, 0));
         },
         {Vec2(20, 175), Vec2(80, 171)}},
        {"row gravities: bottom ignores the bottom margin, centre", Layout::Type::HORIZONTAL,
         [](Layout* l) {
             // Bottom gravity gives 50 / 2 = 25, where the margin of 6 would have made it 31.
             LinearLayoutParameter* p = linear(addChild(l, Size(40, 50)));
             p->setGravity(Gravity::BOTTOM);
             p->setMargin(Margin(0, 0, 0, 6));
             linear(addChild(l, Size(40, 50)))->setGravity(Gravity::CENTER_VERTICAL);
         },
         {Vec2(20, 25), Vec2(60, 100)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Layout* layout = makeLayout(row.type);
        row.build(layout);
        layout->doLayout();
        // Stops the test on a count mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(layout->getChildrenCount(), static_cast<ssize_t>(row.expected.size()));
        for (size_t i = 0; i < row.expected.size(); ++i) {
            EXPECT_EQ(layout->getChildren().at(static_cast<ssize_t>(i))->getPosition(), row.expected[i])
                << "child " << i;
        }
    }
}

// Every alignment of a 20 x 10 widget with margins (1, 2, 3, 4), against a 60 x 40
// reference centred in the 300 x 200 layout (edges 120, 180, 80, 120); worked out
// by hand from the alignment formulas.
TEST_F(LayoutManagerTest, RelativeAlignTable) {
    struct Row {
        Align align;
        Vec2 expected;
    };
    // Margins are left, top, right, bottom. PARENT_TOP_LEFT is (1 + 10, 200 - 2 - 5) = (11, 193).
    // Beside the reference, the margin facing it counts: ABOVE_ALIGN_LEFT is (120 + 1 + 10, 120 +
    // 4 + 5) = (131, 129) and LEFT_OF_ALIGN_TOP is (120 - 3 - 10, 120 - 2 - 5) = (107, 113). A
    // centred axis takes no margin.
    const Row rows[] = {
        {Align::NONE, Vec2(11, 193)},
        {Align::PARENT_TOP_LEFT, Vec2(11, 193)},
        {Align::PARENT_TOP_CENTER, Vec2(150, 193)},
        {Align::PARENT_TOP_RIGHT, Vec2(287, 193)},
        {Align::PARENT_LEFT_MIDDLE, Vec2(11, 100)},
        {Align::PARENT_CENTER, Vec2(150, 100)},
        {Align::PARENT_RIGHT_MIDDLE, Vec2(287, 100)},
        {Align::PARENT_BOTTOM_LEFT, Vec2(11, 9)},
        {Align::PARENT_BOTTOM_CENTER, Vec2(150, 9)},
        {Align::PARENT_BOTTOM_RIGHT, Vec2(287, 9)},
        {Align::ABOVE_ALIGN_LEFT, Vec2(131, 129)},
        {Align::ABOVE_ALIGN_CENTER, Vec2(150, 129)},
        {Align::ABOVE_ALIGN_RIGHT, Vec2(167, 129)},
        {Align::LEFT_OF_ALIGN_TOP, Vec2(107, 113)},
        {Align::LEFT_OF_ALIGN_MIDDLE, Vec2(107, 100)},
        {Align::LEFT_OF_ALIGN_BOTTOM, Vec2(107, 89)},
        {Align::RIGHT_OF_ALIGN_TOP, Vec2(191, 113)},
        {Align::RIGHT_OF_ALIGN_MIDDLE, Vec2(191, 100)},
        {Align::RIGHT_OF_ALIGN_BOTTOM, Vec2(191, 89)},
        {Align::BELOW_ALIGN_LEFT, Vec2(131, 73)},
        {Align::BELOW_ALIGN_CENTER, Vec2(150, 73)},
        {Align::BELOW_ALIGN_RIGHT, Vec2(167, 73)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.align));
        // A fresh layout for each row, so no position or placed mark carries over from the
        // previous alignment.
        Layout* layout = makeLayout(Layout::Type::RELATIVE);
        Widget* reference = addChild(layout, Size(60, 40));
        relative(reference)->setAlign(Align::PARENT_CENTER);
        // References are matched against this relative name, not against the node name given to
        // setName.
        relative(reference)->setRelativeName("ref");
        Widget* placed = addChild(layout, Size(20, 10));
        RelativeLayoutParameter* p = relative(placed);
        p->setAlign(row.align);
        p->setRelativeToWidgetName("ref");
        p->setMargin(Margin(1, 2, 3, 4));
        layout->doLayout();
        // The expected values hold only for a reference at this place, so it is checked as well.
        EXPECT_EQ(reference->getPosition(), Vec2(150, 100));
        EXPECT_EQ(placed->getPosition(), row.expected);
    }
}

TEST_F(LayoutManagerTest, RelativeReferencesAcrossPasses) {
    // B below A though listed before it: placed in the second pass.
    Layout* layout = makeLayout(Layout::Type::RELATIVE);
    Widget* b = addChild(layout, Size(20, 10));
    Widget* a = addChild(layout, Size(60, 40));
    relative(a)->setAlign(Align::PARENT_TOP_LEFT);
    relative(a)->setRelativeName("A");
    relative(b)->setAlign(Align::BELOW_ALIGN_LEFT);
    relative(b)->setRelativeToWidgetName("A");
    layout->doLayout();
    // A spans x 0 to 60 and y 160 to 200, so B gets 0 + 10 = 10 and 160 - 5 = 155.
    EXPECT_EQ(a->getPosition(), Vec2(30, 180));
    EXPECT_EQ(b->getPosition(), Vec2(10, 155));

    // A name nobody carries: the origin plus the margins.
    Layout* unknown = makeLayout(Layout::Type::RELATIVE);
    Widget* lost = addChild(unknown, Size(20, 10));
    // Only left 1 and bottom 4 count for this alignment, and half the widget's size is not added:
    // the result is (1, 4), not (11, 9).
    relative(lost)->setAlign(Align::ABOVE_ALIGN_LEFT);
    relative(lost)->setRelativeToWidgetName("nobody");
    relative(lost)->setMargin(Margin(1, 2, 3, 4));
    // An align past the table: the origin, without margins.
    Widget* beyond = addChild(unknown, Size(20, 10));
    relative(beyond)->setAlign(static_cast<Align>(22));
    relative(beyond)->setMargin(Margin(1, 2, 3, 4));
    // Starts away from the origin, to show that doLayout writes (0, 0) instead of leaving the
    // child where it was.
    beyond->setPosition(Vec2(50, 50));
    unknown->doLayout();
    EXPECT_EQ(lost->getPosition(), Vec2(1, 4));
    EXPECT_EQ(beyond->getPosition(), Vec2(0, 0));

    // Two widgets placed against each other are never placed.
    Layout* cycle = makeLayout(Layout::Type::RELATIVE);
    Widget* c = addChild(cycle, Size(20, 10));
    Widget* d = addChild(cycle, Size(20, 10));
    relative(c)->setRelativeName("C");
    relative(c)->setRelativeToWidgetName("D");
    relative(c)->setAlign(Align::ABOVE_ALIGN_LEFT);
    relative(d)->setRelativeName("D");
    relative(d)->setRelativeToWidgetName("C");
    relative(d)->setAlign(Align::BELOW_ALIGN_LEFT);
    // Neither can be placed before the other, so further passes gain nothing and doLayout must
    // still return. These starting positions differ from the origin, so a fallback to it would
    // show.
    c->setPosition(Vec2(5, 6));
    d->setPosition(Vec2(7, 8));
    cycle->doLayout();
    EXPECT_EQ(c->getPosition(), Vec2(5, 6));
    EXPECT_EQ(d->getPosition(), Vec2(7, 8));
}

TEST_F(LayoutManagerTest, ChildrenGetTheParameterTheirLayoutPlacesThemBy) {
    Layout* layout = makeLayout(Layout::Type::VERTICAL);
    Widget* button = addChild(layout, Size(10, 10));
    LinearLayoutParameter* first = linear(button);
    ASSERT_NE(first, nullptr);
    layout->setLayoutType(Layout::Type::RELATIVE);
    ASSERT_NE(relative(button), nullptr);
    // Coming back does not revive the first parameter: the child gets a new object, so a pointer
    // kept from before a change of kind no longer leads to the one in use.
    layout->setLayoutType(Layout::Type::VERTICAL);
    ASSERT_NE(linear(button), nullptr);
    EXPECT_NE(linear(button), first) << "a new linear parameter replaces the old one";
    LinearLayoutParameter* second = linear(button);
    // Vertical and horizontal both place by the linear kind, so switching between them leaves the
    // object alone.
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    EXPECT_EQ(linear(button), second) << "a current linear parameter is kept";
    // Plain nodes get nothing and are not placed.
    Node* plain = Node::create();
    plain->setPosition(Vec2(3, 3));
    layout->addChild(plain);
    layout->doLayout();
    EXPECT_EQ(plain->getPosition(), Vec2(3, 3));
    // Parameters clone with their kind.
    auto* r = RelativeLayoutParameter::create();
    r->setAlign(Align::PARENT_CENTER);
    r->setRelativeName("n");
    r->setRelativeToWidgetName("m");
    // Set on the original so that the unplaced copy proves this mark is not cloned, while the
    // align and both names are.
    r->setPlaced(true);
    auto* copy = dynamic_cast<RelativeLayoutParameter*>(r->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAlign(), Align::PARENT_CENTER);
    EXPECT_EQ(copy->getRelativeName(), "n");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "m");
    EXPECT_FALSE(copy->isPlaced());
}

}  // namespace
}  // namespace wren::ui
