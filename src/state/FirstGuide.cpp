/*
 * Keeps the state of the first guide in one shared object and answers the game's questions from
 * it. Most notifications are only recorded in StandInCalls; runGuideIfNeed and donateFreeTroop
 * also call the scripts. The running flag decides several answers and whether an event moves on to
 * nextStep, while reset puts the guide back to its start and allows one new script start.
 */
#include "src/state/FirstGuide.h"

#include <cstdio>
#include <string>

#include "src/app/StandInCalls.h"
#include "src/script/ScriptCall.h"
#include "src/game/controller/BuildingMap.h"
#include "src/world/BuildingCenter.h"
#include "src/world/GameObject.h"
#include "src/world/GameWorld.h"

namespace {

// Joins the call and its arguments with a space and leaves the space out when there are none:
// "FirstGuide::reset", but "FirstGuide::tick 16".
void noteGuide(const char* call, const std::string& args = "") {
    StandInCalls::record(std::string("FirstGuide::") + call + (args.empty() ? "" : " " + args));
}

}  // namespace

FirstGuide* FirstGuide::instance() {
    // Built on the first call and kept until the program ends, so every caller shares the same
    // state.
    static FirstGuide guide;
    return &guide;
}

void FirstGuide::reset() {
    noteGuide("reset");
    running = false;
    guideMode = 1;
    clickTask = false;
    // Re-arms runGuideIfNeed, which does nothing once it has used this flag up.
    startPending_ = true;
    pickOnly = 0;
    buildingStep = 0;
    guideCells.clear();
    wantedRecord = 0;
    defenceAnswer = false;
    stoneUpgradeGuided = false;
    stepPhase = 0;
    shopCategory = -1;
    targetType = 0;
}

void FirstGuide::runGuideIfNeed() {
    if (!startPending_) return;
    // Cleared before the script runs, so a script that comes back here during the call returns at
    // once instead of starting the guide twice.
    startPending_ = false;
    callScriptFunction("FirstGuide.runGuideIfNeed");
}

void FirstGuide::notifyHomeEntered() { noteGuide("notifyHomeEntered"); }
void FirstGuide::notifyKnapsackOpened() { noteGuide("notifyKnapsackOpened"); }
void FirstGuide::notifyKnapsackClosed() { noteGuide("notifyKnapsackClosed"); }
void FirstGuide::notifyShopOpened() { noteGuide("notifyShopOpened"); }

// Recorded whether or not a guide runs; the caller learns which from the result.
bool FirstGuide::notifyShopCategory(int32_t category) {
    noteGuide("notifyShopCategory", std::to_string(category));
    return running;
}

void FirstGuide::pointArrowBiasAt(const wren::Vec2& point) {
    char line[64];
    // %g keeps six significant digits and drops trailing zeros, so 12.5 and 300 are recorded as
    // "12.5 300".
    std::snprintf(line, sizeof line, "%g %g", point.x, point.y);
    noteGuide("pointArrowBiasAt", line);
}

void FirstGuide::notifyShopItemChosen(int32_t type) { noteGuide("notifyShopItemChosen", std::to_string(type)); }
void FirstGuide::notifyShopClosed() { noteGuide("notifyShopClosed"); }

bool FirstGuide::hideArrow() {
    // Without a running guide the call leaves no record, unlike the plain notifications above.
    if (running) noteGuide("hideArrow");
    return running;
}

void FirstGuide::hideDialog() {
    if (running) noteGuide("hideDialog");
}

// A pickOnly of 0 allows every pick, even a null building. With pickOnly 5, building 5 is allowed,
// while building 6 and null are refused.
bool FirstGuide::allowsPick(const GameObject* building) const {
    return pickOnly == 0 || (building && building->ID() == pickOnly);
}

Coord FirstGuide::guideCell(uint32_t recordId) const {
    // Uses find so that asking about an unknown record adds no entry; such a record gets the cell
    // 20, 20.
    const auto found = guideCells.find(recordId);
    return found == guideCells.end() ? Coord{20, 20, true} : found->second;
}

// The cell goes only into the record. The answer is the stored defenceAnswer, which reset makes
// false, so two different cells get the same one.
bool FirstGuide::defenceTapAnswer(const Coord& cell) {
    noteGuide("defenceTapAnswer", std::to_string(cell.x) + " " + std::to_string(cell.y));
    return defenceAnswer;
}

