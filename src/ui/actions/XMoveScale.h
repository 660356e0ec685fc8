#pragma once

#include "wren/actions/ActionInterval.h"
#include "wren/math/Vec2.h"

// Moves its node to a point while scaling it uniformly from one scale to another. A
// move that someone else makes meanwhile (another action, a drag) is kept: the rest
// of the path shifts by the same amount.
class XMoveScale : public wren::ActionInterval {
public:
    static XMoveScale* create(const wren::Vec2& end, float duration, float startScale, float endScale);

    XMoveScale* clone() const override;
    // There is no way back to a start that is only known once the action runs.
    XMoveScale* reverse() const override { return nullptr; }
    void startWithTarget(wren::Node* target) override;
    void update(float t) override;

private:
    XMoveScale() = default;

    wren::Vec2 delta_;
    wren::Vec2 start_;
    wren::Vec2 previous_;
    wren::Vec2 end_;
    float startScale_ = 1.0f;
    float endScale_ = 1.0f;
};
