// The daily tasks over the sample data, the game started as the program starts it: a
// reload of 16 tasks in four groups, each row named from the task table, against 5 ms
// ("of_budget", 1 = all of it); and formatTaskText of 10,000 task texts against a plain
// snprintf loop over the same texts in the same run (within 2 times).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "tests/support/SampleGame.h"
#include "src/app/AppGame.h"
#include "src/state/popups/DailyTaskState.h"
#include "wren/ui/ListView.h"

namespace {

using bench::BudgetClock;

constexpr int kTaskTexts = 10000;

// Sixteen tasks, four of each kind, over the sample task table's records.
constexpr const char* kSixteenTasks = R"(
DailyTask.tasks = {}
local records = { "Infantry", "Reinforce", "JojnGuild", "SingleBattle", "OnlineBattle" }
for i = 1, 16 do
    DailyTask.tasks[i] = { id = i, kind = (i - 1) % 4, state = i % 2, record = records[(i - 1) % #records + 1] }
end
)";

// The sample game with its world booted and the daily tasks open over sixteen tasks.
struct TasksGame : skyfort::test::SampleGame {
    DailyTaskState* screen = nullptr;

    TasksGame() {
        if (!started) return;
        reachHome();
        kestrel::ScriptSystem::instance().evaluateString(kSixteenTasks);
        app->openState("DailyTaskState", STATE_ACTION_NONE);
        screen = dynamic_cast<DailyTaskState*>(app->findState("DailyTaskState"));
        if (screen && !screen->isActive()) screen = nullptr;
    }
};

void BM_DailyTaskReload(benchmark::State& state) {
    TasksGame game;
    if (!game.screen || !game.screen->list()) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    kestrel::XEvent loaded;
    loaded.m_type = kestrel::EVT_USER;
    loaded.m_data.m_user = {DailyTaskState::kLoadedEvent, 0, 0, 0};
    BudgetClock clock(5.0 * 1000.0);
    for (auto _ : state) {
        clock.start();
        game.screen->onUserEvent(&loaded);
        clock.stop();
        // What the reload handed to the pool, untimed.
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["groups"] = static_cast<double>(game.screen->list()->getItems().size());
    size_t tasks = 0;
    for (const auto& group : game.screen->groups()) tasks += group.size();
    state.counters["tasks"] = static_cast<double>(tasks);
    clock.report(state);
}
BENCHMARK(BM_DailyTaskReload)->Unit(benchmark::kMicrosecond);

// Task texts as the table's translations have them: a name, a number or both, in
// either order.
std::vector<std::string> taskFormats() {
    const char* const shapes[] = {"Build a %s", "Train %d troops", "Upgrade the %s to level %d",
                                  "Win %d battles against the %s", "Collect the daily reward"};
    std::vector<std::string> formats;
    formats.reserve(kTaskTexts);
    for (int i = 0; i < kTaskTexts; ++i) formats.emplace_back(shapes[i % 5]);
    return formats;
}

void BM_TaskTextRatio(benchmark::State& state) {
    const std::vector<std::string> formats = taskFormats();
    const std::string name = "Crystal Mine";
    using Clock = std::chrono::steady_clock;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        for (size_t i = 0; i < formats.size(); ++i) {
            benchmark::DoNotOptimize(
                DailyTaskState::formatTaskText(name, formats[i], static_cast<int32_t>(i), (i & 1) != 0));
        }
        ours += std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        // The same texts filled by snprintf, the arguments in each format's order as a
        // caller that knew them would pass them.
        t = Clock::now();
        char buffer[512];
        for (size_t i = 0; i < formats.size(); ++i) {
            const std::string& f = formats[i];
            const size_t text = f.find("%s"), number = f.find("%d");
            if (text == std::string::npos && number == std::string::npos) {
                benchmark::DoNotOptimize(std::string(f));
                continue;
            }
            if (number == std::string::npos) {
                std::snprintf(buffer, sizeof buffer, f.c_str(), name.c_str());
            } else if (text == std::string::npos) {
                std::snprintf(buffer, sizeof buffer, f.c_str(), static_cast<int>(i));
            } else if (number < text) {
                std::snprintf(buffer, sizeof buffer, f.c_str(), static_cast<int>(i), name.c_str());
            } else {
                std::snprintf(buffer, sizeof buffer, f.c_str(), name.c_str(), static_cast<int>(i));
            }
            benchmark::DoNotOptimize(std::string(buffer));
        }
        plain += std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["formatTaskText_ms"] = ours / n;
    state.counters["snprintf_ms"] = plain / n;
    // At most 2.
    state.counters["formatTaskText_to_snprintf"] = plain > 0 ? ours / plain : 0;
}
BENCHMARK(BM_TaskTextRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
