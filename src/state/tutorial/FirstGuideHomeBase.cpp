/*
 * Moves the tutorial through building, upgrading and training in the home base by reacting to what
 * the player does in the shop, the placing bar and the building menus. The guide flags say which
 * operation is awaited, targetType and targetId_ say on what, and together they choose the widget
 * or building the arrow goes to. A report that fits the awaited action clears its flag and hides
 * the arrow or asks for the next step, while a cancelled one goes back a step or two. Reports that
 * do not fit are ignored, so the screens can send them at any time.
 */
#include <cstdint>

#include "Kestrel/src/common/HashString.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"

// The home base's part of the tutorial: the screens, windows and scene controllers
// report the player's actions, and the controller moves its arrow from the shop tab to
// the item, the placing bar, the building and its operation buttons, or asks the
// scripts for the next step, a repeat or an undo.

namespace {

// Building types are compared as hashes of their names, so a name must be spelled exactly as it is
// elsewhere; a misspelt one simply never matches.
uint32_t typeKey(const char* name) { return kestrel::HashString(name).id(); }

bool isType(uint32_t type, const char* name) { return type == typeKey(name); }

// A script's answer packs a cell as column * 100 + row.
constexpr int32_t kCellPacking = 100;
constexpr float kConfirmShare = 1.0f;
constexpr float kButtonShare = 0.8f;
constexpr float kArmyCompleteDelay = 0.01f;

}  // namespace

// ---- the shop ------------------------------------------------------------------------

bool FirstGuide::notifyShopCategory(int32_t category) {
    // In the right category the shop borrows the slanted arrow and points it at the item itself.
    // In another one the plain arrow shows the tab to tap, and a negative shopCategory means there
    // is no tab to show.
    if (!running) return false;
    if (category == shopCategory) {
        hideArrow();
        if (shop_) shop_->guideToItem(targetType, overlay_ ? overlay_->lendArrowBias() : nullptr);
    } else if (shopCategory >= 0 && shop_) {
        showArrow(shop_->getCategoryTabPosition(shopCategory), 0.0f);
    }
    return running;
}

void FirstGuide::pointArrowBiasAt(const wren::Vec2& point) {
    if (running && overlay_) overlay_->notifyArrowBiasRun(point);
}

void FirstGuide::notifyShopItemChosen(int32_t type) {
    // Choosing another item leaves arrow, flags and step untouched.
    if (!running || type != targetType) return;
    if (overlay_) overlay_->notifyArrowBiasHide();
    const uint32_t chosen = static_cast<uint32_t>(type);
    const bool stone = isType(chosen, "DefenseOfTheStone");
    // Types placed by hand wait for the confirm button. A Tower sets this through the list and
    // leaves stone false, so finish-now is armed below; for DefenseOfTheStone,
    // notifyBuildingPicked arms it once the upgrade runs.
    bool waitsForPlacing = stone;
    for (const char* name : {"PracticeField", "WorkerHut", "CrystalStorage", "WaterStorage", "Tower"}) {
        waitsForPlacing = waitsForPlacing || isType(chosen, name);
    }
    if (waitsForPlacing) {
        if (wren::ui::Widget* confirm = home_ ? home_->getConfirmButton() : nullptr) {
            hangArrowOn(confirm, kConfirmShare, false);
            // Both cancel reports require this flag, so a placement without a confirm button to
            // point at cannot be reverted by them.
            awaitingTarget_ = true;
        }
        if (!stone) guideFinishNow_ = true;
    } else {
        // The moat: its placing step follows at once.
        nextStep();
    }
    // Keeps the player from opening the shop again during the placing; notifyPlacementCancelled
    // unlocks it.
    if (home_) home_->setKnapsackTouchEnabled(false);
}

void FirstGuide::notifyShopClosed() {
    // Also while not running: an arrow handed to the shop must not stay behind.
    if (!overlay_ || targetType == 0) return;
    overlay_->notifyArrowBiasHide();
    overlay_->notifyArrowHide();
    // Closing the shop without finishing the step takes the tutorial back. After a cancelled
    // placement targetType is 0, so the check above prevents a second revert.
    revertLast();
}

// ---- placing -------------------------------------------------------------------------

