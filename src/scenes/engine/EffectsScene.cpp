/*
 * Fires one effect over and over on the engine layer. initWithLayer brings the layer up, loads the
 * effect file, sets up the ticks and fires the first shot; listener_ calls fire again for later
 * ones. Timers drive the ticks in a normal run, update does in fixed-step mode. shutdownLayer
 * takes it all down, after a failed load, in onExit or in the destructor.
 */
#include "src/scenes/engine/EffectsScene.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/Effect.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "src/scenes/KestrelScene.h"

EffectsScene* EffectsScene::create(bool fixedStep) {
    auto* scene = new EffectsScene();
    if (!scene->initWithLayer(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool EffectsScene::initWithLayer(bool fixedStep) {
    if (!Scene::init()) return false;
    fixedStep_ = fixedStep;
    kestrel::SceneManager* manager = KestrelScene::startLayer();
    if (!manager) return false;
    layerUp_ = true;
    kestrel::EffectMan* effects = kestrel::EffectMan::instance();
    if (!effects->load(kEffectFile)) {
        shutdownLayer();
        return false;
    }
    listener_ = new RepeatingShot([this] { fire(); });
    kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    if (fixedStep_) {
        // The scene's own update steps both ticks instead of their timers (the effects
        // first on a tie, so the scene draws where they went).
        if (time) time->removeTimer(manager);
        // 50 ms is three frames of a 60th of a second and 40 ms is 2.4, so the two ticks fall
        // together every 200 ms.
        ticks_.add(kFightTickMs, [] { kestrel::EffectMan::instance()->onTimer(kFightTickMs); });
        ticks_.add(kestrel::SceneManager::kTickMs, [manager] { manager->onTimer(kestrel::SceneManager::kTickMs); });
        scheduleUpdate();
    } else if (time) {
        time->addTimer(effects, kFightTickMs, true);
    }
    fire();
    return true;
}

void EffectsScene::fire() {
    kestrel::Effect* shot = kestrel::EffectMan::instance()->newEffect(std::string(kShot));
    if (!shot) return;
    shot->setPosition({kGunX, kGunY});
    // The target is an offset from the gun, here {10, 0}, not a point in the scene.
    shot->setTarget({kTargetX - kGunX, kTargetY - kGunY});
    shot->setListener(listener_.get());
    shot->startSiblings();
}

void EffectsScene::update(float) {
    // The ticks hold a plain pointer to the scene manager, so they must not run once the layer is
    // down.
    if (layerUp_) ticks_.advanceFrame();
}

void EffectsScene::onExit() {
    Scene::onExit();
    // The layer and the effects go while the director and the GL context are there.
    shutdownLayer();
}

void EffectsScene::shutdownLayer() {
    if (!layerUp_) return;
    // Cleared first, so that later calls return at once and the layer is destroyed just once.
    layerUp_ = false;
    kestrel::EffectMan* effects = kestrel::EffectMan::instance();
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(effects);
    effects->freeAll();
    effects->clear();
    if (listener_) listener_->forget();
    listener_ = nullptr;
    kestrel::Kestrel::destroy();
}

EffectsScene::~EffectsScene() { shutdownLayer(); }
