#pragma once

#include "wren/base/Ref.h"

namespace wren {

class Node;

// Built on the stack by whoever dispatches it; lives only for the delivery.
class Event : public Ref {
public:
    enum class Type : int32_t {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type) : type_(type) {}
    ~Event() override = default;

    Type getType() const { return type_; }
    void stopPropagation() { isStopped_ = true; }
    bool isStopped() const { return isStopped_; }
    // The node of the listener being called; the dispatcher sets it before each call.
    Node* getCurrentTarget() { return currentTarget_; }
    void setCurrentTarget(Node* target) { currentTarget_ = target; }

protected:
    Type type_;
    bool isStopped_ = false;
    Node* currentTarget_ = nullptr;
};

}  // namespace wren
