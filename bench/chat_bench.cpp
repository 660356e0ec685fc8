// The chat over the sample data, the game started as the program starts it and the
// panel open on the camp channel: one refresh event delivering 20 camp entries (cells
// cloned, long words wrapped, ages written) against 6 ms, and `updateTimes` over both
// lists full (50 each) against 1 ms ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "src/app/AppGame.h"
#include "src/state/social/ChatState.h"
#include "src/ui/XListView.h"
#include "tests/support/SampleGame.h"
#include "wren/base/Ref.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using bench::BudgetClock;

// Twenty camp entries a visit, every fourth one long enough to wrap, ages from seconds
// to days; the guild channel the same, as guild messages.
constexpr const char* kChatFeed = R"(
local words = { "gg", "Mankind holds the north pass!", "Who has the camp buff this week?",
                "Looking for an active guild with war every day, trophies 900, level 11, archers maxed" }
local function entries(v, kind)
    local now = client:getTime()
    for i = 1, 20 do
        v:onChatReceivedWords(200000 + i, kind, words[i % #words + 1], now - i * i * 997000)
        v:onChatReceivedUser(0, 200000 + i, i % 4, "Player " .. i)
        v:onChatReceivedGuild(0, i % 2 == 0 and 4021 or 1, 3, "Iron Hawks")
    end
end
function Chat.visitCampsChat(v) entries(v, 100) end
function Chat.visitGuildChat(v) entries(v, 2) end
)";

// The sample game at home with the chat's panel open.
struct ChatGame : skyfort::test::SampleGame {
    ChatState* chat = nullptr;

    ChatGame() {
        if (!started || !reachHome()) return;
        chat = dynamic_cast<ChatState*>(app->findState("ChatState"));
        if (!chat || !chat->isActive() || !chat->campList() || !chat->guildList()) {
            chat = nullptr;
            return;
        }
        if (wren::ui::Widget* tab = wren::ui::findWidgetByName(chat->root(), "chat_cursor")) tapWidget(tab);
        for (int i = 0; i < 30; ++i) frame();
        kestrel::ScriptSystem::instance().evaluateString(kChatFeed);
    }

    // The scripts' refresh event for a channel, as they post it after new entries.
    void refresh(int channel) {
        kestrel::XEvent event;
        event.m_type = kestrel::EVT_USER;
        event.m_data.m_user = {ChatState::kRefreshEvent, static_cast<int32_t>(channel), 1, 0};
        chat->onUserEvent(&event);
    }
};

void BM_ChatRefreshOfTwentyEntries(benchmark::State& state) {
    ChatGame game;
    if (!game.chat) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    XListView* list = game.chat->campList();
    BudgetClock clock(6.0 * 1000.0);
    for (auto _ : state) {
        list->removeAllItems();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        clock.start();
        game.refresh(0);
        clock.stop();
    }
    state.counters["cells"] = static_cast<double>(list->getItems().size());
    clock.report(state);
}
BENCHMARK(BM_ChatRefreshOfTwentyEntries)->Unit(benchmark::kMicrosecond);

void BM_ChatUpdateTimesOfFullLists(benchmark::State& state) {
    ChatGame game;
    if (!game.chat) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    // Three refreshes a channel fill both lists to their 50.
    for (int i = 0; i < 3; ++i) {
        game.refresh(0);
        game.refresh(1);
    }
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    BudgetClock clock(1.0 * 1000.0);
    for (auto _ : state) {
        clock.start();
        game.chat->updateTimes();
        clock.stop();
        state.PauseTiming();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.counters["cells"] =
        static_cast<double>(game.chat->campList()->getItems().size() + game.chat->guildList()->getItems().size());
    clock.report(state);
}
BENCHMARK(BM_ChatUpdateTimesOfFullLists)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