Coord FirstGuide::getGuidedCell(uint32_t type) {
    // Cell (0,0) is the answer for no guidance: outside this mode, for other types and when the
    // script gives nothing usable.
    Coord cell{0, 0, true};
    if (!running || guideMode != 1) return cell;
    int32_t packed = 0;
    if (isType(type, "Moat")) {
        // The script gets the number of moat pieces already built, so it can name a different cell
        // for each piece.
        const int32_t built = GameWorld::instance().builtNum(type);
        callScriptWith(
            "FirstGuide.getMoatCoord", 1, 1, [built](kestrel::ScriptSystem& s) { s.pushInt(built); },
            [&packed](kestrel::ScriptSystem& s) { packed = s.popInt(); });
    } else if (isType(type, "DefenseOfTheStone")) {
        callScriptForInt("FirstGuide.getDefenseStoneCoord", packed);
    }
    if (packed <= 0) return cell;
    // 2315 becomes column 23, row 15. The packing holds rows from 0 to 99; a row of 100 would
    // spill into the column.
    cell.x = packed / kCellPacking;
    cell.y = packed % kCellPacking;
    // The camera goes only to cells of the map: the answer comes from a script.
    const bool onMap = cell.x < kMapSize.x && cell.y < kMapSize.y;
    // The camera is left alone when the cell is already near the centre. The cell is returned
    // either way, even when it lies off the map.
    if (onMap && offCentre(screenPointOf(cell))) {
        if (CameraController* camera = GameController::instance().cameraController()) {
            const kestrel::Vector2F scene = cell.toScene();
            camera->moveTo(false, scene.x, scene.y, 0.0f);
        }
    }
    return cell;
}

// Returns true when the guided building was placed and no step was taken here. False covers both
// the types that are not guided here and the two that go to the next step at once.
bool FirstGuide::notifyBuildingPlaced(uint32_t type) {
    if (!overlay_) return false;
    if (type != static_cast<uint32_t>(targetType) || targetType == 0 || isType(type, "Moat")) return false;
    if (isType(type, "PracticeField") || isType(type, "DefenseOfTheStone")) {
        nextStep();
        return false;
    }
    return true;
}

bool FirstGuide::pointAtFinishNow() {
    // Also while not running: the finish-now step may come before the flag is set.
    if (overlay_ && home_) {
        if (wren::ui::Widget* finish = home_->getFinishNowButton()) {
            // The arrow is a shared widget, so its title and num children are hidden to leave a
            // bare pointer on this button.
            hangArrowOn(finish, kButtonShare, false);
            screen::setVisible(screen::child(overlay_->arrow(), "title"), false);
            screen::setVisible(screen::child(overlay_->arrow(), "num"), false);
        }
        overlay_->notifyDialogHide();
    }
    return running;
}

void FirstGuide::notifyPlacementCancelled(uint32_t type) {
    if (!running || !awaitingTarget_ || type != static_cast<uint32_t>(targetType)) return;
    if (home_) home_->setKnapsackTouchEnabled(true);
    // Cleared before the revert, so that a shop closing afterwards finds no target and does not
    // revert again.
    targetType = 0;
    awaitingTarget_ = false;
    hideDialog();
    revertLast();
}

void FirstGuide::notifyMoatPlacementCancelled(uint32_t type) {
    if (!running || !awaitingTarget_ || type != static_cast<uint32_t>(targetType)) return;
    if (home_) home_->setKnapsackTouchEnabled(false);
    targetType = 0;
    awaitingTarget_ = false;
    hideDialog();
    // Choosing the moat already went on one step in notifyShopItemChosen, so two steps are taken
    // back. The knapsack stays locked, unlike after other cancelled placements.
    revertStep(2);
}

// ---- picking -------------------------------------------------------------------------

bool FirstGuide::isPickable(const GameObject* building) const {
    // While the tutorial runs, just the target can be picked and null is refused; otherwise
    // anything goes, null included.
    return !running || (building && building->ID() == static_cast<uint32_t>(targetId_));
}

// Training comes before the stone upgrade, and finish-now is what remains. home_ is used without a
// test, so the caller must have checked it.
wren::ui::Widget* FirstGuide::buttonAfterPick() const {
    if (guideTrainTroops_) return home_->getTrainTroopsButton();
    if (guideStoneUpgrade_) return home_->getUpgradeBuildingButton();
    return home_->getFinishNowButton();
}

void FirstGuide::notifyBuildingPicked(uint32_t type) {
    if (!running) return;
    const GameObject* target = buildingOf(static_cast<uint32_t>(targetId_));
    if (target && (isType(type, "DefenseOfTheStone") || isType(type, "TownHall")) &&
        target->getStatus() == STATUS_UPGRADE) {
        // The upgrade has started: the arrow now goes to finish-now.
        guideFinishNow_ = true;
        // The town hall flag wins when the button is chosen below; left set, it would send the
        // arrow back to the upgrade button during a running upgrade.
        guideTownHallUpgrade_ = false;
    }
    if (!guideStoneUpgrade_ && !guideTownHallUpgrade_ && !guideTrainTroops_ &&
        !(guideFinishNow_ && type == static_cast<uint32_t>(targetType))) {
        return;
    }
    // Stops updateArrowAtBuilding from pulling the arrow off the button and back to the building.
    arrowOnButton_ = true;
    if (!home_) return;
    wren::ui::Widget* button = guideTownHallUpgrade_ ? home_->getUpgradeTownHallButton() : buttonAfterPick();
    if (!button) return;
    hangArrowOn(button, kButtonShare, false);
    if (overlay_) overlay_->notifyDialogHide();
}

