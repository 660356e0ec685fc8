/*
 * Drives the director frame by frame with a fake clock and a view that counts calls, then checks
 * timing, frame order, projections, matrix stacks and teardown. A test installs a view, hands over
 * a scene and calls tick(), which advances the clock and runs mainLoop() once. The first tick
 * after a start, a pause or a resume has a zero delta and draws nothing, so most frame counts here
 * are one less than the ticks. The director is a singleton, so the fixture purges it before and
 * after each test.
 */
#include "wren/base/Director.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "wren/base/EventCustom.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/Scheduler.h"
#include "wren/nodes/Scene.h"
#include "wren/platform/Application.h"
#include "wren/platform/GLView.h"
#include "wren/renderer/CustomCommand.h"
#include "wren/renderer/Renderer.h"

namespace wren {
namespace {

// Counts what the director asks of its screen; draws nowhere else than the test's
// shared headless context.
class CountingGLView : public GLView {
public:
    // The pool owns the view until the director takes it, so a test that reads it after a purge
    // has to retain it.
    static CountingGLView* create(float width, float height) {
        auto* view = new CountingGLView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    void swapBuffers() override { ++swaps; }
    void pollInputEvents() override { ++polls; }
    void end() override { ++ends; }

    int swaps = 0;
    int polls = 0;
    int ends = 0;
};

// A scene that notes its visits and lifecycle, and queues one command per visit.
class RecordingScene : public Scene {
public:
    // The log is set before init() and may be null, in which case the scene runs without
    // recording.
    static RecordingScene* create(std::vector<std::string>* log) {
        auto* scene = new RecordingScene();
        scene->log_ = log;
        scene->init();
        scene->autorelease();
        return scene;
    }
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        if (log_) log_->push_back("visit");
        // The command is a member because the renderer gets its address and runs it after this
        // visit has returned. Its "command" line therefore marks the time of rendering, apart from
        // "visit".
        command_.init(0);
        command_.func = [this] {
            if (log_) log_->push_back("command");
        };
        renderer->addCommand(&command_);
        Scene::visit(renderer, transform, flags);
    }
    void onEnter() override {
        // Logged before the base call here and in the other overrides, so a line marks the start
        // of its step.
        if (log_) log_->push_back("enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        if (log_) log_->push_back("enterFinished");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        if (log_) log_->push_back("exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        if (log_) log_->push_back("exit");
        Scene::onExit();
    }
    void cleanup() override {
        if (log_) log_->push_back("cleanup");
        Scene::cleanup();
    }

private:
    std::vector<std::string>* log_ = nullptr;
    CustomCommand command_;
};

class RecordingRender : public ICustomRender {
public:
    explicit RecordingRender(std::vector<std::string>* log) : log_(log) {}
    void render() override { log_->push_back("hook"); }

private:
    std::vector<std::string>* log_;
};

// Reports its own destruction through a counter outside the object, which can still be read once
// the object is gone.
struct Tracked : Ref {
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }
    int* destroyed_;
};

constexpr double kFrame = 1.0 / 60;

class DirectorTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // A skip in the base set-up leaves director_ null, which TearDown checks for.
        if (IsSkipped()) return;
        // These tests start from a new director: other tests keep the one they used
        // (with its shaders compiled), and a view's design size, set in a test of views
        // alone, sizes its window.
        Director::getInstance()->requestPurge();
        // requestPurge() only marks the director. The purge itself happens in mainLoop(), and the
        // next getInstance() makes a new one.
        Director::getInstance()->mainLoop();
        director_ = Director::getInstance();
    }

    void TearDown() override {
        if (director_) {
            director_->requestPurge();
            director_->mainLoop();
        }
        // Comes after the purge, so objects that the purge or the test left to the pool are
        // released before the next test.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    CountingGLView* installView(float width = 1136, float height = 640) {
        CountingGLView* view = CountingGLView::create(width, height);
        director_->setOpenGLView(view);
        return view;
    }

    // One display-link tick, `seconds` after the previous one.
    void tick(double seconds = kFrame) {
        clock_.advanceSeconds(seconds);
        director_->mainLoop();
    }

    size_t poolSize() { return PoolManager::getInstance()->getCurrentPool()->size(); }

    test::FakeClock clock_;
    Director* director_ = nullptr;
    // Outlives the scenes that write to it: the purge in TearDown still reaches them.
    std::vector<std::string> log_;
};

