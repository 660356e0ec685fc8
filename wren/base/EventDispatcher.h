#pragma once

#include <cstdint>
#include <functional>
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

// Delivers events to the listeners registered for them. Listeners may add and
// remove listeners (their own included) and dispatch further events from inside
// a callback: while a delivery runs, additions are queued and removals only mark,
// and the outermost delivery settles both when it ends.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Registers a listener ordered by a non-zero fixed priority, lower first.
    void addEventListenerWithFixedPriority(EventListener* listener, int32_t fixedPriority);
    // Registers a listener for the custom events of `eventName` at fixed priority 1
    // and returns it (held by the dispatcher).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& customEventName);
    // Every listener except those of the internal ids.
    void removeAllEventListeners();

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
    void setDirty(const std::string& listenerID, DirtyFlag flag);
    void sortEventListeners(const std::string& listenerID);
    void sortEventListenersOfFixedPriority(const std::string& listenerID);
    void dispatchEventToListeners(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent);
    void updateListeners(Event* event);
    void removeEventListenersForListenerID(const std::string& listenerID);
    // Ids whose lists hold listeners removed during a delivery, settled by the
    // outermost `updateListeners`.
    void markForCompaction(const std::string& listenerID);
    static std::string listenerIDForEvent(Event* event);

    std::unordered_map<std::string, EventListenerVector*> listenerMap_;
    std::unordered_map<std::string, DirtyFlag> priorityDirtyFlagMap_;
    std::vector<EventListener*> toAddedListeners_;
    int32_t inDispatch_ = 0;
    bool isEnabled_ = false;
    std::set<std::string> internalCustomListenerIDs_;
    std::vector<std::string> idsToCompact_;
};

}  // namespace wren