bool FirstGuide::updateArrowAtBuilding(int32_t type) {
    if (!running || arrowOnButton_ || !overlay_) return running;
    // Finish-now is tied to the target's type, and a type of 0 stands for any building. The other
    // three operations apply whatever the type.
    const bool finishNowHere = guideFinishNow_ && (type == targetType || type == 0);
    if (!guideTownHallUpgrade_ && !guideTrainTroops_ && !guideStoneUpgrade_ && !finishNowHere) return running;
    wren::ui::Widget* arrow = overlay_->lendArrow();
    wren::ui::Widget* confirm = home_ ? home_->getConfirmButton() : nullptr;
    // An arrow hanging on the confirm button belongs to a placement still open, so it is not moved
    // to the building.
    if (arrow && confirm && arrow->getParent() == confirm) return running;
    if (const GameObject* building = buildingOf(static_cast<uint32_t>(targetId_))) {
        overlay_->notifyArrowShow(screenPointOf(building), 0.0f);
        arrowBuilding_ = building->ID();
    }
    return running;
}

// ---- the operation bar and the information window ----------------------------------

bool FirstGuide::isStoneUpgradeGuided() const {
    // targetId_ is compared with a type key here, the same kind of value that
    // notifyTroopArmysComplate passes to buildingOf.
    return guideStoneUpgrade_ && static_cast<uint32_t>(targetId_) == typeKey("DefenseOfTheStone");
}

// Clearing the flag makes a second press do nothing. No step is taken yet: that comes with
// notifyUpgradeWindowConfirmed.
void FirstGuide::notifyUpgradeTownHallPressed() {
    if (!running || !guideTownHallUpgrade_) return;
    guideTownHallUpgrade_ = false;
    targetType = 0;
    hideArrow();
}

void FirstGuide::notifyUpgradeBuildingPressed() {
    if (!running || !guideStoneUpgrade_) return;
    guideStoneUpgrade_ = false;
    targetType = 0;
    hideArrow();
}

void FirstGuide::notifyTrainTroopsPressed() {
    if (!running || !guideTrainTroops_) return;
    guideTrainTroops_ = false;
    targetType = 0;
    hideArrow();
    // Training has no confirmation report to wait for, so the press itself moves the tutorial on.
    nextStep();
}

void FirstGuide::notifyUpgradeWindowConfirmed() {
    if (!running) return;
    hideArrow();
    nextStep();
}

// ---- troop training ------------------------------------------------------------------

void FirstGuide::showArrowWithCount(const wren::Vec2& point) {
    if (!running || !overlay_) return;
    overlay_->notifyArrowNumShow(point);
    arrowBuilding_ = 0;
}

void FirstGuide::notifyTrainTroopNum(int32_t done, int32_t needed) {
    if (running && waitTroopTraining_ && overlay_) overlay_->notifyArrowNum(done, needed);
}

void FirstGuide::notifyTroopArmysComplate() {
    if (!running || !waitTroopTraining_) return;
    // Cleared at once, not in the delayed call: a second report within the delay schedules
    // nothing, and the window closing in popToBottom is not taken by notifyTrainWindowClosed for
    // the player giving up.
    waitTroopTraining_ = false;
    wren::ui::Widget* root = overlay_ ? overlay_->root() : nullptr;
    if (!root) return;
    // A moment later, out of the window's own report: closing it now would pull the
    // window out from under the call.
    auto* later = wren::CallFunc::create([this] {
        if (overlay_) overlay_->notifyArrowHide();
        // The windows are closed before the practice field's selection is refreshed, and the next
        // step comes last, so that it starts on the bare home screen.
        KeyBackController::instance()->popToBottom();
        if (GameObject* field = buildingOf(typeKey("PracticeField"))) {
            GameController::instance().refreshSelection(field);
        }
        nextStep();
    });
    root->runAction(wren::Sequence::createWithTwoActions(wren::DelayTime::create(kArmyCompleteDelay), later));
}

void FirstGuide::notifyTrainWindowClosed() {
    // The wait stays: the next training report still counts.
    if (running && waitTroopTraining_) revertLast();
}
