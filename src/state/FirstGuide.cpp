#include "src/state/FirstGuide.h"

#include <cstdio>
#include <string>

#include "src/app/StandInCalls.h"
#include "src/world/GameObject.h"

namespace {

void noteGuide(const char* call, const std::string& args = "") {
    StandInCalls::record(std::string("FirstGuide::") + call + (args.empty() ? "" : " " + args));
}

}  // namespace

FirstGuide* FirstGuide::instance() {
    static FirstGuide guide;
    return &guide;
}

void FirstGuide::reset() {
    noteGuide("reset");
    running = false;
    pickOnly = 0;
    buildingStep = 0;
    guideCells.clear();
    wantedRecord = 0;
    defenceAnswer = false;
    guideClickTask = false;
}

bool FirstGuide::allowsPick(const GameObject* building) const {
    return pickOnly == 0 || (building && building->ID() == pickOnly);
}

Coord FirstGuide::guideCell(uint32_t recordId) const {
    const auto found = guideCells.find(recordId);
    return found == guideCells.end() ? Coord{20, 20, true} : found->second;
}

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

void FirstGuide::checkDrawStep(int32_t ownTroops) { noteGuide("checkDrawStep", std::to_string(ownTroops)); }

void FirstGuide::onTroopCellNotTaken() { noteGuide("onTroopCellNotTaken"); }

void FirstGuide::showArrow(const wren::Vec2& point, float angle) {
    char line[96];
    std::snprintf(line, sizeof line, "%g %g %g", point.x, point.y, angle);
    noteGuide("showArrow", line);
}

void FirstGuide::nextStep() { noteGuide("nextStep"); }
void FirstGuide::hideArrow() { noteGuide("hideArrow"); }
