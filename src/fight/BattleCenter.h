#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "src/app/StandInCalls.h"
#include "src/world/BloodbarController.h"

// The battle's clock and bookkeeper, owned by the world. For now it keeps the
// countdown it reports, the name of the scripts' deploy handler and the deployed
// state, whether a battle runs and whether a defence is awaited (set by the battle
// screens, and by tests), and the plunder booked by damaged buildings (the last
// kMaxPlunders bookings); the screens that follow the defence state hear the scripts'
// notices of announced attacks and the clock's ticks. Its reset at a reconnect, the
// start of its clock and the end of the player's shield are noted (StandInCalls).
class BattleCenter : public kestrel::ITimerCallBack {
public:
    // A screen following the defence of the player's base.
    class DefenseStateListener {
    public:
        virtual void onShieldTime(int32_t seconds) = 0;
        // An announced attack, as the scripts report it.
        virtual void onReceivedDeployedState(const char* name, uint32_t extra, double id, uint32_t remaining,
                                             int32_t delayLocked, int32_t param1, int32_t param2, int32_t param3) = 0;
        virtual void onTick(uint64_t milliseconds) = 0;
        virtual void onMinute() = 0;
        virtual void onWaitDefense(bool waiting) = 0;

    protected:
        ~DefenseStateListener() = default;
    };

    static constexpr uint64_t kTickMs = 50;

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
    ~BattleCenter() {
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    }
    BattleCenter(const BattleCenter&) = delete;
    BattleCenter& operator=(const BattleCenter&) = delete;

    // The last value of the countdown, in seconds; 0 when it has run out.
    uint32_t countdownSeconds() const { return countdown_; }
    void setCountdownSeconds(uint32_t seconds) { countdown_ = seconds; }
    // The script function told of the deployed state; null lets it go.
    void setDeployMethod(const char* function) { deployMethod_ = function ? function : ""; }
    const std::string& deployMethod() const { return deployMethod_; }
    void reset() { StandInCalls::record("BattleCenter::reset"); }
    void setDeployedState(bool deployed) { deployed_ = deployed; }
    bool deployedState() const { return deployed_; }
    // Starts the clock: every kTickMs the listeners tick.
    void startClock() {
        StandInCalls::record("BattleCenter::startClock");
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(this, kTickMs, true);
    }
    bool onTimer(uint64_t milliseconds) override {
        tellListeners([&](DefenseStateListener* listener) { listener->onTick(milliseconds); });
        return true;
    }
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

    // ---- the defence state ----
    // Once each, null ignored. A listener added while the defence is deployed is told
    // the state at once.
    void addDefenseStateListener(DefenseStateListener* listener) {
        if (!listener) return;
        if (deployed_) {
            listener->onMinute();
            listener->onWaitDefense(waitDefense_);
            listener->onShieldTime(0);
        }
        if (std::find(defenseListeners_.begin(), defenseListeners_.end(), listener) == defenseListeners_.end()) {
            defenseListeners_.push_back(listener);
        }
    }
    // The others keep their order.
    void removeDefenseStateListener(DefenseStateListener* listener) {
        const auto found = std::find(defenseListeners_.begin(), defenseListeners_.end(), listener);
        if (found != defenseListeners_.end()) defenseListeners_.erase(found);
    }
    const std::vector<DefenseStateListener*>& defenseListeners() const { return defenseListeners_; }
    // The scripts' notice, to every listener in the order they were added.
    void onReceivedDeployedState(const char* name, uint32_t extra, double id, uint32_t remaining, int32_t delayLocked,
                                 int32_t param1, int32_t param2, int32_t param3) {
        tellListeners([&](DefenseStateListener* listener) {
            listener->onReceivedDeployedState(name, extra, id, remaining, delayLocked, param1, param2, param3);
        });
    }
    void stopShiled() { StandInCalls::record("BattleCenter::stopShiled"); }
    // Every hit-point bar hidden, and their timer stopped.
    void clearBloodbars() {
        BloodbarController* bars = BloodbarController::instance();
        bars->releaseAll();
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(bars);
    }

private:
    // A listener may take itself, or another, off the list from its call: the list as
    // it is now, each still listed when its turn comes.
    template <typename Call>
    void tellListeners(Call&& call) {
        const std::vector<DefenseStateListener*> listeners = defenseListeners_;
        for (DefenseStateListener* listener : listeners) {
            if (std::find(defenseListeners_.begin(), defenseListeners_.end(), listener) != defenseListeners_.end()) {
                call(listener);
            }
        }
    }

    uint32_t countdown_ = 0;
    std::string deployMethod_;
    bool deployed_ = false;
    bool fighting_ = false;
    bool waitDefense_ = false;
    std::deque<Plunder> plunders_;
    std::vector<DefenseStateListener*> defenseListeners_;
};
