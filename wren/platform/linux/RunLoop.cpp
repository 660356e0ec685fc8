#include "wren/platform/linux/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace wren::platform {

// Shared between the link and the loop, so that a link destroyed while its own
// callback runs leaves the loop holding valid memory until the period ends.
struct DisplayLink::State {
    std::function<void()> callback;
    int interval = 1;
    bool valid = true;
    RunLoop* loop = nullptr;
    uint64_t anchor = 0;  // loop period at which counting started
};

DisplayLink::DisplayLink(std::function<void()> callback) : state_(std::make_shared<State>()) {
    state_->callback = std::move(callback);
}

DisplayLink::~DisplayLink() { invalidate(); }

void DisplayLink::setFrameInterval(int periods) {
    state_->interval = std::max(1, periods);
    if (state_->loop) state_->anchor = state_->loop->periods();
}

int DisplayLink::frameInterval() const { return state_->interval; }

void DisplayLink::addToRunLoop(RunLoop* loop) {
    if (!state_->valid || !loop || state_->loop == loop) return;
    if (state_->loop) state_->loop->remove(state_.get());
    state_->loop = loop;
    state_->anchor = loop->periods();
    loop->add(state_);
}

void DisplayLink::invalidate() {
    if (!state_->valid) return;
    state_->valid = false;
    if (state_->loop) {
        state_->loop->remove(state_.get());
        state_->loop = nullptr;
    }
}

bool DisplayLink::isValid() const { return state_->valid; }

RunLoop::RunLoop() = default;

RunLoop::~RunLoop() {
    for (auto& link : links_) {
        if (link->loop == this) link->loop = nullptr;
    }
}

RunLoop* RunLoop::main() {
    // Never destroyed: links held by objects that live to the end of the process
    // may still be invalidated during exit.
    static RunLoop* loop = new RunLoop();
    return loop;
}

void RunLoop::add(const std::shared_ptr<DisplayLink::State>& link) {
    // A removal deferred during this period may have left the entry in place.
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) return;
    links_.push_back(link);
}

void RunLoop::remove(DisplayLink::State* link) {
    if (firing_ > 0) {
        // Erasing now would shift the links still to be visited this period.
        needsCompact_ = true;
        return;
    }
    links_.erase(std::remove_if(links_.begin(), links_.end(),
                                [link](const std::shared_ptr<DisplayLink::State>& s) { return s.get() == link; }),
                 links_.end());
}

void RunLoop::compact() {
    links_.erase(std::remove_if(links_.begin(), links_.end(),
                                [this](const std::shared_ptr<DisplayLink::State>& s) {
                                    return !s->valid || s->loop != this;
                                }),
                 links_.end());
    needsCompact_ = false;
}

void RunLoop::runOnce() {
    const bool stoppedBefore = stopped_;
    if (pump_) pump_();
    ++periods_;
    // The pump saw the application end (window closed): draw no further frame.
    if (stopped_ && !stoppedBefore) return;
    ++firing_;
    // By index: a callback may add links (appended, and not due before a full
    // interval) or invalidate any link, itself included.
    for (size_t i = 0; i < links_.size(); ++i) {
        std::shared_ptr<DisplayLink::State> link = links_[i];
        if (!link->valid || link->loop != this) continue;
        const uint64_t elapsed = periods_ - link->anchor;
        if (elapsed == 0 || elapsed % static_cast<uint64_t>(link->interval) != 0) continue;
        if (link->callback) link->callback();
    }
    --firing_;
    if (firing_ == 0 && needsCompact_) compact();
}

void RunLoop::run() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kPeriodsPerSecond));
    auto next = Clock::now() + period;
    while (!stopped_) {
        runOnce();
        if (stopped_ || !realTime_) continue;
        const auto now = Clock::now();
        if (now < next) {
            std::this_thread::sleep_until(next);
            next += period;
        } else {
            // Overran: wait for the next boundary still ahead.
            const auto missed = (now - next) / period + 1;
            next += period * missed;
            std::this_thread::sleep_until(next);
            next += period;
        }
    }
}

void RunLoop::stop() { stopped_ = true; }

bool RunLoop::isStopped() const { return stopped_; }

void RunLoop::reset() { stopped_ = false; }

void RunLoop::setRealTime(bool realTime) { realTime_ = realTime; }

bool RunLoop::isRealTime() const { return realTime_; }

void RunLoop::setEventPump(std::function<void()> pump) { pump_ = std::move(pump); }

uint64_t RunLoop::periods() const { return periods_; }

size_t RunLoop::linkCount() const {
    size_t count = 0;
    for (const auto& link : links_) {
        if (link->valid && link->loop == this) ++count;
    }
    return count;
}

}  // namespace wren::platform
