#include "src/world/visuals/LightGrounndController.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"

LightGrounndController* LightGrounndController::instance() {
    // Kept to the end of the process: the world's scene creator clears it when the
    // world goes, which may be during the exit.
    static auto* const controller = new LightGrounndController();
    return controller;
}

void LightGrounndController::show(bool visible, bool) {
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    if (visible) {
        if (SceneCreator* creator = GameWorld::instance().sceneCreator()) node_ = creator->buildLightGround();
    }
    if (node_) node_->setVisible(visible);
}

void LightGrounndController::setColor(const kestrel::ColorI& colour) {
    if (node_) node_->setColor(colour);
}

void LightGrounndController::forget() { node_ = nullptr; }

bool LightGrounndController::onTimer(uint64_t milliseconds) {
    elapsed_ += static_cast<uint32_t>(milliseconds);
    return true;
}
