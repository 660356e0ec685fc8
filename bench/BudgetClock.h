#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

// Times each iteration by hand (the paused parts left out) and reports the mean as a
// share of the budget ("of_budget", 1 = all of it).
class BudgetClock {
public:
    explicit BudgetClock(double budgetMicros) : budget_(budgetMicros) {}
    void start() { begin_ = std::chrono::steady_clock::now(); }
    void stop() { total_ += std::chrono::steady_clock::now() - begin_; }
    void report(benchmark::State& state) const {
        const double mean = std::chrono::duration<double, std::micro>(total_).count() /
                            static_cast<double>(state.iterations() ? state.iterations() : 1);
        state.counters["of_budget"] = mean / budget_;
    }

private:
    double budget_;
    std::chrono::steady_clock::time_point begin_;
    std::chrono::steady_clock::duration total_{};
};

}  // namespace bench
