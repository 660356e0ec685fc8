// The mail box over the sample data, the game started as the program starts it: a page
// of 30 report headers with their titles (rich text) against 10 ms, and a header's
// expansion into a detail with a 12-unit army against 3 ms ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "src/app/AppGame.h"
#include "src/app/UserEventCodes.h"
#include "src/state/social/MailState.h"
#include "tests/support/SampleGame.h"
#include "wren/base/Ref.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using bench::BudgetClock;

// Thirty headers of every fight kind, long names among them; each detail with twelve
// kinds of units and a guild's flag.
constexpr const char* kMailPages = R"(
local names = { "Kestra", "Moss", "Tarn", "Quill of the Northern Marches", "Ash", "Brine" }
local units = { "Treants", "Archers", "Oracle", "Infantry", "Griffin", "BountyHunter", "WindSpirit",
                "IntrepidPioneer", "Archers", "Infantry", "Griffin", "Treants" }
function MailMgr.visitBattleMail(v)
    local now = client:getTime()
    for i = 1, 30 do
        v:onReceiveMailBaseInfo(i, 0, 0, now - i * 60000, i % 3, i % 2 == 0, names[i % #names + 1],
                                names[(i + 2) % #names + 1])
    end
    v:onReceiveIsNext(true)
end
function MailMgr.visitBattleMailDetail(v, position)
    v:onReceiveEnermyInfo(position, 200000 + position, names[position % #names + 1], "+12")
    for i, name in ipairs(units) do
        v:onReceiveWarMailSoldier(kestrel.HashString(name):u_id(), i * 2, i % 4)
    end
    v:onReceiveWarMailGuild(4021, "Iron Hawks", 0, 3)
    v:onReceiveResult(1, 64, 2, 18, 12000, 8000)
    v:onReceiveOperateState(0, true, true, 2, 0, position)
end
)";

// The sample game at home with the mail box open on its battle reports.
struct MailGame : skyfort::test::SampleGame {
    MailState* screen = nullptr;

    MailGame() {
        if (!started || !reachHome()) return;
        kestrel::ScriptSystem::instance().evaluateString(kMailPages);
        app->openState("MailState", STATE_ACTION_NONE);
        screen = dynamic_cast<MailState*>(app->findState("MailState"));
        if (!screen || !screen->isActive() || !screen->list(MailState::kBattleTab)) {
            screen = nullptr;
            return;
        }
        for (int i = 0; i < 10; ++i) frame();
    }

    void loadPage() {
        kestrel::XEvent loaded;
        loaded.m_type = kestrel::EVT_USER;
        loaded.m_data.m_user = {USER_EVT_LOAD_MAIL_OK, MailState::kBattleTab, 0, 0};
        screen->onUserEvent(&loaded);
    }

    // A finger on the first header, through the view; the end of the touch is timed.
    void tapFirstHeader(BudgetClock* clock) {
        wren::ui::Widget* header = screen->list(MailState::kBattleTab)->getItem(0);
        if (!header) return;
        const wren::Size size = header->getContentSize();
        const wren::Vec2 design = header->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
        wren::GLView* view = director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        const float x = design.x * view->getScaleX() + port.origin.x;
        const float y = view->getFrameSize().height - (design.y * view->getScaleY() + port.origin.y);
        const intptr_t finger = 1;
        view->handleTouchesBegin(1, &finger, &x, &y);
        if (clock) clock->start();
        view->handleTouchesEnd(1, &finger, &x, &y);
        if (clock) clock->stop();
    }
};

void BM_MailPageOfHeaders(benchmark::State& state) {
    MailGame game;
    if (!game.screen) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    wren::ui::ListView* list = game.screen->list(MailState::kBattleTab);
    BudgetClock clock(10.0 * 1000.0);
    for (auto _ : state) {
        list->removeAllItems();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        clock.start();
        game.loadPage();
        clock.stop();
    }
    state.counters["headers"] = static_cast<double>(list->getItems().size());
    clock.report(state);
}
BENCHMARK(BM_MailPageOfHeaders)->Unit(benchmark::kMicrosecond);

void BM_MailExpandHeader(benchmark::State& state) {
    MailGame game;
    if (!game.screen) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    game.loadPage();
    game.frame();
    BudgetClock clock(3.0 * 1000.0);
    size_t units = 0;
    for (auto _ : state) {
        game.tapFirstHeader(&clock);
        state.PauseTiming();
        if (wren::ui::Widget* detail = game.screen->detailCell()) {
            if (auto* army = dynamic_cast<wren::ui::ListView*>(
                    wren::ui::findWidgetByName(detail, "army_list"))) {
                units = army->getItems().size();
            }
        }
        // Collapsed again, untimed, and the frame's pool emptied.
        game.tapFirstHeader(nullptr);
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.counters["army_cells"] = static_cast<double>(units);
    clock.report(state);
}
BENCHMARK(BM_MailExpandHeader)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
