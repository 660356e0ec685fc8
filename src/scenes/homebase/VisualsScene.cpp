/*
 * Stages effects on the home base: a tower's range, damage on the hall, a destroyed mine, a fallen
 * soldier and a tower firing at another soldier. initVisuals() loads the effects, decides what
 * drives their ticks, and then stages everything. The shot goes through a listener whose callback
 * is fire() itself. shutdownBase() clears the effects and cuts the listener off before the world
 * goes.
 */
#include "src/scenes/homebase/VisualsScene.h"

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "src/scenes/KestrelScene.h"
#include "src/world/GameWorld.h"
#include "src/world/animations/BuildingAnimator.h"
#include "src/world/objects/GameObject.h"

namespace {

uint32_t recordId(const char* name) { return kestrel::HashString(name).id(); }

// The first building of the record standing on the cell, or null.
GameObject* buildingOn(const char* record, const Coord& cell) {
    // buildingAt() takes just an index into what beginBuilding() selected, so no other building
    // query should start inside the loop.
    GameWorld& world = GameWorld::instance();
    const int32_t count = world.beginBuilding(recordId(record), false);
    for (int32_t i = 0; i < count; ++i) {
        GameObject* building = world.buildingAt(i);
        // Only x and y are compared; the cell's third field plays no part.
        if (building && building->position().x == cell.x && building->position().y == cell.y) return building;
    }
    return nullptr;
}

// The first building of the record other than `skip`.
GameObject* anotherOf(const char* record, const GameObject* skip) {
    GameWorld& world = GameWorld::instance();
    const int32_t count = world.beginBuilding(recordId(record), false);
    for (int32_t i = 0; i < count; ++i) {
        GameObject* building = world.buildingAt(i);
        // A null `skip` excludes nothing, so the first building of the record is returned.
        if (building && building != skip) return building;
    }
    return nullptr;
}

// Makes an infantry soldier of the world's current race and puts it on the cell; null when the
// world makes none.
GameObject* soldierOn(const Coord& cell) {
    GameWorld& world = GameWorld::instance();
    GameObject* soldier = world.createTroop(world.race(), recordId("Infantry"), 0);
    if (soldier) soldier->setCoord(cell, true);
    return soldier;
}

}  // namespace

VisualsScene* VisualsScene::create(bool fixedStep) {
    auto* scene = new VisualsScene();
    if (!scene->initVisuals(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool VisualsScene::initVisuals(bool fixedStep) {
    if (!initBase(fixedStep)) return false;
    fixedStep_ = fixedStep;
    kestrel::EffectMan* effects = kestrel::EffectMan::instance();
    if (!effects->load(kEffectFile)) {
        shutdownBase();
        return false;
    }
    kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    if (fixedStep_) {
        // The scene's own update steps every tick instead of their timers (the effects
        // first on a tie, so the scene draws where they went).
        if (time) time->removeTimer(BuildingAnimator::instance());
        kestrel::SceneManager* manager = KestrelScene::layerScene();
        ticks_.add(kFightTickMs, [] { kestrel::EffectMan::instance()->onTimer(kFightTickMs); });
        ticks_.add(BuildingAnimator::kTickMs, [] { BuildingAnimator::instance()->onTimer(BuildingAnimator::kTickMs); });
        ticks_.add(kestrel::SceneManager::kTickMs, [manager] { manager->onTimer(kestrel::SceneManager::kTickMs); });
    } else if (time) {
        // With real timers the effects need one of their own here; the fixed-step branch ticks
        // them through ticks_ instead.
        time->addTimer(effects, kFightTickMs, true);
    }
    stage();
    // The first frame already shows what was staged.
    if (auto* manager = KestrelScene::layerScene()) manager->onTimer(kestrel::SceneManager::kTickMs);
    return true;
}

void VisualsScene::stage() {
    if (GameObject* tower = buildingOn("Tower", kRangeTower)) BuildingAnimator::instance()->play(tower, "attackRange");
    if (GameObject* hall = buildingOn("TownHall", kTownHall)) hall->showDamage(kHallHitPoints);
    if (GameObject* mine = anotherOf("Mine", nullptr)) {
        mine->showDamage(0.1f);
        mine->setDestroyed();
    }
    if (GameObject* fallen = soldierOn(kFallen)) {
        fallen->showDamage(0.0f);
        fallen->setDestroyed();
    }
    // The world holds both to the scene's end.
    shooter_ = anotherOf("Tower", buildingOn("Tower", kRangeTower));
    target_ = soldierOn(kShotAt);
    // Must exist before the first fire(), which hands it to playAttack(). Its callback holds this
    // scene, so shutdownBase() has to call forget() on it.
    listener_ = new RepeatingShot([this] { fire(); });
    fire();
}

void VisualsScene::fire() {
    if (shooter_ && target_) shooter_->playAttack(listener_.get(), target_);
}

void VisualsScene::update(float) {
    // The base's update is left out on purpose: in fixed-step runs ticks_ holds the layer's tick.
    // With real timers ticks_ has no entries.
    if (isUp()) ticks_.advanceFrame();
}

void VisualsScene::shutdownBase() {
    if (!isUp()) return;
    kestrel::EffectMan* effects = kestrel::EffectMan::instance();
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(effects);
    effects->freeAll();
    effects->clear();
    // The attack may hold the listener longer than the scene does, so it is told to forget before
    // the scene's own reference goes.
    if (listener_) listener_->forget();
    listener_ = nullptr;
    // Both objects belong to the world, which the base shuts down below, so the pointers are
    // cleared and not deleted.
    shooter_ = nullptr;
    target_ = nullptr;
    BaseScene::shutdownBase();
}

// Called here because the base's destructor would run only its own version, leaving the effects
// and the listener behind.
VisualsScene::~VisualsScene() { shutdownBase(); }
