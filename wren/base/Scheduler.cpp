#include "wren/base/Scheduler.h"

#include <uthash.h>
#include <utlist.h>

#include <cstdlib>
#include <utility>

#include "wren/base/RefArray.h"

namespace wren {

// ---------------------------------------------------------------------------
// Record types

struct Scheduler::UpdateEntry {
    UpdateEntry* prev = nullptr;
    UpdateEntry* next = nullptr;
    SchedulerFunc callback;
    void* target = nullptr;  // not retained
    int32_t priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
};

struct Scheduler::UpdateHashEntry {
    UpdateEntry** list = nullptr;  // the list holding `entry`
    UpdateEntry* entry = nullptr;
    void* target = nullptr;  // key
    UT_hash_handle hh;
};

// The timers of one target. The array holds one reference per timer.
struct Scheduler::TimerElement {
    RefArray* timers = nullptr;
    void* target = nullptr;  // key
    int32_t timerIndex = 0;
    Timer* currentTimer = nullptr;
    bool currentTimerSalvaged = false;
    bool paused = false;
    UT_hash_handle hh;
};

namespace {

constexpr int64_t kInitialTimerCapacity = 10;
constexpr size_t kInitialQueueCapacity = 30;

TimerTargetSelector* timerAt(const RefArray* timers, int64_t index) {
    return static_cast<TimerTargetSelector*>(timers->items[index]);
}

// A new per-frame entry for `target`, already findable in `hash` by its target; the
// caller links it into `list`.
Scheduler::UpdateEntry* newUpdateEntry(Scheduler::UpdateHashEntry*& hash, Scheduler::UpdateEntry** list,
                                       SchedulerFunc callback, void* target, int32_t priority, bool paused) {
    auto* entry = new Scheduler::UpdateEntry;
    entry->callback = std::move(callback);
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    auto* hashEntry = new Scheduler::UpdateHashEntry;
    hashEntry->target = target;
    hashEntry->list = list;
    hashEntry->entry = entry;
    HASH_ADD_PTR(hash, target, hashEntry);
    return entry;
}

}  // namespace

// ---------------------------------------------------------------------------
// Timer

void Timer::setupTimerWithInterval(float seconds, uint32_t repeat, float delay) {
    elapsed_ = -1.0f;
    interval_ = seconds;
    delay_ = delay;
    useDelay_ = delay > 0.0f;
    repeat_ = repeat;
    runForever_ = repeat == REPEAT_FOREVER;
    timesExecuted_ = 0;
}

void Timer::update(float dt) {
    // The first tick after scheduling only primes the timer: the frame that was
    // already under way when it was scheduled does not count.
    if (elapsed_ == -1.0f) {
        elapsed_ = 0.0f;
        timesExecuted_ = 0;
        return;
    }

    elapsed_ += dt;
    if (useDelay_) {
        if (elapsed_ >= delay_) {
            trigger();
            elapsed_ -= delay_;
            timesExecuted_ += 1;
            useDelay_ = false;
        }
    } else if (elapsed_ >= interval_) {
        // No catching up: a long frame gives one call, and the excess is dropped.
        trigger();
        elapsed_ = 0.0f;
        if (!runForever_) timesExecuted_ += 1;
    }

    if (!runForever_ && timesExecuted_ > repeat_) {
        cancel();
    }
}

// ---------------------------------------------------------------------------
// TimerTargetSelector

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SelSchedule selector, Ref* target,
                                           float seconds, uint32_t repeat, float delay) {
    scheduler_ = scheduler;
    target_ = target;
    selector_ = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

// The selector may belong to a class whose Ref part is not its first base; the
// member pointer carries the adjustment, which the sanitizer's type check on the
// adjusted object does not follow.
__attribute__((no_sanitize("vptr"))) void TimerTargetSelector::trigger() {
    if (target_ && selector_) {
        (target_->*selector_)(elapsed_);
    }
}

void TimerTargetSelector::cancel() {
    scheduler_->unschedule(selector_, target_);
}

// ---------------------------------------------------------------------------
// Scheduler

Scheduler::Scheduler() {
    functionsToPerform_.reserve(kInitialQueueCapacity);
}

Scheduler::~Scheduler() {
    unscheduleAll();
}

void Scheduler::removeHashElement(TimerElement* element) {
    refArrayFree(element->timers);
    HASH_DEL(hashForTimers_, element);
    delete element;
}

void Scheduler::schedule(SelSchedule selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(SelSchedule selector, Ref* target, float interval, uint32_t repeat,
                         float delay, bool paused) {
    // Such a timer could never fire, and the removals ignore a null target, so it
    // would only sit in the table until the scheduler goes.
    if (!target || !selector) return;

    void* key = target;
    TimerElement* element = nullptr;
    HASH_FIND_PTR(hashForTimers_, &key, element);
    if (!element) {
        element = new TimerElement;
        element->target = key;
        // An existing element keeps its paused state; only a new one takes `paused`.
        element->paused = paused;
        HASH_ADD_PTR(hashForTimers_, target, element);
    }

    if (!element->timers) {
        element->timers = refArrayNew(kInitialTimerCapacity);
        // Same policy as the hash tables when memory runs out.
        if (!element->timers) std::exit(-1);
    } else {
        for (int64_t i = 0; i < element->timers->count; ++i) {
            TimerTargetSelector* timer = timerAt(element->timers, i);
            if (timer->getSelector() == selector) {
                timer->setInterval(interval);
                return;
            }
        }
        refArrayEnsureExtraCapacity(element->timers, 1);
    }

    auto* timer = new TimerTargetSelector;
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    refArrayAppend(element->timers, timer);
    timer->release();
}

void Scheduler::unschedule(SelSchedule selector, Ref* target) {
    if (!target || !selector) return;

    void* key = target;
    TimerElement* element = nullptr;
    HASH_FIND_PTR(hashForTimers_, &key, element);
    if (!element) return;

    if (!element->timers) return;
    for (int64_t i = 0; i < element->timers->count; ++i) {
        TimerTargetSelector* timer = timerAt(element->timers, i);
        if (timer->getSelector() != selector) continue;

        // A timer removed from inside its own call finishes that call first.
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        refArrayRemoveAt(element->timers, i, true);
        if (element->timerIndex >= i) {
            element->timerIndex--;
        }
        if (element->timers->count == 0) {
            if (currentTarget_ == element) {
                currentTargetSalvaged_ = true;
            } else {
                removeHashElement(element);
            }
        }
        return;
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;

    TimerElement* element = nullptr;
    HASH_FIND_PTR(hashForTimers_, &target, element);
    if (element) {
        if (element->timers && element->currentTimer && !element->currentTimerSalvaged &&
            refArrayContains(element->timers, element->currentTimer)) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        if (element->timers) refArrayRemoveAll(element->timers);
        if (currentTarget_ == element) {
            currentTargetSalvaged_ = true;
        } else {
            removeHashElement(element);
        }
    }

    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(INT32_MIN);
}

void Scheduler::unscheduleAllWithMinPriority(int32_t minPriority) {
    TimerElement* element = nullptr;
    TimerElement* nextElement = nullptr;
    HASH_ITER(hh, hashForTimers_, element, nextElement) {
        unscheduleAllForTarget(element->target);
    }

    UpdateEntry* entry = nullptr;
    UpdateEntry* nextEntry = nullptr;
    if (minPriority < 0) {
        DL_FOREACH_SAFE(updatesNegList_, entry, nextEntry) {
            if (entry->priority >= minPriority) unscheduleUpdate(entry->target);
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(updates0List_, entry, nextEntry) {
            unscheduleUpdate(entry->target);
        }
    }
    DL_FOREACH_SAFE(updatesPosList_, entry, nextEntry) {
        if (entry->priority >= minPriority) unscheduleUpdate(entry->target);
    }
}

void Scheduler::priorityIn(UpdateEntry** list, SchedulerFunc callback, void* target,
                           int32_t priority, bool paused) {
    UpdateEntry* entry = newUpdateEntry(hashForUpdates_, list, std::move(callback), target, priority, paused);

    // Before the first entry of greater priority: equal priorities keep their order.
    UpdateEntry* position = nullptr;
    for (UpdateEntry* e = *list; e; e = e->next) {
        if (e->priority > priority) {
            position = e;
            break;
        }
    }
    if (position) {
        DL_PREPEND_ELEM(*list, position, entry);
    } else {
        DL_APPEND(*list, entry);
    }
}

void Scheduler::appendIn(UpdateEntry** list, SchedulerFunc callback, void* target, bool paused) {
    UpdateEntry* entry = newUpdateEntry(hashForUpdates_, list, std::move(callback), target, 0, paused);
    DL_APPEND(*list, entry);
}

void Scheduler::schedulePerFrame(SchedulerFunc callback, void* target, int32_t priority,
                                 bool paused) {
    // The removals ignore a null target: such an entry could never be removed.
    if (!target || !callback) return;

    UpdateHashEntry* hashEntry = nullptr;
    HASH_FIND_PTR(hashForUpdates_, &target, hashEntry);
    if (hashEntry) {
        // Rescheduling keeps the existing callback. During a tick the entry cannot be
        // moved between lists, so a pending removal is simply called off. The entry's
        // own priority decides: another entry of its list may have a different one.
        if (hashEntry->entry->priority == priority || updateHashLocked_) {
            hashEntry->entry->markedForDeletion = false;
            hashEntry->entry->paused = paused;
            return;
        }
        unscheduleUpdate(target);
    }

    if (priority == 0) {
        appendIn(&updates0List_, std::move(callback), target, paused);
    } else if (priority < 0) {
        priorityIn(&updatesNegList_, std::move(callback), target, priority, paused);
    } else {
        priorityIn(&updatesPosList_, std::move(callback), target, priority, paused);
    }
}

void Scheduler::removeUpdateFromHash(UpdateEntry* entry) {
    UpdateHashEntry* hashEntry = nullptr;
    HASH_FIND_PTR(hashForUpdates_, &entry->target, hashEntry);
    if (!hashEntry) return;

    DL_DELETE(*hashEntry->list, hashEntry->entry);
    UpdateEntry* removed = hashEntry->entry;
    HASH_DEL(hashForUpdates_, hashEntry);
    delete hashEntry;
    // Last: destroying the callback may release what it captured.
    delete removed;
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!target) return;

    UpdateHashEntry* hashEntry = nullptr;
    HASH_FIND_PTR(hashForUpdates_, &target, hashEntry);
    if (!hashEntry) return;

    if (updateHashLocked_) {
        hashEntry->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(hashEntry->entry);
    }
}

void Scheduler::pauseTarget(void* target) {
    TimerElement* element = nullptr;
    HASH_FIND_PTR(hashForTimers_, &target, element);
    if (element) element->paused = true;

    UpdateHashEntry* hashEntry = nullptr;
    HASH_FIND_PTR(hashForUpdates_, &target, hashEntry);
    if (hashEntry) hashEntry->entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    TimerElement* element = nullptr;
    HASH_FIND_PTR(hashForTimers_, &target, element);
    if (element) element->paused = false;

    UpdateHashEntry* hashEntry = nullptr;
    HASH_FIND_PTR(hashForUpdates_, &target, hashEntry);
    if (hashEntry) hashEntry->entry->paused = false;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(performMutex_);
    functionsToPerform_.push_back(std::move(function));
    functionsQueued_.store(functionsToPerform_.size(), std::memory_order_release);
}

void Scheduler::update(float dt) {
    updateHashLocked_ = true;
    if (timeScale_ != 1.0f) {
        dt *= timeScale_;
    }

    // Per-frame updates. Removals during the walk are only marked, so the
    // successor taken before a call is still linked after it.
    UpdateEntry* entry = nullptr;
    UpdateEntry* nextEntry = nullptr;
    for (UpdateEntry** list : {&updatesNegList_, &updates0List_, &updatesPosList_}) {
        DL_FOREACH_SAFE(*list, entry, nextEntry) {
            if (!entry->paused && !entry->markedForDeletion) {
                entry->callback(dt);
            }
        }
    }

    // Timers, target by target in the order the targets were first scheduled.
    // The successor is read only after the element's calls, which may have removed
    // other elements; the current element itself is only marked.
    for (TimerElement* element = hashForTimers_; element;) {
        currentTarget_ = element;
        currentTargetSalvaged_ = false;

        if (!element->paused && element->timers) {
            // The count is read again after every call: calls may add or remove timers.
            for (element->timerIndex = 0; element->timerIndex < element->timers->count;
                 ++element->timerIndex) {
                element->currentTimer = timerAt(element->timers, element->timerIndex);
                element->currentTimerSalvaged = false;

                element->currentTimer->update(dt);

                if (element->currentTimerSalvaged) {
                    element->currentTimer->release();
                }
                element->currentTimer = nullptr;
            }
        }

        TimerElement* next = static_cast<TimerElement*>(element->hh.next);
        if (currentTargetSalvaged_ && (!element->timers || element->timers->count == 0)) {
            removeHashElement(element);
        }
        element = next;
    }

    // Removals asked for during the tick.
    for (UpdateEntry** list : {&updatesNegList_, &updates0List_, &updatesPosList_}) {
        DL_FOREACH_SAFE(*list, entry, nextEntry) {
            if (entry->markedForDeletion) {
                removeUpdateFromHash(entry);
            }
        }
    }

    updateHashLocked_ = false;
    currentTarget_ = nullptr;

    // Functions from other threads. They run outside the lock, so one may queue
    // another; that one waits for the next tick.
    if (functionsQueued_.load(std::memory_order_acquire) != 0) {
        std::vector<std::function<void()>> functions;
        {
            std::lock_guard<std::mutex> lock(performMutex_);
            functions.swap(functionsToPerform_);
            functionsToPerform_.reserve(kInitialQueueCapacity);
            functionsQueued_.store(0, std::memory_order_release);
        }
        for (const auto& function : functions) {
            function();
        }
    }
}

}  // namespace wren
