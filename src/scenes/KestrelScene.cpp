/*
 * Draws a sample node file through the engine layer inside an otherwise empty scene, and lends the
 * layer's start, fixed stepping and pixel maths to other scenes as static helpers. Creation starts
 * the layer, hangs the loaded node under its root and then dresses the node's children by name. In
 * fixed-step mode the scene's update ticks the layer; otherwise the layer's own timer is left in
 * charge. layerUp_ marks that this scene holds the layer, and the ways out all meet in
 * shutdownLayer.
 */
#include "src/scenes/KestrelScene.h"

#include <cmath>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/AnimationLib.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ProgressNode.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "Kestrel/src/scene/WrenCamera.h"
#include "wren/platform/linux/SystemFontLinux.h"

namespace {

constexpr const char* kCrateTexture = "datafiles/scene/textures/crate.png";
constexpr const char* kBarBack = "datafiles/scene/textures/bar_back.png";
constexpr const char* kBarFill = "datafiles/scene/textures/bar_fill.png";
// The full vertical angle in degrees. The pixel maths need half of it in radians, hence pi / 360:
// 60 gives 30 degrees, whose tangent is about 0.577. The camera gets the same constant, which
// keeps pixelOf in step with the picture.
constexpr float kFieldOfView = 60.0f;

}  // namespace

