#include "src/ui/actions/XStepAction.h"

#include <utility>

XStepAction* XStepAction::create(std::function<void()> tick, bool fireAtStart, float interval) {
    auto* action = new XStepAction();
    action->initWithDuration(kDurationSeconds);
    action->tick_ = std::move(tick);
    action->fireAtStart_ = fireAtStart;
    action->interval_ = interval;
    action->autorelease();
    return action;
}

void XStepAction::step(float dt) {
    ownClock_ = true;
    wren::ActionInterval::step(dt);
}

void XStepAction::update(float t) {
    if (!tick_) return;
    if (fireAtStart_ && lastFiring_ < interval_) {
        fireAtStart_ = false;
        tick_();
    }
    // Stepped on its own, the time run so far is read where the action keeps it: the
    // progress times the day gives the same in exact arithmetic, but may round a whole
    // period to just past it. A sequence that drives it gives the progress alone.
    const float elapsed = ownClock_ ? getElapsed() : t * kDurationSeconds;
    if (elapsed - lastFiring_ > interval_) {
        lastFiring_ = elapsed;
        tick_();
    }
}
