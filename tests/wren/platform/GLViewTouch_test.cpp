/*
 * Feeds raw platform finger ids and coordinates into the view's touch handlers and checks what a
 * listener receives at the other end. The fixture registers one all-at-once listener whose four
 * callbacks append to a shared log, and each test drives a handler and then reads that log.
 * Fingers are mapped to a small set of slots that outlives a single test, so teardown has to
 * cancel whatever is still down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/nodes/SceneFixture.h"
#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/base/EventListenerTouch.h"
#include "wren/base/EventTouch.h"
#include "wren/base/Touch.h"
#include "wren/platform/GLView.h"

namespace wren {
namespace {

// One delivered touch event as a listener saw it.
struct Seen {
    EventTouch::EventCode code;
    // These are the slot numbers from getID(), not the platform ids passed to the handlers; entry
    // i here belongs to entry i of the points.
    std::vector<int> slots;
    std::vector<Vec2> points;
};

class GLViewTouchTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        view_.setFrameSize(1136, 640);
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Builds one callback per event code. The inner lambda copies the code because the
        // parameter is gone by the time an event arrives.
        auto note = [this](EventTouch::EventCode code) {
            return [this, code](const std::vector<Touch*>& touches, Event*) {
                Seen seen{code, {}, {}};
                for (Touch* t : touches) {
                    seen.slots.push_back(t->getID());
                    seen.points.push_back(t->getLocationInView());
                    // The extra reference lets a test inspect the touch after the dispatch has
                    // returned; teardown gives it back.
                    if (code == EventTouch::EventCode::ENDED && keepEnded_) {
                        t->retain();
                        kept_.push_back(t);
                    }
                }
                seen_.push_back(seen);
            };
        };
        listener->onTouchesBegan = note(EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = note(EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = note(EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = note(EventTouch::EventCode::CANCELLED);
        dispatcher_->addEventListenerWithFixedPriority(listener, 1);
    }

    void TearDown() override {
        // The slots belong to the process: lift every finger a test may have left down.
        std::vector<intptr_t> ids;
        std::vector<float> zeros;
        for (intptr_t id = 0; id < 16; ++id) {
            ids.push_back(1000 + id);
            zeros.push_back(0);
        }
        // Covers ids 1000 to 1015, so a test must keep its finger numbers below 16. This runs
        // before the base teardown, while the listener and the log it writes to still exist.
        view_.handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), zeros.data(), zeros.data());
        for (Touch* t : kept_) t->release();
        SceneFixture::TearDown();
    }

    // Fingers are named 1000 + i; each at (10 i, 5 i) unless given.
    void fingers(void (GLViewProtocol::*handler)(int, const intptr_t[], const float[], const float[]),
                 std::vector<int> which, float dx = 0) {
        std::vector<intptr_t> ids;
        std::vector<float> xs, ys;
        for (int i : which) {
            ids.push_back(1000 + i);
            xs.push_back(10.0f * i + dx);
            ys.push_back(5.0f * i);
        }
        (view_.*handler)(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    test::DesignSizeView view_;
    std::vector<Seen> seen_;
    bool keepEnded_ = false;
    std::vector<Touch*> kept_;
};

TEST_F(GLViewTouchTest, SixFingersFillFiveSlotsAndTheSixthIsNeverReported) {
    // Five slots exist, so fingers 0 to 4 take them and finger 5 is left out of the event.
    fingers(&GLViewProtocol::handleTouchesBegin, {0, 1, 2, 3, 4, 5});
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].code, EventTouch::EventCode::BEGAN);
    EXPECT_EQ(seen_[0].slots, (std::vector<int>{0, 1, 2, 3, 4}));

    // When no finger in the call holds a slot, no event is sent at all, so the log stays at one
    // entry.
    fingers(&GLViewProtocol::handleTouchesMove, {5});
    fingers(&GLViewProtocol::handleTouchesEnd, {5});
    EXPECT_EQ(seen_.size(), 1u);

    // In a mixed call only the known finger is reported: finger 1 moves to x = 10 * 1 + 3 = 13, y
    // = 5.
    fingers(&GLViewProtocol::handleTouchesMove, {1, 5}, 3);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[1].slots, std::vector<int>{1});
    EXPECT_EQ(seen_[1].points, std::vector<Vec2>{Vec2(13, 5)});
}

TEST_F(GLViewTouchTest, EndedFingersFreeTheirSlotsForTheNextFinger) {
    fingers(&GLViewProtocol::handleTouchesBegin, {0, 1, 2});
    fingers(&GLViewProtocol::handleTouchesEnd, {1});
    fingers(&GLViewProtocol::handleTouchesCancel, {0});
    fingers(&GLViewProtocol::handleTouchesBegin, {7, 8, 9});
    ASSERT_EQ(seen_.size(), 4u);
    EXPECT_EQ(seen_[1].code, EventTouch::EventCode::ENDED);
    EXPECT_EQ(seen_[1].slots, std::vector<int>{1});
    EXPECT_EQ(seen_[2].code, EventTouch::EventCode::CANCELLED);
    // Slots 0 and 1 were freed while finger 2 still holds slot 2, so the three new fingers take
    // the lowest free ones: 0, 1 and 3.
    EXPECT_EQ(seen_[3].slots, (std::vector<int>{0, 1, 3}));

    // A finger already down does not begin again.
    fingers(&GLViewProtocol::handleTouchesBegin, {7});
    EXPECT_EQ(seen_.size(), 4u);
}

TEST_F(GLViewTouchTest, PositionsAreMappedIntoTheViewport) {
    view_.setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    const intptr_t id = 1000;
    const float x = 100, y = 50;
    view_.handleTouchesBegin(1, &id, &x, &y);
    ASSERT_EQ(seen_.size(), 1u);
    // The scale is min(1136 / 960, 640 / 640) = 1 and the 960-wide viewport is centred, leaving
    // (1136 - 960) / 2 = 88 on the left, so x = 100 - 88 = 12.
    EXPECT_EQ(seen_[0].points, std::vector<Vec2>{Vec2(12, 50)});

    // An ended event carries the final position; the touch lives through the
    // dispatch and as long as a listener keeps it.
    keepEnded_ = true;
    const float x2 = 300, y2 = 70;
    view_.handleTouchesEnd(1, &id, &x2, &y2);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[1].points, std::vector<Vec2>{Vec2(212, 70)});
    ASSERT_EQ(kept_.size(), 1u);
    // Only the reference taken by the listener is left, so the slot has already let go of the
    // touch.
    EXPECT_EQ(kept_[0]->getReferenceCount(), 1u);
    EXPECT_EQ(kept_[0]->getStartLocationInView(), Vec2(12, 50));
    // No move came in between, so the previous position is still where the touch began.
    EXPECT_EQ(kept_[0]->getPreviousLocationInView(), Vec2(12, 50));
}

}  // namespace
}  // namespace wren
