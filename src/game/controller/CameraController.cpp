#include "src/game/controller/CameraController.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/ISceneCamera.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/game/controller/GameController.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"
#include "wren/actions/ActionInterval.h"
#include "wren/base/Director.h"
#include "wren/base/Touch.h"
#include "wren/platform/GLView.h"

namespace {

constexpr const char* kCameraTag = "camera";
// The spring-back climbs this much a millisecond.
constexpr float kRegainPerMs = 0.005f;
// A glide stops below this squared length.
constexpr float kGlideStop = 0.001f;
constexpr float kGlideDecay = 0.9f;
constexpr float kStill = 1e-7f;
// How much a finger's move zooms, per point.
constexpr float kPinchPerPoint = 0.01f;
constexpr uint64_t kMaxDragGapMs = 2000;
// The constant of the shake's wave.
constexpr float kShakePi = 3.1415925f;
constexpr float kIntroDelaySeconds = 1.0f;
constexpr float kIntroSeconds = 0.8f;
constexpr float kMoveSeconds = 1.0f;

uint64_t gameTime() {
    kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    return time ? time->getTime() : 0;
}

wren::GLView* glView() { return wren::Director::getInstance()->getOpenGLView(); }

// A positive number of the attribute replaces `value`; anything else keeps it, logged
// when the attribute is there (the file may come with a download).
void readPositive(const pugi::xml_node& element, const char* name, float& value) {
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) return;
    const float read = attribute.as_float(-1.0f);
    if (std::isfinite(read) && read > 0.0f) {
        value = read;
    } else {
        kestrel::Logger::instance()->warn(kCameraTag, "camera.xml: %s \"%s\" is not a positive number, %g kept", name,
                                          attribute.as_string(), static_cast<double>(value));
    }
}

void tellGuideArrow() {
    FirstGuide* guide = FirstGuide::instance();
    if (guide->isRunning()) guide->updateArrowAtBuilding(0);
}

}  // namespace

// ---- the shake --------------------------------------------------------------------------

void CameraShaker::load(const pugi::xml_node& element) {
    if (!element) return;
    readPositive(element, "duration", duration);
    readPositive(element, "amplitude", amplitude);
    readPositive(element, "frequency", frequency);
}

void CameraShaker::start(kestrel::ISceneCamera* camera) {
    // A shake that starts over another keeps its camera where the first left it.
    if (camera_ && offset_ != 0.0f) {
        camera_->setEye(camera_->getEyeX() + offset_, camera_->getEyeY() - offset_, camera_->getEyeZ());
        camera_->setTarget(camera_->getTargetX() + offset_, camera_->getTargetY() - offset_, camera_->getTargetZ());
    }
    camera_ = camera;
    elapsed = 0.0f;
    offset_ = 0.0f;
}

bool CameraShaker::update(uint64_t milliseconds) {
    elapsed += static_cast<float>(milliseconds) / 1000.0f;
    const bool going = elapsed < duration;
    if (!camera_) return going;
    // Each tick moves by the change of the offset, so that the shake leaves no drift
    // and keeps what pans and moves did meanwhile; the last offset goes at the end.
    const float c = going ? amplitude * std::sin(frequency * 2.0f * kShakePi * elapsed) * (1.0f - elapsed / duration)
                          : 0.0f;
    const float step = c - offset_;
    const float ex = camera_->getEyeX(), ey = camera_->getEyeY(), ez = camera_->getEyeZ();
    const float tx = camera_->getTargetX(), ty = camera_->getTargetY(), tz = camera_->getTargetZ();
    camera_->setEye(ex - step, ey + step, ez);
    camera_->setTarget(tx - step, ty + step, tz);
    CameraController* controller = GameController::instance().cameraController();
    if (going && controller && controller->getCamera() == camera_ && !controller->viewInBounds()) {
        camera_->setEye(ex, ey, ez);
        camera_->setTarget(tx, ty, tz);
    } else {
        offset_ = c;
    }
    if (!going) camera_ = nullptr;
    return going;
}

// ---- camera actions ---------------------------------------------------------------------

