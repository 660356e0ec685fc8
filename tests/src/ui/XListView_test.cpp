// The chat list: insertions at the top, animated removal, the maximum count, dragging
// with its threshold and limits, the release's spring-back and glide, and the indexes
// a screen may hand it.
#include "src/ui/XListView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "src/app/AppGame.h"
#include "src/state/shell/GameScene.h"
#include "tests/support/ScreenHarness.h"
#include "wren/actions/ActionManager.h"
#include "wren/platform/Device.h"
#include "wren/ui/Layout.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using skyfort::test::ScreenTest;

class ListTest : public ScreenTest {
protected:
    static constexpr float kWidth = 300.0f;
    static constexpr float kHeight = 400.0f;
    // Where the frame's lower-left corner stands in the window.
    static constexpr float kLeft = 100.0f;
    static constexpr float kBottom = 100.0f;
    // Touches go from window to view points and back.
    static constexpr float kPointRounding = 0.05f;

    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startScreens();
        ASSERT_EQ(wren::Device::getDPI(), 163) << "the phone the thresholds are worked out for";
        frame_ = wren::ui::Layout::create();
        frame_->setContentSize(wren::Size(kWidth, kHeight));
        frame_->setPosition(wren::Vec2(kLeft, kBottom));
        frame_->setTouchEnabled(true);
        // Above the screens, which take the touches they cover.
        AppGame::instance()->getScene()->addChild(frame_, 5000);
        list_ = XListView::create(frame_);
        ASSERT_NE(list_, nullptr);
    }

    // A plain widget of that height, named for the messages.
    static wren::ui::Widget* item(float height, const std::string& name = "") {
        wren::ui::Widget* w = wren::ui::Widget::create();
        w->setContentSize(wren::Size(kWidth, height));
        w->setName(name);
        return w;
    }
    float innerY() const { return list_->getInnerContainer()->getPositionY(); }
    std::vector<float> itemYs() const {
        std::vector<float> ys;
        for (const wren::ui::Widget* w : list_->getItems()) ys.push_back(w->getPositionY());
        return ys;
    }
    std::vector<std::string> itemNames() const {
        std::vector<std::string> names;
        for (const wren::ui::Widget* w : list_->getItems()) names.push_back(w->getName());
        return names;
    }
    bool moving() const {
        const wren::ActionManager* actions = list_->getInnerContainer()->getActionManager();
        return actions->getActionByTag(XListView::kMoveTag, list_->getInnerContainer()) != nullptr;
    }
    // `count` items of 40, inserted at the top one after the other: the first inserted
    // ends at the bottom, at -40.
    void fill(int count, float height = 40.0f) {
        for (int i = 0; i < count; ++i) list_->insertItem(item(height, "item " + std::to_string(i)), 0);
    }

    // ---- a finger in window points (y up), through the GL view ----
    void press(wren::Vec2 at) { touch(&wren::GLView::handleTouchesBegin, at); }
    void moveTo(wren::Vec2 at) { touch(&wren::GLView::handleTouchesMove, at); }
    void lift(wren::Vec2 at) { touch(&wren::GLView::handleTouchesEnd, at); }
    void touch(void (wren::GLView::*phase)(int, const intptr_t[], const float[], const float[]), wren::Vec2 at) {
        const intptr_t id = 7;
        const float x = at.x;
        const float y = static_cast<float>(kFrameHeight) - at.y;
        (director_->getOpenGLView()->*phase)(1, &id, &x, &y);
    }
    static wren::Vec2 middle() { return wren::Vec2(kLeft + kWidth / 2, kBottom + kHeight / 2); }

    wren::ui::Layout* frame_ = nullptr;
    XListView* list_ = nullptr;
};

// Built into the frame: it fills it, the frame clips and takes no touches itself, and
// the inner container starts at the frame's top.
TEST_F(ListTest, FillsItsFrame) {
    EXPECT_EQ(list_->getParent(), frame_);
    EXPECT_EQ(list_->getName(), "XListView");
    EXPECT_EQ(list_->getContentSize(), wren::Size(kWidth, kHeight));
    EXPECT_TRUE(frame_->isClippingEnabled());
    EXPECT_FALSE(frame_->isTouchEnabled());
    EXPECT_TRUE(list_->isTouchEnabled());
    EXPECT_EQ(list_->getInnerContainer()->getName(), "innerContainer");
    EXPECT_EQ(list_->getInnerContainer()->getPosition(), wren::Vec2(0.0f, kHeight));
    EXPECT_EQ(list_->getMaxItems(), 200);
}

