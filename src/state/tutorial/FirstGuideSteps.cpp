/*
 * Steers the player through building, training, upgrading and battle: a step sets fields that say
 * what the tutorial expects and points the shared arrow at the place to tap. Several building
 * steps ask needsToBuild() first; if nothing is missing they go straight on through nextStep().
 * targetType usually holds the hash of a building's name and awaitingTarget_ marks a build in
 * progress, and notifyCreateBuildingEnd() reads both to decide how the tutorial moves on. Screens
 * such as home_, shop_ and war_ can be null and are tested before use. Delayed work runs as
 * actions on the running scene or on the overlay's root.
 */
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "src/app/AppGame.h"
#include "src/fight/FightModel.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/world/GameWorld.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/nodes/Scene.h"
#include "wren/ui/Layout.h"

// The steps the scripts start, one visitor operation each. Most prepare the screens and
// wait for a report; a few finish at once and ask for the next step themselves.

namespace {

// Building and troop types are handled as hashes of their names, so the exact string passed here
// is what selects the type.
uint32_t stepKey(const char* name) { return kestrel::HashString(name).id(); }

// Tags let a delayed action be found and stopped on its node later, as onReceiveMoveScene() does
// with kCameraDelayTag.
constexpr int kDropArmyTag = 100;
constexpr int kCameraDelayTag = 10001;
// The guideMode value that onReceiveGuideBattleSearch() sets and onReceiveGuideDropAttackArmy()
// requires before it schedules anything.
constexpr int32_t kInBattle = 2;
constexpr int32_t kFreeTroopWaitMs = 5000;

// Actions of the steps that wait run on the running scene, which outlives the screens.
wren::Node* stepActionNode() { return wren::Director::getInstance()->getRunningScene(); }

void idleFightLoop() { FightModel::instance().setState(FightModel::kStateIdle); }

}  // namespace

// The last two parameters swap places on the way to the overlay: delay, advance here, but advance,
// delay there. A bool and a float convert into each other silently, so a mix-up would still
// compile. Null names are passed on as empty strings.
void FirstGuide::onReceiveDialog(const char* image, const char* frameImage, uint32_t textId, bool left, float delay,
                                 bool advance) {
    if (!running || !overlay_) return;
    overlay_->notifyDialogShow(image ? image : "", frameImage ? frameImage : "", textId, left, advance, delay);
}

// With a stone still to build, the step locks the camera, sends the player to shop category 3 and
// waits. Otherwise it brings the existing stone into view if it lies off centre and finishes at
// once.
void FirstGuide::onReceiveGuideDefenseStone() {
    const uint32_t stone = stepKey("DefenseOfTheStone");
    if (needsToBuild(stone)) {
        setCameraDragging(false);
        if (shop_) showArrow(shop_->getCategoryTabPosition(3), 0.0f);
        shopCategory = 3;
        targetType = static_cast<int32_t>(stone);
        return;
    }
    // Nothing is left to build here, so the end of some later building must not be taken for this
    // step's.
    awaitingTarget_ = false;
    if (GameObject* building = buildingOf(stone); building && offCentre(screenPointOf(building))) {
        arrowOnButton_ = true;
        moveCameraTo(building);
    }
    nextStep();
}

void FirstGuide::onReceiveGuideBuildingFinishNow(uint32_t type) {
    setCameraDragging(false);
    GameWorld& world = GameWorld::instance();
    GameController& controller = GameController::instance();
    // A count of 0 or 1 is settled by looking the building up by its type.
    const int32_t count = world.beginBuilding(type, false);
    if (count < 2) {
        GameObject* building = buildingOf(type);
        // A missing or idle building has no work that could be finished early, so the step is
        // passed over.
        if (!building || building->getStatus() == STATUS_IDLE) {
            nextStep();
            return;
        }
        // Both flags are cleared again by notifyCreateBuildingEnd() once the building is done.
        awaitingTarget_ = guideFinishNow_ = true;
        targetType = static_cast<int32_t>(type);
        targetId_ = static_cast<int32_t>(building->ID());
        controller.selectBuildingById(type);
        pointAtFinishNow();
        return;
    }
    bool found = false;
    while (GameObject* building = world.buildingAt(0)) {
        if (building->getStatus() == STATUS_IDLE) continue;
        found = true;
        awaitingTarget_ = guideFinishNow_ = true;
        targetType = static_cast<int32_t>(type);
        targetId_ = static_cast<int32_t>(building->ID());
        controller.selectBuildingById(building->ID());
        pointAtFinishNow();
    }
    if (!found) nextStep();
}

