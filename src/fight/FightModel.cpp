#include "src/fight/FightModel.h"

#include "Kestrel/src/scene/EffectMan.h"
#include "src/fight/AgentRegistry.h"

FightModel& FightModel::instance() {
    static FightModel model;
    return model;
}

bool FightModel::onTimer(uint64_t milliseconds) {
    kestrel::EffectMan::instance()->onTimer(milliseconds);
    AgentRegistry::instance().updateWorkers(state_, static_cast<float>(milliseconds) / 1000.0f);
    return true;
}
