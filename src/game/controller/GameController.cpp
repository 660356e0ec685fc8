#include "src/game/controller/GameController.h"

#include <string>

#include "src/app/StandInCalls.h"
#include "src/fight/RouteController.h"
#include "src/world/GameObject.h"

namespace {

std::string idOf(const GameObject* object) { return object ? std::to_string(object->ID()) : "nil"; }

}  // namespace

GameController& GameController::instance() {
    static GameController controller;
    return controller;
}

GameController::GameController() : routeController_(std::make_unique<RouteController>()) {}

GameController::~GameController() = default;

void GameController::initController() { StandInCalls::record("GameController::initController"); }

void GameController::shutdown() { StandInCalls::record("GameController::shutdown"); }

void GameController::showOperationBarFor(GameObject* building) {
    StandInCalls::record("OperationBar::showButtons " + idOf(building));
}

void GameController::hideOperationBarFor(GameObject* building) {
    StandInCalls::record("OperationBar::hideFor " + idOf(building));
}

void GameController::refreshMoatRows(GameObject* piece) { StandInCalls::record("MoatController::refresh " + idOf(piece)); }
