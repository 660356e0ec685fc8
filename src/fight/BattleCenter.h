#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "src/app/StandInCalls.h"

// The battle's clock and bookkeeper, owned by the world. For now it keeps the
// countdown it reports, the name of the scripts' deploy handler and the deployed
// state, whether a battle runs and whether a defence is awaited (set by the battle
// screens, and by tests), and the plunder booked by damaged buildings (the last
// kMaxPlunders bookings); its reset at a reconnect and the start of its clock are
// noted (StandInCalls).
class BattleCenter {
public:
    // One booking of plunder: the object hit, its store (0 for none), the percentage
    // of damage, the amount taken by this hit and whether the store produces.
    struct Plunder {
        uint32_t objectId = 0;
        uint32_t store = 0;
        int32_t percent = 0;
        int32_t amount = 0;
        bool produces = false;
    };
    static constexpr size_t kMaxPlunders = 256;

    BattleCenter() = default;

    // The last value of the countdown, in seconds; 0 when it has run out.
    uint32_t countdownSeconds() const { return countdown_; }
    void setCountdownSeconds(uint32_t seconds) { countdown_ = seconds; }
    // The script function told of the deployed state; null lets it go.
    void setDeployMethod(const char* function) { deployMethod_ = function ? function : ""; }
    const std::string& deployMethod() const { return deployMethod_; }
    void reset() { StandInCalls::record("BattleCenter::reset"); }
    void setDeployedState(bool deployed) { deployed_ = deployed; }
    bool deployedState() const { return deployed_; }
    // Marks the centre started at the time system's current time.
    void startClock() { StandInCalls::record("BattleCenter::startClock"); }
    bool isFighting() const { return fighting_; }
    void setFighting(bool fighting) { fighting_ = fighting; }
    // A defence is awaited: the home controls refuse building operations meanwhile.
    bool isWaitDefense() const { return waitDefense_; }
    void setWaitDefense(bool waiting) { waitDefense_ = waiting; }

    void harryResouce(uint32_t objectId, uint32_t store, int32_t percent, int32_t amount, bool produces) {
        if (plunders_.size() >= kMaxPlunders) plunders_.pop_front();
        plunders_.push_back({objectId, store, percent, amount, produces});
    }
    const std::deque<Plunder>& plunders() const { return plunders_; }
    void clearPlunders() { plunders_.clear(); }

private:
    uint32_t countdown_ = 0;
    std::string deployMethod_;
    bool deployed_ = false;
    bool fighting_ = false;
    bool waitDefense_ = false;
    std::deque<Plunder> plunders_;
};
