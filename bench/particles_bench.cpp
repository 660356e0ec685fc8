// One simulation step with quad writing of 1,000 and 10,000 live particles, in
// gravity mode with spin and in radius mode. Target: 10,000 under 1 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "tests/support/HeadlessGL.h"
#include "wren/base/Ref.h"
#include "wren/nodes/ParticleSystemQuad.h"

namespace {

using namespace wren;

// A system with `count` particles alive, living long enough to stay so while measured.
ParticleSystemQuad* liveSystem(int count, ParticleSystem::Mode mode) {
    // The seed is fixed before the system exists, so whatever it draws from rand() starts from the
    // same sequence in each run.
    std::srand(3);
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(count);
    // This reference is the caller's: run gives it back with release once the timing is over.
    system->retain();
    system->setEmitterMode(mode);
    // At 1/60 s a step, a life of 1e6 s lasts about 60 million steps, so the live count holds
    // while measured.
    system->setLife(1e6f);
    system->setEmissionRate(1e9f);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setSourcePosition(Vec2(500, 300));
    system->setPosVar(Vec2(200, 100));
    system->setStartSize(12);
    system->setStartSizeVar(4);
    system->setEndSize(4);
    system->setStartColor(Color4F(1, 0.5f, 0.2f, 1));
    system->setEndColor(Color4F(0.2f, 0.4f, 1, 0));
    system->setAngleVar(180);
    if (mode == ParticleSystem::Mode::GRAVITY) {
        system->setSpeed(100);
        system->setSpeedVar(40);
        system->setGravity(Vec2(0, -50));
        system->setRadialAccel(5);
        system->setTangentialAccel(8);
        system->setStartSpin(0);
        system->setStartSpinVar(90);
        system->setEndSpin(360);
    } else {
        system->setStartRadius(150);
        system->setStartRadiusVar(50);
        system->setEndRadius(10);
        system->setRotatePerSecond(90);
        system->setRotatePerSecondVar(30);
    }
    // One short step gives birth to everything at once: 1e9 a second over 0.001 s is a million
    // births due, far above the 10,000 places of the larger case.
    system->update(0.001f);
    return system;
}

void run(benchmark::State& state, ParticleSystem::Mode mode) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    ParticleSystemQuad* system = liveSystem(count, mode);
    // A partly filled system would make the time per particle too low, so the count is checked
    // before the loop.
    if (system->getParticleCount() != count) {
        state.SkipWithError("not every particle was born");
        return;
    }
    for (auto _ : state) {
        system->update(1.0f / 60.0f);
        // Using the quads' address keeps the compiler from treating the step's result as unneeded.
        benchmark::DoNotOptimize(system->getQuads());
    }
    // Items are particles, not steps, so the rates at 1,000 and 10,000 can be compared directly.
    state.SetItemsProcessed(state.iterations() * count);
    system->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_ParticlesGravityWithSpin(benchmark::State& state) { run(state, ParticleSystem::Mode::GRAVITY); }
void BM_ParticlesRadius(benchmark::State& state) { run(state, ParticleSystem::Mode::RADIUS); }

BENCHMARK(BM_ParticlesGravityWithSpin)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesRadius)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
