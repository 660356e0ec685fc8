/*
 * Files listeners by listener id and delivers events to them in a fixed order: negative fixed
 * priorities, then listeners tied to scene nodes from the topmost down, then positive fixed
 * priorities. Sorting is lazy: changes set dirty flags, and the next event of that id sorts before
 * it is delivered. Callbacks may add or remove listeners, so during a delivery additions wait in
 * toAddedListeners_ and removed entries stay in place as dead ones. updateListeners settles both
 * when the outermost delivery ends. A filed or waiting listener carries one reference taken by
 * addEventListener, and the path that takes it out gives that reference back.
 */
#include "wren/base/EventDispatcher.h"

#include <algorithm>

#include "wren/base/Director.h"
#include "wren/base/Event.h"
#include "wren/base/EventCustom.h"
#include "wren/base/EventListener.h"
#include "wren/base/EventListenerAcceleration.h"
#include "wren/base/EventListenerCustom.h"
#include "wren/base/EventListenerKeyboard.h"
#include "wren/base/EventListenerTouch.h"
#include "wren/base/EventTouch.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/Scene.h"

namespace wren {

namespace {
constexpr size_t kListenerVectorCapacity = 100;
constexpr size_t kPendingCapacity = 50;

// Ids of listener kinds this engine does not build; events of those types are
// still filed under them.
const char* const kMouseID = "__wr_mouse";
const char* const kFocusID = "__wr_focus_event";
const char* const kControllerID = "__wr_controller";
}  // namespace

// ---- EventListenerVector ---------------------------------------------------

EventDispatcher::EventListenerVector::~EventListenerVector() { clear(); }

// The fixed priority alone picks the list, with 0 meaning scene-graph order, so it must be set
// before the listener is filed. The pointers are stored without a retain here; the dispatcher
// holds the reference.
void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    auto*& target = listener->getFixedPriority() == 0 ? sceneGraphListeners_ : fixedListeners_;
    if (!target) {
        target = new std::vector<EventListener*>();
        target->reserve(kListenerVectorCapacity);
    }
    target->push_back(listener);
}

bool EventDispatcher::EventListenerVector::empty() const {
    return (!sceneGraphListeners_ || sceneGraphListeners_->empty()) &&
           (!fixedListeners_ || fixedListeners_->empty());
}

