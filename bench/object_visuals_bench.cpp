// The objects' visuals at battle size, over the sample data: one 50 ms fight tick's
// worth for 150 units and 40 towers (each unit turns to a new direction, every tower
// shows damage, half of them fire a bullet, then the hit-point bars, the building
// animations and the effects advance), against 1 ms of CPU; and one sound played by
// meaning with the race's fallback into an output that plays nothing, against 0.2 us.
// Each reports its mean CPU time as a share of its budget ("of_budget", 1 = all of it).
//
// The sample bodies have no directions: bodies with 8 walking directions for the
// units, 16 turning ones with muzzles for the towers, and bullets enough for a battle,
// are written to the writable folder, which the layer reads before the bundle.

#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "bench/SampleWorld.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "src/world/animations/BuildingAnimator.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"
#include "src/world/sound/SoundController.h"
#include "src/world/visuals/BloodbarController.h"
#include "tests/src/world/sound/SilentSoundOutput.h"
#include "tests/support/TempDir.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace {

constexpr int kUnits = 150;
constexpr int kTowers = 40;
constexpr int kShots = 20;
constexpr uint64_t kTickMs = 50;

std::string directions(const char* id, int count, bool weapons) {
    std::string out = std::string("<node t='scene2d.node' id='") + id + "'>";
    for (int d = 1; d <= count; ++d) {
        out += "<node t='scene2d.sprite' id='" + std::to_string(d) +
               "'><sprite v0='-0.2, 0' v1='-0.2, 0.5' v2='0.2, 0.5' v3='0.2, 0'><animation ref='body.infantry'/></sprite>";
        if (weapons) out += "<node t='scene2d.node' id='weapon' p='0.1, 0.4'/>";
        out += "</node>";
    }
    return out + "</node>";
}


// The layer, the scripts and the world over the sample data, with the bench's bodies
// and bullets, made once.
struct Battle {
    bool ready = false;
    std::vector<GameObject*> units;
    std::vector<GameObject*> towers;

    Battle() {
        const wren::test::TempDir& folder = bench::writableFolder();
        folder.write("datafiles/world/bodies/Infantry.x",
                     "<n t='scene2d.node' id='body'>" + directions("walk", 8, false) + directions("attack", 8, true) + "</n>");
        folder.write("datafiles/world/bodies/Tower.x", "<n t='scene2d.node' id='body'>" + directions("house", 16, true) + "</n>");
        folder.write("datafiles/effect/bench.eft",
                     "<EffectFile><SourceList><b type='billboard' name='b' file='datafiles/effect/bullet.png' num='256' "
                     "size='0.2, 0.2'><texcoord value='0, 0, 1, 1'/></b></SourceList><EffectList>"
                     "<shot name='shot' num='128' enableListener='1'><source type='Billboard' name='b'/>"
                     "<affector type='Translate' start='0, 0' end='10, 0' time='2000'/></shot></EffectList></EffectFile>");
        if (!bench::startSampleWorld() || !kestrel::EffectMan::instance()->load("datafiles/effect/bench.eft")) return;
        GameWorld& world = GameWorld::instance();
        for (int i = 0; i < kTowers; ++i) {
            GameObject* tower =
                MapSeralizer::instance().newBuilding(1, kestrel::HashString("Tower").id(), 0, 0, 2 + 4 * (i % 8), 2 + 4 * (i / 8), false);
            if (tower) towers.push_back(tower);
        }
        for (int i = 0; i < kUnits; ++i) {
            GameObject* unit = world.createTroop(2, kestrel::HashString("Infantry").id(), 0);
            if (!unit) continue;
            unit->setPositon(cellToScene(float(i % 15) * 2.5f + 1.0f, float(i / 15) * 3.5f + 2.0f), true);
            units.push_back(unit);
        }
        // The towers' ranges show.
        for (GameObject* tower : towers) BuildingAnimator::instance()->play(tower, "attackRange");
        ready = towers.size() == size_t(kTowers) && units.size() == size_t(kUnits);
    }

    ~Battle() {
        BloodbarController::instance()->clear();
        kestrel::EffectMan::instance()->freeAll();
        kestrel::EffectMan::instance()->clear();
        bench::stopSampleWorld();
    }

