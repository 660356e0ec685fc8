#include "wren/nodes/Node.h"

#include <algorithm>

#include "wren/actions/ActionManager.h"
#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/Scheduler.h"

namespace wren {

int32_t Node::globalOrderOfArrival_ = 1;

Node::Node() {
    Director* director = Director::getInstance();
    scheduler_ = director->getScheduler();
    safeRetain(scheduler_);
    actionManager_ = director->getActionManager();
    safeRetain(actionManager_);
    eventDispatcher_ = director->getEventDispatcher();
    safeRetain(eventDispatcher_);
}

Node::~Node() {
    // The children outlive their parent only through other references; they must
    // not point back at it.
    for (Node* child : children_) child->parent_ = nullptr;
    safeRelease(actionManager_);
    safeRelease(scheduler_);
    safeRelease(eventDispatcher_);
}

Node* Node::create() {
    auto* node = new Node();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

std::string Node::getDescription() const { return formatString("<Node | Tag = %d", tag_); }

void Node::setLocalZOrder(int32_t localZOrder) {
    if (localZOrder_ == localZOrder) return;
    localZOrder_ = localZOrder;
    if (parent_) parent_->reorderChild(this, localZOrder);
}

void Node::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getName()); }

void Node::addChild(Node* child, int32_t localZOrder) { addChild(child, localZOrder, child->getName()); }

void Node::addChild(Node* child, int32_t localZOrder, int32_t tag) {
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int32_t localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, -1, name, false);
}

void Node::addChildHelper(Node* child, int32_t localZOrder, int32_t tag, const std::string& name, bool setTag) {
    if (children_.empty()) children_.reserve(4);
    reorderChildDirty_ = true;
    children_.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    child->setParent(this);
    child->setOrderOfArrival(globalOrderOfArrival_++);
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int32_t tag) const {
    for (Node* child : children_) {
        if (child && child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child && child->name_ == name) return child;
    }
    return nullptr;
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (children_.empty()) return;
    ssize_t index = children_.getIndex(child);
    if (index >= 0) detachChild(child, index, cleanup);
}

void Node::detachChild(Node* child, ssize_t index, bool cleanup) {
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    children_.erase(index);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    for (Node* child : children_) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    children_.clear();
}

void Node::reorderChild(Node* child, int32_t localZOrder) {
    reorderChildDirty_ = true;
    child->setOrderOfArrival(globalOrderOfArrival_++);
    child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren() {
    if (!reorderChildDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder() ||
               (a->getLocalZOrder() == b->getLocalZOrder() && a->orderOfArrival_ < b->orderOfArrival_);
    });
    reorderChildDirty_ = false;
}

void Node::onEnter() {
    transitionFinished_ = false;
    for (Node* child : children_) child->onEnter();
    resume();
    running_ = true;
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    for (Node* child : children_) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (Node* child : children_) child->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    running_ = false;
    for (Node* child : children_) child->onExit();
}

void Node::cleanup() {
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
    for (Node* child : children_) child->cleanup();
}

void Node::pause() {
    if (scheduler_) scheduler_->pauseTarget(this);
}

void Node::resume() {
    if (scheduler_) scheduler_->resumeTarget(this);
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    // The node's own placement (position, scale, rotation) is not modelled yet:
    // a node draws in its parent's space.
    const Mat4& transform = parentTransform;
    const uint32_t flags = parentFlags;
    if (children_.empty()) {
        draw(renderer, transform, flags);
        return;
    }
    sortAllChildren();
    ssize_t i = 0;
    for (; i < children_.size(); ++i) {
        Node* child = children_.at(i);
        if (!child || child->getLocalZOrder() >= 0) break;
        child->visit(renderer, transform, flags);
    }
    draw(renderer, transform, flags);
    for (; i < children_.size(); ++i) {
        Node* child = children_.at(i);
        if (child) child->visit(renderer, transform, flags);
    }
}

Scene* Node::getScene() const { return parent_ ? parent_->getScene() : nullptr; }

}  // namespace wren
