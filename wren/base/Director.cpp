/*
 * Runs the engine's frame loop and owns the services a frame needs. A tick enters at mainLoop,
 * which either tears everything down or calls drawScene; that measures the time step, runs
 * scheduled updates, swaps in a waiting scene, visits it to queue render commands, and then
 * renders and presents them. Scenes given to runWithScene wait in nextScene_ until a frame picks
 * them up, so callbacks do not replace the running scene midway. The matrix stacks, the window
 * size and the projection are shared state: init gives the stacks their bottom matrices, and a
 * change of design resolution rebuilds what depends on the size. Pausing keeps frames coming at a
 * slower rate but leaves out the updates.
 */
#include "wren/base/Director.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <string>

#include "wren/actions/ActionManager.h"
#include "wren/base/Configuration.h"
#include "wren/base/EventCustom.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/Scheduler.h"
#include "wren/base/UserDefault.h"
#include "wren/math/Vec4.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/DrawPrimitives.h"
#include "wren/nodes/Scene.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/Application.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/GLView.h"
#include "wren/platform/Image.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramStateCache.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureCache.h"
#include "wren/text/BMFontConfiguration.h"
#include "wren/text/FontFreeType.h"
#include "wren/text/LabelAtlas.h"

namespace wren {

const char* const Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* const Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* const Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Director::EVENT_AFTER_UPDATE = "director_after_update";

Director* Director::s_sharedDirector = nullptr;

namespace {
constexpr size_t kScenesCapacity = 15;
// Deep enough for any node tree we draw; the stacks never reallocate in a frame.
constexpr size_t kMatrixStackCapacity = 32;
// Seconds per tick while paused, so 0.25 asks for four frames a second; the screen is still
// redrawn, but the scheduler stands still.
constexpr float kPausedInterval = 0.25f;
}  // namespace

Director* Director::createInstance() {
    auto* director = new DisplayLinkDirector();
    director->invalid_ = false;
    // Stored before init so that whatever init builds can already reach the director.
    s_sharedDirector = director;
    director->init();
    return s_sharedDirector;
}

// This only reserves room. The stacks hold no matrix until init calls initMatrixStack, and back()
// must not be called on them before that.
Director::Director() {
    modelViewMatrixStack_.reserve(kMatrixStackCapacity);
    projectionMatrixStack_.reserve(kMatrixStackCapacity);
    textureMatrixStack_.reserve(kMatrixStackCapacity);
}

bool Director::init() {
    setDefaultValues();

    runningScene_ = nullptr;
    nextScene_ = nullptr;
    scenesStack_.reserve(kScenesCapacity);
    accumDt_ = 0.0f;
    frameRate_ = 0.0f;
    fpsLabel_ = nullptr;
    totalFrames_ = 0;
    frames_ = 0;
    lastUpdate_ = TimeValue{};
    paused_ = false;
    purgeDirectorInNextLoop_ = false;
    winSizeInPoints_ = Size(0, 0);
    openGLView_ = nullptr;
    contentScaleFactor_ = 1.0f;

    scheduler_ = new Scheduler();
    actionManager_ = new ActionManager();
    // The action manager is the first per-frame update of every tick.
    scheduler_->scheduleUpdate(actionManager_, Scheduler::PRIORITY_SYSTEM, false);

    eventDispatcher_ = new EventDispatcher();

    // The four events are built once, since after-update, after-visit and after-draw go out in
    // ordinary frames. Their user data is a plain pointer to the director, with no reference
    // taken.
    eventAfterDraw_ = new EventCustom(EVENT_AFTER_DRAW);
    eventAfterDraw_->setUserData(this);
    eventAfterVisit_ = new EventCustom(EVENT_AFTER_VISIT);
    eventAfterVisit_->setUserData(this);
    eventAfterUpdate_ = new EventCustom(EVENT_AFTER_UPDATE);
    eventAfterUpdate_->setUserData(this);
    eventProjectionChanged_ = new EventCustom(EVENT_PROJECTION_CHANGED);
    eventProjectionChanged_->setUserData(this);

    textureCache_ = new TextureCache();

    initMatrixStack();

    renderer_ = new Renderer();
    customRender_ = nullptr;
    return true;
}

Director::~Director() {
    safeRelease(fpsLabel_);
    // Balances the retain in setNextScene. nextScene_ gets no release, because its reference
    // belongs to scenesStack_.
    safeRelease(runningScene_);
    // A director released without a purge still owns its scenes and texture cache.
    scenesStack_.clear();
    destroyTextureCache();
    if (scheduler_) {
        // Nodes outliving the director may still retain the scheduler; it must not
        // keep calling the action manager released below.
        scheduler_->unscheduleAll();
    }
    safeRelease(scheduler_);
    safeRelease(actionManager_);
    delete eventProjectionChanged_;
    delete eventAfterDraw_;
    delete eventAfterVisit_;
    delete eventAfterUpdate_;
    delete renderer_;
    renderer_ = nullptr;
    safeRelease(eventDispatcher_);
    safeRelease(openGLView_);
    Configuration::destroyInstance();
    // Cleared last, so destructors run above that call getInstance still get this object instead
    // of creating a second director. Afterwards the next getInstance builds a new one.
    s_sharedDirector = nullptr;
}

void Director::setDefaultValues() {
    Configuration* conf = Configuration::getInstance();

    // The setting is a rate while the interval is in seconds: the default of 60 gives 1/60, about
    // 0.0167. The division has no guard, so the configured rate must not be zero.
    const double fps = conf->getValue("wren.fps", Value(60)).asDouble();
    animationInterval_ = 1.0 / fps;
    oldAnimationInterval_ = animationInterval_;

    displayStats_ = conf->getValue("wren.display_fps", Value(false)).asBool();

    // An unknown name matches no branch and leaves projection_ as it was, which is 3D for a new
    // director. The pixel format below works the same way and leaves Texture2D's current default
    // in place.
    const std::string projection = conf->getValue("wren.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        projection_ = PROJECTION_3D;
    } else if (projection == "2d") {
        projection_ = PROJECTION_2D;
    } else if (projection == "custom") {
        projection_ = PROJECTION_CUSTOM;
    }
    const std::string pixelFormat =
        conf->getValue("wren.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pixelFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    } else if (pixelFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    } else if (pixelFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    }

    Texture2D::PVRImagesHavePremultipliedAlpha(
        conf->getValue("wren.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

// ---- the frame -------------------------------------------------------------

void Director::calculateDeltaTime() {
    // When the clock cannot be read, lastUpdate_ and nextDeltaTimeZero_ stay as they are, so the
    // next good reading is still measured from the last good one or still forced to zero.
    TimeValue now;
    if (!getClock()->now(now)) {
        deltaTime_ = 0.0f;
        return;
    }
    if (nextDeltaTimeZero_) {
        deltaTime_ = 0.0f;
        nextDeltaTimeZero_ = false;
    } else {
        // The two parts are subtracted separately, and the microsecond part may be negative: from
        // 10 s 900000 us to 11 s 100000 us gives 1 + (-0.8) = 0.2 s. A clock that moved backwards
        // is clamped to zero.
        deltaTime_ = static_cast<float>(now.seconds - lastUpdate_.seconds) +
                     static_cast<float>(now.microseconds - lastUpdate_.microseconds) / 1000000.0f;
        if (deltaTime_ < 0.0f) deltaTime_ = 0.0f;
    }
    lastUpdate_ = now;
}

void Director::drawScene() {
    calculateDeltaTime();
    // The smallest step of the clock, 1 us or 0.000001 s, is still above FLT_EPSILON (about
    // 0.00000012), so a real advance is not skipped. A skipped frame polls no input and swaps no
    // buffers.
    if (skipsFrame(deltaTime_)) return;

    if (openGLView_) openGLView_->pollInputEvents();

    if (!paused_) {
        scheduler_->update(deltaTime_);
        eventDispatcher_->dispatchEvent(eventAfterUpdate_);
    }

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Comes after the updates and before the visit, so a scene requested by a scheduled callback
    // is entered and drawn in this same frame. It also works while paused.
    if (nextScene_) setNextScene();

    pushMatrix(MatrixStackType::MODELVIEW);

    if (runningScene_) {
        runningScene_->visit(renderer_, Mat4::IDENTITY, 0);
        eventDispatcher_->dispatchEvent(eventAfterVisit_);
    }

    if (displayStats_) showStats();

    if (customRender_) customRender_->render();

    // The visit above was handed the renderer to queue into; the queued commands are carried out
    // here. The after-draw event therefore follows the drawing but still precedes the buffer swap.
    renderer_->render();
    eventDispatcher_->dispatchEvent(eventAfterDraw_);

    popMatrix(MatrixStackType::MODELVIEW);

    ++totalFrames_;

    if (openGLView_) openGLView_->swapBuffers();

    if (displayStats_) {
        TimeValue now;
        if (getClock()->now(now)) {
            // lastUpdate_ was taken at the start of this frame, so the difference is the time
            // spent on the frame itself, buffer swap included, and not the gap between two frames.
            secondsPerFrame_ = static_cast<float>(now.seconds - lastUpdate_.seconds) +
                               static_cast<float>(now.microseconds - lastUpdate_.microseconds) / 1000000.0f;
        }
    }
}

void Director::showStats() {
    ++frames_;
    accumDt_ += deltaTime_;
    if (displayStats_ && fpsLabel_) {
        // The rate is an average over a little more than 0.1 s, which keeps the digits readable.
        // With frames of 0.03 s, three add up to 0.09 and change nothing; the fourth makes 0.12,
        // giving 4 / 0.12 = 33.3, shown as "33".
        if (accumDt_ > 0.1f) {
            frameRate_ = static_cast<float>(frames_) / accumDt_;
            frames_ = 0;
            accumDt_ = 0.0f;
            fpsLabel_->setString(formatString("%d", static_cast<int>(frameRate_)));
        }
        fpsLabel_->visit(renderer_, Mat4::IDENTITY, 0);
    }
}

void Director::createStatsLabel() {
    static const char* const kTextureKey = "/wr_fps_images";
    // Runs again on each change of design resolution, so the old label and the texture under its
    // key go first; the new image is added under the same key.
    if (fpsLabel_) {
        safeRelease(fpsLabel_);
        if (textureCache_) textureCache_->removeTextureForKey(kTextureKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    if (!textureCache_) return;

    const Texture2D::PixelFormat savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    // The default format is global to Texture2D. It is switched just for the digits image, and
    // both ways out from here on put the saved value back, or later textures would be created as
    // RGBA4444 too.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    const Data png = FileUtils::getInstance()->getDataFromFile(kStatsDigitsFile);
    auto* image = new Image();
    if (png.isNull() || !image->initWithImageData(png.getBytes(), png.getSize())) {
        image->release();
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }
    Texture2D* texture = textureCache_->addImage(image, kTextureKey);
    image->release();
    if (texture) {
        fpsLabel_ = LabelAtlas::create();
        fpsLabel_->retain();
        fpsLabel_->setIgnoreContentScaleFactor(true);
        // Cells are 12 x 32 and begin at '.', so '0', two character codes later, is the third
        // cell. If this fails, the reference taken above is dropped and the overlay has no label.
        if (fpsLabel_->initWithString("00.0", texture, 12, 32, '.')) {
            fpsLabel_->setScale(1.0f / contentScaleFactor_);
            fpsLabel_->setPosition(getVisibleOrigin());
        } else {
            safeRelease(fpsLabel_);
        }
    }
    Texture2D::setDefaultAlphaPixelFormat(savedFormat);
}

void Director::setNextScene() {
    // The old scene gets both exit calls while still retained, and only then is released. The new
    // one is retained before its enter calls run.
    if (runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        runningScene_->release();
    }
    runningScene_ = nextScene_;
    if (runningScene_) runningScene_->retain();
    // Cleared before onEnter, so a runWithScene made from inside the new scene's enter callbacks
    // stays waiting for a later frame instead of being wiped here.
    nextScene_ = nullptr;
    if (runningScene_) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // Pushed first because nextScene_ is a bare pointer that relies on the stack's reference. The
    // switch itself is left to drawScene; startAnimation makes the next time step zero, so loading
    // time is not fed to the updates.
    scenesStack_.pushBack(scene);
    nextScene_ = scene;
    startAnimation();
}

void Director::pause() {
    // A second pause would save the slow interval as the old one, and resume could then no longer
    // restore the real rate.
    if (paused_) return;
    oldAnimationInterval_ = animationInterval_;
    setAnimationInterval(kPausedInterval);
    paused_ = true;
}

void Director::resume() {
    if (!paused_) return;
    setAnimationInterval(oldAnimationInterval_);
    paused_ = false;
    deltaTime_ = 0.0f;
    // startAnimation sets this too, but setAnimationInterval does not reach it while the animation
    // is stopped. Setting it here keeps the paused time out of the next step in both cases.
    nextDeltaTimeZero_ = true;
}

// ---- the GL view -----------------------------------------------------------

void Director::setOpenGLView(GLView* openGLView) {
    if (openGLView == openGLView_) return;

    Configuration::getInstance()->gatherGPUInfo();

    assignRetained(openGLView_, openGLView);
    if (!openGLView_) return;

    applyDesignResolution(openGLView_->getDesignResolutionSize());
    renderer_->initGLView();
    eventDispatcher_->setEnabled(true);
}

void Director::setGLDefaultValues() {
    // Blending for colours already multiplied by their alpha: the result is source + destination x
    // (1 - alpha). White at half alpha is stored as 0.5, and over 0.2 it gives 0.5 + 0.2 x 0.5 =
    // 0.6.
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    setProjection(projection_);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void Director::setDepthTest(bool on) {
    if (on) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        // With the depth buffer cleared to 1, the far end, LEQUAL also lets through fragments of
        // equal depth, so of two things on one plane the later drawn one shows.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void Director::setViewport() {
    if (openGLView_) {
        openGLView_->setViewPortInPoints(0, 0, winSizeInPoints_.width, winSizeInPoints_.height);
    }
}

void Director::setViewportInPoints(float x, float y, float w, float h) {
    if (openGLView_) openGLView_->setViewPortInPoints(x, y, w, h);
}

void Director::setProjection(Projection projection) {
    const Size size = winSizeInPoints_;
    setViewport();

    switch (projection) {
    case PROJECTION_3D: {
        // Places the eye where a 60 degree view spans about the window height at z = 0, so points
        // keep their size there. For a height of 640, zEye is about 553.3, the view covers 553.3 x
        // 2 x tan(30) = 639, and the far plane lies at 873.3.
        const float zEye = size.height / 1.1566f;
        Mat4 perspective;
        Mat4::createPerspective(60.0f, size.width / size.height, 10.0f, zEye + size.height / 2.0f, &perspective);
        Mat4 lookAt;
        Mat4::createLookAt(Vec3(size.width / 2, size.height / 2, zEye), Vec3(size.width / 2, size.height / 2, 0.0f),
                           Vec3(0.0f, 1.0f, 0.0f), &lookAt);
        loadIdentityMatrix(MatrixStackType::PROJECTION);
        multiplyMatrix(MatrixStackType::PROJECTION, perspective);
        // multiplyMatrix multiplies on the right, so the stack ends up with perspective x lookAt,
        // which applies the camera first and the perspective second. Swapping the two calls would
        // break the projection.
        multiplyMatrix(MatrixStackType::PROJECTION, lookAt);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    case PROJECTION_2D: {
        Mat4 orthographic;
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthographic);
        loadIdentityMatrix(MatrixStackType::PROJECTION);
        multiplyMatrix(MatrixStackType::PROJECTION, orthographic);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    case PROJECTION_CUSTOM:
        // The matrices are left to the application. The viewport, the dirty mark and the event are
        // still handled, so a listener for the projection event can load its own matrix.
        break;
    }

    projection_ = projection;
    GL::setProjectionMatrixDirty();
    eventDispatcher_->dispatchEvent(eventProjectionChanged_);
}

// ---- matrix stacks ---------------------------------------------------------

std::vector<Mat4>* Director::stackFor(MatrixStackType type) {
    switch (type) {
    case MatrixStackType::MODELVIEW: return &modelViewMatrixStack_;
    case MatrixStackType::PROJECTION: return &projectionMatrixStack_;
    case MatrixStackType::TEXTURE: return &textureMatrixStack_;
    }
    // Reached just for a value outside the enum. The methods that change a stack test for null and
    // then do nothing, while getMatrix falls back to the model-view matrix.
    return nullptr;
}

void Director::pushMatrix(MatrixStackType type) {
    if (auto* stack = stackFor(type)) stack->push_back(stack->back());
}

void Director::pushMatrix(MatrixStackType type, const Mat4& mat) {
    if (auto* stack = stackFor(type)) stack->push_back(mat);
}

void Director::popMatrix(MatrixStackType type) {
    // The bottom matrix stays: an unmatched pop must not leave a stack empty.
    if (auto* stack = stackFor(type); stack && stack->size() > 1) stack->pop_back();
}

void Director::loadIdentityMatrix(MatrixStackType type) {
    if (auto* stack = stackFor(type)) stack->back() = Mat4::IDENTITY;
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat) {
    if (auto* stack = stackFor(type)) stack->back() = mat;
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& mat) {
    if (auto* stack = stackFor(type)) stack->back() = stack->back() * mat;
}

Mat4 Director::getMatrix(MatrixStackType type) const {
    if (type == MatrixStackType::PROJECTION) return projectionMatrixStack_.back();
    if (type == MatrixStackType::TEXTURE) return textureMatrixStack_.back();
    return modelViewMatrixStack_.back();
}

void Director::initMatrixStack() {
    // Leaves exactly one identity matrix on each stack, discarding any unmatched pushes. The other
    // methods read back() without a check, so this must have run before them.
    modelViewMatrixStack_.clear();
    projectionMatrixStack_.clear();
    textureMatrixStack_.clear();
    modelViewMatrixStack_.push_back(Mat4::IDENTITY);
    projectionMatrixStack_.push_back(Mat4::IDENTITY);
    textureMatrixStack_.push_back(Mat4::IDENTITY);
}

void Director::resetMatrixStack() { initMatrixStack(); }

void Director::getGLToClipTransform(Mat4* transform) const {
    Mat4::multiply(projectionMatrixStack_.back(), modelViewMatrixStack_.back(), transform);
}

Vec2 Director::convertToGL(const Vec2& point) const {
    if (!openGLView_) return point;
    Mat4 transform;
    getGLToClipTransform(&transform);
    const Mat4 inverse = transform.getInversed();
    // The clip depth of the origin, m[14] and m[15] being the z and w of the translation column.
    // With the camera looking straight along z, the unprojected point lands on the plane z = 0.
    const float zClip = transform.m[14] / transform.m[15];
    const Size glSize = openGLView_->getDesignResolutionSize();
    // Maps view points to the range -1 to 1 and flips y. In a 960 x 640 view, (480, 160) becomes
    // (0, 0.5), which under the 2D projection turns into (480, 480).
    Vec4 clip(2.0f * point.x / glSize.width - 1.0f, 1.0f - 2.0f * point.y / glSize.height, zClip, 1.0f);
    Vec4 glCoord;
    inverse.transformVector(clip, &glCoord);
    return Vec2(glCoord.x / glCoord.w, glCoord.y / glCoord.w);
}

Vec2 Director::getVisibleOrigin() const {
    return openGLView_ ? openGLView_->getVisibleOrigin() : Vec2(0, 0);
}

// ---- shutdown --------------------------------------------------------------

void Director::purgeDirector() {
    // Updates and events are shut off first, so the teardown below does not set off scheduled
    // callbacks or listeners. The shared caches go only after the scenes have been let go.
    scheduler_->unscheduleAll();
    eventDispatcher_->setEnabled(false);

    if (runningScene_) {
        runningScene_->onExit();
        runningScene_->cleanup();
        runningScene_->release();
    }
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    scenesStack_.clear();

    stopAnimation();
    safeRelease(fpsLabel_);

    purgeBMFontCache();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    GL::invalidateStateCache();
    destroyTextureCache();

    if (openGLView_) {
        openGLView_->end();
        safeRelease(openGLView_);
    }

    // Gives up the director's own reference, which may destroy it. Nothing may touch a member
    // after this call.
    release();
}

void Director::destroyTextureCache() {
    if (!textureCache_) return;
    // Waits for the cache to finish its outstanding work before the reference is dropped. The null
    // test makes a second call harmless, as when the destructor follows a purge.
    textureCache_->waitForQuit();
    safeRelease(textureCache_);
}

// ---- DisplayLinkDirector ---------------------------------------------------

void DisplayLinkDirector::mainLoop() {
    if (purgeDirectorInNextLoop_) {
        // Reset before the purge, because the director may no longer exist when purgeDirector
        // returns.
        purgeDirectorInNextLoop_ = false;
        purgeDirector();
    } else if (!invalid_) {
        drawScene();
        // Emptied after the frame, even a skipped one, so autoreleased objects last until the end
        // of their tick. Whatever must live longer has to be retained, as createStatsLabel does
        // with its label.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void DisplayLinkDirector::startAnimation() {
    // On a failed read the last good time stays; the next frame's delta is forced to 0 anyway.
    getClock()->now(lastUpdate_);
    invalid_ = false;
    if (Application* app = Application::getInstance()) app->setAnimationInterval(animationInterval_);
    nextDeltaTimeZero_ = true;
}

void DisplayLinkDirector::stopAnimation() { invalid_ = true; }

void DisplayLinkDirector::setAnimationInterval(double interval) {
    animationInterval_ = interval;
    // Restarting hands the new interval to the application. While stopped, the value is merely
    // stored and startAnimation passes it on later, so changing the interval does not start a
    // stopped loop.
    if (!invalid_) {
        stopAnimation();
        startAnimation();
    }
}

void Director::applyDesignResolution(const Size& designSize) {
    // Set first, because setGLDefaultValues goes on to setProjection, which computes the viewport
    // and the matrices from this size.
    winSizeInPoints_ = designSize;
    createStatsLabel();
    setGLDefaultValues();
}

}  // namespace wren
