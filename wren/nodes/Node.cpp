/*
 * Maintains a scene tree: each node holds its children, a local transform built lazily from
 * position, scale, rotation, skew and anchor, and colour and opacity passed down from its parent.
 * Setters store a value and call invalidateTransform; the matrix is built later, when
 * getNodeToParentTransform is asked for it. A visit runs from parent to child, folding dirty flags
 * and the parent matrix into modelViewTransform_, then drawing in z order. Adding and removing
 * children drives the enter, exit and cleanup calls, which resume or pause the node's scheduler
 * entries, actions and event listeners. Names, tags and path patterns find nodes in the tree.
 */
#include "wren/nodes/Node.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "wren/actions/ActionManager.h"
#include "wren/base/ComponentContainer.h"
#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/Scheduler.h"
#include "wren/base/Touch.h"
#include "wren/nodes/NodeMemory.h"
#include "wren/renderer/GLProgramState.h"

namespace wren {

namespace detail {
bool fullNameMatch(const std::string& pattern, const std::string& name);
}

namespace {
// Single precision on purpose: the matrices are built from this exact constant.
constexpr float kDegreesToRadians = 0.017453292f;

// Hashed once so that a constructor copies a number instead of hashing. It has to come from the
// same hash function as setName and getChildByName, which compare these values.
const size_t kEmptyNameHash = std::hash<std::string>{}(std::string());

// How many children ahead a visit asks for a child's lines: enough for them to come
// while the children between are visited.
constexpr ssize_t kVisitAhead = 4;

// Orders by local z first and by arrival second. Nodes with (z, arrival) of (0, 5), (-1, 9) and
// (0, 7) sort to 9, 5, 7: the lower z wins although it arrived last, and the tie at 0 keeps the
// order of arrival.
bool nodeComesBefore(const Node* a, const Node* b) {
    return a->getLocalZOrder() < b->getLocalZOrder() ||
           (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
}

bool fullMatch(const std::string& pattern, const std::string& name) { return detail::fullNameMatch(pattern, name); }

// One level of a path search: children of `node` whose names match the first
// component; the rest of the path continues below each match.
bool searchFromNode(const Node* node, const std::string& pattern, const std::function<bool(Node*)>& callback) {
    // For "a/b" the slash is at 1, so the level is "a" and the rest "b"; every child matching "a"
    // is searched in turn for "b". Without a slash this is the last level and the matches go to
    // the callback.
    const size_t slash = pattern.find('/');
    const bool hasRest = slash != std::string::npos;
    const std::string level = hasRest ? pattern.substr(0, slash) : pattern;
    const std::string rest = hasRest ? pattern.substr(slash + 1) : std::string();
    for (Node* child : node->getChildren()) {
        if (!child || !fullMatch(level, child->getName())) continue;
        if (hasRest) {
            // A true result means the callback asked to stop. It is passed straight up through
            // each level, so no sibling is tried after it.
            if (searchFromNode(child, rest, callback)) return true;
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}
}  // namespace

// One counter for all nodes, raised by enterChild and reorderChild. A larger number means a later
// arrival, which nodeComesBefore uses to break ties in z.
int32_t Node::globalOrderOfArrival_ = 1;

Node::Node() {
    hashOfName_ = kEmptyNameHash;
    Director* director = Director::getInstance();
    // The three services come from the Director and are retained here, so they stay valid until
    // the destructor releases them or a setter swaps them.
    scheduler_ = director->getScheduler();
    safeRetain(scheduler_);
    actionManager_ = director->getActionManager();
    safeRetain(actionManager_);
    eventDispatcher_ = director->getEventDispatcher();
    safeRetain(eventDispatcher_);
}

namespace {
// Whether a node of this alignment comes from the pool (which aligns to a line) in this build.
bool inNodeMemory(std::align_val_t alignment) {
    // Both operator new and operator delete decide through this test. They must agree for a given
    // alignment, or a block would go back to an allocator that did not hand it out.
    return kNodesFromNodeMemory && static_cast<std::size_t>(alignment) <= NodeMemory::kAlignment;
}
}  // namespace

void* Node::operator new(std::size_t size, std::align_val_t alignment) {
    return inNodeMemory(alignment) ? NodeMemory::shared().allocate(size) : ::operator new(size, alignment);
}

void Node::operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept {
    if (inNodeMemory(alignment)) {
        // The pool is given the size as well as the block, so deletion has to arrive here with the
        // size that was allocated.
        NodeMemory::shared().release(block, size);
    } else {
        ::operator delete(block, size, alignment);
    }
}

Node::~Node() {
    safeRelease(userObject_);
    safeRelease(glProgramState_);
    // The children outlive their parent only through other references; they must
    // not point back at it.
    for (Node* child : children_) {
        if (child) child->parent_ = nullptr;
    }
    // The components are removed while the node and its container still exist; only then is the
    // container deleted. Deleting a null container, for a node that never had components, does
    // nothing.
    removeAllComponents();
    delete componentContainer_;
    safeRelease(actionManager_);
    safeRelease(scheduler_);
    // Listeners are registered under this node's address, so they are removed before the
    // dispatcher is released and the address goes out of use.
    if (eventDispatcher_) eventDispatcher_->removeEventListenersForTarget(this);
    safeRelease(eventDispatcher_);
}

// A node whose init fails is deleted at once and null is returned. Otherwise the node is
// autoreleased, so a caller that wants to keep it must retain it or add it to a parent.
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

// ---- z order -----------------------------------------------------------------

void Node::setLocalZOrder(int32_t localZOrder) {
    if (localZOrder_ == localZOrder) return;
    // The parent stores the new z itself and must still see the old one: a batch node
    // restacks its atlas only for a child whose z really changes.
    if (parent_) parent_->reorderChild(this, localZOrder);
    localZOrder_ = localZOrder;
    if (eventDispatcher_) eventDispatcher_->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder) {
    if (globalZOrder_ == globalZOrder) return;
    globalZOrder_ = globalZOrder;
    if (eventDispatcher_) eventDispatcher_->setDirtyForNode(this);
}

// ---- geometry ------------------------------------------------------------------

void Node::setScaleX(float scaleX) {
    // An unchanged value returns before invalidateTransform, so the cached matrix stays good and
    // the next visit need not rebuild this node's subtree. The other geometry setters begin with
    // the same kind of test.
    if (scaleX_ == scaleX) return;
    scaleX_ = scaleX;
    invalidateTransform();
}

void Node::setScaleY(float scaleY) {
    if (scaleY_ == scaleY) return;
    scaleY_ = scaleY;
    invalidateTransform();
}

void Node::setScaleZ(float scaleZ) {
    if (scaleZ_ == scaleZ) return;
    scaleZ_ = scaleZ;
    invalidateTransform();
}

void Node::setScale(float scale) {
    if (scaleX_ == scale && scaleY_ == scale && scaleZ_ == scale) return;
    scaleX_ = scaleY_ = scaleZ_ = scale;
    invalidateTransform();
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX_ == scaleX && scaleY_ == scaleY) return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    invalidateTransform();
}

void Node::setPosition(const Vec2& position) {
    if (position_.equals(position)) return;
    position_ = position;
    invalidateTransform();
    // A newly set position takes over from the normalized one. With the flag left on,
    // processParentFlags would overwrite position_ the next time a content size changes.
    usingNormalizedPosition_ = false;
}

void Node::setPosition(float x, float y) { setPosition(Vec2(x, y)); }

void Node::getPosition(float* x, float* y) const {
    *x = position_.x;
    *y = position_.y;
}

void Node::setPositionX(float x) { setPosition(Vec2(x, position_.y)); }

void Node::setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

// Stores a fraction of the parent's content size and leaves position_ as it is. The conversion to
// points happens in processParentFlags, where the parent's size is known to be current for the
// visit.
void Node::setNormalizedPosition(const Vec2& position) {
    if (normalizedPosition_.equals(position)) return;
    normalizedPosition_ = position;
    usingNormalizedPosition_ = true;
    invalidateTransform();
}

void Node::setPositionZ(float positionZ) {
    if (positionZ_ == positionZ) return;
    invalidateTransform();
    positionZ_ = positionZ;
    // Depth doubles as the global draw order here, so a change of z also marks the node dirty in
    // the event dispatcher through setGlobalZOrder.
    setGlobalZOrder(positionZ);
}

void Node::setPosition3D(const Vec3& position) {
    if (positionZ_ != position.z) invalidateTransform();
    positionZ_ = position.z;
    setPosition(Vec2(position.x, position.y));
}

Vec3 Node::getPosition3D() const { return Vec3(position_.x, position_.y, positionZ_); }

void Node::setSkewX(float skewX) {
    if (skewX_ == skewX) return;
    skewX_ = skewX;
    invalidateTransform();
}

void Node::setSkewY(float skewY) {
    if (skewY_ == skewY) return;
    skewY_ = skewY;
    invalidateTransform();
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    if (anchorPoint_.equals(anchorPoint)) return;
    anchorPoint_ = anchorPoint;
    // The anchor is kept both as a fraction and in points. A size of 200 by 100 with an anchor of
    // (0.5, 0.5) gives (100, 50). setContentSize repeats the product, because either factor may
    // change alone.
    anchorPointInPoints_ = Vec2(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
    invalidateTransform();
}

void Node::setContentSize(const Size& contentSize) {
    if (contentSize_.equals(contentSize)) return;
    contentSize_ = contentSize;
    anchorPointInPoints_ = Vec2(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
    // Raised apart from the transform flag: the next visit turns it into FLAGS_CONTENT_SIZE_DIRTY,
    // which children placed by a normalized position need in order to move with the new size.
    contentSizeDirty_ = true;
    invalidateTransform();
}

void Node::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    // A hidden node is skipped by visit, so its parents may have moved without its
    // modelViewTransform_ following. Showing it again forces a rebuild; hiding it needs none.
    if (visible_) invalidateTransform();
}

void Node::setRotation(float rotation) {
    if (rotationZX_ == rotation) return;
    rotationZX_ = rotationZY_ = rotation;
    invalidateTransform();
}

void Node::setRotation3D(const Vec3& rotation) {
    if (rotationX_ == rotation.x && rotationY_ == rotation.y && rotationZX_ == rotation.z) return;
    invalidateTransform();
    rotationX_ = rotation.x;
    rotationY_ = rotation.y;
    rotationZX_ = rotationZY_ = rotation.z;
}

Vec3 Node::getRotation3D() const { return Vec3(rotationX_, rotationY_, rotationZX_); }

// Changes one of the two turn angles. When they are equal the node turns rigidly; when they differ
// its two axes turn by different amounts and the content is sheared.
void Node::setRotationSkewX(float rotationX) {
    if (rotationZX_ == rotationX) return;
    rotationZX_ = rotationX;
    invalidateTransform();
}

void Node::setRotationSkewY(float rotationY) {
    if (rotationZY_ == rotationY) return;
    rotationZY_ = rotationY;
    invalidateTransform();
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    invalidateTransform();
}

// ---- children ----------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getName()); }

void Node::addChild(Node* child, int32_t localZOrder) { addChild(child, localZOrder, child->getName()); }

void Node::addChild(Node* child, int32_t localZOrder, int32_t tag) {
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

// The tag argument is only a filler: with setTag false addChildHelper leaves the child's tag alone
// and sets the name. The overload taking a tag does the reverse and leaves the name alone.
void Node::addChild(Node* child, int32_t localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

// Walks from this node up to the root looking for the child. Adding a root under its own
// grandchild is refused, for example, since the parent chain would then be a ring and loops such
// as the one in getNodeToWorldTransform would never end.
bool Node::closesLoop(const Node* child) const {
    for (const Node* at = this; at; at = at->parent_) {
        if (at != child) continue;
        log("a node refused under itself or under one of its own descendants");
        return true;
    }
    return false;
}

void Node::addChildHelper(Node* child, int32_t localZOrder, int32_t tag, const std::string& name, bool setTag) {
    if (!child || closesLoop(child)) return;
    if (children_.empty()) children_.reserve(4);
    // Makes the next visit pass a dirty transform flag down, so that the new child's world matrix
    // is computed even if this node has not moved.
    transformUpdated_ = true;
    reorderChildDirty_ = true;
    children_.pushBack(child);
    // Uses the underscored setter because the list is already marked for sorting. setLocalZOrder
    // would go through the child's parent_, which enterChild has yet to set.
    child->_setLocalZOrder(localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    enterChild(child);
}

void Node::enterChild(Node* child) {
    // The parent is set before the enter calls, so a callback run from onEnter can already reach
    // it.
    child->setParent(this);
    child->setOrderOfArrival(globalOrderOfArrival_++);
    // Under a parent that is not running the child stays dormant; it is entered later by the
    // parent's own onEnter. If the parent's transition is already over, the child gets that call
    // too, having missed the original one.
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
    // While this node's own colour and opacity still follow its parent, the children it
    // had already follow it too: only the new one takes them. A list of a hundred rows
    // thus tints one row per row added, not every row before it again.
    if (cascadeColorEnabled_) {
        // cascadedColor works out what this node's colour should be without changing anything. If
        // that is not what it displays now, its other children may be out of date as well, and the
        // whole subtree is updated instead.
        if (childrenFollowDisplayedColor() && displayedColor_ == cascadedColor()) {
            child->updateDisplayedColor(displayedColor_);
        } else {
            updateCascadeColor();
        }
    }
    if (cascadeOpacityEnabled_) {
        if (childrenFollowDisplayedColor() && displayedOpacity_ == cascadedOpacity()) {
            child->updateDisplayedOpacity(displayedOpacity_);
        } else {
            updateCascadeOpacity();
        }
    }
}

// Searches direct children only and returns the first match in list order. Tags need not be
// unique, and sorting may change which of several equal tags comes first.
Node* Node::getChildByTag(int32_t tag) const {
    for (Node* child : children_) {
        if (child && child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (children_.empty()) return nullptr;
    const size_t hash = std::hash<std::string>{}(name);
    for (Node* child : children_) {
        // The stored hash rejects nearly all other names with one integer comparison. The string
        // comparison must stay, since two different names can share a hash.
        if (child && child->hashOfName_ == hash && child->name_ == name) return child;
    }
    return nullptr;
}

void Node::enumerateChildren(const std::string& name, std::function<bool(Node* node)> callback) const {
    doEnumerate(name, callback);
}

// Handles the two special forms of a path. A leading "//" searches at every depth below this node
// instead of from its children only. A trailing "/.." is cut off and a level matching
// "[[:alnum:]]+" is put in front: "ab/.." becomes "[[:alnum:]]+/ab", and "//ab/.." becomes the
// same pattern searched recursively.
bool Node::doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const {
    const size_t length = name.length();
    bool recursive = false;
    if (length >= 3) {
        if (name.compare(0, 2, "//") == 0) {
            recursive = true;
            name = name.substr(2);
        }
        if (length >= 4 && name.length() >= 3 && name.compare(name.length() - 3, 3, "/..") == 0) {
            name = "[[:alnum:]]+/" + name.substr(0, name.length() - 3);
        }
    }
    if (recursive) return doEnumerateRecursive(this, name, callback);
    return searchFromNode(this, name, callback);
}

// Tries the whole pattern from this node first and then from each child in turn, depth first. The
// first true from the callback ends the search on all levels.
bool Node::doEnumerateRecursive(const Node* node, const std::string& name,
                                const std::function<bool(Node*)>& callback) const {
    if (searchFromNode(node, name, callback)) return true;
    for (Node* child : node->getChildren()) {
        if (child && doEnumerateRecursive(child, name, callback)) return true;
    }
    return false;
}

void Node::setParent(Node* parent) {
    parent_ = parent;
    invalidateTransform();
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference to this node, so nothing in it may be used after this
    // call.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (children_.empty()) return;
    const ssize_t index = children_.getIndex(child);
    // A node that is not in the list gives a negative index and is ignored, so removing a child
    // twice does nothing the second time.
    if (index >= 0) detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int32_t tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// Takes a child out of the running scene in a fixed order: exit calls, cleanup, then loss of the
// parent. The callbacks therefore still see the child attached. Without cleanup its actions and
// scheduled calls survive, ready to resume if it is added again.
void Node::exitChild(Node* child, bool cleanup) {
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
}

void Node::exitAllChildren(Vector<Node*>& list, bool cleanup) {
    // Loops over a copy, because the exit callbacks can add or remove children and would
    // invalidate an iterator into the real list.
    for (Node* child : Vector<Node*>(list)) exitChild(child, cleanup);
    list.clear();
}

void Node::detachChild(Node* child, ssize_t index, bool doCleanup) {
    exitChild(child, doCleanup);
    // The lifecycle calls above may have changed the list; erase the child where it
    // is now.
    const ssize_t at = children_.at(index) == child ? index : children_.getIndex(child);
    if (at >= 0) children_.erase(at);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) { exitAllChildren(children_, cleanup); }

// Only records the new z and a fresh arrival number. The sort itself waits for sortAllChildren, so
// many changes between two visits cost a single sort.
void Node::reorderChild(Node* child, int32_t localZOrder) {
    reorderChildDirty_ = true;
    child->setOrderOfArrival(globalOrderOfArrival_++);
    child->_setLocalZOrder(localZOrder);
}

void Node::sortNodes(Vector<Node*>& nodes) { std::stable_sort(nodes.begin(), nodes.end(), nodeComesBefore); }

void Node::sortAllChildren() {
    if (!reorderChildDirty_) return;
    sortNodes(children_);
    reorderChildDirty_ = false;
}

// ---- tags, names, user data ------------------------------------------------------

void Node::setName(const std::string& name) {
    name_ = name;
    hashOfName_ = std::hash<std::string>{}(name);
}

void Node::setUserObject(Ref* userObject) {
    // The new object is retained before the old one is released. If both are the same object
    // holding its last reference here, the other order would destroy it before it is stored again.
    safeRetain(userObject);
    safeRelease(userObject_);
    userObject_ = userObject;
}

GLProgram* Node::getGLProgram() const { return glProgramState_ ? glProgramState_->getGLProgram() : nullptr; }

void Node::setGLProgramState(GLProgramState* glProgramState) {
    if (glProgramState == glProgramState_) return;
    safeRelease(glProgramState_);
    glProgramState_ = glProgramState;
    safeRetain(glProgramState_);
}

// ---- lifecycle ------------------------------------------------------------------

// These callbacks may remove the node, and drop it, while it is entering or
// leaving the scene.
void Node::onEnter() {
    if (rare_ && rare_->onEnterCallback) {
        // A held copy: the callback may replace itself, or drop the node.
        const std::function<void()> callback = rare_->onEnterCallback;
        keepAliveThroughCallout(this);
        callback();
    }
    transitionFinished_ = false;
    for (Node* child : Vector<Node*>(children_)) child->onEnter();
    resume();
    running_ = true;
}

void Node::onEnterTransitionDidFinish() {
    if (rare_ && rare_->onEnterTransitionDidFinishCallback) {
        // A held copy: the callback may replace itself, or drop the node.
        const std::function<void()> callback = rare_->onEnterTransitionDidFinishCallback;
        keepAliveThroughCallout(this);
        callback();
    }
    // From here on enterChild also sends this call to children added later.
    transitionFinished_ = true;
    for (Node* child : Vector<Node*>(children_)) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    if (rare_ && rare_->onExitTransitionDidStartCallback) {
        // A held copy: the callback may replace itself, or drop the node.
        const std::function<void()> callback = rare_->onExitTransitionDidStartCallback;
        keepAliveThroughCallout(this);
        callback();
    }
    for (Node* child : Vector<Node*>(children_)) child->onExitTransitionDidStart();
}

void Node::onExit() {
    if (rare_ && rare_->onExitCallback) {
        // A held copy: the callback may replace itself, or drop the node.
        const std::function<void()> callback = rare_->onExitCallback;
        keepAliveThroughCallout(this);
        callback();
    }
    // This node is paused and marked as stopped before its children leave, so a child added while
    // they do is not entered into a scene that is going away.
    pause();
    running_ = false;
    for (Node* child : Vector<Node*>(children_)) child->onExit();
}

// Drops the actions and scheduled calls of the whole subtree. The children stay attached and event
// listeners are kept; those go with the destructor or with a change of dispatcher.
void Node::cleanup() {
    stopAllActions();
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
    for (Node* child : Vector<Node*>(children_)) child->cleanup();
}

// Affects this node alone. Children are paused by their own onExit, so calling this directly
// leaves them running.
void Node::pause() {
    if (scheduler_) scheduler_->pauseTarget(this);
    if (actionManager_) actionManager_->pauseTarget(this);
    if (eventDispatcher_) eventDispatcher_->pauseEventListenersForTarget(this);
}

void Node::resume() {
    if (scheduler_) scheduler_->resumeTarget(this);
    if (actionManager_) actionManager_->resumeTarget(this);
    if (eventDispatcher_) eventDispatcher_->resumeEventListenersForTarget(this);
}

// ---- services ----------------------------------------------------------------------

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == eventDispatcher_) return;
    // The old dispatcher would otherwise go on holding listeners for a node that no longer refers
    // to it. They are dropped, not moved, so they must be registered again with the new one. The
    // action manager and scheduler setters follow the same rule.
    if (eventDispatcher_) eventDispatcher_->removeEventListenersForTarget(this);
    safeRetain(dispatcher);
    safeRelease(eventDispatcher_);
    eventDispatcher_ = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == actionManager_) return;
    if (actionManager_) actionManager_->removeAllActionsFromTarget(this);
    safeRetain(actionManager);
    safeRelease(actionManager_);
    actionManager_ = actionManager;
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == scheduler_) return;
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
    safeRetain(scheduler);
    safeRelease(scheduler_);
    scheduler_ = scheduler;
}

Action* Node::runAction(Action* action) {
    // The last argument adds the action paused while the node is not running; resume, called from
    // onEnter, sets it going. Actions can therefore be given to a node before it is in a scene.
    if (actionManager_) actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (actionManager_) actionManager_->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (actionManager_) actionManager_->removeAction(action);
}

void Node::stopActionByTag(int32_t tag) {
    if (actionManager_) actionManager_->removeActionByTag(tag, this);
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int32_t priority) {
    // As with actions, the entry starts paused for a node that is not running and waits for
    // resume.
    if (scheduler_) scheduler_->scheduleUpdate(this, priority, !running_);
}

void Node::unscheduleUpdate() {
    if (scheduler_) scheduler_->unscheduleUpdate(this);
}

void Node::schedule(SelSchedule selector) { schedule(selector, 0.0f); }

void Node::schedule(SelSchedule selector, float interval) {
    if (scheduler_) scheduler_->schedule(selector, this, interval, REPEAT_FOREVER, 0.0f, !running_);
}

void Node::unschedule(SelSchedule selector) {
    if (!selector || !scheduler_) return;
    scheduler_->unschedule(selector, this);
}

void Node::update(float delta) {
    // The base update only drives the components. A subclass that overrides it must call this one
    // if its components are to keep being visited.
    if (componentContainer_ && !componentContainer_->isEmpty()) componentContainer_->visit(delta);
}

bool Node::addComponent(Component* component) {
    // The container is created with the first component, so nodes without any carry only a null
    // pointer. The other component methods test for that.
    if (!componentContainer_) componentContainer_ = new ComponentContainer(this);
    return componentContainer_->add(component);
}

bool Node::removeComponent(const std::string& name) {
    return componentContainer_ && componentContainer_->remove(name);
}

void Node::removeAllComponents() {
    if (componentContainer_) componentContainer_->removeAll();
}

// ---- colour and opacity ----------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    displayedOpacity_ = realOpacity_ = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is scaled back by 255 and truncated: an own opacity of 200 under a parent at 100
    // gives 20000 / 255.0 = 78.4, stored as 78. A parent at 255 leaves the own value unchanged.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255.0);
    // Called after the new value is stored and before the children are updated, so this node's own
    // update reads the final opacity.
    updateColor();
    if (cascadeOpacityEnabled_) {
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
    }
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) {
    if (cascadeOpacityEnabled_ == cascadeOpacityEnabled) return;
    cascadeOpacityEnabled_ = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    // Whether the parent's opacity counts is decided by the parent's flag. This node's own flag
    // decides only whether the result goes on to its children.
    if (parent_ && parent_->isCascadeOpacityEnabled()) parentOpacity = parent_->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

// The value updateDisplayedOpacity would store, computed without storing it. The two must keep the
// same arithmetic and truncation, because enterChild compares the result for equality.
uint8_t Node::cascadedOpacity() const {
    const uint8_t parentOpacity = parent_ && parent_->isCascadeOpacityEnabled() ? parent_->getDisplayedOpacity() : 255;
    return static_cast<uint8_t>(realOpacity_ * parentOpacity / 255.0);
}

Color3B Node::cascadedColor() const {
    const Color3B parentColor =
        parent_ && parent_->isCascadeColorEnabled() ? parent_->getDisplayedColor() : Color3B::WHITE;
    return Color3B(static_cast<uint8_t>(realColor_.r * parentColor.r / 255.0),
                   static_cast<uint8_t>(realColor_.g * parentColor.g / 255.0),
                   static_cast<uint8_t>(realColor_.b * parentColor.b / 255.0));
}

void Node::disableCascadeOpacity() {
    displayedOpacity_ = realOpacity_;
    // Each child is updated as if its parent were fully opaque, which brings back its own opacity;
    // a child that cascades itself passes that on below.
    for (Node* child : children_) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    displayedColor_ = realColor_ = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255.0);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255.0);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255.0);
    updateColor();
    if (cascadeColorEnabled_) {
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled) {
    if (cascadeColorEnabled_ == cascadeColorEnabled) return;
    cascadeColorEnabled_ = cascadeColorEnabled;
    if (cascadeColorEnabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (parent_ && parent_->isCascadeColorEnabled()) parentColor = parent_->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    // White is the neutral factor, 255 in each channel, so every child returns to its own colour.
    for (Node* child : children_) child->updateDisplayedColor(Color3B::WHITE);
}

// ---- matrices ------------------------------------------------------------------------

namespace {

// True when every value is +0 or -0: one test for the flags of the plain path. Any
// other value, NaN included, takes the general path, as its own tests would.
inline bool allZero(float a, float b, float c, float d, float e, float f) {
    const uint32_t bits = std::bit_cast<uint32_t>(a) | std::bit_cast<uint32_t>(b) | std::bit_cast<uint32_t>(c) |
                          std::bit_cast<uint32_t>(d) | std::bit_cast<uint32_t>(e) | std::bit_cast<uint32_t>(f);
    // The shift drops the sign bit left by the OR. Negative zero has the bits 0x80000000 and
    // shifts to 0, while a single low bit, the smallest denormal, shifts to 2 and fails the test.
    return (bits << 1) == 0;
}

// The matrix of a node turned in the plane (the cosines and sines of its two turn
// angles), scaled and placed. Inlined into both paths of getNodeToParentTransform:
// the plain one gives it constant turns, which fold away.
__attribute__((always_inline)) inline void setTurnedScaledAndPlaced(Mat4& m, float cx, float sx, float cy, float sy,
                                                                    float scaleX, float scaleY, float scaleZ, float x,
                                                                    float y, float z) {
    // The matrix is stored by columns, so elements 0 to 3 are the image of the x axis, 4 to 7 that
    // of the y axis, and 12 to 14 the translation. The x axis uses the second turn angle and the y
    // axis the first.
    m.m[0] = cy * scaleX;
    m.m[1] = sy * scaleX;
    m.m[2] = 0;
    m.m[3] = 0;
    m.m[4] = -sx * scaleY;
    m.m[5] = cx * scaleY;
    m.m[6] = 0;
    m.m[7] = 0;
    m.m[8] = 0;
    m.m[9] = 0;
    m.m[10] = scaleZ;
    m.m[11] = 0;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    m.m[15] = 1;
}

}  // namespace

// Most nodes are only moved and scaled: the general path of getNodeToParentTransform
// with its rotation terms fixed at cos 0 and sin 0, written out so that the compiler
// folds them. Only products by an exact 1 and the additions they make exact go away, so
// the matrix is the general path's to the bit.
__attribute__((always_inline)) inline bool Node::makePlainNodeToParent(Mat4& m) const {
    // Tested before anything is written: on false the matrix is untouched and the caller can try
    // another path.
    if (useAdditionalTransform_ || !allZero(rotationZX_, rotationZY_, rotationX_, rotationY_, skewX_, skewY_)) {
        return false;
    }
    constexpr float cx = 1, sx = 0, cy = 1, sy = 0;
    float x = position_.x;
    float y = position_.y;
    // Moves the position so that it marks the content's origin instead of its anchor, while
    // scaling still happens about the anchor. With position (100, 50), anchor (20, 10) and scale 2
    // the translation is (80, 40); with the flag off it is (60, 30). At scale 1 the two
    // corrections cancel and leave (100, 50).
    if (ignoreAnchorPointForPosition_) {
        x += anchorPointInPoints_.x;
        y += anchorPointInPoints_.y;
    }
    if (!anchorPointInPoints_.equals(Vec2(0, 0))) {
        const float ax = anchorPointInPoints_.x * scaleX_;
        const float ay = anchorPointInPoints_.y * scaleY_;
        x += -cy * ax + sx * ay;
        y += -sy * ax - cx * ay;
    }
    setTurnedScaledAndPlaced(m, cx, sx, cy, sy, scaleX_, scaleY_, scaleZ_, x, y, positionZ_);
    return true;
}

// Returns a reference to the cached matrix, which a later rebuild overwrites; copy it to keep it.
// The dirty flag is cleared only after the matrix is complete.
const Mat4& Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    if (makePlainNodeToParent(transform_)) {
        transformDirty_ = false;
        return transform_;
    }

    // Out of line, so that the plain path above saves no registers for it.
    const auto general = [this]() __attribute__((noinline)) {
        float x = position_.x;
        float y = position_.y;
        const float z = positionZ_;
        if (ignoreAnchorPointForPosition_) {
            x += anchorPointInPoints_.x;
            y += anchorPointInPoints_.y;
        }

        float cx = 1, sx = 0, cy = 1, sy = 0;
        if (rotationZX_ != 0.0f || rotationZY_ != 0.0f) {
            // The minus sign makes positive degrees turn clockwise with y pointing up. For 90
            // degrees the sine is about -1, so the x axis maps to about (0, -scaleX).
            const float radiansX = -rotationZX_ * kDegreesToRadians;
            const float radiansY = -rotationZY_ * kDegreesToRadians;
            cx = std::cos(radiansX);
            sx = std::sin(radiansX);
            cy = std::cos(radiansY);
            sy = std::sin(radiansY);
        }

        // Skew changes the axes the anchor is measured along, so with skew the anchor cannot be
        // folded in yet and is subtracted at the end, through the finished columns.
        const bool needsSkew = skewX_ != 0.0f || skewY_ != 0.0f;
        const bool hasAnchor = !anchorPointInPoints_.equals(Vec2(0, 0));
        const float ax = anchorPointInPoints_.x * scaleX_;
        const float ay = anchorPointInPoints_.y * scaleY_;

        // Folding the anchor into the translation saves two matrix products in the
        // common case without skew.
        if (!needsSkew && hasAnchor) {
            x += -cy * ax + sx * ay;
            y += -sy * ax - cx * ay;
        }

        Mat4& m = transform_;
        setTurnedScaledAndPlaced(m, cx, sx, cy, sy, scaleX_, scaleY_, scaleZ_, x, y, z);

        // The 3D tilts pivot about the scaled anchor.
        if (rotationX_ != 0.0f || rotationY_ != 0.0f) {
            if (!ignoreAnchorPointForPosition_) m.translate(ax, ay, 0);
            if (rotationY_ != 0.0f) {
                Mat4 rotation;
                Mat4::createRotationY(rotationY_ * kDegreesToRadians, &rotation);
                m = m * rotation;
            }
            if (rotationX_ != 0.0f) {
                Mat4 rotation;
                Mat4::createRotationX(rotationX_ * kDegreesToRadians, &rotation);
                m = m * rotation;
            }
            if (!ignoreAnchorPointForPosition_) m.translate(-ax, -ay, 0);
        }

        if (needsSkew) {
            Mat4 skew;
            skew.m[1] = std::tan(skewX_ * kDegreesToRadians);
            skew.m[4] = std::tan(skewY_ * kDegreesToRadians);
            m = m * skew;
            if (hasAnchor) {
                // Uses the unscaled anchor, since the columns of the matrix already contain the
                // scale as well as the turn and skew.
                m.m[12] += -m.m[0] * anchorPointInPoints_.x - m.m[4] * anchorPointInPoints_.y;
                m.m[13] += -m.m[1] * anchorPointInPoints_.x - m.m[5] * anchorPointInPoints_.y;
            }
        }

        // Multiplied on the right, so it acts on the node's points before its own scale, turn and
        // translation.
        if (useAdditionalTransform_) m = m * rare_->additionalTransform;
    };
    general();
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    AffineTransform result;
    mat4ToAffineTransform(getNodeToParentTransform(), &result);
    return result;
}

// Installs a finished matrix in place of the one built from the fields. It holds until the next
// invalidateTransform, including the one in setParent; the matrix is then rebuilt from the fields,
// which this call leaves as they were.
void Node::setNodeToParentTransform(const Mat4& transform) {
    transform_ = transform;
    transformDirty_ = false;
    transformUpdated_ = true;
    inverseDirty_ = true;
}

const Mat4& Node::getParentToNodeTransform() const {
    Rare& extra = rare();
    // The inverse has its own flag because the forward matrix is often rebuilt, clearing
    // transformDirty_, without anyone asking for the inverse.
    if (inverseDirty_) {
        extra.inverse = getNodeToParentTransform().getInversed();
        inverseDirty_ = false;
    }
    return extra.inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    AffineTransform result;
    mat4ToAffineTransform(getParentToNodeTransform(), &result);
    return result;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so a point passes through the node's own matrix
    // first and the root's last. The local matrices are used instead of modelViewTransform_, which
    // is only as recent as the last visit.
    for (const Node* p = parent_; p != nullptr; p = p->getParent()) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = parent_; p != nullptr; p = p->getParent()) {
        // The affine concatenation takes the transform applied first as its first argument, the
        // reverse of the matrix product above.
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    }
    return t;
}

Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    if (additionalTransform) {
        // The matrix is stored before the flag is raised, because getNodeToParentTransform reads
        // rare_ without a test once the flag is on.
        rare().additionalTransform = *additionalTransform;
        useAdditionalTransform_ = true;
    } else {
        useAdditionalTransform_ = false;
    }
    invalidateTransform();
}

Mat4 Node::transform(const Mat4& parentTransform) { return parentTransform * getNodeToParentTransform(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    // The point is placed at z = 0 and the resulting z is dropped, so for a node tilted in 3D the
    // result is not a projection along the view.
    Vec3 point(worldPoint.x, worldPoint.y, 0);
    getWorldToNodeTransform().transformPoint(&point);
    return Vec2(point.x, point.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 point(nodePoint.x, nodePoint.y, 0);
    getNodeToWorldTransform().transformPoint(&point);
    return Vec2(point.x, point.y);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // The node-space result counts from the content's origin; subtracting the anchor in points
    // makes it count from the anchor. convertToWorldSpaceAR adds it before converting, for the
    // same reason.
    return convertToNodeSpace(worldPoint) - anchorPointInPoints_;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + anchorPointInPoints_);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Rect Node::getBoundingBox() const {
    const Rect rect(0, 0, contentSize_.width, contentSize_.height);
    // The content rectangle starts at the node's own origin and is taken through the node's matrix
    // only, so the result is in the parent's coordinates.
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// ---- visiting ---------------------------------------------------------------------------

namespace {

// `parent` times `local` into `product`, for a local matrix that keeps to the plane (by its
// bits: columns (a, b, 0, 0), (c, d, 0, 0), (0, 0, s, 0), (x, y, z, 1)), as nearly every
// node's is; false, with nothing written, for any other. The products with the exact zeros
// and the one are left out and the other terms summed in Mat4::multiply's order, so the
// product is the same (up to the sign of a zero) for about half the work.
bool multiplyPlanar(const Mat4& parent, const Mat4& local, Mat4* product) {
#if defined(__SSE2__)
    const float* m = local.m;
    uint64_t column0z, column1z, column2xy;
    uint32_t column2w, column3w;
    // Copying the bytes reads pairs of floats as integers without breaking the aliasing rules. The
    // pairs cover elements 2 and 3, 6 and 7, 8 and 9; elements 11 and 15 are read alone.
    std::memcpy(&column0z, m + 2, sizeof(column0z));
    std::memcpy(&column1z, m + 6, sizeof(column1z));
    std::memcpy(&column2xy, m + 8, sizeof(column2xy));
    std::memcpy(&column2w, m + 11, sizeof(column2w));
    std::memcpy(&column3w, m + 15, sizeof(column3w));
    constexpr uint32_t kOne = 0x3f800000u;  // the bits of 1.0f
    // The zeros must be +0: a negative zero has a set bit and sends the matrix to the general
    // product, which handles it correctly, only slower.
    if ((column0z | column1z | column2xy | column2w) != 0 || column3w != kOne) return false;
    // One lane per row, each summing in the scalar order.
    const __m128 p0 = _mm_loadu_ps(parent.m);
    const __m128 p1 = _mm_loadu_ps(parent.m + 4);
    const __m128 p2 = _mm_loadu_ps(parent.m + 8);
    const __m128 p3 = _mm_loadu_ps(parent.m + 12);
    float* out = product->m;
    _mm_storeu_ps(out, _mm_add_ps(_mm_mul_ps(p0, _mm_set1_ps(m[0])), _mm_mul_ps(p1, _mm_set1_ps(m[1]))));
    _mm_storeu_ps(out + 4, _mm_add_ps(_mm_mul_ps(p0, _mm_set1_ps(m[4])), _mm_mul_ps(p1, _mm_set1_ps(m[5]))));
    _mm_storeu_ps(out + 8, _mm_mul_ps(p2, _mm_set1_ps(m[10])));
    // The translation is the parent applied to the local one. With a parent that scales by 2 and
    // moves by 10 in x, a local x of 5 gives 2 * 5 + 10 = 20 in the first lane.
    const __m128 moved = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p0, _mm_set1_ps(m[12])), _mm_mul_ps(p1, _mm_set1_ps(m[13]))),
                                    _mm_mul_ps(p2, _mm_set1_ps(m[14])));
    _mm_storeu_ps(out + 12, _mm_add_ps(moved, p3));
    return true;
#else
    (void)parent;
    (void)local;
    (void)product;
    return false;
#endif
}

}  // namespace

// Brings modelViewTransform_ up to date for this visit and returns the flags to hand to the
// children. Flags from the parent are kept, so one moved ancestor makes every visited node below
// it recompute.
uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    uint32_t flags = parentFlags;
    if (transformUpdated_) flags |= FLAGS_TRANSFORM_DIRTY;
    if (contentSizeDirty_) flags |= FLAGS_CONTENT_SIZE_DIRTY;