// The step stays open after the panel appears; onReceiveUpdateNicknameFinish() hides the panel and
// moves on.
void FirstGuide::onReceiveGuideUpdateNickname() {
    if (!running) return;
    if (overlay_) overlay_->notifyNicknameShow(true);
    idleFightLoop();
}

void FirstGuide::onReceiveGuideBuidBuiding() {
    if (!running) return;
    GameController::instance().moveEnabled = false;
    if (home_) {
        home_->setKnapsackTouchEnabled(true);
        showArrow(home_->getKnapsackTopPosition(), 0.0f);
    }
    awaitingTarget_ = true;
    // This 1 is a plain marker and not made by stepKey(). It passes the non-zero test in
    // notifyCreateBuildingEnd(), which ignores the type reported to it, so whichever building ends
    // next completes the step.
    targetType = 1;
}

void FirstGuide::onReceiveGuideBuidMoat() {
    const uint32_t moat = stepKey("Moat");
    if (needsToBuild(moat)) {
        if (shop_) showArrow(shop_->getCategoryTabPosition(3), 0.0f);
        shopCategory = 3;
        // The moat's hash matters later: notifyCreateBuildingEnd() compares targetType with it and
        // goes to onReceiveGuideBuidMoatAll() instead of ending the step.
        targetType = targetId_ = static_cast<int32_t>(moat);
        return;
    }
    awaitingTarget_ = false;
    nextStep();
}

// Repeats for as long as moat pieces are missing. Each finished piece comes back here through
// notifyCreateBuildingEnd(), which has just cleared awaitingTarget_, so the flag has to be set
// again or the next piece would go unnoticed.
void FirstGuide::onReceiveGuideBuidMoatAll() {
    if (needsToBuild(stepKey("Moat"))) {
        if (home_) hangArrowOn(home_->getConfirmButton(), 1.0f, false);
        awaitingTarget_ = true;
        return;
    }
    awaitingTarget_ = false;
    // A zero targetType makes notifyCreateBuildingEnd() ignore further reports until a step sets a
    // new target.
    targetType = targetId_ = 0;
    hideArrow();
    if (home_) home_->cancelBuildingPlacement();
    nextStep();
}

void FirstGuide::onReceiveGuideBuidPracticeField() { guideBuilding(stepKey("PracticeField"), 2); }
void FirstGuide::onReceiveGuideBuidArcherTower() { guideBuilding(stepKey("Tower"), 3); }
void FirstGuide::onReceiveGuideBuidCrystalStorage() { guideBuilding(stepKey("CrystalStorage"), 0); }
void FirstGuide::onReceiveGuideBuidWaterStorage() { guideBuilding(stepKey("WaterStorage"), 0); }

void FirstGuide::onReceiveGuideBuidWorkerHut() {
    const uint32_t hut = stepKey("WorkerHut");
    if (needsToBuild(hut)) {
        if (shop_) showArrow(shop_->getCategoryTabPosition(0), 0.0f);
        // The arrow's tab and shopCategory carry the same number, here 0, and have to be changed
        // together.
        shopCategory = 0;
        targetType = targetId_ = static_cast<int32_t>(hut);
        return;
    }
    awaitingTarget_ = false;
    nextStep();
}

void FirstGuide::onReceiveGuideArrowPracticeField(float delay) {
    GameController::instance().touchEnabled = true;
    const uint32_t field = stepKey("PracticeField");
    if (GameObject* building = buildingOf(field)) {
        targetType = targetId_ = static_cast<int32_t>(field);
        guideTrainTroops_ = true;
        showArrowAtBuilding(building);
        // A delay of 0.001 seconds or less counts as none and the camera moves now; with 1.5 the
        // move waits a second and a half. The arrow is already shown in both cases.
        if (delay > 0.001f) {
            if (wren::Node* node = stepActionNode()) {
                auto* later = wren::Sequence::createWithTwoActions(wren::DelayTime::create(delay),
                                                                    wren::CallFunc::create([this, field] {
                                                                        // The lambda keeps the hash and not the pointer,
                                                                        // because the building may be gone when the delay
                                                                        // ends.
                                                                        GameObject* b = buildingOf(field);
                                                                        if (b && offCentre(screenPointOf(b))) moveCameraTo(b);
                                                                    }));
                later->setTag(kCameraDelayTag);
                node->runAction(later);
            }
        } else if (offCentre(screenPointOf(building))) {
            moveCameraTo(building);
        }
    }
    idleFightLoop();
}

