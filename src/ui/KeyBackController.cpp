#include "src/ui/KeyBackController.h"

#include <algorithm>

#include "wren/base/Ref.h"

// Never destroyed: a window destroyed by the exit handlers still takes itself off.
KeyBackController* KeyBackController::instance() {
    static auto* controller = new KeyBackController();
    return controller;
}

KeyBackListener::~KeyBackListener() { KeyBackController::instance()->removeListener(this); }

KeyBackController::KeyBackController() {
    // Rarely more than a screen, a window and a prompt are open at once.
    stack_.reserve(4);
}

void KeyBackController::addListener(KeyBackListener* listener) {
    if (!listener || std::find(stack_.begin(), stack_.end(), listener) != stack_.end()) return;
    stack_.push_back(listener);
}

void KeyBackController::removeListener(KeyBackListener* listener) {
    const auto it = std::find(stack_.begin(), stack_.end(), listener);
    if (it != stack_.end()) stack_.erase(it);
}

bool KeyBackController::popAndCall() {
    if (stack_.empty()) return false;
    KeyBackListener* listener = stack_.back();
    // Off the stack before it runs: a back action that removes itself finds nothing
    // to remove, and a window it opens lands on top.
    stack_.pop_back();
    // A window that closes itself may let go of its last reference while its own
    // back action still runs; an engine object is held until the call returns.
    wren::Ref* held = dynamic_cast<wren::Ref*>(listener);
    if (held) held->retain();
    listener->onKeyBack();
    if (held) held->release();
    return true;
}

void KeyBackController::back() { popAndCall(); }

void KeyBackController::dropTop() {
    if (!stack_.empty()) stack_.pop_back();
}

void KeyBackController::popToBottom() {
    if (stack_.size() < 2) return;
    // The count is fixed now: back actions that take further entries off leave later
    // rounds with less to do.
    const size_t rounds = stack_.size() - 1;
    for (size_t i = 0; i < rounds; ++i) popAndCall();
}
