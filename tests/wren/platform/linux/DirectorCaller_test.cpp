#include "wren/platform/linux/DirectorCaller.h"

#include <gtest/gtest.h>

#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/nodes/Scene.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/RunLoop.h"

namespace wren {
namespace {

using platform::RunLoop;

// A GL view without a render view: it draws into whatever context is current and
// ends as every GL view does, taking the display-link caller with it.
class BareGLView : public GLView {
public:
    static BareGLView* create() {
        auto* view = new BareGLView();
        view->setFrameSize(1136, 640);
        view->autorelease();
        return view;
    }
};

TEST(DirectorCaller, IntervalIsWholeRefreshesTruncated) {
    struct Case {
        double seconds;
        int interval;
        int linkInterval;  // the link takes anything below one refresh as one
    };
    const Case cases[] = {
        {1.0 / 60, 1, 1}, {1.0 / 30, 2, 2}, {0.25, 15, 15}, {1.0, 60, 60},
        {1.0 / 45, 1, 1}, {1.0 / 120, 0, 1}, {0.1, 6, 6},
    };
    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    for (const Case& c : cases) {
        caller->setAnimationInterval(c.seconds);
        EXPECT_EQ(caller->interval(), c.interval) << c.seconds;
        ASSERT_NE(caller->displayLink(), nullptr);
        EXPECT_EQ(caller->displayLink()->frameInterval(), c.linkInterval) << c.seconds;
        EXPECT_TRUE(caller->displayLink()->isValid());
    }
    DirectorCaller::destroy();
}

TEST(DirectorCaller, StartStopAndDestroyManageOneLink) {
    const size_t before = RunLoop::main()->linkCount();
    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller(), caller);
    EXPECT_EQ(caller->displayLink(), nullptr);

    caller->setInterval(3);
    caller->startMainLoop();
    ASSERT_NE(caller->displayLink(), nullptr);
    EXPECT_EQ(caller->displayLink()->frameInterval(), 3);
    caller->startMainLoop();
    RunLoop::main()->runOnce();  // drops the replaced link
    EXPECT_EQ(RunLoop::main()->linkCount(), before + 1);

    caller->stopMainLoop();
    EXPECT_EQ(caller->displayLink(), nullptr);
    RunLoop::main()->runOnce();
    EXPECT_EQ(RunLoop::main()->linkCount(), before);

    caller->startMainLoop();
    DirectorCaller::destroy();
    DirectorCaller::destroy();
    RunLoop::main()->runOnce();
    EXPECT_EQ(RunLoop::main()->linkCount(), before);
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);
    DirectorCaller::destroy();
}

class DirectorCallerLoopTest : public test::GLTest {
protected:
    void TearDown() override {
        if (director_) {
            director_->requestPurge();
            director_->mainLoop();
        }
        DirectorCaller::destroy();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // One 60 Hz period of the main run loop, with the clock moving along.
    void period() {
        clock_.advanceSeconds(1.0 / 60);
        RunLoop::main()->runOnce();
    }

    test::FakeClock clock_;
    Director* director_ = nullptr;
};

TEST_F(DirectorCallerLoopTest, TheLinkRunsTheDirectorEveryIntervalPeriods) {
    director_ = Director::getInstance();
    director_->setOpenGLView(BareGLView::create());
    director_->runWithScene(Scene::create());

    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    caller->setAnimationInterval(1.0 / 30);
    for (int i = 0; i < 6; ++i) period();
    // Ticks at periods 2, 4 and 6; the first after the start draws nothing.
    EXPECT_EQ(director_->getTotalFrames(), 2u);
    EXPECT_NEAR(director_->getDeltaTime(), 2.0 / 60, 1e-5);
}

TEST_F(DirectorCallerLoopTest, APurgeFromTheLinksOwnTickEndsTheCaller) {
    Director* director = Director::getInstance();
    director->setOpenGLView(BareGLView::create());
    director->runWithScene(Scene::create());
    DirectorCaller::sharedDirectorCaller()->startMainLoop();
    period();
    period();
    ASSERT_EQ(director->getTotalFrames(), 1u);

    const size_t links = RunLoop::main()->linkCount();
    director->requestPurge();
    period();  // the view's end destroys the caller from inside its own link
    period();
    EXPECT_EQ(RunLoop::main()->linkCount(), links - 1);
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);
}

}  // namespace
}  // namespace wren