TEST_F(DirectorTest, IsOneInstanceWithServicesAndDefaults) {
    EXPECT_EQ(Director::getInstance(), director_);
    EXPECT_NE(director_->getScheduler(), nullptr);
    EXPECT_NE(director_->getActionManager(), nullptr);
    EXPECT_NE(director_->getEventDispatcher(), nullptr);
    EXPECT_NE(director_->getRenderer(), nullptr);
    EXPECT_NE(director_->getTextureCache(), nullptr);
    EXPECT_EQ(director_->getOpenGLView(), nullptr);
    EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(director_->getProjection(), Director::PROJECTION_3D);
    EXPECT_FALSE(director_->isDisplayStats());
    EXPECT_FLOAT_EQ(director_->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(director_->getWinSize().width, 0.0f);
    // Events stay off until a view is installed.
    EXPECT_FALSE(director_->getEventDispatcher()->isEnabled());
}

TEST_F(DirectorTest, InstallingTheViewSizesTheWindowAndEnablesEvents) {
    CountingGLView* view = installView(1136, 640);
    EXPECT_EQ(director_->getOpenGLView(), view);
    EXPECT_FLOAT_EQ(director_->getWinSize().width, 1136.0f);
    EXPECT_FLOAT_EQ(director_->getWinSize().height, 640.0f);
    EXPECT_TRUE(director_->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(director_->getRenderer()->isGLViewAssigned());

    // The same view again changes nothing; another view is installed afresh.
    int projectionChanges = 0;
    // Added after the first view is in place, so that installation is not counted.
    director_->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                            [&](EventCustom*) { ++projectionChanges; });
    director_->setOpenGLView(view);
    EXPECT_EQ(projectionChanges, 0);
    CountingGLView* other = CountingGLView::create(480, 320);
    director_->setOpenGLView(other);
    EXPECT_EQ(projectionChanges, 1);
    EXPECT_FLOAT_EQ(director_->getWinSize().width, 480.0f);
}

TEST_F(DirectorTest, FirstTickAfterStartOrResumeDrawsNothing) {
    CountingGLView* view = installView();
    Scene* scene = Scene::create();
    director_->runWithScene(scene);

    // This tick only gives the clock a starting point. The scene handed to runWithScene() is not
    // running yet, because the switch belongs to the first drawn frame.
    tick();
    EXPECT_EQ(director_->getTotalFrames(), 0u);
    EXPECT_EQ(view->swaps, 0);
    EXPECT_EQ(view->polls, 0);
    EXPECT_EQ(director_->getRunningScene(), nullptr);

    tick();
    EXPECT_EQ(director_->getTotalFrames(), 1u);
    EXPECT_EQ(view->swaps, 1);
    EXPECT_EQ(view->polls, 1);
    EXPECT_EQ(director_->getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
    EXPECT_NEAR(director_->getDeltaTime(), kFrame, 1e-6);

    // Pausing restarts the link at the slower interval, which also forces a zero delta.
    director_->pause();
    // After pause() the first tick is skipped again, although 0.25 seconds have passed, and the
    // second one draws frame 2.
    tick(0.25);
    EXPECT_EQ(director_->getTotalFrames(), 1u);
    tick(0.25);
    EXPECT_EQ(director_->getTotalFrames(), 2u);
    director_->resume();
    tick();
    EXPECT_EQ(director_->getTotalFrames(), 2u);
    EXPECT_EQ(view->swaps, 2);
    tick();
    EXPECT_EQ(director_->getTotalFrames(), 3u);
}

TEST_F(DirectorTest, FramesShorterThanEpsilonAreSkipped) {
    // The comparison is strict: FLT_EPSILON itself, about 1.19e-7, draws, while the next float
    // below it is skipped. Negative deltas are skipped as well. One microsecond, 1e-6, is above
    // the limit.
    struct Case {
        float delta;
        bool skipped;
    };
    const Case cases[] = {
        {0.0f, true},
        {-1.0f, true},
        {std::nextafter(FLT_EPSILON, 0.0f), true},
        {FLT_EPSILON, false},
        {1e-6f, false},
        {0.25f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Director::skipsFrame(c.delta), c.skipped) << c.delta;
    }

    CountingGLView* view = installView();
    director_->runWithScene(Scene::create());
    tick();
    tick();
    ASSERT_EQ(director_->getTotalFrames(), 1u);

    // Two ticks with one clock reading: nothing at all happens in the second.
    director_->mainLoop();
    EXPECT_EQ(director_->getTotalFrames(), 1u);
    EXPECT_EQ(view->swaps, 1);
    EXPECT_EQ(view->polls, 1);

    // The smallest step the clock can take draws.
    clock_.advanceMicros(1);
    director_->mainLoop();
    EXPECT_EQ(director_->getTotalFrames(), 2u);
    EXPECT_NEAR(director_->getDeltaTime(), 1e-6f, 1e-9f);
}

TEST_F(DirectorTest, ClockFailuresAndBackwardsStepsSkipFrames) {
    installView();
    director_->runWithScene(Scene::create());
    tick();
    tick();
    ASSERT_EQ(director_->getTotalFrames(), 1u);

    clock_.setFailing(true);
    // The fake time still moves by 0.05 although the reading fails. The failure counts as a zero
    // delta, and the last good reading stays as the base, so the next tick measures 0.05 + 0.05 =
    // 0.1.
    tick(0.05);
    EXPECT_EQ(director_->getTotalFrames(), 1u);
    EXPECT_EQ(director_->getDeltaTime(), 0.0f);
    clock_.setFailing(false);
    // Measured from the last good reading, across the failed one.
    tick(0.05);
    EXPECT_EQ(director_->getTotalFrames(), 2u);
    EXPECT_NEAR(director_->getDeltaTime(), 0.1, 1e-5);

    // The backward step draws nothing, but its reading becomes the new base. Otherwise the
    // following 0.5 would be measured as -1.5 and skipped too.
    tick(-2.0);
    EXPECT_EQ(director_->getTotalFrames(), 2u);
    tick(0.5);
    EXPECT_EQ(director_->getTotalFrames(), 3u);
    EXPECT_NEAR(director_->getDeltaTime(), 0.5, 1e-5);
}

TEST_F(DirectorTest, PausedDirectorDrawsWithoutSchedulerTicks) {
    installView();
    director_->runWithScene(Scene::create());
    Scheduler* scheduler = director_->getScheduler();
    int updates = 0;
    int key = 0;
    // The address of key identifies the callback and is needed again to unschedule it. The lambda
    // refers to locals of the test, so it has to be unscheduled before they go.
    scheduler->schedulePerFrame([&](float) { ++updates; }, &key, 0, false);
    int afterUpdates = 0;
    director_->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_UPDATE,
                                                            [&](EventCustom*) { ++afterUpdates; });

    tick();
    tick();
    // Two ticks give one update, as the first was skipped.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(afterUpdates, 1);

    director_->pause();
    director_->pause();
    EXPECT_TRUE(director_->isPaused());
    EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 0.25);
    // Of these three ticks the first is skipped and two draw, which takes the total from 1 to 3.
    // Neither the scheduler nor the after-update event runs in them.
    tick(0.25);
    tick(0.25);
    tick(0.25);
    EXPECT_EQ(director_->getTotalFrames(), 3u);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(afterUpdates, 1);

    director_->resume();
    EXPECT_FALSE(director_->isPaused());
    // Pausing twice saved the running interval, not the paused one.
    EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 60);
    tick();
    EXPECT_EQ(updates, 1);
    tick();
    EXPECT_EQ(updates, 2);

    // Resuming a running director changes nothing: the next tick still ticks.
    director_->resume();
    tick();
    EXPECT_EQ(updates, 3);
    scheduler->unscheduleUpdate(&key);
}