    if (usingNormalizedPosition_ && (flags & FLAGS_CONTENT_SIZE_DIRTY) && parent_) {
        const Size& parentSize = parent_->getContentSize();
        // Fractions become points here: (0.5, 0.5) in a parent of 480 by 320 gives (240, 160).
        // position_ is written directly because setPosition would switch the normalized mode off.
        position_ = Vec2(normalizedPosition_.x * parentSize.width, normalizedPosition_.y * parentSize.height);
        invalidateTransform();
    }

    // With no dirty flag the matrix from the previous visit is still right and both products are
    // skipped.
    if (flags & FLAGS_DIRTY_MASK) {
        const Mat4& local = getNodeToParentTransform();
        // The planar product is not used when the parent matrix is itself the destination.
        // Mat4::multiply takes that case, as well as local matrices with a tilt and builds without
        // SSE2.
        if (&parentTransform == &modelViewTransform_ || !multiplyPlanar(parentTransform, local, &modelViewTransform_)) {
            Mat4::multiply(parentTransform, local, &modelViewTransform_);
        }
    }

    // Cleared only after both were copied into the returned flags; the next visit then starts
    // clean unless something changes in between.
    transformUpdated_ = false;
    contentSizeDirty_ = false;
    return flags;
}

// A shortcut for a node whose local matrix is dirty and plain: it is built in a local variable and
// multiplied straight away, without filling the cache. transformDirty_ stays set, so a later
// getNodeToParentTransform still builds the matrix. A clean cache goes the normal way, which also
// respects a matrix given to setNodeToParentTransform.
uint32_t Node::processParentFlagsOfLeaf(const Mat4& parentTransform, uint32_t parentFlags) {
    if (transformDirty_ && !usingNormalizedPosition_ && &parentTransform != &modelViewTransform_) {
        uint32_t flags = parentFlags;
        if (transformUpdated_) flags |= FLAGS_TRANSFORM_DIRTY;
        if (contentSizeDirty_) flags |= FLAGS_CONTENT_SIZE_DIRTY;
        Mat4 local;
        // Nothing in the node changes unless all three conditions hold, so falling through to
        // processParentFlags starts from the same state.
        if ((flags & FLAGS_DIRTY_MASK) && makePlainNodeToParent(local) &&
            multiplyPlanar(parentTransform, local, &modelViewTransform_)) {
            transformUpdated_ = false;
            contentSizeDirty_ = false;
            return flags;
        }
    }
    return processParentFlags(parentTransform, parentFlags);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The return comes before the flags are processed, so changes made while the node is hidden
    // stay pending until it is visited again.
    if (!visible_) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // Code that draws during this visit reads the node's matrix from the stack.
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);

