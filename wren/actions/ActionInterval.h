#pragma once

#include <vector>

#include "wren/actions/Action.h"

namespace wren {

// An action that lasts `duration` seconds and turns the time elapsed since its
// first step into a progress from 0 to 1. Its first step shows progress 0.
class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return elapsed_; }

    // A duration of exactly 0 becomes FLT_EPSILON.
    bool initWithDuration(float d);

    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override = 0;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    ActionInterval() = default;

    float elapsed_ = 0.0f;
    bool firstTick_ = true;
};

// The empty filler that partners a lone action in a sequence or spawn.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void update(float t) override;
    void step(float dt) override;

protected:
    ExtraAction() = default;
};

// Two actions one after the other; longer lists nest from the left.
class Sequence : public ActionInterval {
public:
    static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);
    // The arguments end with a null pointer; null when the first is null.
    static Sequence* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    // Null when the list is empty.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);

    ~Sequence() override;

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getAction(int index) const { return actions_[index]; }
    float getSplit() const { return split_; }
    int getLast() const { return last_; }

protected:
    Sequence() = default;
    bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    FiniteTimeAction* actions_[2] = {nullptr, nullptr};
    float split_ = 0.0f;
    int last_ = -1;
};

// Two actions at the same time; the shorter is lengthened by a delay.
class Spawn : public ActionInterval {
public:
    static Spawn* createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);
    static Spawn* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);

    ~Spawn() override;

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getOne() const { return one_; }
    FiniteTimeAction* getTwo() const { return two_; }

protected:
    Spawn() = default;
    bool initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    FiniteTimeAction* one_ = nullptr;
    FiniteTimeAction* two_ = nullptr;
};

// Repeats its inner action without end. Works only when stepped by the manager:
// inside a sequence or spawn its inner action never runs.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);

    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;

    ActionInterval* getInnerAction() const { return innerAction_; }

protected:
    RepeatForever() = default;

    ActionInterval* innerAction_ = nullptr;
};

// A pause of `d` seconds.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;

protected:
    DelayTime() = default;
};

// Plays a copy of an action backwards in time.
class ReverseTime : public ActionInterval {
public:
    static ReverseTime* create(FiniteTimeAction* action);

    ~ReverseTime() override;

    ReverseTime* clone() const override;
    // A copy of the inner action (an instant one comes wrapped in a sequence, so the
    // result is always an interval action).
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return innerAction_; }

protected:
    ReverseTime() = default;
    bool initWithAction(FiniteTimeAction* action);

    FiniteTimeAction* innerAction_ = nullptr;
};

}  // namespace wren
