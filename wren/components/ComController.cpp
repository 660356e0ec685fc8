/*
 * Schedules the owning node's per-frame update when the component enters; its own update is empty.
 */
#include "wren/components/ComController.h"

#include "wren/base/ObjectFactory.h"
#include "wren/nodes/Node.h"

namespace wrenkit {

namespace {
const wren::ObjectFactory::TypeEntry s_ComControllerRegistration("ComController", &ComController::createInstance);
}

ComController::ComController() { name_ = "WRComController"; }

ComController* ComController::create() {
    auto* component = new ComController();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

wren::Ref* ComController::createInstance() { return create(); }

void ComController::onEnter() {
    // Without an owner nothing is scheduled. onExit is empty, so leaving does not undo this call.
    if (owner_) owner_->scheduleUpdate();
}

}  // namespace wrenkit