    if (children_.empty()) {
        draw(renderer, modelViewTransform_, flags);
    } else {
        // Sorted before the loops, since the first one stops at the first child with z of 0 or
        // more and relies on all negative ones standing in front.
        sortAllChildren();
        ssize_t i = 0;
        for (; i < children_.size(); ++i) {
            Node* child = children_.at(i);
            // Children with a negative z are drawn behind this node, then the node draws itself,
            // and the second loop continues from the same index. With z values -2, -1, 0, 3 the
            // node draws between -1 and 0.
            if (!child || child->getLocalZOrder() >= 0) break;
            child->visit(renderer, modelViewTransform_, flags);
        }
        draw(renderer, modelViewTransform_, flags);
        for (; i < children_.size(); ++i) {
            if (i + kVisitAhead < children_.size()) prefetchForVisit(children_.at(i + kVisitAhead));
            Node* child = children_.at(i);
            if (child) child->visit(renderer, modelViewTransform_, flags);
        }
    }

    // Pairs with the push above. A return added between them would leave this node's matrix on the
    // stack for whatever is drawn next.
    director->popMatrix(MatrixStackType::MODELVIEW);
}

void Node::visit() {
    Director* director = Director::getInstance();
    // Starts a visit from this node with the matrix on top of the stack as its parent. The dirty
    // flag forces the matrices to be recomputed, as that parent matrix may differ from the one
    // used last time.
    visit(director->getRenderer(), director->getMatrix(MatrixStackType::MODELVIEW), FLAGS_TRANSFORM_DIRTY);
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

// Draws with the matrix left by the last visit, so it shows the node where it was then.
void Node::draw() { draw(Director::getInstance()->getRenderer(), modelViewTransform_, FLAGS_TRANSFORM_DIRTY); }

void Node::updateTransform() {
    // The base does no work of its own and only passes the call down to the children.
    for (Node* child : children_) child->updateTransform();
}

// Asks up the parent chain. A node without a parent answers null here, so a detached subtree has
// no scene unless a class along the chain gives its own answer.
Scene* Node::getScene() const { return parent_ ? parent_->getScene() : nullptr; }

}  // namespace wren
