/*
 * Drives timed actions and the containers built from them. The outermost action is stepped with
 * seconds; its step computes a progress and hands it to update, and Sequence, Spawn and
 * ReverseTime rescale that progress for the update of their members, whose own elapsed_ then stays
 * at 0. RepeatForever instead forwards step itself. startWithTarget has to run before the first
 * step or update, because it resets the time and works out the split. Containers hold a reference
 * to their members and drop it in their destructors.
 */
#include "wren/actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>

namespace wren {

// ActionInterval

bool ActionInterval::initWithDuration(float d) {
    // A nonzero duration keeps the division in Sequence::startWithTarget defined, and keeps isDone
    // false until some time has been counted.
    duration_ = d == 0 ? FLT_EPSILON : d;
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

bool ActionInterval::isDone() const { return elapsed_ >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // The dt of the first step is dropped. With a duration of 1 and steps of 0.5, update receives
    // 0, 0.5 and 1, and isDone turns true after the third step.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    const float progress = elapsed_ / (duration_ > FLT_EPSILON ? duration_ : FLT_EPSILON);
    float clamped;
    // Just the progress is clamped. elapsed_ keeps running past duration_, and RepeatForever reads
    // its overshoot from that excess.
    if (progress >= 1) {
        clamped = 1;
    } else if (progress > 0) {
        clamped = progress;
    } else {
        clamped = 0;
    }
    update(clamped);
}

// ExtraAction

ExtraAction* ExtraAction::create() {
    auto* action = new ExtraAction();
    action->autorelease();
    return action;
}

ExtraAction* ExtraAction::clone() const { return create(); }
ExtraAction* ExtraAction::reverse() const { return create(); }
void ExtraAction::update(float /*t*/) {}
void ExtraAction::step(float /*dt*/) {}

// Sequence

namespace {

// Folds a, b, c into T(T(a, b), c). The reading stops at the first null argument, so the caller's
// list has to end with one.
template <typename T>
T* foldVariadic(FiniteTimeAction* first, va_list args) {
    if (!first) return nullptr;
    FiniteTimeAction* result = first;
    bool folded = false;
    while (FiniteTimeAction* next = va_arg(args, FiniteTimeAction*)) {
        result = T::createWithTwoActions(result, next);
        folded = true;
    }
    // A lone action is not a T itself, so it is paired with a filler; this also keeps the cast
    // below valid, since result is then known to come from createWithTwoActions.
    if (!folded) return T::createWithTwoActions(first, ExtraAction::create());
    return static_cast<T*>(result);
}

// Nests in the same way as foldVariadic, but takes the length from the vector, so its elements
// must not be null.
template <typename T>
T* foldList(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return nullptr;
    if (actions.size() == 1) return T::createWithTwoActions(actions[0], ExtraAction::create());
    FiniteTimeAction* result = actions[0];
    for (size_t i = 1; i < actions.size(); ++i) result = T::createWithTwoActions(result, actions[i]);
    return static_cast<T*>(result);
}

}  // namespace

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    auto* sequence = new Sequence();
    sequence->initWithTwoActions(actionOne, actionTwo);
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::create(FiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    Sequence* result = foldVariadic<Sequence>(action1, args);
    va_end(args);
    return result;
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) { return foldList<Sequence>(actions); }

// Both actions must be non-null, as their durations are read at once. Durations of 1 and 3 give a
// sequence of 4 seconds.
bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    actionOne->retain();
    actionTwo->retain();
    actions_[0] = actionOne;
    actions_[1] = actionTwo;
    return true;
}

Sequence::~Sequence() {
    safeRelease(actions_[0]);
    safeRelease(actions_[1]);
}

// A member that cannot be copied or reversed (its clone or reverse is null) makes
// the container's copy or reverse null too, rather than a container with a hole.
Sequence* Sequence::clone() const {
    FiniteTimeAction* a = actions_[0]->clone();
    FiniteTimeAction* b = actions_[1]->clone();
    return a && b ? createWithTwoActions(a, b) : nullptr;
}

// Reverses each member and also swaps them, so that what ran last now runs first.
Sequence* Sequence::reverse() const {
    FiniteTimeAction* a = actions_[1]->reverse();
    FiniteTimeAction* b = actions_[0]->reverse();
    return a && b ? createWithTwoActions(a, b) : nullptr;
}

// Members are not started here but in update, when progress reaches them; last_ = -1 records that
// none has run yet. For durations 1 and 3 the split is 1 / 4 = 0.25.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    split_ = actions_[0]->getDuration() / duration_;
    last_ = -1;
}

// Stops the member that ran last. The other one needs no call, because update stops a member when
// it crosses the split.
void Sequence::stop() {
    if (last_ != -1) actions_[last_]->stop();
    ActionInterval::stop();
}

// Picks the member that t falls into and stretches its part to the range 0 to 1. With a split of
// 0.25, t = 0.125 gives member 0 a progress of 0.5, and t = 0.625 gives member 1 (0.625 - 0.25) /
// 0.75 = 0.5.
void Sequence::update(float t) {
    int found;
    float newT;
    if (t < split_) {
        found = 0;
        newT = split_ != 0 ? t / split_ : 1;
        if (last_ == 1) {
            // Time went back across the split (under ReverseTime).
            actions_[1]->update(0);
            actions_[1]->stop();
        }
    } else {
        found = 1;
        // A split of 1 means that member 1 takes no share of the time; it gets its end state
        // directly, which also avoids dividing by 0.
        newT = split_ == 1 ? 1 : (t - split_) / (1 - split_);
        if (last_ == -1) {
            // The first update already lies past the split: member 0 still has to
            // reach its end state.
            actions_[0]->startWithTarget(target_);
        }
        // Finishes member 0 exactly once per crossing, before member 1 starts, so that member 1
        // begins from the end state of member 0.
        if (last_ == -1 || last_ == 0) {
            actions_[0]->update(1.0f);
            actions_[0]->stop();
        }
    }

    if (found == last_ && actions_[found]->isDone()) return;
    // Starts a member upon each entry, also when time runs backwards into member 0 again.
    if (found != last_) actions_[found]->startWithTarget(target_);
    actions_[found]->update(newT);
    last_ = found;
}

