#pragma once

#include <functional>

#include "wren/actions/ActionInterval.h"

// A ticker for periodic screen updates: runs for a day unless stopped and calls back
// on the first frame more than `interval` seconds after its previous periodic call
// (lateness is not made up), at most once a frame. With `fireAtStart` it also calls
// back on its first frame, unless the interval is 0.
class XStepAction : public wren::ActionInterval {
public:
    static constexpr float kDurationSeconds = 86400.0f;

    static XStepAction* create(std::function<void()> tick, bool fireAtStart, float interval);

    XStepAction* reverse() const override { return nullptr; }
    void step(float dt) override;
    void update(float t) override;

private:
    XStepAction() = default;

    float lastFiring_ = 0.0f;
    float interval_ = 0.0f;
    bool fireAtStart_ = false;
    bool ownClock_ = false;
    std::function<void()> tick_;
};
