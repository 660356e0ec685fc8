#include "src/fight/FightModel.h"

FightModel& FightModel::instance() {
    static FightModel model;
    return model;
}
