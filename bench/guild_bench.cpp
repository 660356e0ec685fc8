// The guild castle at play size, over the sample data: the own guild's page with 50
// member rows (the scripts' visit, the table's reload and its visible cells), against
// 5 ms; and one touch on a member's row as the chairman, the menu chosen and placed,
// against 0.2 ms. Each reports its mean time as a share of its budget ("of_budget",
// 1 = all of it).
//
// The guild's scripts, 50 members and the answers the window asks for, are a file of
// the writable folder, which the layer reads before the bundle.

#include <benchmark/benchmark.h>

#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "bench/SampleWorld.h"
#include "src/app/AppGame.h"
#include "src/game/controller/GameController.h"
#include "src/state/social/GuildCastleWindow.h"
#include "wren/base/Touch.h"
#include "wren/extension/TableViewCell.h"

namespace {

constexpr int kMembers = 50;
constexpr const char* kScript = "datafiles/script/bench_guild.lua";

// The player (id 1) chairs a guild of 50: posts from the chairman down.
const char* const kGuildScript = R"lua(
GuildManage = GuildManage or {}
UserManage = UserManage or {}
GameSet = GameSet or {}
local members = {}
for i = 1, 50 do
    local post = i == 1 and 4 or (i <= 3 and 3 or (i <= 10 and 2 or 1))
    members[i] = { i, "Member " .. i, 10 + i % 20, 500 + 10 * i, post, i % 7, i % 5 }
end
function GuildManage.freshGuildState(v) v:onFreshSelfGuild() end
function GuildManage.getMeGuildId() return 7 end
function UserManage.getMeId() return 1 end
function GameSet.getMenuLabel(k)
    if k <= 8 then return kestrel.HashString("TID_GUILD_MENU_" .. k):u_id() end
    return 0
end
function GuildManage.visitGuild(v)
    v:onReceiveGuildBaseInfo(7, "Benchers", 2, "Measure twice.", 0, 600, #members, 40000)
    v:onReceiveMeCareer(4)
    for _, m in ipairs(members) do v:onReceiveMemberInfo(m[1], m[2], m[3], 0, m[4], m[5], m[6], m[7], 0) end
    v:onReceiveEnd()
end
)lua";

struct Castle {
    bool ready = false;
    GuildCastleWindow* window = nullptr;

    Castle() {
        bench::writableFolder().write(kScript, kGuildScript);
        if (!bench::startSampleWorld()) return;
        kestrel::ScriptSystem::instance().executeFile(kScript);
        AppGame::instance()->loadGuiConfig(AppGame::kGuiConfigFile);
        GameController::instance().initController();
        window = dynamic_cast<GuildCastleWindow*>(BuildingPopWindow::findWindow(GuildCastleWindow::kWindowId));
        if (!window || !window->panel()) return;
        window->open(nullptr, nullptr);
        window->setShown(true);
        loadPage();
        ready = window->members().size() == size_t(kMembers) && window->memberTable() != nullptr;
    }

    ~Castle() {
        if (window) window->close();
        GameController::instance().destroyController();
        bench::stopSampleWorld();
    }

    // As the scripts' answer to the page's request arrives.
    void loadPage() {
        kestrel::XEvent event;
        event.m_type = kestrel::EVT_USER;
        event.m_data.m_user = {13, 1, 0, 0};
        window->onUserEvent(&event);
    }
};

Castle& castle() {
    static Castle c;
    return c;
}

void BM_MyGuildPage50Members(benchmark::State& state) {
    Castle& c = castle();
    if (!c.ready) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    bench::BudgetClock budget(5000.0);
    for (auto _ : state) {
        budget.start();
        c.loadPage();
        budget.stop();
    }
    budget.report(state);
    state.counters["rows"] = double(c.window->members().size());
}
BENCHMARK(BM_MyGuildPage50Members)->Unit(benchmark::kMicrosecond);

void BM_MemberRowTouch(benchmark::State& state) {
    Castle& c = castle();
    if (!c.ready) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    wren::extension::TableView* table = c.window->memberTable();
    wren::Touch touch;
    touch.setTouchInfo(0, 600.0f, 300.0f);
    // An elder's and a member's row by turns: the menu is chosen and placed anew each time.
    wren::extension::TableViewCell* rows[] = {table->cellAtIndex(3), table->cellAtIndex(4)};
    if (!rows[0] || !rows[1]) {
        state.SkipWithError("the rows are not shown");
        return;
    }
    int k = 0;
    bench::BudgetClock budget(200.0);
    for (auto _ : state) {
        budget.start();
        c.window->tableCellTouched(table, rows[k], &touch);
        budget.stop();
        k ^= 1;
    }
    budget.report(state);
}
BENCHMARK(BM_MemberRowTouch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