TEST_F(DirectorTest, AutoreleasePoolIsEmptyAfterEveryTick) {
    installView();
    director_->runWithScene(Scene::create());
    int destroyed = 0;
    int key = 0;
    // The object is made inside a frame and handed to the pool, so it can only be destroyed by a
    // clearing at the end of that same tick.
    director_->getScheduler()->schedulePerFrame(
        [&](float) { (new Tracked(&destroyed))->autorelease(); }, &key, 0, false);

    tick();
    tick();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(poolSize(), 0u);

    // A skipped frame still clears the pool.
    (new Tracked(&destroyed))->autorelease();
    // The clock has not moved, so the scheduler does not run and adds no further object. The count
    // rises by just the one above.
    director_->mainLoop();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(poolSize(), 0u);

    // A stopped director's ticks do nothing, the clearing included.
    director_->stopAnimation();
    (new Tracked(&destroyed))->autorelease();
    tick();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(poolSize(), 1u);
    // The stopped director left the object in the pool, so the test clears it before the counter
    // goes out of scope.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(destroyed, 3);
    director_->getScheduler()->unscheduleUpdate(&key);
}

TEST_F(DirectorTest, FrameRunsUpdateVisitHookRenderInOrder) {
    installView();
    std::vector<std::string>& log = log_;
    director_->runWithScene(RecordingScene::create(&log));
    int key = 0;
    director_->getScheduler()->schedulePerFrame([&](float) { log.push_back("update"); }, &key, 0, false);
    EventDispatcher* events = director_->getEventDispatcher();
    std::vector<void*> userData;
    for (const char* name : {Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW}) {
        // The name is captured by value because the loop variable changes on each round. The log
        // and the list are captured by reference and outlive the frames run below.
        events->addCustomEventListener(name, [&log, &userData, name](EventCustom* e) {
            log.push_back(name);
            userData.push_back(e->getUserData());
        });
    }
    RecordingRender hook(&log);
    director_->setCustomRender(&hook);

    tick();
    tick();
    // The scene enters after the update and before its first visit, so a switch asked for during
    // an update can take effect in the same frame. The hook runs between visiting and rendering,
    // hence "hook" before "command".
    const std::vector<std::string> withHook = {
        "update", "director_after_update", "enter", "enterFinished", "visit",
        "director_after_visit", "hook", "command", "director_after_draw",
    };
    EXPECT_EQ(log, withHook);
    // The three events carry the director as their user data.
    EXPECT_EQ(userData, std::vector<void*>(3, director_));

    log.clear();
    // The director holds a plain pointer to the hook, which lives on this stack, so it has to be
    // unset before the test returns.
    director_->setCustomRender(nullptr);
    tick();
    const std::vector<std::string> withoutHook = {
        "update", "director_after_update", "visit", "director_after_visit", "command", "director_after_draw",
    };
    EXPECT_EQ(log, withoutHook);

    // A skipped frame dispatches nothing.
    log.clear();
    director_->mainLoop();
    EXPECT_TRUE(log.empty());
    director_->getScheduler()->unscheduleUpdate(&key);
}