void FirstGuide::notifyBuildingPicked(uint32_t recordId) { noteGuide("notifyBuildingPicked", std::to_string(recordId)); }
void FirstGuide::clearArrow() { noteGuide("clearArrow"); }
void FirstGuide::onWantedPlaced() { noteGuide("onWantedPlaced"); }
void FirstGuide::tryBuildingCancelled(uint32_t recordId) { noteGuide("tryBuildingCancelled", std::to_string(recordId)); }
void FirstGuide::onDefenceTap() { noteGuide("onDefenceTap"); }
void FirstGuide::hideRouteArrow() { noteGuide("hideRouteArrow"); }
void FirstGuide::updateArrowAtBuilding(int32_t which) { noteGuide("updateArrowAtBuilding", std::to_string(which)); }
void FirstGuide::updateArrowPositions() { noteGuide("updateArrowPositions"); }
void FirstGuide::updateArrowAtStep() { noteGuide("updateArrowAtStep"); }

void FirstGuide::tick(uint64_t milliseconds) { noteGuide("tick", std::to_string(milliseconds)); }

void FirstGuide::checkDrawStep(int32_t ownTroops) { noteGuide("checkDrawStep", std::to_string(ownTroops)); }

void FirstGuide::onTroopCellNotTaken() { noteGuide("onTroopCellNotTaken"); }

void FirstGuide::showArrow(const wren::Vec2& point, float angle) {
    char line[96];
    // A %g takes at most 13 characters, so three numbers and two spaces fit in the buffer.
    std::snprintf(line, sizeof line, "%g %g %g", point.x, point.y, angle);
    noteGuide("showArrow", line);
}

void FirstGuide::notifyUpgradeTownHallPressed() { noteGuide("notifyUpgradeTownHallPressed"); }
void FirstGuide::notifyUpgradeBuildingPressed() { noteGuide("notifyUpgradeBuildingPressed"); }
void FirstGuide::notifyTrainTroopsPressed() { noteGuide("notifyTrainTroopsPressed"); }
void FirstGuide::notifyUpgradeWindowConfirmed() { noteGuide("notifyUpgradeWindowConfirmed"); }
void FirstGuide::reDoIfRunning() { noteGuide("reDoIfRunning"); }
void FirstGuide::closePopups() { noteGuide("closePopups"); }
// Changes no state: buildingStep and stepKind stay as they are, so a repeated event calls it
// again.
void FirstGuide::nextStep() { noteGuide("nextStep"); }
void FirstGuide::notifyTrainWindowClosed() { noteGuide("notifyTrainWindowClosed"); }
void FirstGuide::notifyTrainTroopNum(int32_t trained, int32_t room) {
    noteGuide("notifyTrainTroopNum", std::to_string(trained) + " " + std::to_string(room));
}
void FirstGuide::notifyTroopArmysComplate() { noteGuide("notifyTroopArmysComplate"); }
void FirstGuide::pointAtTroopCell(const wren::Vec2& point) {
    char line[64];
    std::snprintf(line, sizeof line, "%g %g", point.x, point.y);
    noteGuide("pointAtTroopCell", line);
}

// The record id is ignored. The step moves on only while a guide runs with a nonzero buildingStep,
// but the result tells the caller about running alone.
bool FirstGuide::notifyCreateBuildingEnd(uint32_t) {
    if (running && buildingStep != 0) nextStep();
    return running;
}

bool FirstGuide::isEmptyCoord(int32_t x, int32_t y) const {
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    // Without a building centre the answer is false, so a cell counts as empty only when the map
    // itself has agreed.
    return buildings && buildings->map().canPlace(Coord{x, y, true}, 0, 1, 1);
}

void FirstGuide::notifyEvtGuideLevel() {
    // Any other stepKind ignores the event, and nothing is recorded for it then.
    if (running && stepKind == 2) nextStep();
}

// Does not look at running: the call is recorded first, then the script gets freeTroopRecord as a
// signed number.
void FirstGuide::donateFreeTroop() {
    noteGuide("donateFreeTroop");
    callScriptWithInt("FirstGuide.donateFreeTroop", static_cast<int32_t>(freeTroopRecord));
}
