#include "src/ui/actions/XMoveScale.h"

#include "wren/nodes/Node.h"

XMoveScale* XMoveScale::create(const wren::Vec2& end, float duration, float startScale, float endScale) {
    auto* action = new XMoveScale();
    action->initWithDuration(duration);
    action->end_ = end;
    action->startScale_ = startScale;
    action->endScale_ = endScale;
    action->autorelease();
    return action;
}

XMoveScale* XMoveScale::clone() const { return create(end_, duration_, startScale_, endScale_); }

void XMoveScale::startWithTarget(wren::Node* target) {
    wren::ActionInterval::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

void XMoveScale::update(float t) {
    if (!target_) return;
    // Start and previous are both zero before the first update, so that update takes
    // the node's position then as the start.
    const wren::Vec2 current = target_->getPosition();
    start_ += current - previous_;
    const wren::Vec2 position = start_ + delta_ * t;
    target_->setPosition(position);
    previous_ = position;
    target_->setScale(startScale_ - (startScale_ - endScale_) * t);
}
