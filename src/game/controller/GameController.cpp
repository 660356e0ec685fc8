#include "src/game/controller/GameController.h"

#include <string>

#include "src/app/StandInCalls.h"
#include "src/world/GameObject.h"

namespace {

std::string idOf(const GameObject* object) { return object ? std::to_string(object->ID()) : "nil"; }

}  // namespace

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

void GameController::showCollectResouceEffect(const kestrel::Vector2F&, uint32_t type, int32_t amount) {
    if (amount <= 0) return;
    StandInCalls::record("GameController::showCollectResouceEffect " + std::to_string(type) + " " +
                         std::to_string(amount));
}

void GameController::showNumberEffect(const kestrel::HashString& effect, const kestrel::Vector2F&, int32_t number) {
    StandInCalls::record("GameController::showNumberEffect " + effect.str() + " " + std::to_string(number));
}

void GameController::showOperationBarFor(GameObject* building) {
    StandInCalls::record("OperationBar::showButtons " + idOf(building));
}

void GameController::hideOperationBarFor(GameObject* building) {
    StandInCalls::record("OperationBar::hideFor " + idOf(building));
}

void GameController::refreshMoatRows(GameObject* piece) { StandInCalls::record("MoatController::refresh " + idOf(piece)); }
