#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Kestrel/src/scene/Effect.h"

// The timers of a sample scene stepped by its frames in fixed-step runs: each frame is
// whole milliseconds of a 60th of a second, and every tick that falls due in it runs,
// in the order they fall due (on a tie, the one added first), so that a headless run
// of N frames draws the same picture every time.
class FixedStepTicks {
public:
    void add(uint64_t periodMs, std::function<void()> tick);
    void advanceFrame();

private:
    struct Tick {
        uint64_t period;
        uint64_t last;
        std::function<void()> run;
    };

    std::vector<Tick> ticks_;
    uint32_t frames_ = 0;
};

// Told when a sample scene's shot lands: fires the next one, until the scene lets it go.
class RepeatingShot : public kestrel::Effect::Listener {
public:
    explicit RepeatingShot(std::function<void()> fire) : fire_(std::move(fire)) {}
    void onEffectFinished(kestrel::Effect*) override;
    void forget() { fire_ = nullptr; }

private:
    std::function<void()> fire_;
};
