#include "src/game/controller/GameController.h"

#include <string>

#include "src/app/StandInCalls.h"

GameController& GameController::instance() {
    static GameController controller;
    return controller;
}

void GameController::initController() {
    StandInCalls::record("GameController::initController");
    camera_ = std::make_unique<CameraController>();
}

void GameController::shutdown() {
    StandInCalls::record("GameController::shutdown");
    camera_.reset();
}

void GameController::leaveScene() { StandInCalls::record("GameController::leaveScene"); }

void GameController::enterHome(int32_t race) {
    StandInCalls::record("GameController::enterHome " + std::to_string(race));
}

void GameController::confirmTryBuilding(uint32_t objectId) {
    StandInCalls::record("GameController::confirmTryBuilding " + std::to_string(objectId));
}

void GameController::selectBuildingById(uint32_t objectId) {
    StandInCalls::record("GameController::selectBuildingById " + std::to_string(objectId));
}

void GameController::refreshSelection(GameObject*) { StandInCalls::record("GameController::refreshSelection"); }

void GameController::showNumberEffect(const kestrel::HashString& effect, const kestrel::Vector2F&, int32_t number) {
    StandInCalls::record("GameController::showNumberEffect " + effect.str() + " " + std::to_string(number));
}
