/*
 * Slides a scene node along a straight line while a drawable fades, writing both from the progress
 * at each update. The last update and the destructor both end in takeNodeOut, so a finished and a
 * stopped action clean up the same way.
 */
#include "src/ui/actions/XMoveToFadeOutAction.h"

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/Renderable.h"
#include "Kestrel/src/scene/TransformUnit.h"

XMoveToFadeOutAction* XMoveToFadeOutAction::create(kestrel::Node2D* node, kestrel::Node2D* drawable,
                                                   const kestrel::Vector2F& from, const kestrel::Vector2F& to,
                                                   float duration) {
    auto* action = new XMoveToFadeOutAction();
    action->initWithDuration(duration);
    action->node_ = node;
    action->drawable_ = drawable;
    if (node) action->unit_ = node->addTransformUnit(kestrel::TU_TRANSLATE);
    action->from_ = from;
    action->delta_ = to - from;
    action->autorelease();
    return action;
}

XMoveToFadeOutAction::~XMoveToFadeOutAction() { takeNodeOut(); }

void XMoveToFadeOutAction::takeNodeOut() {
    // The local reference keeps the node alive through its own removal; a later call finds node_
    // empty and removes nothing.
    kestrel::ref_ptr<kestrel::Node2D> node = std::move(node_);
    if (node && node->getParent()) node->remove();
    drawable_ = nullptr;
}

void XMoveToFadeOutAction::update(float t) {
    if (!node_) return;
    if (unit_) unit_->setTranslate(from_ + delta_ * t);
    if (kestrel::Renderable* drawable = drawable_ ? drawable_->asRenderable() : nullptr) {
        // The alpha goes in the top byte over white: at t = 0.5, 127.5 is cut to 127, which gives
        // 0x7FFFFFFF.
        const auto alpha = static_cast<uint32_t>(static_cast<int>(255.0f - 255.0f * t)) & 0xFFu;
        drawable->setColor(kestrel::ColorI(alpha << 24 | 0xFFFFFFu));
    }
    // A sequence drives its members through update alone: their own clock never ends.
    if (t >= 1.0f || isDone()) takeNodeOut();
}