TEST_F(DirectorTest, StatisticsCountFramesWhenShown) {
    installView();
    director_->runWithScene(Scene::create());
    director_->setDisplayStats(true);
    tick();
    tick();
    tick();
    EXPECT_EQ(director_->getTotalFrames(), 2u);
    // The clock does not move while a frame is drawn.
    EXPECT_EQ(director_->getSecondsPerFrame(), 0.0f);
}

// Row-by-row construction keeps the expected matrices readable.
Mat4 expectedPerspective(float fovDegrees, float aspect, float zNear, float zFar) {
    // Degrees times pi / 360 is half the angle in radians. For 60 degrees this is 1 / tan(30
    // degrees), about 1.732.
    const float f = 1.0f / std::tan(fovDegrees * static_cast<float>(M_PI) / 360.0f);
    return Mat4(f / aspect, 0, 0, 0,                                    //
                0, f, 0, 0,                                             //
                0, 0, -(zFar + zNear) / (zFar - zNear), -2 * zFar * zNear / (zFar - zNear),  //
                0, 0, -1, 0);
}

// The tolerance is absolute for elements up to 1 and relative above that. With 1e-4 an expected
// -553.35 may be off by about 0.055, which leaves room for float rounding in large translations.
void expectNear(const Mat4& actual, const Mat4& expected, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance * std::max(1.0f, std::fabs(expected.m[i]))) << "m[" << i << "]";
    }
}

