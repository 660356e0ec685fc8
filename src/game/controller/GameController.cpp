#include "src/game/controller/GameController.h"

#include "src/app/StandInCalls.h"

GameController& GameController::instance() {
    static GameController controller;
    return controller;
}

void GameController::initController() { StandInCalls::record("GameController::initController"); }

void GameController::shutdown() { StandInCalls::record("GameController::shutdown"); }
