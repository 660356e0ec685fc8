#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "Kestrel/src/common/IBase.h"

namespace kestrel {

// A native timer. The time system calls it with milliseconds: its period for
// each period elapsed (false ends a periodic timer), or the frame time for a
// per-frame timer.
class ITimerCallBack {
public:
    virtual bool onTimer(uint64_t milliseconds) = 0;

protected:
    ~ITimerCallBack() = default;
};

// What became of a script timer's call.
enum class ScriptTimerCall {
    Missing,  // no such function: nothing was called
    Kept,     // called; its result was not true (or the call failed)
    Ended,    // called; it returned true
    Waiting,  // not called: the frame's budget is spent, the timer waits for the next
    Dropped,  // not called again: a call of it ran past its budget
};

// How script timers reach the scripts; the script system installs one. Without
// it every script function counts as missing.
class ITimerScriptCaller {
public:
    // Calls the function with one unsigned argument and one result, read as a boolean.
    virtual ScriptTimerCall callTimer(const std::string& name, uint64_t milliseconds) = 0;
    // A frame begins: called by each update before its timers run.
    virtual void beginFrame() = 0;

protected:
    ~ITimerScriptCaller() = default;
};

// The layer's game clock and its timers, run once per frame on the main thread.
//
// Game time is kept in 64-bit milliseconds of a monotonic clock, so it neither
// jumps when the wall clock is set nor wraps.
//
// A timer's callback may change the list while it is walked: a timer taken out is
// not called again, and one added (or taken out and added again) first runs in the
// next walk, so that a timer re-arming itself runs once a frame. Each timer is found
// by its callback or name in an index, never by a scan of the list.
class TimeSystem : public virtual IBase {
public:
    // A frame at least this long drops the periods it missed.
    static constexpr uint64_t kLongFrameMs = 100;
    // The script timers one time system keeps at once (the sample game's scripts keep
    // a handful), and the longest name one may have: a timer's record is native
    // memory the scripts' cap does not see. Past either the timer is refused (logged).
    static constexpr size_t kMaxScriptTimers = 1000;
    static constexpr size_t kMaxScriptTimerName = 128;

    struct timer_call_back_t {
        ITimerCallBack* callback = nullptr;  // not owned; null for a script timer
        std::string function;                // dotted script name; empty for a native timer
        bool paused = false;
        bool repeat = false;
        uint64_t period = 0;  // 0 with repeat: every frame
        uint64_t last = 0;    // game time of the last call, or of the creation
        bool removed = false; // taken out while the list was being walked
        uint64_t walk = 0;    // the walk it was added (or added again) in; 0 outside one
        uint64_t era = 0;     // a script timer's scripts' era (see scriptEra)
        uint32_t changes = 0; // counts its removals and additions again
    };

    TimeSystem() = default;
    ~TimeSystem() override = default;
    // The index points into the list: a copy's would point into the original's.
    TimeSystem(const TimeSystem&) = delete;
    TimeSystem& operator=(const TimeSystem&) = delete;

    // A callback (or script name) already present keeps its first record. A script
    // timer past the caps above is refused: false (logged).
    void addTimer(ITimerCallBack* callback, uint64_t periodMs, bool repeat);
    bool addTimer(const std::string& function, uint64_t periodMs, bool repeat);
    void removeTimer(ITimerCallBack* callback);
    void removeTimer(const std::string& function);
    void pauseTimer(ITimerCallBack* callback);
    void resumeTimer(ITimerCallBack* callback);

    // Game time as of the latest update (or reset/start).
    uint64_t getTime() const;
    void reset();
    void start();
    void stop();
    bool isRunning() const { return runCounter_ >= 0; }
    void update();
    // Runs one record in the normal case; true when it is to be removed.
    bool updateTimer(timer_call_back_t& record, uint64_t t);

    size_t timerCount() const;
    // The record of a callback, or null.
    const timer_call_back_t* find(ITimerCallBack* callback) const;

    static void setScriptCaller(ITimerScriptCaller* caller);
    // Monotonic milliseconds of the engine's clock.
    static uint64_t currentMilliseconds();
    // Whole seconds of the wall clock; 0 when it cannot be read.
    static uint64_t currentSeconds();

private:
    using List = std::list<timer_call_back_t>;

    timer_call_back_t* findLive(ITimerCallBack* callback) const;
    timer_call_back_t* findLive(const std::string& function) const;
    // The record of a new key, or the one the key had when it was taken out during
    // the walk, made anew.
    List::iterator place(List::iterator found, bool exists);
    void discard(List::iterator it);
    void sweep();
    void updateLongGap(timer_call_back_t& record, uint64_t t, bool& remove);
    static ScriptTimerCall callScript(const std::string& name, uint64_t milliseconds);

    float scale_ = 1.0f;
    int32_t runCounter_ = 0;
    uint64_t startStamp_ = 0;
    uint64_t base_ = 0;
    uint64_t nowStamp_ = 0;
    uint64_t lastUpdate_ = 0;
    List timers_;
    std::unordered_map<ITimerCallBack*, List::iterator> byCallback_;
    std::unordered_map<std::string, List::iterator> byFunction_;
    // Records not taken out.
    size_t live_ = 0;
    // Script timers' records, those taken out during the walk included until it ends.
    size_t scriptTimers_ = 0;
    // While the list is walked, removals only mark records; they are freed after.
    int walking_ = 0;
    size_t marked_ = 0;
    // The walks begun so far: the number of the one under way.
    uint64_t walks_ = 0;
};

// Detects a long press: fires `onLongTouch` every `delay` milliseconds (once when
// not repeating) from `start` until `cancel`.
class LongTouch : public ITimerCallBack {
public:
    // `timeSystem` null means the facade's.
    explicit LongTouch(TimeSystem* timeSystem = nullptr) : timeSystem_(timeSystem) {}
    virtual ~LongTouch();

    bool onTimer(uint64_t milliseconds) override;
    virtual void onLongTouch(float x, float y) = 0;

    // False when already active (or when there is no time system).
    bool start(bool repeat, uint64_t delayMs, float x, float y);
    bool setPoint(float x, float y);
    void cancel();
    bool isActive() const { return active_; }

private:
    TimeSystem* timeSystem() const;

    float x_ = 0.0f;
    float y_ = 0.0f;
    bool active_ = false;
    TimeSystem* timeSystem_;
};

}  // namespace kestrel
