#include "wren/actions/ActionManager.h"

namespace wren {

void ActionManager::update(float /*dt*/) {
    // No action is held yet, so there is nothing to step.
}

}  // namespace wren