XCameraAction* XCameraAction::create(CameraController* controller, float x, float y, float z, float duration) {
    auto* action = new XCameraAction();
    action->initWithDuration(controller, x, y, z, kMoveAndZoom, duration);
    action->autorelease();
    return action;
}

XCameraAction* XCameraAction::create(CameraController* controller, float x, float y, float duration) {
    auto* action = new XCameraAction();
    action->initWithDuration(controller, x, y, 0.0f, kMove, duration);
    action->autorelease();
    return action;
}

XCameraAction* XCameraAction::create(CameraController* controller, float z, float duration) {
    auto* action = new XCameraAction();
    action->initWithDuration(controller, 0.0f, 0.0f, z, kZoom, duration);
    action->autorelease();
    return action;
}

bool XCameraAction::initWithDuration(CameraController* controller, float x, float y, float z, Mode mode,
                                     float duration) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    controller_ = controller;
    mode_ = mode;
    kestrel::ISceneCamera* camera = controller ? controller->getCamera() : nullptr;
    if (!camera) return true;
    start_[0] = camera->getEyeX();
    start_[1] = camera->getEyeY();
    start_[2] = camera->getEyeZ();
    delta_[0] = mode == kZoom ? 0.0f : x - start_[0];
    delta_[1] = mode == kZoom ? 0.0f : y - start_[1];
    delta_[2] = mode == kMove ? 0.0f : z - start_[2];
    return true;
}

void XCameraAction::update(float t) {
    // The controller may have gone (the game's shutdown) while the action waited.
    CameraController* controller = GameController::instance().cameraController();
    if (controller != controller_ || !controller) return;
    kestrel::ISceneCamera* camera = controller->getCamera();
    if (!camera) return;
    const float ox = camera->getEyeX(), oy = camera->getEyeY(), oz = camera->getEyeZ();
    const float x = start_[0] + delta_[0] * t, y = start_[1] + delta_[1] * t, z = start_[2] + delta_[2] * t;
    switch (mode_) {
    case kMoveAndZoom: controller->placeCamera(x, y, z); break;
    case kMove: controller->placeCamera(x, y, oz); break;
    case kZoom: controller->placeCamera(ox, oy, z); break;
    }
    if (!controller->viewInBounds()) {
        controller->placeCamera(ox, oy, oz);
        camera->getViewProjection();
    }
    FirstGuide* guide = FirstGuide::instance();
    if (guide->isRunning()) {
        guide->updateArrowPositions();
        guide->updateArrowAtBuilding(0);
        guide->updateArrowAtStep();
        guide->updateArrowAtTown();
        GameController::instance().updateTryBuildingPosition();
    }
}

// ---- the controller --------------------------------------------------------------------

CameraController::CameraController() : shaker_(new CameraShaker()) {
    kestrel::EffectMan::instance()->setCameraShaker(this);
}

CameraController::~CameraController() {
    if (kestrel::EffectMan::instance()->getCameraShaker() == this) kestrel::EffectMan::instance()->setCameraShaker(nullptr);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    camera_ = nullptr;
}

bool CameraController::load(const char* path) {
    kestrel::XmlFile file;
    if (!path || !file.load(path)) return false;
    const pugi::xml_document& doc = file.document();
    if (const pugi::xml_node camera = doc.child("camera")) {
        const float oldMax = max, oldMin = min;
        readPositive(camera, "max", max);
        readPositive(camera, "min", min);
        readPositive(camera, "regain", regain);
        readPositive(camera, "bigmin", bigMin);
        readPositive(camera, "bigregain", bigRegain);
        if (max <= min) {
            kestrel::Logger::instance()->warn(kCameraTag, "camera.xml: max %g is not above min %g, %g and %g kept",
                                              static_cast<double>(max), static_cast<double>(min),
                                              static_cast<double>(oldMax), static_cast<double>(oldMin));
            max = oldMax;
            min = oldMin;
        }
        if (const pugi::xml_node scale = camera.child("scale")) {
            readPositive(scale, "freshman_start", freshmanStart);
            readPositive(scale, "start", start);
        }
    }
    shaker_->load(doc.child("shake"));
    return true;
}

