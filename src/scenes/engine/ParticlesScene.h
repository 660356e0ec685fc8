#pragma once

#include <string>
#include <vector>

#include "wren/math/Vec2.h"
#include "wren/nodes/Scene.h"

namespace wren {
class ParticleSystemQuad;
}

// Particles and sound: a fountain from a particle file the scene writes itself, a
// burst of sparks with its own sound effect every kBurstFrames frames along the
// screen, and a music loop under it all (the sounds are written by the scene too).
//
// In fixed-step mode every system advances exactly kStepSeconds per frame from a
// seeded random generator, so a headless run of N frames draws the same picture.
class ParticlesScene : public wren::Scene {
public:
    static constexpr float kStepSeconds = 1.0f / 60.0f;
    static constexpr int kBurstFrames = 30;
    static constexpr float kFountainX = 568.0f;
    static constexpr float kFountainY = 60.0f;
    static constexpr float kBurstY = 420.0f;
    static constexpr unsigned kSeed = 1;

    // Writes the scene's files into `folder` (made when missing): the particle
    // texture, the fountain and burst descriptions, the burst sound and the music.
    // False when one cannot be written.
    static bool writeFiles(const std::string& folder);

    // The files go to `folder`, or to "<writable folder>/particles" when it is empty.
    static ParticlesScene* create(bool fixedStep, const std::string& folder = {});

    ~ParticlesScene() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    wren::ParticleSystemQuad* getFountain() const { return fountain_; }
    // Where the next bursts go off: across the screen, left to right, and round again.
    static wren::Vec2 burstPosition(int index);
    int getBurstCount() const { return bursts_; }
    // The sound ids the bursts' effects played with.
    const std::vector<unsigned>& getBurstSounds() const { return burstSounds_; }

protected:
    ParticlesScene() = default;
    bool initWithFolder(bool fixedStep, const std::string& folder);

private:
    void burst();
    void step(wren::ParticleSystemQuad* system);

    bool fixedStep_ = false;
    std::string folder_;
    wren::ParticleSystemQuad* fountain_ = nullptr;
    // Bursts still going, retained; they leave the scene by themselves when done.
    std::vector<wren::ParticleSystemQuad*> live_;
    int frames_ = 0;
    int bursts_ = 0;
    std::vector<unsigned> burstSounds_;
};
