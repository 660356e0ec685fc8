#pragma once

#include <string>

#include "src/app/StandInCalls.h"

// The scene camera's controller, standing in until the home-scene controller
// arrives: the scripted moves asked of it are noted (StandInCalls).
class CameraController {
public:
    // The intro zoom; the tutorial's variant when not `normal`.
    void playIntro(bool normal) { StandInCalls::record(std::string("CameraController::playIntro ") + (normal ? "1" : "0")); }
    // A one-second move to look at (x, y) from height z.
    // Starts a shake of the camera.
    void onShakeStart() { StandInCalls::record("CameraController::onShakeStart"); }
    void lookAt(bool withZoom, float x, float y, float z) {
        StandInCalls::record("CameraController::lookAt " + std::to_string(withZoom) + " " + std::to_string(x) + " " +
                             std::to_string(y) + " " + std::to_string(z));
    }
};