void CameraController::setCamera(kestrel::ISceneCamera* camera) {
    camera_ = camera;
    regaining_ = camera_ && camera_->getEyeZ() <= (inBigMap() ? bigMin : min);
    dragging_ = false;
    velocity_ = kestrel::Vector2F(0.0f, 0.0f);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(this, kTickMs, true);
}

bool CameraController::inBigMap() const { return GameController::instance().getGameMode() == kBigMapMode; }

float CameraController::zoomRatio() const {
    const float z = camera_ ? camera_->getEyeZ() : kRatioHeight;
    return 1.0f - (z - kRatioHeight) / (max - min);
}

void CameraController::placeCamera(float x, float y, float z) {
    if (!camera_) return;
    camera_->setEye(x, y, z);
    camera_->setTarget(x, y, 0.0f);
}

void CameraController::holdAt(float x, float y, float z) {
    Tips* tips = Tips::instance();
    tips->stopActionByTag(kIntroTag);
    tips->stopActionByTag(kMoveTag);
    shaking_ = false;
    placeCamera(x, y, z);
}

bool CameraController::viewInBounds() const {
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    const SceneCreator* creator = GameWorld::instance().sceneCreator();
    wren::GLView* view = glView();
    if (!scene || !creator || !view) return true;
    const kestrel::RectF& area = creator->playArea();
    const wren::Size frame = view->getFrameSize();
    const kestrel::Vector2F corners[4] = {{0.0f, 0.0f}, {frame.width, frame.height}, {0.0f, frame.height}, {frame.width, 0.0f}};
    for (const kestrel::Vector2F& corner : corners) {
        kestrel::Vector2F ground;
        scene->toScene(corner, ground);
        const float left = std::min(area.lt.x, area.rb.x), right = std::max(area.lt.x, area.rb.x);
        const float bottom = std::min(area.lt.y, area.rb.y), top = std::max(area.lt.y, area.rb.y);
        if (ground.x < left || ground.x > right || ground.y < bottom || ground.y > top) return false;
    }
    return true;
}

void CameraController::tellListener() {
    if (listener_) listener_->onCameraChanged(zoomRatio());
}

void CameraController::addTouch(int32_t id) {
    if (std::find(touches_.begin(), touches_.end(), id) == touches_.end()) touches_.push_back(id);
}

void CameraController::zoomByTouches(const std::vector<wren::Touch*>& touches) {
    if (!touchEnabled_ || touches.size() < 2 || !camera_) return;
    const wren::Touch* t0 = touches[0];
    const wren::Touch* t1 = touches[1];
    const float prevDist = (t0->getPreviousLocationInView() - t1->getPreviousLocationInView()).length();
    const float curDist = (t0->getLocationInView() - t1->getLocationInView()).length();
    const wren::Vec2 move0 = t0->getLocationInView() - t0->getPreviousLocationInView();
    const wren::Vec2 move1 = t1->getLocationInView() - t1->getPreviousLocationInView();
    const float d = (move1 - move0).length();
    const float z = camera_->getEyeZ();
    const float newZ = prevDist <= curDist ? z - kPinchPerPoint * d : z + kPinchPerPoint * d;
    if (min <= newZ && newZ < max) {
        camera_->setEye(camera_->getEyeX(), camera_->getEyeY(), newZ);
        if (viewInBounds()) {
            tellListener();
            addTouch(t0->getID());
            addTouch(t1->getID());
        } else {
            camera_->setEye(camera_->getEyeX(), camera_->getEyeY(), z);
        }
    }
    tellGuideArrow();
}

