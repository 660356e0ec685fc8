#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "wren/base/Ref.h"

namespace wren {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;

// Delivers events to the listeners registered for them. Under every listener id
// the order is: negative fixed priorities (lowest first), then the listeners bound
// to nodes (the node drawn on top first), then positive fixed priorities.
//
// Listeners may add and remove listeners (their own included), pause or resume
// nodes and dispatch further events from inside a callback: while a delivery runs,
// additions are queued and removals only mark, and the outermost delivery settles
// both when it ends.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Registers a listener ordered by its node's place in the running scene. The
    // listener stays paused until the node runs.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers a listener ordered by a non-zero fixed priority, lower first.
    void addEventListenerWithFixedPriority(EventListener* listener, int32_t fixedPriority);
    // Registers a listener for the custom events of `eventName` at fixed priority 1
    // and returns it (held by the dispatcher).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    // Every listener except those of the internal ids.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    // The node's (or a descendant's) drawing order may have changed.
    void setDirtyForNode(Node* node);

    void setEnabled(bool isEnabled) { isEnabled_ = isEnabled; }
    bool isEnabled() const { return isEnabled_; }

    void dispatchEvent(Event* event);

protected:
    class EventListenerVector {
    public:
        EventListenerVector() = default;
        ~EventListenerVector();
        EventListenerVector(const EventListenerVector&) = delete;
        EventListenerVector& operator=(const EventListenerVector&) = delete;

        void push_back(EventListener* listener);
        bool empty() const;
        void clearSceneGraphListeners();
        void clearFixedListeners();
        void clear();

        std::vector<EventListener*>* getFixedPriorityListeners() const { return fixedListeners_; }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return sceneGraphListeners_; }
        int32_t getGt0Index() const { return gt0Index_; }
        void setGt0Index(int32_t index) { gt0Index_ = index; }

    private:
        std::vector<EventListener*>* fixedListeners_ = nullptr;
        std::vector<EventListener*>* sceneGraphListeners_ = nullptr;
        int32_t gt0Index_ = 0;
    };

    enum class DirtyFlag : uint32_t {
        NONE = 0,
        FIXED_PRIORITY = 1,
        SCENE_GRAPH_PRIORITY = 2,
        ALL = 3,
    };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    void setDirty(const std::string& listenerID, DirtyFlag flag);
    void updateDirtyFlagForSceneGraph();
    void sortEventListeners(const std::string& listenerID);
    void sortEventListenersOfFixedPriority(const std::string& listenerID);
    void sortEventListenersOfSceneGraphPriority(const std::string& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);
    void dispatchEventToListeners(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent);
    void dispatchTouchEvent(EventTouch* event);
    void updateListeners(Event* event);
    void removeEventListenersForListenerID(const std::string& listenerID);
    // Ids whose lists hold listeners removed during a delivery, settled by the
    // outermost `updateListeners`.
    void markForCompaction(const std::string& listenerID);
    // A listener still in a list but taken out during the current delivery.
    bool isRemovedDuringDispatch(EventListener* listener) const;
    bool isLive(EventListener* listener) const;
    static std::string listenerIDForEvent(Event* event);

    std::unordered_map<std::string, EventListenerVector*> listenerMap_;
    std::unordered_map<std::string, DirtyFlag> priorityDirtyFlagMap_;
    std::unordered_map<Node*, std::vector<EventListener*>*> nodeListenersMap_;
    std::unordered_map<Node*, int32_t> nodePriorityMap_;
    std::unordered_map<float, std::vector<Node*>> globalZOrderNodeMap_;
    std::vector<EventListener*> toAddedListeners_;
    std::set<Node*> dirtyNodes_;
    int32_t inDispatch_ = 0;
    bool isEnabled_ = false;
    int32_t nodePriorityIndex_ = 0;
    std::set<std::string> internalCustomListenerIDs_;
    std::vector<std::string> idsToCompact_;
    // Listeners removed while a delivery ran; they leave their lists when it ends,
    // even if they were registered again in the meantime.
    std::vector<EventListener*> removedDuringDispatch_;
};

}  // namespace wren
