#pragma once

#include <functional>
#include <string>

#include "wren/base/Ref.h"

namespace wren {

class Event;
class Node;

// What the event dispatcher holds: the callback to run and the id it is filed under.
class EventListener : public Ref {
public:
    enum class Type : int32_t {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        ACCELERATION = 5,
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    EventListener() = default;
    ~EventListener() override = default;

    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    // True when the listener has what it needs to be registered.
    virtual bool checkAvailable() = 0;
    // A new, unregistered, autoreleased listener of the same kind, or null.
    virtual EventListener* clone() = 0;

    void setEnabled(bool enabled) { isEnabled_ = enabled; }
    bool isEnabled() const { return isEnabled_; }
    const ListenerID& getListenerID() const { return listenerID_; }
    Type getType() const { return type_; }

    // For the dispatcher only.
    void setRegistered(bool registered) { isRegistered_ = registered; }
    bool isRegistered() const { return isRegistered_; }
    void setPaused(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }
    void setFixedPriority(int32_t priority) { fixedPriority_ = priority; }
    int32_t getFixedPriority() const { return fixedPriority_; }
    void setAssociatedNode(Node* node) { node_ = node; }
    Node* getAssociatedNode() const { return node_; }
    const std::function<void(Event*)>& getOnEvent() const { return onEvent_; }

protected:
    std::function<void(Event*)> onEvent_;
    Type type_ = Type::UNKNOWN;
    ListenerID listenerID_;
    bool isRegistered_ = false;
    // 0 orders the listener by its node's place in the scene graph.
    int32_t fixedPriority_ = 0;
    Node* node_ = nullptr;
    bool paused_ = true;
    bool isEnabled_ = true;
};

}  // namespace wren
