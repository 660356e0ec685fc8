#include "src/fight/FightModel.h"

#include <algorithm>

#include "Kestrel/src/scene/EffectMan.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/movement/MoveBodyGroups.h"

FightModel& FightModel::instance() {
    static FightModel model;
    return model;
}

// The subsystems it runs are made first, so that at exit they outlive the loop.
FightModel::FightModel() : groups_(MoveBodyGroups::instance()), registry_(AgentRegistry::instance()) {}

void FightModel::setState(int32_t state) {
    if (state == state_) return;
    state_ = state;
    // A running battle's effects step with its ticks only: a bullet's effect then ends
    // on the same tick in every run.
    kestrel::EffectMan::instance()->setHeld(state == kStateRunning);
    registry_.traps().forEach([state](AgentObject* agent) { agent->onFightStateChanged(state); });
    registry_.buildings().forEach([state](AgentObject* agent) { agent->onFightStateChanged(state); });
}

void FightModel::addTickListener(kestrel::ITimerCallBack* listener) {
    if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
}

void FightModel::removeTickListener(kestrel::ITimerCallBack* listener) {
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found != listeners_.end()) listeners_.erase(found);
}

bool FightModel::onTimer(uint64_t milliseconds) {
    // The listeners there are when the tick begins; each is called unless an earlier
    // part of the tick removed it.
    const std::vector<kestrel::ITimerCallBack*> listeners = listeners_;
    const bool listening = !listeners.empty();
    const uint64_t step = listening ? kVideoStepMs : milliseconds;
    if (effects_) {
        effects_->onTimer(step);
    } else {
        kestrel::EffectMan::instance()->advance(step);
    }
    if (state_ == kStateOver) {
        registry_.faceIdle();
        endTick();
        return true;
    }
    if (listening) VideoMgr::instance().clock += static_cast<int32_t>(kVideoStepMs);
    const float dt = static_cast<float>(step) / 1000.0f;
    const int32_t state = state_;
    groups_.runAll(state, dt);
    registry_.update(state, dt);
    bullets_.update(dt);
    for (kestrel::ITimerCallBack* listener : listeners) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
        listener->onTimer(step);
    }
    endTick();
    return true;
}

void FightModel::endTick() {
    if (!tickEnd_) return;
    // Held for the call: the hook may replace itself.
    const std::function<void()> hook = tickEnd_;
    hook();
}

void FightModel::reset() {
    registry_.clear();
    bullets_.clear();
    listeners_.clear();
    groups_.clearAll();
    MapGrid::instance().clear();
    SpellEffectMgr::instance().clear();
}