// Deletes the list but does not release the listeners in it, so callers must have released them
// beforehand. The same goes for the fixed list.
void EventDispatcher::EventListenerVector::clearSceneGraphListeners() {
    delete sceneGraphListeners_;
    sceneGraphListeners_ = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners() {
    delete fixedListeners_;
    fixedListeners_ = nullptr;
}

void EventDispatcher::EventListenerVector::clear() {
    clearSceneGraphListeners();
    clearFixedListeners();
}

// ---- EventDispatcher -------------------------------------------------------

EventDispatcher::EventDispatcher() {
    toAddedListeners_.reserve(kPendingCapacity);
    // These ids survive removeAllEventListeners, so a general clean-up does not cut off listeners
    // for these engine notifications.
    internalCustomListenerIDs_.insert("event_come_to_foreground");
    internalCustomListenerIDs_.insert("event_come_to_background");
    internalCustomListenerIDs_.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
    // Emptied first, so that removeAllEventListeners spares no id and the references held for
    // these listeners are given back as well.
    internalCustomListenerIDs_.clear();
    removeAllEventListeners();
    for (auto& entry : nodeListenersMap_) delete entry.second;
    nodeListenersMap_.clear();
}

// ---- registration ----------------------------------------------------------

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener can be filed once only; a node is what orders it.
    if (!listener || !node || listener->isRegistered()) return;
    if (!listener->checkAvailable()) return;
    // All three settings come before filing: addEventListener may file at once, and filing reads
    // the priority and the node. The priority is reset to 0 because it is what selects the
    // scene-graph list.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int32_t fixedPriority) {
    // 0 is the mark of scene-graph ordering; a registered listener cannot be filed twice.
    if (!listener || fixedPriority == 0 || listener->isRegistered()) return;
    if (!listener->checkAvailable()) return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // No node will resume a fixed-priority listener, so it has to start unpaused. A scene-graph
    // listener is resumed by forceAddEventListener if its node is running.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (!listener) return nullptr;
    // Priority 1 puts the listener behind negative priorities and scene-graph listeners. The
    // dispatcher takes its own reference, so the returned pointer stays valid while the listener
    // is registered; callers keep it mainly to remove the listener later.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    // A walk in progress goes through the lists by index, so filing waits until it ends. A
    // listener added from a callback therefore does not get the event being delivered.
    if (inDispatch_ == 0) {
        forceAddEventListener(listener);
    } else {
        toAddedListeners_.push_back(listener);
    }
    // One reference for either place. updateListeners later moves waiting listeners into the lists
    // without retaining them again.
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const std::string& id = listener->getListenerID();
    EventListenerVector*& listeners = listenerMap_[id];
    if (!listeners) listeners = new EventListenerVector();
    listeners->push_back(listener);
    if (listener->getFixedPriority() == 0) {
        setDirty(id, DirtyFlag::SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // Resumes the node's other listeners too, not just the new one, and marks the node and its
        // descendants for a fresh ranking.
        if (node->isRunning()) resumeEventListenersForTarget(node);
    } else {
        setDirty(id, DirtyFlag::FIXED_PRIORITY);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    std::vector<EventListener*>*& listeners = nodeListenersMap_[node];
    if (!listeners) listeners = new std::vector<EventListener*>();
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto found = nodeListenersMap_.find(node);
    if (found == nodeListenersMap_.end()) return;
    std::vector<EventListener*>* listeners = found->second;
    auto it = std::find(listeners->begin(), listeners->end(), listener);
    if (it != listeners->end()) listeners->erase(it);
    // An empty list is dropped at once, so a node found in nodeListenersMap_ has at least one
    // listener. setDirtyForNode and visitTarget use mere presence in the map as that test.
    if (listeners->empty()) {
        delete listeners;
        nodeListenersMap_.erase(found);
    }
}

void EventDispatcher::setDirty(const std::string& listenerID, DirtyFlag flag) {
    auto it = priorityDirtyFlagMap_.find(listenerID);
    if (it == priorityDirtyFlagMap_.end()) {
        priorityDirtyFlagMap_.emplace(listenerID, flag);
    } else {
        // The flags are combined, so a pending fixed-priority sort is not lost when a scene-graph
        // sort is requested before the next event, or the other way round.
        it->second = static_cast<DirtyFlag>(static_cast<uint32_t>(it->second) | static_cast<uint32_t>(flag));
    }
}

// ---- removal ---------------------------------------------------------------

bool EventDispatcher::isRemovedDuringDispatch(EventListener* listener) const {
    return !removedDuringDispatch_.empty() &&
           std::find(removedDuringDispatch_.begin(), removedDuringDispatch_.end(), listener) !=
               removedDuringDispatch_.end();
}

bool EventDispatcher::isLive(EventListener* listener) const {
    // Being registered is not enough: a listener removed and added again within one delivery is
    // registered once more while its old entry is still in the list. The second test keeps that
    // old entry dead until compaction, and the new one is filed afterwards.
    return listener->isRegistered() && !isRemovedDuringDispatch(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    bool found = false;

    // Takes the listener out of one list. With no delivery running, the entry is erased and its
    // reference released; otherwise the entry stays, so that the indices of the walk keep their
    // meaning, and is noted for compaction together with its reference.
    auto removeFrom = [&](std::vector<EventListener*>* listeners) {
        if (!listeners) return;
        auto it = std::find(listeners->begin(), listeners->end(), listener);
        // An entry already taken out during this delivery is only waiting to leave.
        if (it == listeners->end() || isRemovedDuringDispatch(listener)) return;
        found = true;
        // A temporary reference. Without it, the release below could destroy the listener, whose
        // id is still read for the dirty flags; it is given back just before the method returns.
        listener->retain();
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        if (inDispatch_ == 0) {
            listeners->erase(it);
            listener->release();
        } else {
            markForCompaction(listener->getListenerID());
            removedDuringDispatch_.push_back(listener);
        }
    };

    for (auto it = listenerMap_.begin(); it != listenerMap_.end();) {
        EventListenerVector* listeners = it->second;
        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (found) {
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        } else {
            removeFrom(listeners->getFixedPriorityListeners());
            // Removing an entry also shifts the border between negative and positive priorities.
            // With -2, -1 and 5 the border is 2; once -2 is gone it must become 1, or 5 would be
            // called among the negative ones.
            if (found) setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
        }
        // True once the last entry was erased. The dirty flag set just above goes with it, since
        // there is nothing left to sort under that id.
        if (listeners->empty()) {
            priorityDirtyFlagMap_.erase(it->first);
            delete listeners;
            it = listenerMap_.erase(it);
        } else {
            ++it;
        }
        if (found) {
            listener->release();
            return;
        }
    }

    // Reached when no list held a live entry. A waiting listener is in no list that a walk uses,
    // so it can be erased and released even in the middle of a delivery.
    auto pending = std::find(toAddedListeners_.begin(), toAddedListeners_.end(), listener);
    if (pending != toAddedListeners_.end()) {
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
            // Queued listeners are not associated yet; forget the node all the same.
            listener->setAssociatedNode(nullptr);
            (void)node;
        }
        toAddedListeners_.erase(pending);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    // Both containers hold bare node pointers, so they must forget the node before it can be
    // destroyed; a later dispatch would otherwise look up a dead address.
    nodePriorityMap_.erase(target);
    dirtyNodes_.erase(target);

    auto found = nodeListenersMap_.find(target);
    if (found != nodeListenersMap_.end()) {
        // A copy: each removal edits the node's own list.
        const std::vector<EventListener*> listeners = *found->second;
        for (EventListener* listener : listeners) removeEventListener(listener);
    }

    // Waiting listeners are not in nodeListenersMap_ yet, so the loop above cannot find them and
    // they are matched by their node instead.
    for (auto it = toAddedListeners_.begin(); it != toAddedListeners_.end();) {
        EventListener* listener = *it;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            listener->release();
            it = toAddedListeners_.erase(it);
        } else {
            ++it;
        }
    }

    if (recursive) {
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::markForCompaction(const std::string& listenerID) {
    // Keeps the ids unique, so a list is compacted once per settlement however many of its
    // listeners were removed. updateListeners consumes the ids.
    if (std::find(idsToCompact_.begin(), idsToCompact_.end(), listenerID) == idsToCompact_.end()) {
        idsToCompact_.push_back(listenerID);
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeEventListenersForListenerID(const std::string& listenerID) {
    auto found = listenerMap_.find(listenerID);
    if (found != listenerMap_.end()) {
        EventListenerVector* listeners = found->second;
        // With no delivery running, entries are erased and released right here. During a delivery
        // they are just unregistered, which makes isLive false so the walk passes over them; the
        // marked id has updateListeners drop them later.
        auto unregisterAll = [this](std::vector<EventListener*>* vec) {
            if (!vec) return;
            for (auto it = vec->begin(); it != vec->end();) {
                EventListener* l = *it;
                l->setRegistered(false);
                if (Node* node = l->getAssociatedNode()) {
                    // Must come before the node is cleared, because the node is the key under
                    // which the listener is found in nodeListenersMap_.
                    dissociateNodeAndEventListener(node, l);
                    l->setAssociatedNode(nullptr);
                }
                if (inDispatch_ == 0) {
                    it = vec->erase(it);
                    l->release();
                } else {
                    ++it;
                }
            }
        };
        unregisterAll(listeners->getSceneGraphPriorityListeners());
        unregisterAll(listeners->getFixedPriorityListeners());
        priorityDirtyFlagMap_.erase(listenerID);
        if (inDispatch_ == 0) {
            delete listeners;
            listenerMap_.erase(found);
        } else {
            markForCompaction(listenerID);
        }
    }

    for (auto it = toAddedListeners_.begin(); it != toAddedListeners_.end();) {
        EventListener* l = *it;
        // Without this pass, a listener that was added during the current delivery would still be
        // filed at its end, after its id had been removed.
        if (l->getListenerID() == listenerID) {
            l->setRegistered(false);
            l->setAssociatedNode(nullptr);
            l->release();
            it = toAddedListeners_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    bool cleanMap = true;
    // The ids are copied first because removing by id erases entries from listenerMap_, which must
    // not happen while it is being iterated.
    std::vector<std::string> ids;
    ids.reserve(listenerMap_.size());
    for (const auto& entry : listenerMap_) {
        if (internalCustomListenerIDs_.count(entry.first)) {
            cleanMap = false;
        } else {
            ids.push_back(entry.first);
        }
    }
    for (const auto& id : ids) removeEventListenersForListenerID(id);
    if (inDispatch_ == 0 && cleanMap) listenerMap_.clear();
}

// ---- pause, resume, dirty nodes ---------------------------------------------

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    auto found = nodeListenersMap_.find(target);
    if (found != nodeListenersMap_.end()) {
        for (EventListener* l : *found->second) l->setPaused(true);
    }
    // Waiting listeners keep the paused state they have when they are filed, so the change must
    // reach them here; they are not yet listed under their node.
    for (EventListener* l : toAddedListeners_) {
        if (l->getAssociatedNode() == target) l->setPaused(true);
    }
    if (recursive) {
        for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    auto found = nodeListenersMap_.find(target);
    if (found != nodeListenersMap_.end()) {
        for (EventListener* l : *found->second) l->setPaused(false);
    }
    for (EventListener* l : toAddedListeners_) {
        if (l->getAssociatedNode() == target) l->setPaused(false);
    }
    // The node's place in the scene may have changed since its last ranking, so its listeners are
    // sorted again before the next event. This covers descendants even when recursive is false.
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren()) resumeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::setDirtyForNode(Node* node) {
    // Nodes without listeners have nothing to sort and are left out. The descent continues
    // regardless, because moving a node changes the drawing order of its whole subtree.
    if (nodeListenersMap_.find(node) != nodeListenersMap_.end()) dirtyNodes_.insert(node);
    for (Node* child : node->getChildren()) setDirtyForNode(child);
}

void EventDispatcher::updateDirtyFlagForSceneGraph() {
    if (dirtyNodes_.empty()) return;
    // Turns nodes into listener ids, whose flags sortEventListeners reads. Because this waits for
    // the next event, many changes in between cost a single sort per id. Nodes that lost their
    // listeners in the meantime are skipped.
    for (Node* node : dirtyNodes_) {
        auto found = nodeListenersMap_.find(node);
        if (found == nodeListenersMap_.end()) continue;
        for (EventListener* l : *found->second) setDirty(l->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
    }
    dirtyNodes_.clear();
}

// ---- sorting -----------------------------------------------------------------

void EventDispatcher::sortEventListeners(const std::string& listenerID) {
    auto it = priorityDirtyFlagMap_.find(listenerID);
    if (it == priorityDirtyFlagMap_.end() || it->second == DirtyFlag::NONE) return;
    const auto flag = static_cast<uint32_t>(it->second);
    // Cleared before the sorts, with the old value kept in flag. The one case that cannot be
    // finished, a scene-graph sort without a running scene, puts its own bit back below.
    it->second = DirtyFlag::NONE;
    if (flag & static_cast<uint32_t>(DirtyFlag::FIXED_PRIORITY)) sortEventListenersOfFixedPriority(listenerID);
    if (flag & static_cast<uint32_t>(DirtyFlag::SCENE_GRAPH_PRIORITY)) {
        Scene* root = Director::getInstance()->getRunningScene();
        if (root) {
            sortEventListenersOfSceneGraphPriority(listenerID, root);
        } else {
            // Nothing to rank by yet: sort when a scene runs.
            it->second = DirtyFlag::SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const std::string& listenerID) {
    auto found = listenerMap_.find(listenerID);
    if (found == listenerMap_.end()) return;
    std::vector<EventListener*>* fixed = found->second->getFixedPriorityListeners();
    if (!fixed) return;
    // A stable sort, so listeners of equal priority are called in the order in which they were
    // filed.
    std::stable_sort(fixed->begin(), fixed->end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    // Counts the negative priorities, which gives the index of the first positive one: -3, -1 and
    // 2 give 2. dispatchEventToListeners splits its walk over the fixed list there.
    int32_t index = 0;
    for (const EventListener* l : *fixed) {
        if (l->getFixedPriority() >= 0) break;
        ++index;
    }
    found->second->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const std::string& listenerID, Node* rootNode) {
    auto found = listenerMap_.find(listenerID);
    if (found == listenerMap_.end()) return;
    std::vector<EventListener*>* sceneGraph = found->second->getSceneGraphPriorityListeners();
    if (!sceneGraph) return;

    // Ranks are rebuilt from scratch for the whole tree, so nodes that have left the scene keep no
    // old rank.
    nodePriorityIndex_ = 0;
    nodePriorityMap_.clear();
    visitTarget(rootNode, true);

    // Nodes outside the running scene have no rank and count as 0: they come last.
    auto rankOf = [this](const EventListener* l) {
        auto rank = nodePriorityMap_.find(l->getAssociatedNode());
        return rank == nodePriorityMap_.end() ? 0 : rank->second;
    };
    // Highest rank first: the node drawn last lies on top and is offered the event before those
    // beneath it. Listeners on the same node keep their order.
    std::stable_sort(sceneGraph->begin(), sceneGraph->end(),
                     [&rankOf](const EventListener* a, const EventListener* b) { return rankOf(a) > rankOf(b); });
}

// Ranks nodes in drawing order: children with a negative local z, the node itself, then the rest.
// With listeners on a root and its children A (z -1) and B (z 0), all on one global z, the ranks
// are A 1, root 2, B 3. The first loop stops at the first child that is not negative, so children
// must already be sorted by local z.
void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    const auto& children = node->getChildren();
    const ssize_t count = children.size();
    ssize_t i = 0;
    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (!child || child->getLocalZOrder() >= 0) break;
        visitTarget(child, false);
    }

    if (nodeListenersMap_.find(node) != nodeListenersMap_.end()) {
        globalZOrderNodeMap_[node->getGlobalZOrder()].push_back(node);
    }

    // Continues from the child that stopped the first loop, so no child is visited twice.
    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (child) visitTarget(child, false);
    }

    // Runs once, after the whole tree has been collected. Global z outweighs tree order: if B had
    // global z -1 and the others 0, the ranks would be B 1, A 2, root 3. The counter is raised
    // before use, so ranks start at 1 and 0 stays free for unranked nodes.
    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(globalZOrderNodeMap_.size());
        for (const auto& entry : globalZOrderNodeMap_) globalZOrders.push_back(entry.first);
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float z : globalZOrders) {
            for (Node* n : globalZOrderNodeMap_[z]) nodePriorityMap_[n] = ++nodePriorityIndex_;
        }
        globalZOrderNodeMap_.clear();
    }
}

// ---- delivery ----------------------------------------------------------------

std::string EventDispatcher::listenerIDForEvent(Event* event) {
    // For a touch this names just the one-by-one listeners. Touches are delivered to two ids, so
    // dispatchEvent and updateListeners treat them separately and do not rely on this answer.
    switch (event->getType()) {
    case Event::Type::TOUCH: return EventListenerTouchOneByOne::LISTENER_ID;
    case Event::Type::KEYBOARD: return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION: return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE: return kMouseID;
    case Event::Type::FOCUS: return kFocusID;
    case Event::Type::GAME_CONTROLLER: return kControllerID;
    case Event::Type::CUSTOM: return static_cast<EventCustom*>(event)->getEventName();
    }
    return {};
}

// Offers the event in delivery order until onEvent returns true, which ends the whole walk and not
// just the current group. The index i is shared by the first and last loops: with five fixed
// listeners and a border of 2, entries 0 and 1 come before the scene-graph listeners and 2 to 4
// after them.
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent) {
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    auto offer = [this, &onEvent](EventListener* l) {
        // Tested right before the call, so a listener that an earlier callback disabled, paused or
        // removed is passed over within the same delivery.
        return l->isEnabled() && !l->isPaused() && isLive(l) && onEvent(l);
    };

    // Indices rather than iterators: nothing shrinks these vectors before the
    // outermost delivery ends, and additions wait in the pending list.
    size_t i = 0;
    if (fixed && !fixed->empty() && listeners->getGt0Index() >= 1) {
        const size_t end = static_cast<size_t>(listeners->getGt0Index());
        for (; i < end && i < fixed->size(); ++i) {
            if (offer((*fixed)[i])) return;
        }
    }
    if (sceneGraph) {
        const size_t size = sceneGraph->size();
        for (size_t j = 0; j < size && j < sceneGraph->size(); ++j) {
            if (offer((*sceneGraph)[j])) return;
        }
    }
    if (fixed) {
        const size_t size = fixed->size();
        for (; i < size && i < fixed->size(); ++i) {
            if (offer((*fixed)[i])) return;
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!isEnabled_ || !event) return;
    // Must precede the sorting, which sees just the flags per id and knows nothing of dirty nodes.
    updateDirtyFlagForSceneGraph();
    // A counter and not a flag, because a callback may dispatch another event. Each way out below
    // lowers it again; a missed decrement would leave later additions and removals waiting for
    // good.
    ++inDispatch_;

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        --inDispatch_;
        return;
    }

    const std::string id = listenerIDForEvent(event);
    sortEventListeners(id);
    auto found = listenerMap_.find(id);
    if (found != listenerMap_.end()) {
        dispatchEventToListeners(found->second, [event](EventListener* l) {
            // Null for fixed-priority listeners, which are registered without a node, so callbacks
            // must allow for that.
            event->setCurrentTarget(l->getAssociatedNode());
            // Touch listeners have no event callback; a custom event named like
            // their id must not reach them.
            if (l->getOnEvent()) l->getOnEvent()(event);
            return event->isStopped();
        });
    }
    // Called while the counter still includes this delivery: 1 means the outermost, which may
    // settle the lists, and more means a nested one. Listeners registered in the meantime still go
    // to the waiting list.
    updateListeners(event);
    --inDispatch_;
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    auto oneByOneEntry = listenerMap_.find(EventListenerTouchOneByOne::LISTENER_ID);
    auto allAtOnceEntry = listenerMap_.find(EventListenerTouchAllAtOnce::LISTENER_ID);
    EventListenerVector* oneByOneListeners = oneByOneEntry == listenerMap_.end() ? nullptr : oneByOneEntry->second;
    EventListenerVector* allAtOnceListeners = allAtOnceEntry == listenerMap_.end() ? nullptr : allAtOnceEntry->second;
    if (!oneByOneListeners && !allAtOnceListeners) return;

    // Swallowed touches have to be taken out of a set just when both kinds are present, since the
    // set is what the all-at-once listeners receive afterwards.
    const bool needsMutableSet = oneByOneListeners && allAtOnceListeners;
    const std::vector<Touch*>& originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches(originalTouches);
    // Index of the current touch in mutableTouches, moved on just for touches that stay. With A, B
    // and C where B is swallowed: A moves it to 1, B is erased there and it remains 1, which is
    // now the place of C.
    size_t cursor = 0;

    if (oneByOneListeners) {
        for (Touch* touch : std::vector<Touch*>(originalTouches)) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* l) {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!isLive(listener)) return false;
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                auto& claimed = listener->claimedTouches();
                const EventTouch::EventCode code = event->getEventCode();
                // The return value of onTouchBegan decides who owns the touch. Later phases reach
                // just the listeners that claimed it here, so one that returns false hears no more
                // of that touch.
                if (code == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // The callback may have removed its own listener. A claim recorded then
                        // would have no later phase to clear it.
                        if (isClaimed && isLive(listener)) claimed.push_back(touch);
                    }
                } else if (!claimed.empty()) {
                    auto it = std::find(claimed.begin(), claimed.end(), touch);
                    if (it != claimed.end()) {
                        isClaimed = true;
                        switch (code) {
                        case EventTouch::EventCode::MOVED:
                            if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                            break;
                        case EventTouch::EventCode::ENDED:
                            if (listener->onTouchEnded) listener->onTouchEnded(touch, event);
                            if (isLive(listener)) {
                                // The callback may have changed the list; look again.
                                auto claimedIt = std::find(claimed.begin(), claimed.end(), touch);
                                if (claimedIt != claimed.end()) claimed.erase(claimedIt);
                            }
                            break;
                        // Clears the claim like an ended touch does; otherwise the stored pointer
                        // would outlast the touch and could match a later one at the same address.
                        case EventTouch::EventCode::CANCELLED:
                            if (listener->onTouchCancelled) listener->onTouchCancelled(touch, event);
                            if (isLive(listener)) {
                                auto claimedIt = std::find(claimed.begin(), claimed.end(), touch);
                                if (claimedIt != claimed.end()) claimed.erase(claimedIt);
                            }
                            break;
                        default:
                            break;
                        }
                    }
                }

                if (event->isStopped()) {
                    // Done here because the stopped path returns before the call at the end. The
                    // lists may change now, since returning true ends the walk before it reads
                    // another entry.
                    updateListeners(event);
                    return true;
                }
                // Applies to each phase of a claimed touch, not just its beginning. Returning true
                // hides the touch from the remaining one-by-one listeners even when there is no
                // all-at-once set to take it from.
                if (isClaimed && isLive(listener) && listener->isSwallowTouches()) {
                    if (needsMutableSet && cursor < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(cursor));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) return;
            if (!isSwallowed) ++cursor;
        }
    }

    // Holds the touches that were not swallowed, and the phase is skipped when none are left.
    // These listeners get the whole set in one call, and each gets the same set, as no touch is
    // claimed here.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!isLive(listener)) return false;
            event->setCurrentTarget(listener->getAssociatedNode());
            switch (event->getEventCode()) {
            case EventTouch::EventCode::BEGAN:
                if (listener->onTouchesBegan) listener->onTouchesBegan(mutableTouches, event);
                break;
            case EventTouch::EventCode::MOVED:
                if (listener->onTouchesMoved) listener->onTouchesMoved(mutableTouches, event);
                break;
            case EventTouch::EventCode::ENDED:
                if (listener->onTouchesEnded) listener->onTouchesEnded(mutableTouches, event);
                break;
            case EventTouch::EventCode::CANCELLED:
                if (listener->onTouchesCancelled) listener->onTouchesCancelled(mutableTouches, event);
                break;
            }
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) return;
    }

    updateListeners(event);
}

// Settles the changes that callbacks made to the lists. The event's own ids are marked first, then
// the outermost delivery compacts the marked lists, drops empty ones and files the waiting
// listeners, in that order.
void EventDispatcher::updateListeners(Event* event) {
    // A nested delivery leaves the lists alone: the outer walk is still indexing
    // them. Whatever it marked is settled when the outermost delivery ends.
    if (event->getType() == Event::Type::TOUCH) {
        markForCompaction(EventListenerTouchOneByOne::LISTENER_ID);
        markForCompaction(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        markForCompaction(listenerIDForEvent(event));
    }
    if (inDispatch_ > 1) return;

    auto compact = [this](const std::string& listenerID) {
        auto found = listenerMap_.find(listenerID);
        if (found == listenerMap_.end()) return;
        EventListenerVector* listeners = found->second;
        auto dropRemoved = [this](std::vector<EventListener*>* vec) {
            if (!vec) return;
            // Live entries keep their sorted order at the front and dead ones gather behind them.
            // A plain remove_if would leave unspecified pointers in the tail, and the references
            // of the dropped listeners could not be released.
            auto keep = std::stable_partition(vec->begin(), vec->end(),
                                              [this](EventListener* l) { return isLive(l); });
            for (auto it = keep; it != vec->end(); ++it) (*it)->release();
            vec->erase(keep, vec->end());
        };
        dropRemoved(listeners->getSceneGraphPriorityListeners());
        // An empty vector is deleted and its pointer reset, and push_back creates a new one when
        // the next listener of that kind arrives.
        if (listeners->getSceneGraphPriorityListeners() && listeners->getSceneGraphPriorityListeners()->empty()) {
            listeners->clearSceneGraphListeners();
        }
        dropRemoved(listeners->getFixedPriorityListeners());
        if (listeners->getFixedPriorityListeners() && listeners->getFixedPriorityListeners()->empty()) {
            listeners->clearFixedListeners();
        }
    };
    for (const auto& id : idsToCompact_) compact(id);
    idsToCompact_.clear();
    // Cleared after the compaction, whose isLive test reads it, and before the waiting listeners
    // are filed, so one that was removed and added again counts as live from here on.
    removedDuringDispatch_.clear();

    // Goes over the whole map, since a marked id other than the event's may have lost its last
    // listener too. The sort flag is erased while the key in the entry is still valid.
    for (auto it = listenerMap_.begin(); it != listenerMap_.end();) {
        if (it->second->empty()) {
            priorityDirtyFlagMap_.erase(it->first);
            delete it->second;
            it = listenerMap_.erase(it);
        } else {
            ++it;
        }
    }

    if (!toAddedListeners_.empty()) {
        // Swapped out so the loop walks a list nothing else can touch; the
        // emptied vector goes back to keep its reserved room.
        std::vector<EventListener*> pending;
        pending.swap(toAddedListeners_);
        // Filing sets the sort flags, so these listeners take their proper place before the next
        // event of their id.
        for (EventListener* l : pending) forceAddEventListener(l);
        pending.clear();
        toAddedListeners_.swap(pending);
    }
}

}  // namespace wren
