/*
 * Exercises a scrolling list through the positions, indexes, inner size and events it shows. A
 * test builds a list in the running scene, fills it with coloured panels and then runs the layout
 * by hand, because index lookups answer at once while positions and the inner size are read after
 * that pass. The expected numbers are sums of item sizes and margins, with y growing upwards, so a
 * vertical list is reckoned down from the top of its inner container. The selection test sends
 * real touches and compares what a target and member function listener recorded.
 */
#include "wren/ui/ListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/ui/ScrollFixture.h"
#include "wren/ui/Button.h"
#include "wren/ui/LayoutParameter.h"

namespace wren::ui {
namespace {

using Phase = test::WidgetTest::Phase;
using Event = ListView::EventType;

const Color3B kItemColour(60, 90, 200);

// The older listener: a target object and its member function.
struct SelectionLog : Ref {
    std::vector<Event> events;
    void onEvent(Ref*, Event type) { events.push_back(type); }
};

// A 200 x 100 list at (100, 100).
class ListViewTest : public test::ScrollTest {
protected:
    // The list is still empty when it joins the scene; tests add items and lay it out afterwards.
    // The scene holds it, so the pointer is good while the list stays a child.
    ListView* list(float margin = 0.0f) {
        ListView* l = ListView::create();
        l->setContentSize(Size(200, 100));
        l->setPosition(Vec2(100, 100));
        l->setItemsMargin(margin);
        scene_->addChild(l);
        return l;
    }
    // Items of the given heights, as wide as the list.
    static std::vector<Layout*> fill(ListView* l, const std::vector<float>& heights) {
        std::vector<Layout*> items;
        for (float h : heights) {
            items.push_back(panel(Size(200, h), kItemColour));
            l->pushBackItem(items.back());
        }
        return items;
    }
    // The refresh and the inner container's arrangement, as the next draw does them.
    static void layOut(ListView* l) {
        // The refresh goes first, so that the arrangement works in a container of the final
        // height: in one 170 high, a first item of 40 lands at 130.
        l->doLayout();
        l->getInnerContainer()->doLayout();
    }
};

TEST_F(ListViewTest, ItemsStackFromTheTopWithTheMarginBetween) {
    ListView* l = list(10);
    EXPECT_EQ(l->getDescription(), "ListView");
    std::vector<Layout*> items = fill(l, {40, 60, 50});
    EXPECT_EQ(l->getIndex(items[2]), 2) << "an appended item has its index at once";
    layOut(l);
    // 40 + 60 + 50 is 150, and three items have two gaps of 10 between them.
    EXPECT_FLOAT_EQ(l->getInnerContainerSize().height, 170.0f);
    // Positions are lower edges: 170 - 40 = 130, then 130 - 10 - 60 = 60, then 60 - 10 - 50 = 0.
    EXPECT_FLOAT_EQ(items[0]->getPositionY(), 130.0f) << "the first item sits at the top, no gap";
    EXPECT_FLOAT_EQ(items[1]->getPositionY(), 60.0f);
    EXPECT_FLOAT_EQ(items[2]->getPositionY(), 0.0f);
    // The content is 70 higher than the view, so with the tops level its lower edge hangs 70
    // below.
    EXPECT_FLOAT_EQ(l->getInnerContainer()->getPositionY(), 100.0f - 170.0f) << "top aligned";

    // A gravity of the other direction changes nothing.
    l->setGravity(ListView::Gravity::TOP);
    layOut(l);
    EXPECT_FLOAT_EQ(items[1]->getPositionX(), 0.0f);
    l->setGravity(ListView::Gravity::RIGHT);
    // An item as wide as the list would sit at x 0 under any gravity. Narrowed to 120, it shows
    // the right alignment at 200 - 120 = 80.
    items[1]->setContentSize(Size(120, 60));
    layOut(l);
    EXPECT_FLOAT_EQ(items[1]->getPositionX(), 80.0f);
}

TEST_F(ListViewTest, AListSmallerThanTheViewTakesTheViewsSize) {
    // With no items there are no gaps to count, so the margin of 25 must leave no trace in the
    // size.
    ListView* empty = list(25);
    layOut(empty);
    EXPECT_EQ(empty->getInnerContainerSize(), Size(200, 100));
    ListView* small = list(5);
    // 20 + 5 + 20 is 45, less than the 100 of the view, so the view's height wins.
    fill(small, {20, 20});
    layOut(small);
    EXPECT_EQ(small->getInnerContainerSize(), Size(200, 100));
}

TEST_F(ListViewTest, ItemsGoInAndOutOnlyAtIndexesTheListHas) {
    ListView* l = list();
    std::vector<Layout*> items = fill(l, {10, 10});
    Layout* front = panel(Size(200, 10), kItemColour);
    l->insertItem(front, 0);
    EXPECT_EQ(l->getItem(0), front);
    EXPECT_EQ(l->getInnerContainer()->getChildrenCount(), 3) << "inserted once";
    Layout* back = panel(Size(200, 10), kItemColour);
    // The list has three items here, and an index equal to the count is still good for inserting:
    // it appends.
    l->insertItem(back, 3);
    EXPECT_EQ(l->getIndex(back), 3);
    // With four items, -1 and 5 are the nearest indexes that inserting refuses. Removing is
    // stricter: the count itself, 4, is refused as well, since no item stands there.
    for (ssize_t bad : {static_cast<ssize_t>(-1), static_cast<ssize_t>(5)}) {
        l->insertItem(panel(Size(200, 10), kItemColour), bad);
        EXPECT_EQ(l->getItems().size(), 4) << "index " << bad << " is refused";
        l->removeItem(bad);
        l->removeItem(l->getItems().size());
        EXPECT_EQ(l->getItems().size(), 4);
    }
    EXPECT_EQ(l->getItem(4), nullptr);
    EXPECT_EQ(l->getIndex(nullptr), -1);
    // The order was front, items[0], items[1], back, so taking out index 1 moves items[1] down
    // into its place. items[0] serves below only as a value to look up.
    l->removeItem(1);
    EXPECT_EQ(l->getItem(1), items[1]);
    EXPECT_EQ(l->getIndex(items[0]), -1);
    l->removeAllItems();
    EXPECT_TRUE(l->getItems().empty());
    // The items are also children of the inner container, so both collections have to end up
    // empty.
    EXPECT_EQ(l->getInnerContainer()->getChildrenCount(), 0);
}

TEST_F(ListViewTest, ATapOnAnItemSelectsItADragOnlyStartsTheSelection) {
    const std::string image = writeImage("row.png", 100, 30, Color4B(200, 200, 0, 255));
    for (bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "drag" : "tap");
        ListView* l = ListView::create();
        // Four items of 60 fill 240 of the 300, so nothing overflows and the items' places follow
        // straight from the top of the view.
        l->setContentSize(Size(200, 300));
        l->setPosition(Vec2(100, 100));
        scene_->addChild(l);
        for (int i = 0; i < 4; ++i) {
            Layout* item = panel(Size(200, 60), kItemColour);
            Button* button = Button::create();
            button->loadTextureNormal(image);
            // The button sits in the middle of its item, right where the touch lands, so the
            // selection has to be found through a child and not from the bare panel.
            button->setPosition(Vec2(100, 30));
            item->addChild(button);
            l->pushBackItem(item);
        }
        // The list gets the address of this local log, so it leaves the scene at the end of the
        // round, before the log goes.
        SelectionLog log;
        l->addTargetEventListener(&log, static_cast<ListView::SEL_ListViewEvent>(&SelectionLog::onEvent));
        layOut(l);
        // The third item spans 120 to 180 from the top of the list: scene y 280 to 220.
        const Vec2 on(200, 250);
        touch(Phase::BEGIN, on);
        // The finger ends at y 270, still inside the third item's 220 to 280, and yet the
        // selection does not end.
        if (drag) touch(Phase::MOVE, on + Vec2(0, 20));
        touch(Phase::END, on + Vec2(0, drag ? 20 : 0));
        const std::vector<Event> expected =
            drag ? std::vector<Event>{Event::SELECTION_STARTED}
                 : std::vector<Event>{Event::SELECTION_STARTED, Event::SELECTION_ENDED};
        EXPECT_EQ(log.events, expected);
        EXPECT_EQ(l->getCurSelectedIndex(), 2);
        l->removeFromParent();
    }
}

TEST_F(ListViewTest, BothDirectionsAtOnceAreRefused) {
    ListView* l = list();
    // The refused call leaves the direction as it was, and the layout type has to agree with it,
    // as it does after the accepted change below.
    l->setDirection(ScrollView::Direction::BOTH);
    EXPECT_EQ(l->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_EQ(l->getLayoutType(), Layout::Type::VERTICAL);
    l->setDirection(ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(l->getDirection(), ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(l->getLayoutType(), Layout::Type::HORIZONTAL);

    // A row: widths add up the same way, first item on the left.
    l->setItemsMargin(10);
    std::vector<Layout*> items;
    for (float w : {40.0f, 60.0f, 150.0f}) {
        items.push_back(panel(Size(w, 100), kItemColour));
        l->pushBackItem(items.back());
    }
    layOut(l);
    // 40 + 60 + 150 plus two gaps of 10. Here x grows along the row, so each start is the sum
    // before it: 40 + 10 = 50, then 50 + 60 + 10 = 120.
    EXPECT_FLOAT_EQ(l->getInnerContainerSize().width, 270.0f);
    EXPECT_FLOAT_EQ(items[0]->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(items[1]->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(items[2]->getPositionX(), 120.0f);
}

TEST_F(ListViewTest, AClonedListHasCopiesOfTheItems) {
    ListView* l = list(8);
    fill(l, {30, 30});
    l->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
    auto* copy = dynamic_cast<ListView*>(l->clone());
    // The cast gives null for a clone of another type, and the test has to stop there before it
    // uses the pointer.
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getItems().size(), 2);
    // The items must be copies, as a node has one parent and cannot stand in both lists.
    EXPECT_NE(copy->getItem(0), l->getItem(0));
    EXPECT_FLOAT_EQ(copy->getItemsMargin(), 8.0f);
    EXPECT_EQ(copy->getGravity(), ListView::Gravity::CENTER_HORIZONTAL);
}

}  // namespace
}  // namespace wren::ui