void CameraController::panByTouch(wren::Touch* touch) {
    if (!touchEnabled_ || !touch || touch->getID() != 0 || !camera_) return;
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    wren::GLView* view = glView();
    if (!scene || !view) return;
    const wren::Vec2 cur = touch->getLocationInView();
    const wren::Vec2 prev = touch->getPreviousLocationInView();
    kestrel::Vector2F a, b;
    scene->toScene(kestrel::Vector2F(cur.x, cur.y), a);
    scene->toScene(kestrel::Vector2F(prev.x, prev.y), b);
    const kestrel::Vector2F delta((a.x - b.x) * view->getScaleX(), (a.y - b.y) * view->getScaleY());
    const float ex = camera_->getEyeX(), ey = camera_->getEyeY(), ez = camera_->getEyeZ();
    placeCamera(ex - delta.x, ey - delta.y, ez);
    const uint64_t now = gameTime();
    if (viewInBounds()) {
        tellListener();
        addTouch(touch->getID());
        if (lastDragTime_ != 0 && lastDragTime_ != now) {
            const uint64_t gap = now > lastDragTime_ ? now - lastDragTime_ : lastDragTime_ - now;
            const auto dt = static_cast<float>(std::min(gap, kMaxDragGapMs));
            velocity_ = kestrel::Vector2F(delta.x / dt * 10.0f, delta.y / dt * 10.0f);
        }
    } else {
        placeCamera(ex, ey, ez);
        velocity_ = kestrel::Vector2F(0.0f, 0.0f);
    }
    dragging_ = true;
    lastDragTime_ = now;
}

void CameraController::endTouches(const std::vector<wren::Touch*>& touches) {
    if (touches_.empty()) return;
    dragging_ = false;
    for (const wren::Touch* touch : touches) std::erase(touches_, touch->getID());
    if (touches_.empty()) checkRegain();
}

void CameraController::checkRegain() {
    regaining_ = camera_ && camera_->getEyeZ() <= (inBigMap() ? bigMin : min) + 0.1f;
}

void CameraController::playIntro(bool normal) {
    resetView();
    Tips* tips = Tips::instance();
    tips->stopActionByTag(kIntroTag);
    auto* intro = wren::Sequence::createWithTwoActions(wren::DelayTime::create(kIntroDelaySeconds),
                                                       XCameraAction::create(this, normal ? start : freshmanStart, kIntroSeconds));
    intro->setTag(kIntroTag);
    tips->runAction(intro);
}

void CameraController::resetView() {
    if (!camera_) return;
    camera_->setTarget(0.0f, 0.0f, 0.0f);
    camera_->setEye(0.0f, 0.0f, max);
}

void CameraController::moveTo(bool withZoom, float x, float y, float z) {
    Tips* tips = Tips::instance();
    tips->stopActionByTag(kMoveTag);
    XCameraAction* move = withZoom ? XCameraAction::create(this, x, y, z, kMoveSeconds)
                                   : XCameraAction::create(this, x, y, kMoveSeconds);
    move->setTag(kMoveTag);
    tips->runAction(move);
}

void CameraController::onShakeStart() {
    shaking_ = true;
    shaker_->start(camera_);
}

bool CameraController::onTimer(uint64_t milliseconds) {
    if (!camera_) {
        // Without a camera only the shake's time runs.
    } else if (regaining_) {
        const float limit = inBigMap() ? bigRegain : regain;
        float z = camera_->getEyeZ() + static_cast<float>(milliseconds) * kRegainPerMs;
        if (z >= limit) {
            z = limit;
            regaining_ = false;
        }
        camera_->setEye(camera_->getEyeX(), camera_->getEyeY(), z);
        tellGuideArrow();
    } else if (!dragging_ && (std::fabs(velocity_.x) > kStill || std::fabs(velocity_.y) > kStill)) {
        if (velocity_.x * velocity_.x + velocity_.y * velocity_.y > kGlideStop) {
            const float ex = camera_->getEyeX(), ey = camera_->getEyeY(), ez = camera_->getEyeZ();
            placeCamera(ex - velocity_.x, ey - velocity_.y, ez);
            if (viewInBounds()) {
                velocity_ = velocity_ * kGlideDecay;
                GameController::instance().updateTryBuildingPosition();
            } else {
                velocity_ = kestrel::Vector2F(0.0f, 0.0f);
                placeCamera(ex, ey, ez);
            }
        } else {
            velocity_ = kestrel::Vector2F(0.0f, 0.0f);
        }
    }
    if (shaking_ && !shaker_->update(milliseconds)) shaking_ = false;
    return true;
}