void FirstGuide::onReceiveGuideTroopArmys() {
    waitTroopTraining_ = true;
    // The overlay's own arrow is lent to the training screen; without an overlay the screen gets a
    // null arrow. The waiting flag above is set even if that screen is absent.
    if (trainTroops_) trainTroops_->setGuideTroop(stepKey("Infantry"), overlay_ ? overlay_->lendArrow() : nullptr);
}

void FirstGuide::onReceiveGuideBattleSearch() {
    guideMode = kInBattle;
    teamStepPending_ = true;
    airShipPlacedCount_ = 0;
    checkStops_ = 0;
    targetId_ = 0;
    // The battle counters and mode above are reset even without a home screen; only the buttons
    // and the arrow depend on it.
    if (!home_) return;
    home_->setMainButtonsEnabled(true);
    home_->setOtherButtonsTouchEnabled(false);
    showArrow(home_->getGoManorButtonPosition(), 0.5f);
}


void FirstGuide::onReceiveGuideDropAttackArmy() {
    if (running && guideMode == kInBattle && overlay_ && overlay_->root()) {
        // Hung on the overlay's root, unlike the camera delays, which run on the scene. After four
        // seconds the world pauses first, and war_ is tested only then, since the battle screen
        // may have come or gone meanwhile.
        auto* later = wren::Sequence::createWithTwoActions(wren::DelayTime::create(4.0f), wren::CallFunc::create([this] {
                                                               pauseWorld();
                                                               if (!war_) return;
                                                               war_->setTroopTableTouchEnabled(true);
                                                               showArrow(war_->getArmyCellPosition(), 0.0f);
                                                           }));
        later->setTag(kDropArmyTag);
        overlay_->root()->runAction(later);
    }
    // Dragging is switched off at once, without waiting for the four seconds and even when the
    // conditions above fail.
    setCameraDragging(false);
}

void FirstGuide::onReceiveGuideToHome() {
    GameController& controller = GameController::instance();
    // The battle is taken down before the home state is requested: routes first, then the scene,
    // then the game mode. The scripts rebuild the home side only after that request.
    controller.routeController().cleanUp();
    controller.leaveScene();
    controller.setGameMode(0);
    idleFightLoop();
    if (AppGame* app = AppGame::instance()) app->translateState("HomeState", false);
    callScriptFunction("LuaEntry.buildHomeload");
    callScriptFunction("TroopMgr.restoreSoliders");
    if (overlay_) {
        overlay_->notifyArrowHide();
        overlay_->notifyHanderHide();
    }
    loveAttackType_ = -1;
}

void FirstGuide::onReceiveEnableKnapsack(bool on) {
    if (home_) home_->setKnapsackTouchEnabled(on);
}

void FirstGuide::onReceiveMoveScene(float x, float y, float zoom) {
    // A camera move delayed by the practice-field step would otherwise pull the view away after
    // this one. It is found only while the scene it was started on is still running.
    if (wren::Node* node = stepActionNode()) node->stopActionByTag(kCameraDelayTag);
    if (CameraController* camera = GameController::instance().cameraController()) camera->moveTo(true, x, y, zoom);
}

void FirstGuide::onReceiveRunPrelude() {
    if (overlay_) overlay_->startPreface();
}

void FirstGuide::onReceiveUpdateNicknameFinish(const char* name) {
    if (overlay_) overlay_->notifyNicknameShow(false);
    if (home_) home_->setPlayerName(name ? name : "");
    if (overlay_) overlay_->notifyNicknameDone();
    nextStep();
}

void FirstGuide::onReceiveGuideArrowTownHall() {
    const uint32_t hall = stepKey("TownHall");
    GameObject* building = buildingOf(hall);
    // Without a town hall the step leaves target, flags and buttons untouched.
    if (!building) return;
    targetType = targetId_ = static_cast<int32_t>(hall);
    guideTownHallUpgrade_ = true;
    showArrowAtBuilding(building);
    if (offCentre(screenPointOf(building))) moveCameraTo(building);
    switchOffHomeButtons();
    GameController::instance().touchEnabled = true;
}

// Turns scene touches off, hands the scripts the troop's hash and starts a step timer from zero.
// The length is in milliseconds, so 5000 gives five seconds, and freeTroopPending_ records that a
// free troop is being waited for.
void FirstGuide::donateFreeTroop() {
    GameController::instance().touchEnabled = false;
    const uint32_t archers = stepKey("Archers");
    callScriptWith("FirstGuide.donateFreeTroop", 1, [archers](kestrel::ScriptSystem& s) { s.pushUInt(archers); });
    stepTimerLength_ = kFreeTroopWaitMs;
    stepTimerElapsed_ = 0;
    freeTroopPending_ = true;
}