KestrelScene* KestrelScene::create(bool fixedStep) {
    auto* scene = new KestrelScene();
    if (!scene->initWithLayer(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

wren::Vec2 KestrelScene::pixelOf(float x, float y, float frameWidth, float frameHeight, float eyeDistance) {
    // The camera looks straight down at the origin: a unit spans the frame's half
    // height over the visible half height at the eye's distance.
    const float unit = (frameHeight / 2.0f) / (eyeDistance * std::tan(kFieldOfView * 3.14159265f / 360.0f));
    // In a 960 by 640 frame with the eye at 10, a unit is 320 / 5.77, about 55.4 pixels, so the
    // point (2, 1) lands near (590.9, 375.4).
    return wren::Vec2(frameWidth / 2.0f + x * unit, frameHeight / 2.0f + y * unit);
}

float KestrelScene::eyeDistanceFor(float pixelsPerUnit, float frameHeight) {
    // pixelOf's unit solved for the distance: 100 pixels a unit in a 640 high frame gives about
    // 5.54. `pixelsPerUnit` must be above zero.
    return (frameHeight / 2.0f) / (pixelsPerUnit * std::tan(kFieldOfView * 3.14159265f / 360.0f));
}

kestrel::SceneManager* KestrelScene::layerScene() {
    return static_cast<kestrel::SceneManager*>(kestrel::Kestrel::sceneMgr());
}

kestrel::SceneManager* KestrelScene::startLayer() {
    kestrel::SceneManager* manager = kestrel::Kestrel::create(kConfig) ? layerScene() : nullptr;
    // A failed create leaves `manager` null, so both failures pass through the same destroy.
    if (!manager || !manager->init(kSceneConfig)) {
        kestrel::Kestrel::destroy();
        return nullptr;
    }
    if (auto* camera = static_cast<kestrel::WrenCamera*>(manager->getCamera())) {
        camera->setFov(kFieldOfView);
        camera->setEye(0, 0, kEyeDistance);
        camera->setTarget(0, 0, 0);
    }
    return manager;
}

bool KestrelScene::initWithLayer(bool fixedStep) {
    if (!Scene::init()) return false;
    fixedStep_ = fixedStep;
    kestrel::SceneManager* manager = startLayer();
    if (!manager) return false;
    // Set before the node file is loaded, because shutdownLayer does nothing while the flag is
    // false.
    layerUp_ = true;
    kestrel::ref_ptr<kestrel::Node2D> sample = manager->createNode2D(std::string(kNodeFile));
    if (!sample) {
        shutdownLayer();
        return false;
    }
    manager->rootNode()->addChild(sample.get());
    // A plain pointer: the local reference ends with this function, and the root's hold keeps the
    // node alive.
    sample_ = sample.get();
    dressSample();

    if (fixedStep_) {
        // The scene's own update steps the layer's scene instead of its timer.
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(manager);
        scheduleUpdate();
    }
    return true;
}

void KestrelScene::dressSample() {
    kestrel::TextureMan* textures = kestrel::TextureMan::instance();
    // The cast gives null for a missing child as well as for one of another type, so a changed
    // node file only loses that piece's dressing.
    if (auto* ship = dynamic_cast<kestrel::SpriteNode*>(sample_->findChildByName("ship"))) {
        // Decoded now rather than on the worker, so the first frames already show them.
        if (kestrel::AnimationFrameSet* frames = ship->frameSet()) {
            for (int32_t i = 0; i < frames->frameCount(); ++i) textures->getTexture(frames->frame(i).texture);
        }
    }
    if (auto* crate = dynamic_cast<kestrel::ImageNode*>(sample_->findChildByName("crate"))) {
        const kestrel::Vector2F corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        crate->resizeVertex(6);
        for (int i = 0; i < 6; ++i) {
            const kestrel::Vector2F& c = corners[i];
            // Corners run from -1 to 1 and texture coordinates from 0 to 1 with v downwards: (-1,
            // -1) becomes position (-1.5, -1.5) with coordinates (0, 1), and (1, 1) becomes (1.5,
            // 1.5) with (1, 0).
            crate->setVertex(c * kCrateHalf, kestrel::Vector2F((c.x + 1) / 2, (1 - c.y) / 2), i);
        }
        crate->setTexture(kestrel::HashString(kCrateTexture));
    }
    if (auto* bar = dynamic_cast<kestrel::ProgressNode*>(sample_->findChildByName("bar"))) {
        bar->setSize({kBarWidth, kBarHeight});
        bar->setBackTexture(kestrel::HashString(kBarBack));
        bar->setBarTexture(kestrel::HashString(kBarFill));
        // The quads' vertex order: left-bottom, right-bottom, right-top, left-bottom,
        // right-top, left-top.
        const kestrel::Vector2F uvs[6] = {{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 6; ++i) {
            bar->setBackTexCoord(i, uvs[i]);
            bar->setBarTexCoord(i, uvs[i]);
        }
        bar->setPercent(kBarPercent);
    }
    if (auto* title = dynamic_cast<kestrel::StaticTextNode*>(sample_->findChildByName("title"))) {
        title->setFontName(wren::platform::findFontFile(kTitleFont), true);
        title->setFontSize(kTitleSize);
        title->setText(kTitle);
        title->setEnableShadow(true);
    }
}

void KestrelScene::update(float) {
    if (layerUp_) stepLayer(pendingMs_);
}

void KestrelScene::stepLayer(float& pendingMs) {
    kestrel::SceneManager* manager = layerScene();
    if (!manager) return;
    pendingMs += kStepMs;
    // The remainder is carried over, not dropped: 16.7 ms steps reach 50 on the third call, which
    // ticks once and keeps 10. The next ticks fall on the fifth and eighth calls.
    while (pendingMs >= static_cast<float>(kestrel::SceneManager::kTickMs)) {
        pendingMs -= static_cast<float>(kestrel::SceneManager::kTickMs);
        manager->onTimer(kestrel::SceneManager::kTickMs);
    }
}

void KestrelScene::onExit() {
    Scene::onExit();
    // The layer lives as long as the scene is on stage: leaving it takes the layer
    // down while the director and the GL context are still there.
    shutdownLayer();
}

void KestrelScene::shutdownLayer() {
    // Makes repeated calls harmless. The destructor runs after onExit has already been here, and
    // must not destroy a layer that another scene has started since.
    if (!layerUp_) return;
    layerUp_ = false;
    sample_ = nullptr;
    kestrel::Kestrel::destroy();
}

// Covers a scene that never reached the stage and so had no onExit, such as one deleted by create.
KestrelScene::~KestrelScene() { shutdownLayer(); }
