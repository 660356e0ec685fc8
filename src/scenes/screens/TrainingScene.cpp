/*
 * Waits for the boot and a quiet home screen, then selects a practice field and presses its train
 * button through the operation bar. step_ holds the progress between updates: a wait that is not
 * over leaves it unchanged, and kTrainingDone makes later updates do nothing.
 */
#include "src/scenes/screens/TrainingScene.h"

#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/ContrllUnitSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/state/home/HomeState.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "wren/platform/Clock.h"

namespace {

enum TrainingSceneStep { kTrainingWaitScripts, kTrainingWaitHome, kTrainingDone };

}  // namespace

wren::Scene* TrainingScene::create(const SceneSetup& setup) {
    auto* stager = new TrainingScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    return startGameScene(stager, setup, stager->clock_);
}

TrainingScene::~TrainingScene() {
    if (clock_) wren::setClock(nullptr);
}

void TrainingScene::update(float) {
    switch (step_) {
    case kTrainingWaitScripts:
        if (!bootSampleGame(kLanguage)) return;
        step_ = kTrainingWaitHome;
        return;
    case kTrainingWaitHome: {
        if (!homeOfReturningPlayer()) return;
        quietFrames_ = closeFirstNotices(AppGame::instance(), askedToClose_) ? quietFrames_ + 1 : 0;
        if (quietFrames_ < kQuietFrames) return;
        const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
        // A missing building center gives a null list, which is handled below like an empty one:
        // the step is kept and the next update looks again.
        const BuildingCenter::TypeList* fields = buildings ? buildings->buildingsOfType(DataKeys::PracticeField) : nullptr;
        if (!fields || fields->empty()) return;
        BuildingOperateSet& bar = GameController::instance().operationBar();
        bar.setVisible(true);
        // The bar is given the first field in the list before the button is looked up, since the
        // train button belongs to that building's set.
        bar.showButtons(fields->front(), nullptr);
        // The handler is called directly with the button as its sender, with no touch involved;
        // without such a button the step still ends.
        if (wren::ui::Widget* train = bar.button(OP_TRAIN_TROOPS)) bar.unitSet().onButtonClicked(train);
        step_ = kTrainingDone;
        return;
    }
    default: return;
    }
}
