/*
 * Fades a child widget while running on its parent, then removes it; the reference taken in create
 * is given back once, by the last update or by the destructor, whichever comes first.
 */
#include "src/ui/actions/XFadeout.h"

#include "wren/ui/Widget.h"

XFadeout* XFadeout::create(wren::ui::Widget* child, float duration) {
    auto* action = new XFadeout();
    action->initWithDuration(duration);
    action->child_ = child;
    if (child) child->retain();
    action->autorelease();
    return action;
}

XFadeout::~XFadeout() { forgetChild(); }

void XFadeout::forgetChild() {
    wren::ui::Widget* child = child_;
    child_ = nullptr;
    if (child) child->release();
}

void XFadeout::update(float t) {
    if (!child_) return;
    // Opacity falls from 255 through 133 at half time to 11 at the end.
    child_->setOpacity(static_cast<uint8_t>(static_cast<int>(255.0f - 244.0f * t)));
    // A sequence drives its members through update alone: their own clock never ends.
    if (t >= 1.0f || isDone()) {
        if (target_ && child_->getParent() == target_) target_->removeChild(child_, true);
        forgetChild();
    }
}
