#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "src/fight/FightModel.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/movement/MoveBodyGroups.h"
#include "tests/src/fight/BattleLayout.h"

namespace fighttest {

// Every test starts and ends on an empty grid, an empty path cache, an idle fight,
// no move bodies and the random sequence at its start.
class BattleGroundTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        MoveBodyGroups::instance().clearAll();
        MapGrid::instance().clear();
        SpfaCache::instance().clear();
        FightModel::instance().setState(FightModel::kStateIdle);
        MoveRand::getSingleton() = 0;
    }

    MapGrid& grid_ = MapGrid::instance();
};

}  // namespace fighttest