void FirstGuide::onReceiveGuideClickTask() {
    if (home_) {
        home_->setDailyTaskButtonEnabled(true);
        showArrow(home_->getDailyTaskButtonPosition(), 0.0f);
    }
    clickTaskPending_ = true;
}

void FirstGuide::onReceiveGuideFinishTask() {
    if (dailyTask_) dailyTask_->pointAtReward();
}

void FirstGuide::onReceiveGuideArrowTeam() {
    GameController::instance().touchEnabled = false;
    if (war_) showArrow(war_->getWarTeamButtonPosition(), 0.0f);
}

// Besides answering, this clears targetId_. The answer is false while there is no daily task
// screen.
bool FirstGuide::onReceiveGuideNeedFinishTask(int32_t task) {
    targetId_ = 0;
    return dailyTask_ && dailyTask_->isFirstGuideTask(task);
}

void FirstGuide::notifyReturnToHome() {
    if (running && bigMap_) bigMap_->pointAtBackTownButton();
}

void FirstGuide::notifyBeginSingle() {
    if (running && bigMap_) showArrow(bigMap_->getSingleBattleButtonPosition(), 0.0f);
}

void FirstGuide::onReceiveGuideArrowDefenseOfStone() {
    guideMode = 1;
    const uint32_t stone = stepKey("DefenseOfTheStone");
    GameObject* building = buildingOf(stone);
    if (!building) return;
    // A stone that is busy cannot be pointed at for its upgrade, so the arrow goes away and no
    // upgrade flag is set; guideMode has already changed to 1.
    if (building->getStatus() != STATUS_IDLE) {
        hideArrow();
        return;
    }
    if (wren::Node* node = stepActionNode()) {
        node->runAction(wren::Sequence::createWithTwoActions(wren::DelayTime::create(2.0f), wren::CallFunc::create([this, stone] {
            targetType = targetId_ = static_cast<int32_t>(stone);
            GameObject* b = buildingOf(stone);
            if (!b) return;
            if (offCentre(screenPointOf(b))) moveCameraTo(b);
            showArrowAtBuilding(b);
        })));
    }
    // Buttons and flags take effect now, while the camera and the arrow follow two seconds later.
    switchOffHomeButtons();
    guideStoneUpgrade_ = true;
    arrowOnButton_ = true;
    targetId_ = static_cast<int32_t>(building->ID());
    GameController::instance().moveEnabled = false;
}

void FirstGuide::onReceiveMoveToBuilding(uint32_t type, int32_t zoom) {
    if (GameWorld::instance().beginBuilding(type, false) < 1) return;
    GameObject* building = GameWorld::instance().buildingAt(0);
    if (!building) return;
    const kestrel::Vector2F scene = building->position().toScene();
    // Going through onReceiveMoveScene() also cancels a pending delayed camera move.
    onReceiveMoveScene(scene.x, scene.y, static_cast<float>(zoom));
}

void FirstGuide::onReceiveArrowArmyCell() {
    // The world pauses even if the battle screen is absent.
    pauseWorld();
    if (!war_) return;
    showArrow(war_->getArmyCellPosition(), 0.0f);
    war_->setTroopTableTouchEnabled(true);
}

void FirstGuide::notifyArrowAtDefenseInfoTable() {
    closeNotices();
    hideArrow();
    if (!defendTime_) return;
    if (wren::ui::Widget* widget = defendTime_->getDefenseTimeWidget()) {
        // The arrow is attached to the widget itself instead of being shown at a point. The dialog
        // is hidden only once such a widget exists.
        hangArrowOn(widget, 0.7f, true);
        if (overlay_) overlay_->notifyDialogHide();
    }
}

void FirstGuide::notifyArrowAtDefenseNow() {
    if (defendTime_) showArrow(defendTime_->getDefendNowButtonPosition(), 0.5f);
}

// ---- bound on "cFirstGuide" ----------------------------------------------------------

bool FirstGuide::notifyCreateBuildingEnd(uint32_t) {
    if (running && awaitingTarget_ && targetType != 0) {
        // Cleared before anything else, because the moat branch may set it again; clearing it
        // afterwards would lose the wait for the next piece.
        awaitingTarget_ = false;
        hideArrow();
        guideFinishNow_ = false;
        if (static_cast<uint32_t>(targetType) == stepKey("Moat")) {
            onReceiveGuideBuidMoatAll();
        } else {
            hideDialog();
            // The old target is wiped before nextStep(), so that whatever the following step sets
            // is not overwritten.
            targetType = targetId_ = 0;
            GameController::instance().touchEnabled = false;
            nextStep();
        }
    }
    // Tells whether the tutorial is running, not whether this report was used.
    return running;
}

