#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

#include "wren/base/Ref.h"

namespace wren {

class Scheduler;

// A timer's callback: a member function of its target, called with the time
// elapsed since the previous call.
using SelSchedule = void (Ref::*)(float);

// Turns `&MyNode::tick` into the selector type the scheduler stores.
template <typename T>
constexpr SelSchedule scheduleSelector(void (T::*selector)(float)) {
    return static_cast<SelSchedule>(selector);
}

// Repeat count meaning "no end".
inline constexpr uint32_t REPEAT_FOREVER = 0xFFFFFFFEu;

// Per-frame callback, called with the (scaled) frame time.
using SchedulerFunc = std::function<void(float)>;

class Timer : public Ref {
public:
    ~Timer() override = default;

    // Advances the timer by one tick; fires at most once per tick.
    void update(float dt);

    virtual void trigger() = 0;
    virtual void cancel() = 0;

    float getInterval() const { return interval_; }
    void setInterval(float interval) { interval_ = interval; }
    float getElapsed() const { return elapsed_; }
    uint32_t getTimesExecuted() const { return timesExecuted_; }
    uint32_t getRepeat() const { return repeat_; }
    float getDelay() const { return delay_; }
    bool isRunForever() const { return runForever_; }

protected:
    Timer() = default;
    void setupTimerWithInterval(float seconds, uint32_t repeat, float delay);

    Scheduler* scheduler_ = nullptr;  // owner; not retained
    float elapsed_ = -1.0f;           // -1: not yet primed by a first tick
    bool runForever_ = false;
    bool useDelay_ = false;
    uint32_t timesExecuted_ = 0;
    uint32_t repeat_ = 0;
    float delay_ = 0.0f;
    float interval_ = 0.0f;
};

class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;
    ~TimerTargetSelector() override = default;

    bool initWithSelector(Scheduler* scheduler, SelSchedule selector, Ref* target,
                          float seconds, uint32_t repeat, float delay);

    void trigger() override;
    void cancel() override;

    SelSchedule getSelector() const { return selector_; }
    Ref* getTarget() const { return target_; }

private:
    Ref* target_ = nullptr;  // not retained
    SelSchedule selector_ = nullptr;
};

// Calls engine and game code as time passes: per-frame updates ordered by
// priority, member-function timers, and functions handed over from other threads.
// Everything except performFunctionInMainThread is main-thread only. Targets are
// not retained: callers unschedule a target before it goes away.
class Scheduler : public Ref {
public:
    // Priority of the engine's own per-frame work that must run before anything else.
    static constexpr int32_t PRIORITY_SYSTEM = INT32_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float timeScale) { timeScale_ = timeScale; }

    // The tick; the director calls it once per drawn frame.
    void update(float dt);

    // Timers. Scheduling a selector the target already has only changes its interval.
    // With repeat N the timer fires N + 1 times.
    void schedule(SelSchedule selector, Ref* target, float interval, uint32_t repeat,
                  float delay, bool paused);
    void schedule(SelSchedule selector, Ref* target, float interval, bool paused);
    void unschedule(SelSchedule selector, Ref* target);

    // Targets are keyed by address. A target that is a Ref is always keyed by its
    // Ref part (the Ref* overloads below), so that a class with Ref as a second base
    // finds its timers and its per-frame update under the same key; other objects
    // must pass the same pointer every time.

    // Removes every timer of the target and its per-frame update.
    void unscheduleAllForTarget(void* target);
    void unscheduleAllForTarget(Ref* target) { unscheduleAllForTarget(static_cast<void*>(target)); }
    // Removes every timer and the per-frame updates of priority >= minPriority.
    void unscheduleAllWithMinPriority(int32_t minPriority);
    void unscheduleAll();

    // Per-frame updates: one per target. Lower priorities run first; equal
    // priorities run in registration order.
    void schedulePerFrame(SchedulerFunc callback, void* target, int32_t priority, bool paused);
    void schedulePerFrame(SchedulerFunc callback, Ref* target, int32_t priority, bool paused) {
        schedulePerFrame(std::move(callback), static_cast<void*>(target), priority, paused);
    }
    // Per-frame update calling `target->update(dt)`.
    template <typename T>
    void scheduleUpdate(T* target, int32_t priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, keyOf(target), priority, paused);
    }
    void unscheduleUpdate(void* target);
    void unscheduleUpdate(Ref* target) { unscheduleUpdate(static_cast<void*>(target)); }

    // Stop or restart both the timers and the per-frame update of a target;
    // elapsed times are kept.
    void pauseTarget(void* target);
    void pauseTarget(Ref* target) { pauseTarget(static_cast<void*>(target)); }
    void resumeTarget(void* target);
    void resumeTarget(Ref* target) { resumeTarget(static_cast<void*>(target)); }

    // Any thread: queues `function` to run on the main thread at the end of the next tick.
    void performFunctionInMainThread(std::function<void()> function);

    // Internal record types, defined in Scheduler.cpp.
    struct UpdateEntry;
    struct UpdateHashEntry;
    struct TimerElement;

private:
    template <typename T>
    static void* keyOf(T* target) {
        if constexpr (std::is_base_of_v<Ref, T>) {
            return static_cast<Ref*>(target);
        } else {
            return target;
        }
    }

    void removeHashElement(TimerElement* element);
    void removeUpdateFromHash(UpdateEntry* entry);
    void priorityIn(UpdateEntry** list, SchedulerFunc callback, void* target, int32_t priority,
                    bool paused);
    void appendIn(UpdateEntry** list, SchedulerFunc callback, void* target, bool paused);

    float timeScale_ = 1.0f;
    UpdateEntry* updatesNegList_ = nullptr;
    UpdateEntry* updates0List_ = nullptr;
    UpdateEntry* updatesPosList_ = nullptr;
    UpdateHashEntry* hashForUpdates_ = nullptr;
    TimerElement* hashForTimers_ = nullptr;
    TimerElement* currentTarget_ = nullptr;
    bool currentTargetSalvaged_ = false;
    bool updateHashLocked_ = false;

    std::vector<std::function<void()>> functionsToPerform_;
    std::mutex performMutex_;
    // Lets the tick skip the lock when nothing is queued.
    std::atomic<size_t> functionsQueued_{0};
};

}  // namespace wren