TEST_F(DirectorTest, Projection3DFollowsTheWindow) {
    installView(1136, 640);
    int changes = 0;
    director_->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                            [&](EventCustom*) { ++changes; });
    // Doubles the scale first, so the identity check below proves that setProjection() resets the
    // model-view matrix.
    director_->loadMatrix(MatrixStackType::MODELVIEW, Mat4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1));
    director_->setProjection(Director::PROJECTION_3D);

    const float zEye = 640.0f / 1.1566f;
    EXPECT_NEAR(zEye, 553.35f, 0.01f);
    Mat4 lookAt;  // eye straight above the window's centre, looking down -z
    // The camera has no rotation, so looking from the eye comes down to moving the world by minus
    // its position, (568, 320, 553.35).
    Mat4::createTranslation(-568.0f, -320.0f, -zEye, &lookAt);
    // The aspect is 1136 / 640 = 1.775 and the far plane lies at 553.35 + 320 = 873.35.
    const Mat4 expected = expectedPerspective(60.0f, 1136.0f / 640.0f, 10.0f, zEye + 320.0f) * lookAt;
    expectNear(director_->getMatrix(MatrixStackType::PROJECTION), expected, 1e-4f);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);
    EXPECT_EQ(director_->getProjection(), Director::PROJECTION_3D);
    EXPECT_EQ(changes, 1);

    // The window's centre on the z = 0 plane lands in the middle of clip space.
    Mat4 clip;
    director_->getGLToClipTransform(&clip);
    Vec4 centre;
    clip.transformVector(Vec4(568, 320, 0, 1), &centre);
    EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-5f);
    // 1.1566 is a hair above 2 tan 30 degrees, so the window's corner lands just
    // outside clip space.
    Vec4 corner;
    clip.transformVector(Vec4(1136, 640, 0, 1), &corner);
    // The exact ratio is 320 * 1.732 / 553.35, about 1.0016, so the tolerance must be above
    // 1.6e-3.
    EXPECT_NEAR(corner.x / corner.w, 1.0f, 2e-3f);
    EXPECT_NEAR(corner.y / corner.w, 1.0f, 2e-3f);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1136);
    EXPECT_EQ(viewport[3], 640);
}

TEST_F(DirectorTest, Projection2DIsOrthographicOverTheWindow) {
    installView(1136, 640);
    director_->setProjection(Director::PROJECTION_2D);
    // Maps x from 0..1136 and y from 0..640 to -1..1. For x = 1136 that is 2 - 1 = 1. A z of 1024
    // becomes -1.
    const Mat4 expected(2.0f / 1136, 0, 0, -1,  //
                        0, 2.0f / 640, 0, -1,   //
                        0, 0, -1.0f / 1024, 0,  //
                        0, 0, 0, 1);
    expectNear(director_->getMatrix(MatrixStackType::PROJECTION), expected, 1e-6f);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);

    // View coordinates have their origin at the top left.
    struct Case {
        Vec2 view;
        Vec2 gl;
    };
    // The flip leaves x alone and takes y from the window's height: a view y of 40 becomes 640 -
    // 40 = 600. The centre maps to itself.
    const Case cases[] = {
        {{0, 0}, {0, 640}},
        {{1136, 640}, {1136, 0}},
        {{568, 320}, {568, 320}},
        {{100, 40}, {100, 600}},
    };
    for (const Case& c : cases) {
        const Vec2 gl = director_->convertToGL(c.view);
        EXPECT_NEAR(gl.x, c.gl.x, 1e-3f) << c.view.x << "," << c.view.y;
        EXPECT_NEAR(gl.y, c.gl.y, 1e-3f) << c.view.x << "," << c.view.y;
    }
}

TEST_F(DirectorTest, CustomProjectionSetsViewportOnlyAndStillNotifies) {
    installView(1136, 640);
    int changes = 0;
    director_->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                            [&](EventCustom*) { ++changes; });
    // Neither matrix is an identity or one of the director's own projections, so any write to the
    // stacks would show.
    const Mat4 projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const Mat4 modelView(3, 0, 0, 7, 0, 3, 0, 8, 0, 0, 3, 9, 0, 0, 0, 1);
    director_->loadMatrix(MatrixStackType::PROJECTION, projection);
    director_->loadMatrix(MatrixStackType::MODELVIEW, modelView);
    // An unlikely viewport, so the values read back below must come from setProjection().
    glViewport(1, 2, 3, 4);

    director_->setProjection(Director::PROJECTION_CUSTOM);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::PROJECTION), projection);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW), modelView);
    EXPECT_EQ(director_->getProjection(), Director::PROJECTION_CUSTOM);
    EXPECT_EQ(changes, 1);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1136);
    EXPECT_EQ(viewport[3], 640);
}

