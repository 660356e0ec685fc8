#pragma once

#include <cstdint>

#include "Kestrel/src/common/TimeSystem.h"

// The battle's fight loop. For now it holds the fight state and, each tick, advances
// the effects and the home base's workers.
class FightModel : public kestrel::ITimerCallBack {
public:
    // The fight states.
    static constexpr int32_t kStateCleanedUp = 0;
    static constexpr int32_t kStateIdle = 1;        // the home scene
    static constexpr int32_t kStateViewing = 2;     // a battle world built for viewing
    static constexpr int32_t kStateRunning = 3;     // a battle runs (a replay too)
    static constexpr int32_t kStateOver = 4;
    // The tick its users add it with.
    static constexpr uint64_t kTickMs = 50;

    static FightModel& instance();

    int32_t getState() const { return state_; }
    void setState(int32_t state) { state_ = state; }

    // One tick: the effects first, then the workers with the tick in seconds.
    bool onTimer(uint64_t milliseconds) override;

private:
    FightModel() = default;

    int32_t state_ = kStateIdle;
};
