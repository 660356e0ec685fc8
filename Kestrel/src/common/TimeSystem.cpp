#include "Kestrel/src/common/TimeSystem.h"

#include <algorithm>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "wren/platform/Clock.h"

namespace kestrel {
namespace {

ITimerScriptCaller* s_scriptCaller = nullptr;

}  // namespace

void TimeSystem::setScriptCaller(ITimerScriptCaller* caller) { s_scriptCaller = caller; }

uint64_t TimeSystem::currentMilliseconds() { return wren::getClock()->monotonicMilliseconds(); }

uint64_t TimeSystem::currentSeconds() {
    wren::TimeValue now;
    if (!wren::getClock()->now(now) || now.seconds < 0) return 0;
    return static_cast<uint64_t>(now.seconds);
}

ScriptTimerCall TimeSystem::callScript(const std::string& name, uint64_t milliseconds) {
    if (name.empty() || !s_scriptCaller) return ScriptTimerCall::Missing;
    return s_scriptCaller->callTimer(name, milliseconds);
}

// ---- the list ------------------------------------------------------------------

TimeSystem::timer_call_back_t* TimeSystem::findLive(ITimerCallBack* callback) const {
    for (const auto& record : timers_) {
        if (!record->removed && record->function.empty() && record->callback == callback) return record.get();
    }
    return nullptr;
}

TimeSystem::timer_call_back_t* TimeSystem::findLive(const std::string& function) const {
    for (const auto& record : timers_) {
        if (!record->removed && !record->callback && record->function == function) return record.get();
    }
    return nullptr;
}

const TimeSystem::timer_call_back_t* TimeSystem::find(ITimerCallBack* callback) const {
    return callback ? findLive(callback) : nullptr;
}

size_t TimeSystem::timerCount() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& record) { return !record->removed; }));
}

void TimeSystem::discard(List::iterator it) {
    if (!(*it)->callback && !(*it)->removed) --scriptTimers_;
    if (walking_ > 0) {
        (*it)->removed = true;
        (*it)->callback = nullptr;
    } else {
        timers_.erase(it);
    }
}

void TimeSystem::sweep() {
    timers_.remove_if([](const auto& record) { return record->removed; });
}

void TimeSystem::addTimer(ITimerCallBack* callback, uint64_t periodMs, bool repeat) {
    if (!callback || findLive(callback)) return;
    auto record = std::make_unique<timer_call_back_t>();
    record->callback = callback;
    record->repeat = repeat;
    record->period = periodMs;
    record->last = getTime();
    timers_.push_back(std::move(record));
}

bool TimeSystem::addTimer(const std::string& function, uint64_t periodMs, bool repeat) {
    if (function.size() > kMaxScriptTimerName) {
        Logger::instance()->error("timer", "refused: a timer's name of %zu bytes (at most %zu)", function.size(),
                                  kMaxScriptTimerName);
        return false;
    }
    if (findLive(function)) return true;
    if (scriptTimers_ >= kMaxScriptTimers) {
        Logger::instance()->error("timer", "refused: the timer %s, past %zu script timers", function.c_str(),
                                  kMaxScriptTimers);
        return false;
    }
    ++scriptTimers_;
    auto record = std::make_unique<timer_call_back_t>();
    record->function = function;
    record->repeat = repeat;
    record->period = periodMs;
    record->last = getTime();
    timers_.push_back(std::move(record));
    return true;
}

void TimeSystem::removeTimer(ITimerCallBack* callback) {
    if (!callback) return;
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        const auto& record = *it;
        if (!record->removed && record->function.empty() && record->callback == callback) {
            discard(it);
            return;
        }
    }
}

void TimeSystem::removeTimer(const std::string& function) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        const auto& record = *it;
        if (!record->removed && !record->callback && record->function == function) {
            discard(it);
            return;
        }
    }
}

void TimeSystem::pauseTimer(ITimerCallBack* callback) {
    if (timer_call_back_t* record = callback ? findLive(callback) : nullptr) record->paused = true;
}

void TimeSystem::resumeTimer(ITimerCallBack* callback) {
    if (timer_call_back_t* record = callback ? findLive(callback) : nullptr) record->paused = false;
}

// ---- the clock -----------------------------------------------------------------

uint64_t TimeSystem::getTime() const {
    if (runCounter_ < 0) return base_;
    const uint64_t elapsed = nowStamp_ > startStamp_ ? nowStamp_ - startStamp_ : 0;
    if (scale_ == 1.0f) return base_ + elapsed;
    return base_ + static_cast<uint64_t>(static_cast<double>(scale_) * static_cast<double>(elapsed));
}

