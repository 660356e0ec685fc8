/*
 * Exercises a view that shows one page at a time and turns pages by swipe or by call. The pages
 * themselves move: the current one is at x 0 and its neighbours a view's width to either side, so
 * the tests read the pages' positions to see where the view stands. Turning takes 0.2 s of frames
 * and then calls the listener, which here only counts. Tests therefore step frames before they
 * check the count, and reset it after any turn made as preparation.
 */
#include "wren/ui/PageView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/ui/ScrollFixture.h"
#include "wren/ui/Button.h"

namespace wren::ui {
namespace {

using Phase = test::WidgetTest::Phase;

const Color3B kPageColours[3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}};

// Three pages of 200 x 100 at (100, 100).
class PageViewTest : public test::ScrollTest {
protected:
    PageView* pages(int count = 3) {
        PageView* v = PageView::create();
        v->setContentSize(Size(200, 100));
        v->setPosition(Vec2(100, 100));
        // The panels are deliberately 10 x 10, so that a page of 200 x 100 later proves the view
        // resized it.
        for (int i = 0; i < count; ++i) v->addPage(panel(Size(10, 10), kPageColours[i % 3]));
        scene_->addChild(v);
        v->addEventListener([this](Ref*, PageView::EventType) { ++turned_; });
        // Lays the pages out now, so that a test can read positions without drawing first.
        v->doLayout();
        return v;
    }
    static float x(PageView* v, ssize_t page) { return v->getPages().at(page)->getPositionX(); }
    // No frame passes between the three touches, so the distance alone decides what the swipe
    // does.
    void swipe(float dx) {
        touch(Phase::BEGIN, Vec2(200, 150));
        touch(Phase::MOVE, Vec2(200 + dx, 150));
        touch(Phase::END, Vec2(200 + dx, 150));
    }

    int turned_ = 0;
};

TEST_F(PageViewTest, PagesSitInARowSizedLikeTheView) {
    PageView* v = pages();
    EXPECT_EQ(v->getDescription(), "PageView");
    EXPECT_EQ(v->getLayoutType(), Layout::Type::ABSOLUTE);
    for (ssize_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(x(v, i), 200.0f * static_cast<float>(i));
        EXPECT_EQ(v->getPages().at(i)->getContentSize(), Size(200, 100));
    }
    // A page added later joins the row at the next layout pass.
    Layout* late = panel(Size(5, 5), kPageColours[0]);
    v->addPage(late);
    // Neither the same page again nor null is taken: three pages and the one new one make four.
    v->addPage(late);
    v->addPage(nullptr);
    EXPECT_EQ(v->getPages().size(), 4);
    v->doLayout();
    EXPECT_FLOAT_EQ(late->getPositionX(), 600.0f);
    EXPECT_EQ(late->getContentSize(), Size(200, 100));
    renderScene();
    EXPECT_EQ(at(150, 150), rgb(kPageColours[0]));
    // x 350 would lie on the second page, which spans 300 to 500 in the scene, but the view ends
    // at 300.
    EXPECT_EQ(at(350, 150), kBlack) << "the next page is clipped";
}

TEST_F(PageViewTest, HalfAWidthTurnsThePageLessSpringsBack) {
    struct Row {
        float drag;
        ssize_t page;
    };
    // Half of the 200 width is 100, and exactly 100 already turns. 98 falls short and page 1
    // springs back. Dragging left goes on to page 2, dragging right back to page 0.
    const Row rows[] = {{-98, 1}, {-100, 2}, {98, 1}, {100, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.drag);
        PageView* v = pages();
        // Starts from the middle page, which has a neighbour on both sides.
        v->scrollToPage(1);
        // 13 frames are about 0.217 s, one more than the 12 that make 0.2 s, so rounding cannot
        // leave the movement unfinished.
        frames(13);
        ASSERT_FLOAT_EQ(x(v, 1), 0.0f);
        // The preparing turn has called the listener too.
        turned_ = 0;
        swipe(row.drag);
        EXPECT_EQ(v->getCurPageIndex(), row.page);
        // 11 frames are about 0.183 s, still before the end of the movement.
        frames(11);
        EXPECT_EQ(turned_, 0) << "the movement takes 0.2 s";
        frames(2);
        EXPECT_EQ(turned_, 1);
        EXPECT_FLOAT_EQ(x(v, row.page), 0.0f);
        frames(10);
        EXPECT_EQ(turned_, 1) << "once";
        v->removeFromParent();
    }
}

TEST_F(PageViewTest, TheEndsOfTheRowStayPut) {
    PageView* v = pages();
    touch(Phase::BEGIN, Vec2(200, 150));
    touch(Phase::MOVE, Vec2(260, 150));
    EXPECT_FLOAT_EQ(x(v, 0), 0.0f) << "the first page does not go right";
    touch(Phase::END, Vec2(260, 150));
    frames(13);
    v->scrollToPage(2);
    frames(13);
    touch(Phase::BEGIN, Vec2(200, 150));
    touch(Phase::MOVE, Vec2(120, 150));
    EXPECT_FLOAT_EQ(x(v, 2), 0.0f) << "the last page does not go left";
    touch(Phase::END, Vec2(120, 150));
    frames(13);
    EXPECT_EQ(v->getCurPageIndex(), 2);
    // There is no page 7, and the call leaves the current page alone.
    v->scrollToPage(7);
    EXPECT_EQ(v->getCurPageIndex(), 2);
}

TEST_F(PageViewTest, AReleaseWithoutADragTurnsAtTheNextFrame) {
    PageView* v = pages();
    touch(Phase::BEGIN, Vec2(200, 150));
    touch(Phase::END, Vec2(200, 150));
    // The listener is called though the page stays the same, so a call does not mean that the
    // index has changed.
    EXPECT_EQ(turned_, 0);
    frames(1);
    EXPECT_EQ(turned_, 1);
    EXPECT_EQ(v->getCurPageIndex(), 0);
}

TEST_F(PageViewTest, AButtonOnAPageLosesItsClickOnlyToASidewaysMove) {
    const std::string image = writeImage("b.png", 80, 40, Color4B(200, 200, 0, 255));
    struct Row {
        Vec2 moved;
        bool clicked;
    };
    // 5 points sideways still leave the click, 6 take it, and 15 points downwards do not count.
    // All three end on the 80 x 40 button, so a cancelled click comes from the view and not from
    // the finger leaving the button.
    const Row rows[] = {{Vec2(5, 0), true}, {Vec2(6, 0), false}, {Vec2(0, 15), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.moved.x);
        PageView* v = pages();
        Button* button = Button::create();
        button->loadTextureNormal(image);
        button->setPosition(Vec2(100, 50));
        v->getPages().at(0)->addChild(button);
        test::TouchLog clicks;
        button->addTouchEventListener(clicks.callback());
        touch(Phase::BEGIN, Vec2(200, 150));
        // Subtracting moves the finger left, the way in which the first page can go.
        touch(Phase::MOVE, Vec2(200, 150) - row.moved);
        touch(Phase::END, Vec2(200, 150) - row.moved);
        EXPECT_EQ(clicks.events.back(),
                  row.clicked ? Widget::TouchEventType::ENDED : Widget::TouchEventType::CANCELED);
        v->removeFromParent();
    }
}

}  // namespace
}  // namespace wren::ui
