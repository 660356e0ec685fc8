/*
 * Keeps one process-wide set of sound switches, built on first use.
 */
#include "src/world/SoundController.h"

SoundController* SoundController::instance() {
    static SoundController controller;
    return &controller;
}
