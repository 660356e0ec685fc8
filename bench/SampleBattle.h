#pragma once

// The battle benchmarks' start: the sample battle's tables (datafiles/battle/ of the
// program's data) and the scene objects made from their records, kept until the next
// base is built.

#include <cstdint>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataCenter.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/grid/MapGrid.h"
#include "src/scenes/battle/BattleScene.h"
#include "src/world/objects/GameObject.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace bench {

class SampleBattle {
public:
    SampleBattle() {
        // Made first, so that they outlive this: its end resets the fight, which reaches
        // each of them (the registry's clearing tells the scripts).
        kestrel::ScriptSystem::instance();
        FightResult::instance();
        MapGrid::instance();
        SpellEffectMgr::instance();
        FightModel::instance();
        kestrel::Logger::instance()->setEnabled(false);
        wren::FileUtilsLinux::setBundleRoot(SKYFORT_SOURCE_DIR "/assets");
        data_ = new DataCenter();
        ready = BattleScene::loadTables(*data_);
    }
    ~SampleBattle() {
        FightModel::instance().reset();
        objects_.clear();
    }
    SampleBattle(const SampleBattle&) = delete;
    SampleBattle& operator=(const SampleBattle&) = delete;

    // A new base: the fight emptied and running, the objects of the last one let go.
    void startBase() {
        FightModel& fight = FightModel::instance();
        fight.reset();
        objects_.clear();
        fight.setState(FightModel::kStateRunning);
    }
    // An object of the named record at level 0, kept until the next base.
    GameObject* make(const char* name) {
        kestrel::ref_ptr<GameObject> object = new GameObject();
        object->init(data_->data(kestrel::HashString(name).id()), nextId_++, 0, 1, false);
        objects_.push_back(object);
        return object.get();
    }

    bool ready = false;

private:
    kestrel::ref_ptr<DataCenter> data_;
    std::vector<kestrel::ref_ptr<GameObject>> objects_;
    uint32_t nextId_ = 1;
};

}  // namespace bench