// New items go in above the item at their index and push the ones before it up, by
// their height in whole points; nothing else moves.
TEST_F(ListTest, InsertionsLeaveWhatIsShownWhereItIs) {
    list_->insertItem(item(100, "A"), 0);
    list_->insertItem(item(60, "B"), 0);
    list_->insertItem(item(50, "C"), 1);
    EXPECT_THAT(itemNames(), ElementsAre("B", "C", "A"));
    EXPECT_THAT(itemYs(), ElementsAre(50.0f, 0.0f, -100.0f));
    EXPECT_EQ(innerY(), kHeight) << "the container does not move either";
    EXPECT_EQ(list_->getItem(0)->getAnchorPoint(), wren::Vec2(0.0f, 0.0f));
    EXPECT_EQ(list_->getItem(0)->getParent(), list_->getInnerContainer());

    list_->jumpToFirstItem();
    EXPECT_EQ(innerY(), 290.0f) << "B's top on the frame's top";
    list_->removeItem(1, false);
    EXPECT_THAT(itemNames(), ElementsAre("B", "A"));
    EXPECT_THAT(itemYs(), ElementsAre(50.0f, -50.0f)) << "A moves up by C's height at once";
    EXPECT_FALSE(moving());

    // A fraction of a point is not part of the shift.
    list_->insertItem(item(20.75f, "D"), 1);
    EXPECT_THAT(itemYs(), ElementsAre(70.0f, 50.0f, -50.0f));

    list_->removeAllItems();
    EXPECT_THAT(list_->getItems(), IsEmpty());
    EXPECT_EQ(list_->getInnerContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(list_->getInnerContainer()->getPosition(), wren::Vec2(0.0f, kHeight));
}

// An animated removal takes the item out of the list at once; it fades 0.3 s in the
// container, its followers slide up over 0.6 s, and the list springs back 0.8 s after
// the call.
TEST_F(ListTest, AnAnimatedRemovalFadesSlidesAndSpringsBack) {
    fill(3, 100.0f);  // item 2 at 100, item 1 at 0, item 0 at -100
    list_->getInnerContainer()->setPositionY(-50.0f);  // dragged far down
    wren::ui::Widget* gone = list_->getItem(1);
    list_->removeItem(1, true);
    EXPECT_THAT(itemNames(), ElementsAre("item 2", "item 0"));
    EXPECT_EQ(list_->getItem(1)->getName(), "item 0");
    EXPECT_EQ(gone->getParent(), list_->getInnerContainer()) << "still fading";
    step(1);  // an action's first frame counts no time
    step(9);
    ASSERT_EQ(gone->getParent(), list_->getInnerContainer());
    EXPECT_LT(gone->getOpacity(), 255);
    step(9);
    EXPECT_EQ(list_->getInnerContainer()->getChildrenCount(), 2u) << "gone after 0.3 s";
    step(18);
    EXPECT_THAT(itemYs(), ElementsAre(100.0f, 0.0f)) << "the follower slid up by the item's height";
    EXPECT_FALSE(moving());
    step(12);
    EXPECT_TRUE(moving()) << "springing back 0.8 s after the call";
    step(16);
    // Dragged below the frame and shorter than it: the first item's top on the frame's
    // top.
    EXPECT_FLOAT_EQ(innerY(), 200.0f);
}

// Past the maximum the bottom item goes, and the list springs back into range.
TEST_F(ListTest, TheOldestFallsOffPastTheMaximum) {
    list_->setMaxItems(50);
    fill(50);
    EXPECT_EQ(list_->getItems().size(), 50u);
    EXPECT_FALSE(moving());
    list_->insertItem(item(40, "newest"), 0);
    ASSERT_EQ(list_->getItems().size(), 50u);
    EXPECT_EQ(list_->getItems().front()->getName(), "newest");
    EXPECT_EQ(list_->getItems().back()->getName(), "item 1") << "item 0 was the bottom one";
    EXPECT_EQ(list_->getInnerContainer()->getChildrenCount(), 50u);
    EXPECT_TRUE(moving());
    step(1 + 15);
    // The bottom item (item 1, at 0) sits on the frame's bottom.
    EXPECT_FLOAT_EQ(innerY(), 0.0f);
}

// A screen's stale index: with items, anything outside them (the count included) is
// refused with a log line and changes nothing; with none, the index is not read.
TEST_F(ListTest, IndexesOutsideTheItemsAreRefused) {
    list_->insertItem(item(40, "first"), 99);
    EXPECT_THAT(itemNames(), ElementsAre("first")) << "no items: the index is not read";
    EXPECT_THAT(itemYs(), ElementsAre(-40.0f));
    struct Case {
        const char* what;
        bool insert;
        int index;
    } cases[] = {
        {"insert before the first", true, -1},
        {"insert at the count", true, 1},
        {"insert far past the end", true, 1000},
        {"remove before the first", false, -1},
        {"remove at the count", false, 1},
    };
    kestrel::Logger::instance()->setEnabled(true);
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        if (c.insert) {
            list_->insertItem(item(40, "refused"), c.index);
        } else {
            list_->removeItem(c.index, true);
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(log, HasSubstr("outside the 1 items")) << c.what;
        EXPECT_THAT(itemNames(), ElementsAre("first")) << c.what;
        EXPECT_THAT(itemYs(), ElementsAre(-40.0f)) << c.what;
        EXPECT_EQ(list_->getInnerContainer()->getChildrenCount(), 1u) << c.what;
    }
    kestrel::Logger::instance()->setEnabled(false);
    // A widget not in the list, and reading outside it.
    list_->removeItemWidget(item(40), true);
    EXPECT_EQ(list_->getItems().size(), 1u);
    EXPECT_EQ(list_->getItem(-1), nullptr);
    EXPECT_EQ(list_->getItem(1), nullptr);
    list_->removeItemWidget(list_->getItem(0), false);
    EXPECT_THAT(list_->getItems(), IsEmpty());
    list_->removeLastItem();
    list_->jumpToFirstItem();
    EXPECT_FALSE(list_->bounceBack());
    list_->scrollBy(50.0f);
    EXPECT_EQ(innerY(), kHeight) << "nothing to scroll";
}

// The finger must move 7/160 inch (7 points are less, 8 more, at 163 dpi) on either
// axis before the list follows it.
TEST_F(ListTest, SmallMovesDoNotDrag) {
    fill(20);  // 800 points of items, item 19 on top at 720
    list_->jumpToFirstItem();
    const float top = innerY();
    struct Case {
        const char* what;
        wren::Vec2 move;
        float scrolled;
    } cases[] = {
        {"7 up and 7 right", {7, 7}, 0},
        {"7 down and 7 left", {-7, -7}, 0},
        {"8 up", {0, 8}, 8},
        {"8 right, 2 up", {8, 2}, 2},
    };
    for (const Case& c : cases) {
        list_->getInnerContainer()->setPositionY(top);
        press(middle());
        moveTo(middle() + c.move);
        EXPECT_NEAR(innerY(), top + c.scrolled, kPointRounding) << c.what;
        lift(middle() + c.move);
        list_->getInnerContainer()->stopAllActions();
    }
}

// A drag stops on its limits: the last item's bottom on the frame's top, the first
// item's top on the frame's bottom.
TEST_F(ListTest, DragsStopOnTheLimits) {
    fill(5);  // items from -40 (bottom) to 120 (its top at 160)
    list_->jumpToFirstItem();
    ASSERT_EQ(innerY(), 240.0f);
    press(middle());
    for (float y = 20; y <= 600; y += 20) moveTo(middle() + wren::Vec2(0, y));
    EXPECT_FLOAT_EQ(innerY(), kHeight + 40.0f) << "H - last.y";
    lift(middle() + wren::Vec2(0, 600));
    list_->getInnerContainer()->stopAllActions();

    press(middle());
    for (float y = -20; y >= -900; y -= 20) moveTo(middle() + wren::Vec2(0, y));
    EXPECT_FLOAT_EQ(innerY(), -160.0f) << "-first.y - first.h";
    lift(middle() + wren::Vec2(0, -900));
}

// A release out of range springs back; a quick flick glides on by its speed, at most
// three frame heights and never past the end of the items.
TEST_F(ListTest, AReleaseSpringsBackOrGlides) {
    fill(60);  // 2400 points: item 59 at 2320, item 0 at -40
    list_->jumpToFirstItem();
    const float top = innerY();
    ASSERT_FLOAT_EQ(top, -1960.0f);
    struct Case {
        const char* what;
        float start;
        float drag;
        int heldFrames;
        float target;
    } cases[] = {
        // s = 100 / 400, g = |s x (0.5 - 0.1) x 2360| = 236.
        {"a short flick up", top, 100, 6, top + 100 + 236},
        // s = 1, g = 0.4 x 2360 = 944.
        {"a long flick up", top, 400, 6, top + 400 + 944},
        // Three frame heights at most: s = 1.5 would glide 1416.
        {"a flick too far", top, 600, 6, top + 600 + 1200},
        // Held a whole second: the factor turns to 0.5, g = 0.25 x 0.5 x 2360.
        {"held long", top, 100, 60, top + 100 + 295},
        // Down from the first item's top: nowhere past it.
        {"down past the top", top + 300, -200, 6, top},
        // Up to the end: the last item's bottom on the frame's bottom.
        {"up past the end", -1000, 400, 6, 40},
    };
    for (const Case& c : cases) {
        list_->getInnerContainer()->setPositionY(c.start);
        press(middle());
        step(c.heldFrames);
        moveTo(middle() + wren::Vec2(0, c.drag));
        lift(middle() + wren::Vec2(0, c.drag));
        EXPECT_FALSE(list_->isTouching()) << c.what;
        ASSERT_TRUE(moving()) << c.what;
        step(1 + 30);
        // The finger's points come back from the view a little rounded, and the speed
        // with them.
        EXPECT_NEAR(innerY(), c.target, 0.5f + 0.005f * std::fabs(c.target - c.start)) << c.what;
    }

    // Released below the first item's top with the frame showing space above it: the
    // spring-back puts the first item's top on the frame's top.
    list_->getInnerContainer()->setPositionY(top - 50);
    press(middle());
    lift(middle());
    step(1 + 15);
    EXPECT_FLOAT_EQ(innerY(), top);
}

// The items' own touches reach the list: their drags scroll it without the
// threshold, and a touch on it stops the spring-back, not a fading item.
TEST_F(ListTest, ItemsPassTheirTouchesToTheList) {
    fill(20);
    list_->jumpToFirstItem();
    const float top = innerY();
    // Every item takes touches now: the list only hears of them.
    for (wren::ui::Widget* w : list_->getItems()) w->setTouchEnabled(true);
    press(middle());
    EXPECT_TRUE(list_->isTouching());
    moveTo(middle() + wren::Vec2(0, 3));
    EXPECT_NEAR(innerY(), top + 3, kPointRounding) << "no threshold for an item's moves";
    lift(middle() + wren::Vec2(0, 3));
    EXPECT_FALSE(list_->isTouching());

    // A touch while an item fades: the spring-back stops, the fade goes on.
    wren::ui::Widget* gone = list_->getItem(0);
    gone->retain();
    list_->removeItem(0, true);
    step(2);
    press(middle());
    lift(middle());
    list_->getInnerContainer()->stopActionByTag(XListView::kMoveTag);
    step(20);
    EXPECT_EQ(gone->getParent(), nullptr) << "the fade finished";
    gone->release();
    EXPECT_EQ(list_->getInnerContainer()->getChildrenCount(), 19u);
    step(40);
    EXPECT_FALSE(moving()) << "the late spring-back was stopped by the touch";
}

// An item's touch callback may take the list away (a message that closes the chat):
// the touch ends on live objects, and the late spring-back of a list that went does
// not run.
TEST_F(ListTest, AnItemMayTakeTheListAway) {
    fill(3);
    list_->removeItem(2, true);
    wren::ui::Widget* first = list_->getItem(0);
    first->setTouchEnabled(true);
    first->addTouchEventListener([this](wren::Ref*, wren::ui::Widget::TouchEventType type) {
        if (type == wren::ui::Widget::TouchEventType::ENDED) frame_->removeFromParentAndCleanup(true);
    });
    list_->jumpToFirstItem();
    const wren::Vec2 at = first->convertToWorldSpace(wren::Vec2(10, 10));
    press(at);
    lift(at);
    list_ = nullptr;
    frame_ = nullptr;
    step(60);
}

}  // namespace