// Spawn

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
    auto* spawn = new Spawn();
    spawn->initWithTwoActions(action1, action2);
    spawn->autorelease();
    return spawn;
}

Spawn* Spawn::create(FiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    Spawn* result = foldVariadic<Spawn>(action1, args);
    va_end(args);
    return result;
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return foldList<Spawn>(actions); }

// Pads the shorter action so that both halves last equally long and can take the same t. For 1 and
// 3 seconds, the first becomes a sequence of the action and a delay of 2. The references are taken
// after the padding, so they hold the wrapper, which in turn holds the action.
bool Spawn::initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
    const float d1 = action1->getDuration();
    const float d2 = action2->getDuration();
    initWithDuration(std::max(d1, d2));
    one_ = action1;
    two_ = action2;
    if (d1 > d2) {
        two_ = Sequence::createWithTwoActions(action2, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one_ = Sequence::createWithTwoActions(action1, DelayTime::create(d2 - d1));
    }
    one_->retain();
    two_->retain();
    return true;
}

Spawn::~Spawn() {
    safeRelease(one_);
    safeRelease(two_);
}

Spawn* Spawn::clone() const {
    FiniteTimeAction* a = one_->clone();
    FiniteTimeAction* b = two_->clone();
    return a && b ? createWithTwoActions(a, b) : nullptr;
}

// The padding is reversed along with its action: a 1 second action beside one of 3 seconds now
// waits 2 seconds first, so both still mirror their original timing.
Spawn* Spawn::reverse() const {
    FiniteTimeAction* a = one_->reverse();
    FiniteTimeAction* b = two_->reverse();
    return a && b ? createWithTwoActions(a, b) : nullptr;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void Spawn::stop() {
    one_->stop();
    two_->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (one_) one_->update(t);
    if (two_) two_->update(t);
}

// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* repeat = new RepeatForever();
    action->retain();
    repeat->innerAction_ = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() { safeRelease(innerAction_); }

RepeatForever* RepeatForever::clone() const {
    ActionInterval* inner = innerAction_->clone();
    return inner ? create(inner) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* inner = innerAction_->reverse();
    return inner ? create(inner) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    innerAction_->startWithTarget(target);
}

// Steps the inner action directly and bypasses the base step, so the progress of the repeat itself
// is not used.
void RepeatForever::step(float dt) {
    innerAction_->step(dt);
    if (innerAction_->isDone()) {
        float overshoot = innerAction_->getElapsed() - innerAction_->getDuration();
        // Whole rounds that a long step skipped are dropped: with a duration of 2 and an overshoot
        // of 5, the new round continues at 1.
        if (overshoot > innerAction_->getDuration()) overshoot = std::fmod(overshoot, innerAction_->getDuration());
        innerAction_->startWithTarget(target_);
        // The restart's first tick shows progress 0; the overshoot then carries over.
        innerAction_->step(0.0f);
        innerAction_->step(overshoot);
    }
}

// Keeps the manager from ending the action; it runs until it is removed.
bool RepeatForever::isDone() const { return false; }

// DelayTime

DelayTime* DelayTime::create(float d) {
    auto* action = new DelayTime();
    action->initWithDuration(d);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const { return create(duration_); }
DelayTime* DelayTime::reverse() const { return create(duration_); }
// Nothing to show; the inherited step still counts the time that ends the delay.
void DelayTime::update(float /*t*/) {}

// ReverseTime

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
    // Works on a copy, so the caller's action is not started or updated by this one. An action
    // that cannot be cloned gives null.
    FiniteTimeAction* copy = action->clone();
    if (!copy) return nullptr;
    auto* reverse = new ReverseTime();
    reverse->initWithAction(copy);
    reverse->autorelease();
    return reverse;
}

bool ReverseTime::initWithAction(FiniteTimeAction* action) {
    initWithDuration(action->getDuration());
    assignRetained(innerAction_, action);
    return true;
}

ReverseTime::~ReverseTime() { safeRelease(innerAction_); }

ReverseTime* ReverseTime::clone() const {
    FiniteTimeAction* copy = innerAction_->clone();
    if (!copy) return nullptr;
    // Built by hand because create would clone the copy a second time.
    auto* reverse = new ReverseTime();
    reverse->initWithAction(copy);
    reverse->autorelease();
    return reverse;
}

ActionInterval* ReverseTime::reverse() const {
    FiniteTimeAction* copy = innerAction_->clone();
    if (!copy) return nullptr;
    if (auto* interval = dynamic_cast<ActionInterval*>(copy)) return interval;
    return Sequence::createWithTwoActions(copy, ExtraAction::create());
}

void ReverseTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    innerAction_->startWithTarget(target);
}

void ReverseTime::stop() {
    innerAction_->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float t) {
    // At t = 0.25 the inner action shows its state at 0.75; the first update, at 0, puts it at its
    // end.
    if (innerAction_) innerAction_->update(1 - t);
}

}  // namespace wren
