#pragma once

#include <cstdint>
#include <string>

#include "wren/base/Ref.h"

namespace wren {

class Node;

// Something that changes a node over time or at once. The action manager starts
// it (`startWithTarget`), steps it once per frame (`step`), asks `isDone` after each
// step and then `stop`s and drops it. Containers drive their members through
// `update` with their own progress instead of `step`.
class Action : public Ref, public Clonable {
public:
    static constexpr int32_t INVALID_TAG = -1;

    ~Action() override = default;

    virtual std::string description() const;
    // A new, unstarted, autoreleased copy; null for kinds that cannot be copied.
    Action* clone() const override;
    // A new, unstarted, autoreleased action playing this one backwards (null for
    // kinds without a reverse).
    virtual Action* reverse() const = 0;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt);
    // Applies the state of progress `t` (0 start, 1 end).
    virtual void update(float t);

    int32_t getTag() const { return tag_; }
    void setTag(int32_t tag) { tag_ = tag; }
    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setOriginalTarget(Node* originalTarget) { originalTarget_ = originalTarget; }

protected:
    Action() = default;

    // The node last started on; kept after `stop` so the manager can find the
    // action's entry.
    Node* originalTarget_ = nullptr;
    // The node it is running on now; null when not running.
    Node* target_ = nullptr;
    int32_t tag_ = INVALID_TAG;
};

// An action with a length in seconds.
class FiniteTimeAction : public Action {
public:
    ~FiniteTimeAction() override = default;

    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override = 0;

protected:
    FiniteTimeAction() = default;

    float duration_ = 0.0f;
};

}  // namespace wren
