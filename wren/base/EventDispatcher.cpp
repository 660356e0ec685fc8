#include "wren/base/EventDispatcher.h"

#include <algorithm>

#include "wren/base/Event.h"
#include "wren/base/EventCustom.h"
#include "wren/base/EventListener.h"
#include "wren/base/EventListenerCustom.h"

namespace wren {

namespace {
constexpr size_t kListenerVectorCapacity = 100;
constexpr size_t kPendingCapacity = 50;

const char* const kTouchOneByOneID = "__wr_touch_one_by_one";
const char* const kKeyboardID = "__wr_keyboard";
const char* const kAccelerationID = "__wr_acceleration";
const char* const kMouseID = "__wr_mouse";
const char* const kFocusID = "__wr_focus_event";
const char* const kControllerID = "__wr_controller";
}  // namespace

// ---- EventListenerVector ---------------------------------------------------

EventDispatcher::EventListenerVector::~EventListenerVector() { clear(); }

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
    internalCustomListenerIDs_.insert("event_come_to_foreground");
    internalCustomListenerIDs_.insert("event_come_to_background");
    internalCustomListenerIDs_.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
    internalCustomListenerIDs_.clear();
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int32_t fixedPriority) {
    // 0 is the mark of scene-graph ordering; a registered listener cannot be filed twice.
    if (!listener || fixedPriority == 0 || listener->isRegistered()) return;
    if (!listener->checkAvailable()) return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (!listener) return nullptr;
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    if (inDispatch_ == 0) {
        forceAddEventListener(listener);
    } else {
        toAddedListeners_.push_back(listener);
    }
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const std::string& id = listener->getListenerID();
    EventListenerVector*& listeners = listenerMap_[id];
    if (!listeners) listeners = new EventListenerVector();
    listeners->push_back(listener);
    if (listener->getFixedPriority() == 0) {
        setDirty(id, DirtyFlag::SCENE_GRAPH_PRIORITY);
    } else {
        setDirty(id, DirtyFlag::FIXED_PRIORITY);
    }
}

