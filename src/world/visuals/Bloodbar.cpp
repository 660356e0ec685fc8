/*
 * Puts one lent progress node into the scene, takes it out again and restarts its idle count on
 * each change.
 */
#include "src/world/visuals/Bloodbar.h"

#include "Kestrel/src/scene/ProgressNode.h"
#include "src/world/SceneNodes.h"

void Bloodbar::attach(kestrel::Node2D* parent, kestrel::ProgressNode* progress, const kestrel::Vector2F& offset) {
    node = progress;
    elapsed = 0;
    if (!node) return;
    if (parent) parent->addChild(node);
    node->setCenter(offset);
    node->notifyTransformChanged();
    node->setVisible(true);
}

void Bloodbar::detach() {
    // Only leaves the scene here; the controller returns the node to its pool after this call.
    detachFromParent(node);
    elapsed = kReleasedElapsed;
    // Forgotten before the call: the listener may take another bar meanwhile.
    Listener* told = listener;
    listener = nullptr;
    if (told) told->onBloodbarReleased();
}

void Bloodbar::setValue(float fraction) {
    elapsed = 0;
    if (!node) return;
    node->setVisible(true);
    node->setPercent(fraction);
}