    // One fight tick's visuals.
    void tick(int n) {
        for (int i = 0; i < kUnits; ++i) {
            units[size_t(i)]->playAction(&GameObject::PeopleAction::walk(), (n + i) % 8 + 1, true, 1.0f);
        }
        for (int i = 0; i < kTowers; ++i) {
            GameObject* tower = towers[size_t(i)];
            tower->showDamage(1.0f - float((n + i) % 100) / 100.0f);
            if (i % 2 == n % 2) tower->playAttack(nullptr, units[size_t((n + i) % kUnits)]);
        }
        BloodbarController::instance()->onTimer(kTickMs);
        BuildingAnimator::instance()->onTimer(kTickMs);
        kestrel::EffectMan::instance()->onTimer(kTickMs);
    }
};

Battle& battle() {
    static Battle b;
    return b;
}

double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Times each iteration's CPU by hand and reports the mean as a share of the budget.
class CpuBudget {
public:
    explicit CpuBudget(double budgetMicros) : budget_(budgetMicros) {}
    void start() { begin_ = threadCpuMicros(); }
    void stop() { total_ += threadCpuMicros() - begin_; }
    void report(benchmark::State& state, double perIteration = 1.0) const {
        const double iterations = static_cast<double>(state.iterations() ? state.iterations() : 1) * perIteration;
        state.counters["of_budget"] = total_ / iterations / budget_;
    }

private:
    double budget_;
    double begin_ = 0.0;
    double total_ = 0.0;
};

void BM_FightTickVisuals(benchmark::State& state) {
    Battle& b = battle();
    if (!b.ready) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    CpuBudget budget(1000.0);
    int n = 0;
    for (auto _ : state) {
        budget.start();
        b.tick(n++);
        budget.stop();
    }
    // What shows: units on a walking sprite, bars, bullets and other effects in flight.
    double walking = 0;
    for (GameObject* unit : b.units) walking += unit->currentSprite() ? 1 : 0;
    state.counters["walking"] = walking;
    state.counters["bars"] = static_cast<double>(BloodbarController::instance()->activeCount());
    state.counters["effects"] = static_cast<double>(kestrel::EffectMan::instance()->activeCount());
    budget.report(state);
}
BENCHMARK(BM_FightTickVisuals)->Unit(benchmark::kMicrosecond);

// A table of 300 entries (a hundred records, each for any race and for race 2, and a
// group of spoken ones); the sound of a race-1 unit falls back to the any-race entry.
void BM_SoundByMeaning(benchmark::State& state) {
    kestrel::Logger::instance()->setEnabled(false);
    std::string table = "<g type='fight'>";
    for (int i = 0; i < 100; ++i) {
        const std::string name = "Unit" + std::to_string(i);
        table += "<s id='" + name + "' file='datafiles/sound/" + name + ".wav'/><s id='" + name +
                 "' race='2' file='datafiles/sound/orc_" + name + ".wav'/>";
    }
    table += "</g><g type='freshman' lan='3'>";
    for (int i = 0; i < 100; ++i) table += "<s id='Line" + std::to_string(i) + "' file='x.wav'/>";
    table += "</g>";
    bench::writableFolder().write("datafiles/bench_sound.xml", table);
    SilentSoundOutput output;
    SoundController& sounds = *SoundController::instance();
    sounds.clear();
    sounds.setOutput(&output);
    sounds.load("datafiles/bench_sound.xml");
    std::vector<uint32_t> ids;
    for (int i = 0; i < 100; ++i) ids.push_back(kestrel::HashString("Unit" + std::to_string(i)).id());
    constexpr int kBatch = 1000;
    CpuBudget budget(0.2);
    size_t at = 0;
    for (auto _ : state) {
        budget.start();
        for (int i = 0; i < kBatch; ++i) {
            sounds.play(SoundController::kFight, 1, ids[at], false);
            at = at + 1 == ids.size() ? 0 : at + 1;
        }
        budget.stop();
    }
    if (output.played == 0) state.SkipWithError("the table did not load");
    budget.report(state, kBatch);
    sounds.clear();
    sounds.setOutput(nullptr);
}
BENCHMARK(BM_SoundByMeaning)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