void EventDispatcher::setDirty(const std::string& listenerID, DirtyFlag flag) {
    auto it = priorityDirtyFlagMap_.find(listenerID);
    if (it == priorityDirtyFlagMap_.end()) {
        priorityDirtyFlagMap_.emplace(listenerID, flag);
    } else {
        it->second = static_cast<DirtyFlag>(static_cast<uint32_t>(it->second) | static_cast<uint32_t>(flag));
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    bool found = false;

    auto removeFrom = [&](std::vector<EventListener*>* listeners) {
        if (!listeners) return;
        auto it = std::find(listeners->begin(), listeners->end(), listener);
        if (it == listeners->end()) return;
        found = true;
        listener->retain();
        listener->setRegistered(false);
        listener->setAssociatedNode(nullptr);
        if (inDispatch_ == 0) {
            listeners->erase(it);
            listener->release();
        } else {
            markForCompaction(listener->getListenerID());
        }
    };

    for (auto it = listenerMap_.begin(); it != listenerMap_.end();) {
        EventListenerVector* listeners = it->second;
        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (found) {
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        } else {
            removeFrom(listeners->getFixedPriorityListeners());
            if (found) setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
        }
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

    auto pending = std::find(toAddedListeners_.begin(), toAddedListeners_.end(), listener);
    if (pending != toAddedListeners_.end()) {
        listener->setRegistered(false);
        toAddedListeners_.erase(pending);
        listener->release();
    }
}

void EventDispatcher::markForCompaction(const std::string& listenerID) {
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
        auto unregisterAll = [this](std::vector<EventListener*>* vec) {
            if (!vec) return;
            for (auto it = vec->begin(); it != vec->end();) {
                EventListener* l = *it;
                l->setRegistered(false);
                l->setAssociatedNode(nullptr);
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
        if (inDispatch_ > 0) markForCompaction(listenerID);
        if (inDispatch_ == 0) {
            delete listeners;
            listenerMap_.erase(found);
        }
    }

    for (auto it = toAddedListeners_.begin(); it != toAddedListeners_.end();) {
        EventListener* l = *it;
        if (l->getListenerID() == listenerID) {
            l->setRegistered(false);
            l->release();
            it = toAddedListeners_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    bool cleanMap = true;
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

std::string EventDispatcher::listenerIDForEvent(Event* event) {
    switch (event->getType()) {
    case Event::Type::TOUCH: return kTouchOneByOneID;
    case Event::Type::KEYBOARD: return kKeyboardID;
    case Event::Type::ACCELERATION: return kAccelerationID;
    case Event::Type::MOUSE: return kMouseID;
    case Event::Type::FOCUS: return kFocusID;
    case Event::Type::GAME_CONTROLLER: return kControllerID;
    case Event::Type::CUSTOM: return static_cast<EventCustom*>(event)->getEventName();
    }
    return {};
}

void EventDispatcher::sortEventListeners(const std::string& listenerID) {
    auto it = priorityDirtyFlagMap_.find(listenerID);
    if (it == priorityDirtyFlagMap_.end() || it->second == DirtyFlag::NONE) return;
    const auto flag = static_cast<uint32_t>(it->second);
    it->second = DirtyFlag::NONE;
    if (flag & static_cast<uint32_t>(DirtyFlag::FIXED_PRIORITY)) sortEventListenersOfFixedPriority(listenerID);
    if (flag & static_cast<uint32_t>(DirtyFlag::SCENE_GRAPH_PRIORITY)) {
        // Ranking by the scene graph needs the node tree's listener bookkeeping;
        // until then these listeners keep their order of registration.
        it->second = DirtyFlag::SCENE_GRAPH_PRIORITY;
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const std::string& listenerID) {
    auto found = listenerMap_.find(listenerID);
    if (found == listenerMap_.end()) return;
    std::vector<EventListener*>* fixed = found->second->getFixedPriorityListeners();
    if (!fixed) return;
    std::sort(fixed->begin(), fixed->end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    int32_t index = 0;
    for (const EventListener* l : *fixed) {
        if (l->getFixedPriority() >= 0) break;
        ++index;
    }
    found->second->setGt0Index(index);
}

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent) {
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    auto offer = [&onEvent](EventListener* l) {
        return l->isEnabled() && !l->isPaused() && l->isRegistered() && onEvent(l);
    };

    // Indices rather than iterators: a callback may queue or mark listeners, and
    // the vectors stay in place until the outermost delivery ends.
    size_t i = 0;
    if (fixed && !fixed->empty() && listeners->getGt0Index() >= 1) {
        const size_t end = std::min(static_cast<size_t>(listeners->getGt0Index()), fixed->size());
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
    ++inDispatch_;
    const std::string id = listenerIDForEvent(event);
    sortEventListeners(id);
    auto found = listenerMap_.find(id);
    if (found != listenerMap_.end()) {
        dispatchEventToListeners(found->second, [event](EventListener* l) {
            event->setCurrentTarget(l->getAssociatedNode());
            l->getOnEvent()(event);
            return event->isStopped();
        });
    }
    updateListeners(event);
    --inDispatch_;
}

void EventDispatcher::updateListeners(Event* event) {
    // A nested delivery leaves the lists alone: the outer walk is still indexing
    // them. Whatever it marked is settled when the outermost delivery ends.
    if (inDispatch_ > 1) {
        markForCompaction(listenerIDForEvent(event));
        return;
    }

    auto compact = [this](const std::string& listenerID) {
        auto found = listenerMap_.find(listenerID);
        if (found == listenerMap_.end()) return;
        EventListenerVector* listeners = found->second;
        auto dropUnregistered = [](std::vector<EventListener*>* vec) {
            if (!vec) return;
            auto keep = std::stable_partition(vec->begin(), vec->end(),
                                              [](const EventListener* l) { return l->isRegistered(); });
            for (auto it = keep; it != vec->end(); ++it) (*it)->release();
            vec->erase(keep, vec->end());
        };
        dropUnregistered(listeners->getSceneGraphPriorityListeners());
        if (listeners->getSceneGraphPriorityListeners() && listeners->getSceneGraphPriorityListeners()->empty()) {
            listeners->clearSceneGraphListeners();
        }
        dropUnregistered(listeners->getFixedPriorityListeners());
        if (listeners->getFixedPriorityListeners() && listeners->getFixedPriorityListeners()->empty()) {
            listeners->clearFixedListeners();
        }
    };
    compact(listenerIDForEvent(event));
    for (const auto& id : idsToCompact_) compact(id);
    idsToCompact_.clear();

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
        for (EventListener* l : pending) forceAddEventListener(l);
        pending.clear();
        toAddedListeners_.swap(pending);
    }
}

}  // namespace wren
