#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace wren::platform {

class RunLoop;

// The stand-in for the display link: fires its callback once every `frameInterval`
// periods (60 Hz screen refreshes) while it is added to a run loop. A link counts
// its periods from the one in which it was added (or its interval was changed), so
// with interval n it fires n, 2n, 3n ... periods later, never in the period it was
// added in. It may be invalidated or destroyed from inside its own callback.
class DisplayLink {
public:
    explicit DisplayLink(std::function<void()> callback);
    ~DisplayLink();  // invalidates
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Values below 1 are taken as 1.
    void setFrameInterval(int periods);
    int frameInterval() const;
    // RunLoop::main() normally. Adding to a second loop moves the link there.
    void addToRunLoop(RunLoop* loop);
    // Removes the link from its run loop for good; it never fires again.
    void invalidate();
    bool isValid() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The main run loop: time is divided into 60 Hz periods. Main thread only.
class RunLoop {
public:
    static constexpr int kPeriodsPerSecond = 60;

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    static RunLoop* main();

    // Until stop(): each period pumps events, fires the due links, then (when real
    // time) sleeps to the next 60 Hz boundary. A period that overran skips the
    // boundaries it missed instead of firing a burst to catch up.
    void run();
    // Exactly one period; never sleeps (tests, single-step mode). When the pump
    // stops the loop, that period fires no links.
    void runOnce();
    void stop();
    bool isStopped() const;
    // Clears the stop flag.
    void reset();
    // False: run() never sleeps.
    void setRealTime(bool realTime);
    bool isRealTime() const;
    // Called at the start of every period.
    void setEventPump(std::function<void()> pump);
    // Periods run so far.
    uint64_t periods() const;
    // Links currently added (invalidated ones are dropped at the end of a period).
    size_t linkCount() const;

private:
    friend class DisplayLink;
    void add(const std::shared_ptr<DisplayLink::State>& link);
    void remove(DisplayLink::State* link);
    void compact();

    std::vector<std::shared_ptr<DisplayLink::State>> links_;
    std::function<void()> pump_;
    uint64_t periods_ = 0;
    bool stopped_ = false;
    bool realTime_ = true;
    int firing_ = 0;
    bool needsCompact_ = false;
};

}  // namespace wren::platform
