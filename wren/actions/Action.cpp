/*
 * Defaults for an action that does nothing: starting records the node twice, stopping clears only
 * the running one, and it is done at once.
 */
#include "wren/actions/Action.h"

namespace wren {

std::string Action::description() const { return formatString("<Action | Tag = %d", tag_); }

Action* Action::clone() const { return nullptr; }

bool Action::isDone() const { return true; }

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float /*dt*/) {}

void Action::update(float /*t*/) {}

}  // namespace wren
