// The layer's time system at many timers: a walk of timers that each take themselves
// out and add themselves again (what a script re-arming its timer does), and adding
// then taking out many timers outside a walk. Both grow with the number of timers, not
// with its square: timers are found by an index, and a walk steps over what its
// callbacks added. Items are timers.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Kestrel/src/common/TimeSystem.h"
#include "tests/support/FakeClock.h"

namespace {

// Takes itself out and adds itself again at each call.
class ReArming : public kestrel::ITimerCallBack {
public:
    explicit ReArming(kestrel::TimeSystem* time) : time_(time) {}
    bool onTimer(uint64_t) override {
        ++calls;
        time_->removeTimer(this);
        time_->addTimer(this, 0, true);
        return true;
    }
    int64_t calls = 0;

private:
    kestrel::TimeSystem* time_;
};

void BM_WalkOfTimersReArmingThemselves(benchmark::State& state) {
    wren::test::FakeClock clock;
    const kestrel::ref_ptr<kestrel::TimeSystem> time(new kestrel::TimeSystem());
    time->reset();
    time->start();
    std::vector<std::unique_ptr<ReArming>> timers;
    for (int64_t i = 0; i < state.range(0); ++i) {
        timers.push_back(std::make_unique<ReArming>(time.get()));
        time->addTimer(timers.back().get(), 0, true);
    }
    for (auto _ : state) {
        clock.advanceMicros(16667);
        time->update();
    }
    int64_t calls = 0;
    for (const auto& timer : timers) calls += timer->calls;
    // Each runs once a walk, however it re-arms itself.
    if (calls != static_cast<int64_t>(state.iterations()) * state.range(0)) state.SkipWithError("a timer ran twice");
    state.SetItemsProcessed(calls);
    for (const auto& timer : timers) time->removeTimer(timer.get());
}
BENCHMARK(BM_WalkOfTimersReArmingThemselves)->RangeMultiplier(10)->Range(10, 10000);

class Idle : public kestrel::ITimerCallBack {
public:
    bool onTimer(uint64_t) override { return true; }
};

void BM_AddAndTakeOutTimers(benchmark::State& state) {
    const kestrel::ref_ptr<kestrel::TimeSystem> time(new kestrel::TimeSystem());
    std::vector<Idle> timers(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (Idle& timer : timers) time->addTimer(&timer, 40, true);
        // The last added first: a scan from the front would meet all the others first.
        for (auto it = timers.rbegin(); it != timers.rend(); ++it) time->removeTimer(&*it);
    }
    if (time->timerCount() != 0) state.SkipWithError("timers left");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_AddAndTakeOutTimers)->RangeMultiplier(10)->Range(10, 10000);

}  // namespace

BENCHMARK_MAIN();
