/*
 * Opens the town hall's upgrade window over the home base, without a real touch. initWindow()
 * brings up the base, the language and the resource script, and the first update() with the base
 * up shows the hall's buttons and passes the upgrade button to the click handler. Fixed-step runs
 * also replace the engine's clock for the scene's lifetime.
 */
#include "src/scenes/homebase/BuildingWindowScene.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/FrameClock.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/ContrllUnitSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "wren/platform/Clock.h"

BuildingWindowScene* BuildingWindowScene::create(bool fixedStep) {
    auto* scene = new BuildingWindowScene();
    if (!scene->initWindow(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool BuildingWindowScene::initWindow(bool fixedStep) {
    if (fixedStep) {
        // Installed before the base comes up, so that whatever reads the clock during initBase()
        // already gets frame time.
        clock_ = std::make_unique<FrameClock>();
        wren::setClock(clock_.get());
    }
    if (!initBase(fixedStep)) return false;
    fixedStep_ = fixedStep;
    // The window's texts in the player's language.
    kestrel::Kestrel::setLanguage(kLanguage);
    kestrel::ScriptSystem::instance().executeFile(kResourceScript);
    // The touch follows the frames in a window too (the base steps its scene then only
    // in fixed-step runs).
    if (!fixedStep) scheduleUpdate();
    return true;
}

GameObject* BuildingWindowScene::townHall() {
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    const BuildingCenter::TypeList* halls = buildings ? buildings->buildingsOfType(DataKeys::TownHall) : nullptr;
    return halls && !halls->empty() ? halls->front() : nullptr;
}

void BuildingWindowScene::openUpgrade() {
    GameObject* hall = townHall();
    if (!hall) return;
    BuildingOperateSet& bar = GameController::instance().operationBar();
    bar.setVisible(true);
    bar.showButtons(hall, hall->database());
    if (wren::ui::Widget* upgrade = bar.button(OP_UPGRADE_TOWNHALL)) bar.unitSet().onButtonClicked(upgrade);
}

void BuildingWindowScene::update(float dt) {
    if (fixedStep_) BaseScene::update(dt);
    if (!isUp() || opened_) return;
    // Set before the attempt, so a base without a town hall or an upgrade button is tried once and
    // not on every frame.
    opened_ = true;
    openUpgrade();
}

BuildingWindowScene::~BuildingWindowScene() {
    shutdownBase();
    // Members are destroyed after this body, so the engine must let go of the clock here, before
    // clock_ frees it. A failed initWindow() comes this way too, through the delete in create().
    if (clock_) wren::setClock(nullptr);
}
