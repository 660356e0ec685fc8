#pragma once

#include <cstdint>

// The battle's fight loop. For now it holds the fight state alone.
class FightModel {
public:
    // The fight states.
    static constexpr int32_t kStateCleanedUp = 0;
    static constexpr int32_t kStateIdle = 1;        // the home scene
    static constexpr int32_t kStateViewing = 2;     // a battle world built for viewing
    static constexpr int32_t kStateRunning = 3;     // a battle runs (a replay too)
    static constexpr int32_t kStateOver = 4;

    static FightModel& instance();

    int32_t getState() const { return state_; }
    void setState(int32_t state) { state_ = state; }

private:
    FightModel() = default;

    int32_t state_ = kStateIdle;
};
