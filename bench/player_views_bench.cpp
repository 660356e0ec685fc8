// The players' screens over the sample data, the game started as the program starts
// it: the achievements screen's load event building 100 rows and the VIP row from the
// scripts, again (the rows of the last load filled anew) and first after opening (every
// row cloned), each against 10 ms; the VIP window's page of a level with 12 privilege lines
// (the progress, the tip line and the list rebuilt), against 3 ms. Each reports its
// mean time as a share of its budget ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "tests/support/SampleGame.h"
#include "tests/support/TempDir.h"
#include "src/state/player/AchievementState.h"
#include "src/state/player/PlayerInfoState.h"
#include "src/state/player/VipInfoWindow.h"
#include "wren/base/Ref.h"
#include "wren/ui/ListView.h"

namespace {

using bench::BudgetClock;

constexpr int kAchievementRows = 100;
constexpr int kPrivilegeLines = 12;

// Every achievement at a different stage, so that each branch of a row is taken.
constexpr const char* kAchievementScript = R"lua(
Achievement = Achievement or {}
function Achievement.getAchievementList() end
function Achievement.visit(v, a, b)
    for i = 1, ROWS do
        local stars = i % 4
        v:onReceiveAchievement(i, "Achievement " .. i, "Do it " .. i .. " times", stars, i % 50, 50,
                               (i * 7) % 4, i, i * 2)
    end
    v:onReceiveVipAchievement(2, false, 24, 3000, 4000)
end
)lua";

// The engine layer keeps the writable folder it first saw for the whole process, and
// the benchmark library runs each case more than once: every sample game of this
// program shares one folder that outlives them all.
const std::string& programFolder() {
    static wren::test::TempDir folder;
    return folder.path();
}

kestrel::XEvent userEvent(int32_t code, int32_t d0 = 0, int32_t d1 = 0) {
    kestrel::XEvent event;
    event.m_type = kestrel::EVT_USER;
    event.m_data.m_user = {code, d0, d1, 0};
    return event;
}

void BM_AchievementsLoad(benchmark::State& state) {
    skyfort::test::SampleGame game(programFolder());
    if (!game.started) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    scripts.evaluateString("ROWS = " + std::to_string(kAchievementRows));
    scripts.evaluateString(kAchievementScript);
    game.app->openState("AchievementState", STATE_ACTION_NONE);
    auto* screen = dynamic_cast<AchievementState*>(game.app->findState("AchievementState"));
    if (!screen || !screen->list()) {
        state.SkipWithError("no achievements screen in the sample data");
        return;
    }
    kestrel::XEvent load = userEvent(AchievementState::kLoadAchievementsEvent);
    BudgetClock clock(10000.0);
    for (auto _ : state) {
        clock.start();
        screen->onUserEvent(&load);
        clock.stop();
        // What the rows handed to the pool, untimed.
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["rows"] = static_cast<double>(screen->list()->getItems().size());
    clock.report(state);
}
BENCHMARK(BM_AchievementsLoad)->Unit(benchmark::kMillisecond);

// The first load after the screen opens: every row cloned from its template.
void BM_AchievementsFirstLoad(benchmark::State& state) {
    skyfort::test::SampleGame game(programFolder());
    if (!game.started) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    scripts.evaluateString("ROWS = " + std::to_string(kAchievementRows));
    scripts.evaluateString(kAchievementScript);
    auto* screen = dynamic_cast<AchievementState*>(game.app->findState("AchievementState"));
    if (!screen) {
        state.SkipWithError("no achievements screen in the sample data");
        return;
    }
    kestrel::XEvent load = userEvent(AchievementState::kLoadAchievementsEvent);
    BudgetClock clock(10000.0);
    for (auto _ : state) {
        // A fresh opening, untimed: the last one slides out first.
        if (screen->isActive()) {
            game.app->closeState(screen);
            for (int i = 0; i < 20 && screen->isActive(); ++i) game.frame();
        }
        game.app->openState("AchievementState", STATE_ACTION_NONE);
        // The frames may have run the game's boot, whose sample scripts answer too.
        scripts.evaluateString(kAchievementScript);
        clock.start();
        screen->onUserEvent(&load);
        clock.stop();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["rows"] = static_cast<double>(screen->list() ? screen->list()->getItems().size() : 0);
    clock.report(state);
}
BENCHMARK(BM_AchievementsFirstLoad)->Unit(benchmark::kMillisecond);

// A VIP file whose first level has 12 lines, half with a number, in the writable
// folder, which the layer prefers to the bundle.
std::string twelveLineVipFile() {
    std::string xml = "<vip><privilege gems=\"100\">";
    for (int i = 0; i < kPrivilegeLines; ++i) {
        xml += i % 2 ? "<say content=\"TID_VIP_SAY_SPEED\" num=\"" + std::to_string(i * 5) + "\"/>"
                     : std::string("<say content=\"TID_VIP_SAY_CHAT\"/>");
    }
    return xml + "</privilege><privilege gems=\"500\"/></vip>";
}

void BM_VipPageOfTwelveLines(benchmark::State& state) {
    skyfort::test::SampleGame game(programFolder());
    if (!game.started) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    kestrel::FileSystem* files = kestrel::FileSystem::instance();
    files->createDirectory(files->getCachePath() + "/datafiles/vip");
    files->writeString(VipInfoWindow::kConfigFile, twelveLineVipFile());
    game.app->openState("PlayerInfoState", STATE_ACTION_NONE);
    auto* profile = dynamic_cast<PlayerInfoState*>(game.app->findState("PlayerInfoState"));
    VipInfoWindow* window = profile ? profile->vipWindow() : nullptr;
    if (!window || window->lines().empty() || window->lines()[0].texts.size() != kPrivilegeLines) {
        state.SkipWithError("the VIP window did not read the twelve lines");
        return;
    }
    window->show(true);
    // Level 0 with 50 points: the page of level 1.
    kestrel::XEvent info = userEvent(VipInfoWindow::kLoadVipInfoEvent, 0, 50);
    BudgetClock clock(3000.0);
    for (auto _ : state) {
        clock.start();
        window->onUserEvent(&info);
        clock.stop();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // The sample file is the bundle's again for what runs after.
    files->removeFile(files->getCachePath() + "/" + VipInfoWindow::kConfigFile);
    clock.report(state);
}
BENCHMARK(BM_VipPageOfTwelveLines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
