#include "src/game/controller/GameController.h"

GameController& GameController::instance() {
    static GameController controller;
    return controller;
}