void TimeSystem::reset() {
    scale_ = 1.0f;
    startStamp_ = nowStamp_ = currentMilliseconds();
}

void TimeSystem::start() {
    ++runCounter_;
    if (runCounter_ >= 0) {
        startStamp_ = nowStamp_ = currentMilliseconds();
        lastUpdate_ = base_;
    }
}

void TimeSystem::stop() {
    if (runCounter_ >= 0) {
        base_ = getTime();
        // The counter may still be 0 or more after this stop; game time then goes
        // on from the base instead of counting the time before the stop twice.
        startStamp_ = nowStamp_;
    }
    --runCounter_;
}

// ---- the frame -----------------------------------------------------------------

void TimeSystem::update() {
    if (s_scriptCaller) s_scriptCaller->beginFrame();
    nowStamp_ = currentMilliseconds();
    if (runCounter_ < 0) return;
    const uint64_t t = getTime();
    const uint64_t sinceLast = t > lastUpdate_ ? t - lastUpdate_ : 0;
    const bool longGap = sinceLast >= kLongFrameMs;

    ++walking_;
    // Timers added by callbacks are appended and visited later in this walk.
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        timer_call_back_t& record = **it;
        if (record.removed) continue;
        bool remove = false;
        if (longGap) {
            updateLongGap(record, t, remove);
        } else {
            remove = updateTimer(record, t);
        }
        if (remove && !record.removed) discard(it);
    }
    if (--walking_ == 0) sweep();
    lastUpdate_ = t;
}

bool TimeSystem::updateTimer(timer_call_back_t& record, uint64_t t) {
    if (record.paused) {
        record.last = t;
        return false;
    }
    const uint64_t elapsed = t > record.last ? t - record.last : 0;

    if (record.period == 0 && record.repeat) {
        const uint64_t frame = std::min(elapsed, kLongFrameMs);
        if (record.callback) {
            record.callback->onTimer(frame);
        } else {
            const ScriptTimerCall outcome = callScript(record.function, frame);
            if (outcome == ScriptTimerCall::Dropped) return true;
            // Its next call gets the time since its last one.
            if (outcome == ScriptTimerCall::Waiting) return false;
        }
        if (!record.removed) record.last = t;
        return false;
    }

    uint64_t e = elapsed;
    while (e >= record.period) {
        if (record.callback) {
            if (!record.callback->onTimer(record.period)) return true;
        } else {
            const ScriptTimerCall outcome = callScript(record.function, record.period);
            if (outcome == ScriptTimerCall::Ended || outcome == ScriptTimerCall::Dropped) return true;
            // The periods not yet called are caught up in the next frame.
            if (outcome == ScriptTimerCall::Waiting) return false;
        }
        // The callback may have taken its own record out.
        if (record.removed) return false;
        e -= record.period;
        record.last += record.period;
        if (!record.repeat) return true;
    }
    return false;
}

void TimeSystem::updateLongGap(timer_call_back_t& record, uint64_t t, bool& remove) {
    if (record.paused) {
        record.last = t;
        return;
    }
    const uint64_t elapsed = t > record.last ? t - record.last : 0;
    if (elapsed < record.period) return;

    if (record.callback) {
        const bool keep = record.callback->onTimer(record.period);
        if (record.removed) return;
        if (!keep) {
            remove = true;
            return;
        }
    } else {
        const ScriptTimerCall outcome = callScript(record.function, record.period);
        if (record.removed || outcome == ScriptTimerCall::Waiting) return;
        if (outcome == ScriptTimerCall::Ended || outcome == ScriptTimerCall::Dropped) {
            remove = true;
            return;
        }
    }
    record.last = t;
    if (!record.repeat) remove = true;
}

// ---- LongTouch -----------------------------------------------------------------

LongTouch::~LongTouch() { cancel(); }

TimeSystem* LongTouch::timeSystem() const { return timeSystem_ ? timeSystem_ : Kestrel::timeSystem(); }

bool LongTouch::start(bool repeat, uint64_t delayMs, float x, float y) {
    if (active_) return false;
    TimeSystem* system = timeSystem();
    if (!system) return false;
    x_ = x;
    y_ = y;
    active_ = true;
    system->addTimer(this, delayMs, repeat);
    return true;
}

bool LongTouch::setPoint(float x, float y) {
    x_ = x;
    y_ = y;
    return true;
}

void LongTouch::cancel() {
    if (!active_) return;
    active_ = false;
    if (TimeSystem* system = timeSystem()) system->removeTimer(this);
}

bool LongTouch::onTimer(uint64_t) {
    onLongTouch(x_, y_);
    return true;
}

}  // namespace kestrel
