// The defences at battle size, over the sample battle's tables, in CPU time of this
// thread (the machine is shared): one registry tick in which 40 towers and 150
// attackers all search for a target, against 0.5 ms; one bullet-manager update over
// 500 bullets of the four kinds, against 0.2 ms. Each reports its mean CPU time as a
// share of its budget ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/SampleBattle.h"
#include "bench/ThreadTime.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightConfig.h"
#include "src/fight/FightModel.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/bullets/BombBullet.h"
#include "src/fight/obj/bullets/BulletBase.h"
#include "src/fight/obj/bullets/ChainBullet.h"
#include "src/fight/obj/bullets/LaserBullet.h"

namespace {

constexpr int kTowers = 40;
constexpr int kAttackers = 150;
constexpr int kBullets = 500;
// Ticks after which the base is built again, before the shots have worn it down.
constexpr int kTicksPerDefence = 20;

// Mean CPU microseconds of the timed parts as a share of a budget.
class CpuBudget {
public:
    explicit CpuBudget(double budgetMicros) : budget_(budgetMicros) {}
    void start() { begin_ = bench::threadCpuSeconds(); }
    void stop() { total_ += bench::threadCpuSeconds() - begin_; }
    void report(benchmark::State& state) const {
        const double mean = total_ * 1e6 / static_cast<double>(state.iterations() ? state.iterations() : 1);
        state.counters["of_budget"] = mean / budget_;
        state.counters["cpu_us"] = mean;
    }

private:
    double budget_;
    double begin_ = 0.0;
    double total_ = 0.0;
};

// Forty towers of the four 2-cell kinds, eight to a row five cells apart, and archers
// beside them, each within reach of a tower and of the tower's reach.
class Defence {
public:
    Defence() { ready = sample.ready && FightConfig::instance().load(FightConfig::kFile); }

    void build() {
        sample.startBase();
        const char* kinds[] = {"Cannon", "ArrowTower", "ChainTower", "LaserTower"};
        struct Cell {
            int x, y;
        };
        std::vector<Cell> towers;
        for (int i = 0; i < kTowers; ++i) {
            const Cell c{2 + (i % 8) * 5, 3 + (i / 8) * 7};
            GameObject* object = sample.make(kinds[i % 4]);
            object->setCoord({c.x + object->size() / 2, c.y + object->size() / 2, true}, false);
            object->attachAI(2);
            towers.push_back(c);
        }
        const Cell beside[] = {{-1, 0}, {2, 1}, {0, 2}, {1, -1}};
        for (int i = 0; i < kAttackers; ++i) {
            const Cell& t = towers[i % kTowers];
            const Cell& d = beside[(i / kTowers) % 4];
            GameObject* unit = sample.make("Archers");
            unit->setCoord({t.x + d.x, t.y + d.y, true}, false);
            unit->attachAI(1);
        }
        MoveRand::getSingleton() = 0;
        VideoMgr::instance().startRecording();
    }

    // Every tower and attacker without a target, so that the next tick searches.
    static void dropTargets() {
        const AgentRegistry& registry = AgentRegistry::instance();
        for (const AgentList* list : {&registry.towers(), &registry.attackerUnits()}) {
            for (const auto& agent : *list) {
                if (TargetingSystem* aim = agent ? agent->getTargetingSystem() : nullptr) aim->releaseTarget();
            }
        }
    }

    bench::SampleBattle sample;
    bool ready = false;
};

Defence& defence() {
    static Defence d;
    return d;
}

void BM_EveryoneSearches(benchmark::State& state) {
    Defence& d = defence();
    if (!d.ready) {
        state.SkipWithError("no sample battle tables");
        return;
    }
    CpuBudget clock(500.0);
    AgentRegistry& registry = AgentRegistry::instance();
    int ticks = kTicksPerDefence;
    size_t aimed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (ticks == kTicksPerDefence) {
            d.build();
            ticks = 0;
        }
        FightModel::instance().bullets().clear();
        Defence::dropTargets();
        state.ResumeTiming();
        clock.start();
        registry.update(FightModel::kStateRunning, 0.06f);
        clock.stop();
        ++ticks;
        aimed = 0;
        for (const auto& tower : registry.towers()) aimed += tower->getTargetingSystem()->target() ? 1 : 0;
    }
    clock.report(state);
    state.counters["towers_aiming"] = static_cast<double>(aimed);
    state.counters["attackers"] = static_cast<double>(registry.attackerUnits().size());
}
BENCHMARK(BM_EveryoneSearches)->Iterations(1000);

// 500 shots of the four kinds from the towers at the archers, their effects running
// (so that none ends early); the list made again whenever shots have landed.
void BM_BulletsUpdate(benchmark::State& state) {
    Defence& d = defence();
    if (!d.ready) {
        state.SkipWithError("no sample battle tables");
        return;
    }
    CpuBudget clock(200.0);
    BulletManager& bullets = FightModel::instance().bullets();
    std::vector<AgentObject*> towers;
    std::vector<AgentObject*> targets;
    const auto refill = [&] {
        d.build();
        towers.clear();
        targets.clear();
        for (const auto& t : AgentRegistry::instance().towers()) towers.push_back(t.get());
        for (const auto& a : AgentRegistry::instance().attackerUnits()) targets.push_back(a.get());
        for (int i = 0; i < kBullets; ++i) {
            AgentObject* shooter = towers[size_t(i) % towers.size()];
            AgentObject* target = targets[size_t(i) % targets.size()];
            const BulletData* record = FightConfig::instance().bullet(1 + i % 4);
            if (!record) continue;
            kestrel::ref_ptr<BulletBase> shot;
            switch (record->type) {
            case BulletBase::kBomb: shot = new BombBullet(shooter, target, *record); break;
            case BulletBase::kChain: shot = new ChainBullet(shooter, target, *record); break;
            case BulletBase::kLaser: shot = new LaserBullet(shooter, target, *record); break;
            default: shot = new BulletBase(shooter, target, *record); break;
            }
            shot->setEffectBound(true);
            shot->damage = 0.0f;
            bullets.add(shot.get());
        }
    };
    size_t flying = 0;
    for (auto _ : state) {
        if (bullets.bullets().size() < kBullets) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
        clock.start();
        bullets.update(0.06f);
        clock.stop();
        flying = bullets.bullets().size();
    }
    clock.report(state);
    state.counters["bullets_after"] = static_cast<double>(flying);
}
BENCHMARK(BM_BulletsUpdate)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
