/*
 * Checks how SDL input events turn into touches and key events. Most tests build an SDL event by
 * hand and give it to an EventPump; the resulting touches arrive at a GL view that records them
 * instead of acting on them. The pump is given no view, and the events reach the one that SetUp
 * has installed in the director. Each recorded call keeps its phase, ids and points, so tests can
 * check grouping and order as well as positions. Keys are observed through a keyboard listener.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventKeyboard.h"
#include "wren/base/EventListenerKeyboard.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/EventPump.h"
#include "wren/platform/linux/RenderView.h"
#include "wren/renderer/GLStateCache.h"

namespace wren {
namespace {

using platform::EventPump;
using platform::RenderView;

// What reached the GL view's touch handlers.
struct Call {
    std::string phase;
    std::vector<intptr_t> ids;
    std::vector<Vec2> points;
};

// A GL view over a real render view that records its touch handlers instead of
// filling touch slots.
class RecordingGLView : public GLView {
public:
    // Follows the engine's two-step creation: a failed init releases the object at once, while
    // success hands it to the autorelease pool. The caller gets a pointer it does not own.
    static RecordingGLView* create(RenderView* renderView) {
        auto* view = new RecordingGLView();
        if (!view->initWithRenderView(renderView)) {
            view->release();
            return nullptr;
        }
        view->autorelease();
        return view;
    }
    // None of the four overrides calls the base class, so no touch slot is filled and ids arrive
    // exactly as they were sent.
    void handleTouchesBegin(int n, const intptr_t ids[], const float xs[], const float ys[]) override {
        note("began", n, ids, xs, ys);
    }
    void handleTouchesMove(int n, const intptr_t ids[], const float xs[], const float ys[]) override {
        note("moved", n, ids, xs, ys);
    }
    void handleTouchesEnd(int n, const intptr_t ids[], const float xs[], const float ys[]) override {
        note("ended", n, ids, xs, ys);
    }
    void handleTouchesCancel(int n, const intptr_t ids[], const float xs[], const float ys[]) override {
        note("cancelled", n, ids, xs, ys);
    }

    std::vector<Call> calls;

private:
    // Copies the values out of the caller's arrays, since the tests look at them long after the
    // handler has returned.
    void note(const char* phase, int n, const intptr_t ids[], const float xs[], const float ys[]) {
        Call call{phase, {}, {}};
        for (int i = 0; i < n; ++i) {
            call.ids.push_back(ids[i]);
            call.points.emplace_back(xs[i], ys[i]);
        }
        calls.push_back(call);
    }
};

class TouchInputTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be checked
        // again here.
        if (IsSkipped()) return;
        RenderView::Options options;
        options.frame = Rect(0, 0, 320, 240);
        options.headless = true;
        RenderView* renderView = RenderView::create(options);
        ASSERT_NE(renderView, nullptr);
        // The render view made its own context current; draw in the shared one.
        test::HeadlessGL::context();
        GL::invalidateStateCache();
        view_ = RecordingGLView::create(renderView);
        ASSERT_NE(view_, nullptr);
        director_ = Director::getInstance();
        director_->setOpenGLView(view_);
    }

    void TearDown() override {
        // Null when SetUp was skipped or failed before reaching the director; then there is
        // nothing to purge.
        if (director_) {
            // This only asks for the purge; the mainLoop call after it carries it out. The pool is
            // cleared last, to let go of autoreleased objects before the next test.
            director_->requestPurge();
            director_->mainLoop();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (test::HeadlessGL::context()) GL::invalidateStateCache();
    }

    // The event is zeroed first, so fields not set here are 0. By default it is a left button from
    // mouse 0, a real mouse and not one that SDL derives from touch.
    static SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                                 Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
        return e;
    }
    static SDL_Event mouseMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // SDL sets `repeat` to a nonzero value for the key-downs it sends while a key is held.
    static SDL_Event key(Uint32 type, SDL_Keycode code, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = code;
        e.key.repeat = repeat;
        return e;
    }

    Director* director_ = nullptr;
    RecordingGLView* view_ = nullptr;
};

TEST_F(TouchInputTest, RenderViewForwardsAtMostTenTouchesInPixels) {
    std::vector<RenderView::TouchPoint> touches;
    // Twelve touches with ids 100 to 111; the point at index i is (10i, 5i).
    for (int i = 0; i < 12; ++i) touches.push_back({100 + i, 10.0f * i, 5.0f * i});
    view_->getRenderView()->touchesBegan(touches.data(), touches.size());
    view_->getRenderView()->touchesCancelled(touches.data(), 1);
    ASSERT_EQ(view_->calls.size(), 2u);
    EXPECT_EQ(view_->calls[0].phase, "began");
    ASSERT_EQ(view_->calls[0].ids.size(), 10u);
    // The first ten are kept and the rest dropped, so the last id is 109.
    EXPECT_EQ(view_->calls[0].ids.back(), 109);
    // Index 3 gives (30, 15), the same numbers that went in: nothing is scaled on the way.
    EXPECT_EQ(view_->calls[0].points[3], Vec2(30, 15));
    EXPECT_EQ(view_->calls[1].phase, "cancelled");
}

TEST_F(TouchInputTest, LeftMouseButtonIsOneFinger) {
    EventPump pump;
    pump.dispatch(mouseMotion(5, 5));  // no button down: nothing
    pump.dispatch(mouseButton(SDL_MOUSEBUTTONDOWN, 30, 40));
    pump.dispatch(mouseMotion(35, 42));
    // These two presses come while the left button is held and must neither start a second touch
    // nor disturb the first.
    pump.dispatch(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_RIGHT));
    // SDL also reports touches as mouse events under this id. The fingers have events of their
    // own, so counting these would double each touch.
    pump.dispatch(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    pump.dispatch(mouseButton(SDL_MOUSEBUTTONUP, 36, 44));
    // The button is up again, so this motion is ignored like the one before the press.
    pump.dispatch(mouseMotion(50, 50));
    // Of seven events, only the press, the one motion during it and the release get through.
    ASSERT_EQ(view_->calls.size(), 3u);
    EXPECT_EQ(view_->calls[0].phase, "began");
    EXPECT_EQ(view_->calls[0].points, std::vector<Vec2>{Vec2(30, 40)});
    EXPECT_EQ(view_->calls[1].phase, "moved");
    EXPECT_EQ(view_->calls[1].points, std::vector<Vec2>{Vec2(35, 42)});
    EXPECT_EQ(view_->calls[2].phase, "ended");
    // The release carries the id of the press, which lets a receiver match the two.
    EXPECT_EQ(view_->calls[0].ids, view_->calls[2].ids);
}

TEST_F(TouchInputTest, FingersArePlacedOnTheWindowByTheirFractions) {
    EventPump pump;
    pump.dispatch(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    pump.dispatch(finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f));
    pump.dispatch(finger(SDL_FINGERUP, 7, 0.75f, 0.5f));
    ASSERT_EQ(view_->calls.size(), 3u);
    EXPECT_EQ(view_->calls[0].ids, std::vector<intptr_t>{7});
    // On the 320 by 240 window, 0.5 and 0.25 give 160 and 60; the move to 0.75 and 0.5 gives 240
    // and 120.
    EXPECT_EQ(view_->calls[0].points, std::vector<Vec2>{Vec2(160, 60)});
    EXPECT_EQ(view_->calls[1].points, std::vector<Vec2>{Vec2(240, 120)});
    EXPECT_EQ(view_->calls[2].phase, "ended");
}

TEST_F(TouchInputTest, EscapeIsTheBackKeyAndRepeatsAreDropped) {
    std::vector<std::string> log;
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    // Both callbacks hold references to `log`, a local, so no key event may be dispatched after
    // this test body returns.
    listener->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
        log.push_back(code == EventKeyboard::KeyCode::KEY_BACK ? "back down" : "down");
    };
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        log.push_back(code == EventKeyboard::KeyCode::KEY_BACK ? "back up" : "up");
    };
    director_->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    EventPump pump;
    pump.dispatch(key(SDL_KEYDOWN, SDLK_ESCAPE));
    pump.dispatch(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));
    pump.dispatch(key(SDL_KEYUP, SDLK_ESCAPE));
    pump.dispatch(key(SDL_KEYDOWN, SDLK_F13));
    pump.dispatch(key(SDL_KEYDOWN, SDLK_a));
    // The repeated escape adds nothing, and of the last two keys just one is reported, so a single
    // "down" ends the log.
    EXPECT_EQ(log, (std::vector<std::string>{"back down", "back up", "down"}));
}

}  // namespace
}  // namespace wren

namespace wren {
namespace {

// Each step of the mouse wheel is a pinch of two fingers about the pointer: apart for
// a step up (a zoom in), together for a step down.
TEST_F(TouchInputTest, EachWheelStepIsAPinchAboutThePointer) {
    // Sets the step count and pointer position; a positive count is a step up.
    const auto wheel = [](int steps, int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = steps;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        return e;
    };
    EventPump pump;
    pump.dispatch(wheel(1, 100, 80));
    // One step makes a complete gesture of its own: both fingers down, one move, both up.
    ASSERT_EQ(view_->calls.size(), 3u);
    const char* phases[] = {"began", "moved", "ended"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(view_->calls[i].phase, phases[i]);
        EXPECT_EQ(view_->calls[i].ids.size(), 2u) << "both fingers in one event";
    }
    // The fingers start 40 to either side of the pointer, at 100 - 40 and 100 + 40, and move out
    // to 65 on either side. Both stay at the pointer's height.
    EXPECT_EQ(view_->calls[0].points, (std::vector<Vec2>{Vec2(60, 80), Vec2(140, 80)}));
    EXPECT_EQ(view_->calls[1].points, (std::vector<Vec2>{Vec2(35, 80), Vec2(165, 80)}));
    // Empties the record so that the indexes below start from this gesture.
    view_->calls.clear();
    pump.dispatch(wheel(-2, 100, 80));
    // Two steps down make two full gestures of three calls each, not one larger pinch.
    ASSERT_EQ(view_->calls.size(), 6u) << "a step at a time";
    // Index 1 is the move of the first gesture. It ends 40 from the pointer, where a step up
    // begins.
    EXPECT_EQ(view_->calls[1].points, (std::vector<Vec2>{Vec2(60, 80), Vec2(140, 80)})) << "closing";
    view_->calls.clear();
    pump.dispatch(wheel(1000, 0, 0));
    // 1000 steps are cut to ten, and ten gestures of three calls make 30.
    EXPECT_EQ(view_->calls.size(), 30u) << "a flick counts ten steps at most";
}

}  // namespace
}  // namespace wren
