#include "Kestrel/src/common/TimeSystem.h"

#include <algorithm>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/LuaSupport.h"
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

// A script timer of a closed state's scripts is not theirs: it counts as gone.
TimeSystem::timer_call_back_t* TimeSystem::findLive(ITimerCallBack* callback) const {
    const auto it = byCallback_.find(callback);
    return it == byCallback_.end() || it->second->removed ? nullptr : &*it->second;
}

TimeSystem::timer_call_back_t* TimeSystem::findLive(const std::string& function) const {
    const auto it = byFunction_.find(function);
    if (it == byFunction_.end() || it->second->removed || it->second->era != scriptEra()) return nullptr;
    return &*it->second;
}

const TimeSystem::timer_call_back_t* TimeSystem::find(ITimerCallBack* callback) const {
    return callback ? findLive(callback) : nullptr;
}

size_t TimeSystem::timerCount() const { return live_; }

TimeSystem::List::iterator TimeSystem::place(List::iterator found, bool exists) {
    if (!exists) {
        timers_.emplace_back();
        found = std::prev(timers_.end());
    } else if (found->removed) {
        // Taken out earlier in this walk: it keeps its place in the list and is made
        // anew; its key kept it in the index until the walk ends.
        --marked_;
        found->removed = false;
    } else {
        // A script timer of a closed state's scripts, left for the walk to drop.
        --live_;
    }
    ++live_;
    timer_call_back_t& record = *found;
    record.paused = false;
    record.last = getTime();
    record.walk = walking_ > 0 ? walks_ : 0;
    ++record.changes;
    return found;
}

void TimeSystem::discard(List::iterator it) {
    timer_call_back_t& record = *it;
    if (record.removed) return;
    --live_;
    if (walking_ > 0) {
        // The walk may be at this record, or hold it: it goes when the walk ends.
        record.removed = true;
        ++record.changes;
        ++marked_;
        return;
    }
    // A script timer is the one without a callback (its name may be empty).
    if (record.callback) {
        byCallback_.erase(record.callback);
    } else {
        byFunction_.erase(record.function);
        --scriptTimers_;
    }
    timers_.erase(it);
}

void TimeSystem::sweep() {
    for (auto it = timers_.begin(); marked_ > 0 && it != timers_.end();) {
        if (!it->removed) {
            ++it;
            continue;
        }
        if (it->callback) {
            byCallback_.erase(it->callback);
        } else {
            byFunction_.erase(it->function);
            --scriptTimers_;
        }
        it = timers_.erase(it);
        --marked_;
    }
}

void TimeSystem::addTimer(ITimerCallBack* callback, uint64_t periodMs, bool repeat) {
    if (!callback || findLive(callback)) return;
    const auto [entry, fresh] = byCallback_.try_emplace(callback, timers_.end());
    entry->second = place(entry->second, !fresh);
    timer_call_back_t& record = *entry->second;
    record.callback = callback;
    record.repeat = repeat;
    record.period = periodMs;
}

bool TimeSystem::addTimer(const std::string& function, uint64_t periodMs, bool repeat) {
    if (function.size() > kMaxScriptTimerName) {
        Logger::instance()->error("timer", "refused: a timer's name of %zu bytes (at most %zu)", function.size(),
                                  kMaxScriptTimerName);
        return false;
    }
    if (findLive(function)) return true;
    const auto found = byFunction_.find(function);
    // A record taken out during this walk still counts until the walk ends: adding and
    // taking out new names in a loop cannot grow the list past the cap either.
    if (found == byFunction_.end() && scriptTimers_ >= kMaxScriptTimers) {
        Logger::instance()->error("timer", "refused: the timer %s, past %zu script timers", function.c_str(),
                                  kMaxScriptTimers);
        return false;
    }
    const bool exists = found != byFunction_.end();
    const List::iterator at = place(exists ? found->second : timers_.end(), exists);
    if (!exists) {
        ++scriptTimers_;
        byFunction_.emplace(function, at);
    }
    timer_call_back_t& record = *at;
    record.function = function;
    record.repeat = repeat;
    record.period = periodMs;
    record.era = scriptEra();
    return true;
}

void TimeSystem::removeTimer(ITimerCallBack* callback) {
    if (!callback) return;
    const auto it = byCallback_.find(callback);
    if (it != byCallback_.end()) discard(it->second);
}

void TimeSystem::removeTimer(const std::string& function) {
    const auto it = byFunction_.find(function);
    if (it != byFunction_.end()) discard(it->second);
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

    // A callback that updates again walks as part of this walk.
    if (walking_++ == 0) ++walks_;
    // Records added by callbacks are appended and stepped over: they run from the next
    // walk on, so a timer that adds itself again cannot hold the frame.
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        timer_call_back_t& record = *it;
        if (record.removed || record.walk == walks_) continue;
        if (!record.callback && record.era != scriptEra()) {
            // Set by scripts whose state has closed since.
            discard(it);
            continue;
        }
        const uint32_t changes = record.changes;
        bool remove = false;
        if (longGap) {
            updateLongGap(record, t, remove);
        } else {
            remove = updateTimer(record, t);
        }
        if (remove && record.changes == changes) discard(it);
    }
    if (--walking_ == 0 && marked_ > 0) sweep();
    lastUpdate_ = t;
}

// A callback may take its own record out, or take it out and add it again: from then
// on the record is not this call's to change.
bool TimeSystem::updateTimer(timer_call_back_t& record, uint64_t t) {
    if (record.paused) {
        record.last = t;
        return false;
    }
    const uint64_t elapsed = t > record.last ? t - record.last : 0;
    const uint32_t changes = record.changes;

    if (record.period == 0 && record.repeat) {
        const uint64_t frame = std::min(elapsed, kLongFrameMs);
        if (record.callback) {
            record.callback->onTimer(frame);
        } else {
            const ScriptTimerCall outcome = callScript(record.function, frame);
            if (record.changes != changes) return false;
            if (outcome == ScriptTimerCall::Dropped) return true;
            // Its next call gets the time since its last one.
            if (outcome == ScriptTimerCall::Waiting) return false;
        }
        if (record.changes == changes) record.last = t;
        return false;
    }

    uint64_t e = elapsed;
    while (e >= record.period) {
        if (record.callback) {
            const bool keep = record.callback->onTimer(record.period);
            if (record.changes != changes) return false;
            if (!keep) return true;
        } else {
            const ScriptTimerCall outcome = callScript(record.function, record.period);
            if (record.changes != changes) return false;
            if (outcome == ScriptTimerCall::Ended || outcome == ScriptTimerCall::Dropped) return true;
            // The periods not yet called are caught up in the next frame.
            if (outcome == ScriptTimerCall::Waiting) return false;
        }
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

    const uint32_t changes = record.changes;
    if (record.callback) {
        const bool keep = record.callback->onTimer(record.period);
        if (record.changes != changes) return;
        if (!keep) {
            remove = true;
            return;
        }
    } else {
        const ScriptTimerCall outcome = callScript(record.function, record.period);
        if (record.changes != changes || outcome == ScriptTimerCall::Waiting) return;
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
