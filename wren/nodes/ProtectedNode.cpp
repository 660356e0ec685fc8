/*
 * Runs a second list of children beside the ordinary one and carries every visit, lifecycle call
 * and colour or opacity change to both. Adding or reordering a protected child only marks the list
 * as unsorted; the next visit sorts both lists and then draws them around the node itself. The
 * sort has to come before drawing, because the split between children behind and in front of the
 * node relies on ascending z order. Lifecycle calls walk a copy of the protected list, so a child
 * may change the real one while it is being called.
 */
#include "wren/nodes/ProtectedNode.h"

#include "wren/base/Director.h"

namespace wren {

ProtectedNode* ProtectedNode::create() {
    auto* node = new ProtectedNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

ProtectedNode::~ProtectedNode() {
    // Like the ordinary children, the protected ones must not point back at a
    // parent that is gone.
    for (Node* child : protectedChildren_) {
        if (child) child->setParent(nullptr);
    }
}

void ProtectedNode::addProtectedChild(Node* child) {
    // Takes z order and tag from the child itself, so it needs a real child; the three-argument
    // overload is the one that ignores null.
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int32_t localZOrder) {
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int32_t localZOrder, int32_t tag) {
    // A refused child is dropped silently, before the list, its z order or its tag has been
    // touched.
    if (!child || closesLoop(child)) return;
    if (protectedChildren_.empty()) protectedChildren_.reserve(4);
    reorderProtectedChildDirty_ = true;
    protectedChildren_.pushBack(child);
    // Z order and tag are in place before enterChild, so code that runs while the child enters
    // sees their final values.
    child->_setLocalZOrder(localZOrder);
    child->setTag(tag);
    // Protected and ordinary children draw from the same order-of-arrival counter.
    enterChild(child);
}

Node* ProtectedNode::getProtectedChildByTag(int32_t tag) {
    // Tags need not be unique: the first match in list order wins, and that order can change with
    // a sort.
    for (Node* child : protectedChildren_) {
        if (child && child->getTag() == tag) return child;
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (protectedChildren_.empty()) return;
    // A node that is not in this list is left alone, so an ordinary child cannot be taken out this
    // way.
    if (protectedChildren_.getIndex(child) < 0) return;
    exitChild(child, cleanup);
    // The lifecycle calls may have changed the list: erase the child where it is now.
    const ssize_t index = protectedChildren_.getIndex(child);
    // The child may already have been taken out during exitChild, in which case nothing is left to
    // erase.
    if (index >= 0) protectedChildren_.erase(index);
}

void ProtectedNode::removeProtectedChildByTag(int32_t tag, bool cleanup) {
    // Removes one child at most, even when several share the tag.
    if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    exitAllChildren(protectedChildren_, cleanup);
}

void ProtectedNode::reorderProtectedChild(Node* child, int32_t localZOrder) {
    reorderProtectedChildDirty_ = true;
    // The fresh arrival number places the child behind siblings that already have the same z
    // order. The list itself moves only at the next sort.
    child->setOrderOfArrival(globalOrderOfArrival_++);
    child->_setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    // Keeps visits without a change in order from sorting again.
    if (!reorderProtectedChildDirty_) return;
    sortNodes(protectedChildren_);
    reorderProtectedChildDirty_ = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible node returns before its matrix is processed, and both child lists are skipped
    // with it.
    if (!visible_) return;

    // Has to precede the push, since the stack and the children use modelViewTransform_ as it
    // stands after this call.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);

    drawChildrenAndSelf(renderer, flags);

    // Ahead of positively numbered siblings of equal z at the parent's next sort.
    orderOfArrival_ = 0;

    director->popMatrix(MatrixStackType::MODELVIEW);
}

void ProtectedNode::drawChildrenAndSelf(Renderer* renderer, uint32_t flags) {
    // Both loops below stop at the first child at zero or above, which is correct only for sorted
    // lists.
    sortAllChildren();
    sortAllProtectedChildren();

    // Below zero: ordinary children, then protected ones; then the node; then the
    // protected children at zero and above, then the ordinary ones.
    ssize_t i = 0;
    // The index outlives the loop, so the last loop resumes where this one stopped. With ordinary
    // children at -1 and 2 and protected ones at -1 and 0, the order is ordinary -1, protected -1,
    // the node, protected 0, ordinary 2.
    for (; i < children_.size(); ++i) {
        Node* child = children_.at(i);
        // A null entry ends this run as well; the later loop resumes at it and passes over it.
        if (!child || child->getLocalZOrder() >= 0) break;
        child->visit(renderer, modelViewTransform_, flags);
    }
    ssize_t j = 0;
    for (; j < protectedChildren_.size(); ++j) {
        Node* child = protectedChildren_.at(j);
        if (!child || child->getLocalZOrder() >= 0) break;
        child->visit(renderer, modelViewTransform_, flags);
    }

    draw(renderer, modelViewTransform_, flags);

    for (; j < protectedChildren_.size(); ++j) {
        if (Node* child = protectedChildren_.at(j)) child->visit(renderer, modelViewTransform_, flags);
    }
    for (; i < children_.size(); ++i) {
        if (Node* child = children_.at(i)) child->visit(renderer, modelViewTransform_, flags);
    }
}

void ProtectedNode::onEnter() {
    Node::onEnter();
    // Iterating over a copy keeps the loop valid when onEnter adds or removes protected children.
    for (Node* child : Vector<Node*>(protectedChildren_)) child->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    for (Node* child : Vector<Node*>(protectedChildren_)) child->onEnterTransitionDidFinish();
}

void ProtectedNode::onExit() {
    Node::onExit();
    for (Node* child : Vector<Node*>(protectedChildren_)) child->onExit();
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    for (Node* child : Vector<Node*>(protectedChildren_)) child->onExitTransitionDidStart();
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    for (Node* child : Vector<Node*>(protectedChildren_)) child->cleanup();
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Scales the node's own opacity by the parent's and cuts off the fraction: 128 under a parent
    // at 128 gives 64.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255.0);
    updateColor();
    // Without cascading, the children keep the opacity they last received.
    if (cascadeOpacityEnabled_) {
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
        for (Node* child : protectedChildren_) child->updateDisplayedOpacity(displayedOpacity_);
    }
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled separately: 180 under a parent channel of 100 gives 70.
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255.0);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255.0);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255.0);
    updateColor();
    if (cascadeColorEnabled_) {
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
        for (Node* child : protectedChildren_) child->updateDisplayedColor(displayedColor_);
    }
}

void ProtectedNode::disableCascadeColor() {
    // White is the neutral parent colour: multiplying by 255 / 255 leaves a child's own colour
    // unchanged, which undoes the tint inherited from this node.
    for (Node* child : children_) child->updateDisplayedColor(Color3B::WHITE);
    for (Node* child : protectedChildren_) child->updateDisplayedColor(Color3B::WHITE);
}

}  // namespace wren
