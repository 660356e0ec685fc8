#include "src/fight/BattleCenter.h"

#include <algorithm>

#include "Kestrel/src/common/Kestrel.h"
#include "src/world/BloodbarController.h"

BattleCenter::~BattleCenter() {
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
}

void BattleCenter::startClock() {
    StandInCalls::record("BattleCenter::startClock");
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(this, kTickMs, true);
}

template <typename Call>
void BattleCenter::tellListeners(Call&& call) {
    // A listener may take itself, or another, off the list from its call: the list as
    // it is now, each still listed when its turn comes.
    const std::vector<DefenseStateListener*> listeners = defenseListeners_;
    for (DefenseStateListener* listener : listeners) {
        if (std::find(defenseListeners_.begin(), defenseListeners_.end(), listener) != defenseListeners_.end()) {
            call(listener);
        }
    }
}

bool BattleCenter::onTimer(uint64_t milliseconds) {
    tellListeners([&](DefenseStateListener* listener) { listener->onTick(milliseconds); });
    return true;
}

void BattleCenter::addDefenseStateListener(DefenseStateListener* listener) {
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

void BattleCenter::removeDefenseStateListener(DefenseStateListener* listener) {
    const auto found = std::find(defenseListeners_.begin(), defenseListeners_.end(), listener);
    if (found != defenseListeners_.end()) defenseListeners_.erase(found);
}

void BattleCenter::onReceivedDeployedState(const char* name, uint32_t extra, double id, uint32_t remaining,
                                           int32_t delayLocked, int32_t param1, int32_t param2, int32_t param3) {
    tellListeners([&](DefenseStateListener* listener) {
        listener->onReceivedDeployedState(name, extra, id, remaining, delayLocked, param1, param2, param3);
    });
}

void BattleCenter::clearBloodbars() {
    BloodbarController* bars = BloodbarController::instance();
    bars->releaseAll();
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(bars);
}