TEST_F(DirectorTest, MatrixStacksPushPopAndIgnoreUnknownKinds) {
    const auto unknown = static_cast<MatrixStackType>(7);
    const Mat4 a(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1);
    const Mat4 b(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);

    director_->loadMatrix(MatrixStackType::MODELVIEW, a);
    // Pushing copies the top, so the new top equals a and the original waits beneath it for the
    // pop.
    director_->pushMatrix(MatrixStackType::MODELVIEW);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW), a);
    director_->multiplyMatrix(MatrixStackType::MODELVIEW, b);
    // The new matrix is multiplied on the right. Here a * b differs from b * a, whose translation
    // would be doubled, so the order is checked too.
    EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW), a * b);
    director_->popMatrix(MatrixStackType::MODELVIEW);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW), a);

    // Kind 7 reads the model-view top and changes nothing.
    EXPECT_EQ(director_->getMatrix(unknown), a);
    director_->pushMatrix(unknown);
    director_->loadMatrix(unknown, b);
    director_->multiplyMatrix(unknown, b);
    director_->loadIdentityMatrix(unknown);
    director_->popMatrix(unknown);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW), a);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::PROJECTION), Mat4::IDENTITY);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::TEXTURE), Mat4::IDENTITY);

    // The stacks are independent, and the bottom matrix survives extra pops.
    director_->loadMatrix(MatrixStackType::TEXTURE, b);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::TEXTURE), b);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW), a);
    director_->popMatrix(MatrixStackType::TEXTURE);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::TEXTURE), b);

    director_->resetMatrixStack();
    EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);
    EXPECT_EQ(director_->getMatrix(MatrixStackType::TEXTURE), Mat4::IDENTITY);
}

TEST_F(DirectorTest, VisibleOriginComesFromTheView) {
    // Without a view the origin is zero.
    EXPECT_EQ(director_->getVisibleOrigin(), Vec2(0, 0));
    CountingGLView* view = installView(1136, 640);
    // The design shape, 960 / 640 = 1.5, differs from the frame's 1.775, so the view's origin can
    // be something other than the zero checked above.
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    const Vec2 expected = view->getVisibleOrigin();
    EXPECT_EQ(director_->getVisibleOrigin(), expected);
}

// Records what the director asks of the application's display link.
class IntervalApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void setAnimationInterval(double interval) override { intervals.push_back(interval); }
    std::vector<double> intervals;
};

TEST_F(DirectorTest, IntervalChangesWhileStoppedWaitForTheNextStart) {
    // The director is never handed this object, so the test relies on its construction being
    // enough to receive the interval requests.
    IntervalApp app;
    director_->startAnimation();
    ASSERT_EQ(app.intervals, std::vector<double>{1.0 / 60});

    director_->stopAnimation();
    director_->setAnimationInterval(1.0 / 30);
    // The count is still 1: neither stopping nor the change made while stopped reaches the
    // application.
    EXPECT_EQ(app.intervals.size(), 1u);
    EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 30);

    director_->startAnimation();
    EXPECT_EQ(app.intervals, (std::vector<double>{1.0 / 60, 1.0 / 30}));

    // Running, a new interval restarts the link at once.
    director_->setAnimationInterval(1.0 / 60);
    EXPECT_EQ(app.intervals.back(), 1.0 / 60);
    director_->stopAnimation();
}

TEST_F(DirectorTest, SceneSwitchesAtTheFirstDrawnFrameAndPurgeTearsDown) {
    CountingGLView* view = installView();
    // Keeps the view alive past the purge, so its counter and reference count can still be read.
    view->retain();
    std::vector<std::string>& log = log_;
    RecordingScene* scene = RecordingScene::create(&log);
    scene->retain();
    director_->runWithScene(scene);
    tick();
    // The skipped tick leaves the scene unentered.
    EXPECT_TRUE(log.empty());
    tick();
    // Asserted, because the next lines index into the log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "enter");
    EXPECT_EQ(log[1], "enterFinished");
    // Held by the director and by its scene stack, plus our own reference.
    EXPECT_EQ(scene->getReferenceCount(), 3u);

    log.clear();
    director_->requestPurge();
    director_->mainLoop();
    // The purged director must not be touched again. Null keeps TearDown away from it until the
    // fresh one is stored.
    director_ = nullptr;
    // A purge goes straight to exit and cleanup: "exitStart" does not appear, as no transition
    // takes place.
    EXPECT_EQ(log, (std::vector<std::string>{"exit", "cleanup"}));
    EXPECT_EQ(scene->getReferenceCount(), 1u);
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(view->ends, 1);
    // The reference left is the test's own. The pool's went with the ticks and the director's with
    // the purge.
    EXPECT_EQ(view->getReferenceCount(), 1u);
    scene->release();
    view->release();

    // A fresh director starts over.
    Director* fresh = Director::getInstance();
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
    EXPECT_EQ(fresh->getTotalFrames(), 0u);
    // Hands the new director to TearDown, which purges it in turn.
    director_ = fresh;
}

}  // namespace
}  // namespace wren
