#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/fight/grid/Coord.h"

namespace kestrel {
class Node2D;
}

class BattleCenter;
class BuildingCenter;
class BuildingTaskCenter;
class DataCenter;
class GameObject;
class IDatabaseObject;
class SceneCreator;
class TroopCenter;

// The root of the game's world: it loads datafiles/world.cfg (the data tables of both
// races and the shared ones, the scene set-up), owns the data centres, the building
// and troop centres, the scene creator, the build-task centre and the battle centre,
// loads the building animations and the sound table, and answers the
// scripts' queries and commands about buildings, troops, workers and the current
// race (the script global "world"). One for the process.
class GameWorld {
public:
    static constexpr const char* kConfigFile = "datafiles/world.cfg";
    // The highest town-hall level the unlock search looks at, plus one.
    static constexpr int32_t kTownHallLevels = 16;

    static GameWorld& instance();

    // Reads the configuration (kConfigFile unless another bundle file is named):
    // without it nothing loads.
    void loadWorld(const char* configFile = nullptr);
    // Lets every centre, object and scene piece go, the build-task centre included
    // (a later load makes a new one); schedules the reminder of the battle countdown.
    void shutdown();
    // Every troop and building of the scene discarded.
    void clearScene();

    // The first town-hall level from `fromLevel` (below 16) that unlocks the type; -1.
    int32_t unlockTownHallLevel(uint32_t type, int32_t fromLevel) const;
    // Worker huts, and those whose worker is not busy.
    void workerHutCount(int32_t& total, int32_t& idle) const;
    // The scripts' level of a type ("ObjectLevelMgr.level"); 0 without the function.
    int32_t objectLevel(uint32_t type) const;
    // The defender drops a unit at a scene point, or casts a spell there and plays its
    // sound (kind 2 of the race and type) once.
    void dropArmy(int32_t race, uint32_t type, int32_t level, uint32_t userData, const kestrel::Vector2F& point);
    // When the type is a spell: the defender casts it at the cell point (as recorded
    // in a battle video), without a sound, and true; else nothing and false.
    bool castDefenderSpell(int32_t race, uint32_t type, int32_t level, float cellX, float cellY);
    // A unit of the building's race and level (the race's air ship without a record)
    // stored in the building and standing on its cell; null when there is no record.
    GameObject* createStoredTroop(GameObject* building, const IDatabaseObject* record);
    // The cell under the middle of the screen, or the nearest around it where a w x h
    // footprint fits.
    Coord screenCentreCell(int32_t w, int32_t h) const;

    // ---- what the scripts call ----
    // Kills the object's agent and discards the object through its centre.
    void destroyObject(GameObject* object);
    // Every troop discarded (all) or every one but the camp troops; the defending
    // units leave the battle's lists.
    void cleanTroop(bool all);
    GameObject* idleBuilding(uint32_t type, int32_t level) const;
    GameObject* buildingById(uint32_t objectId) const;
    int32_t builtNum(uint32_t type) const;
    int32_t builtNumByClass(int32_t classIndex) const;
    // How many of the type the town-hall levels below `townHallLevel` allow in all.
    int32_t canbuildMaxNum(uint32_t type, int32_t townHallLevel) const;
    // The buildings of that status as JSON, in ascending object id; "" for none.
    std::string buildingByState(int32_t status) const;
    std::string troopByState(uint32_t userData, int32_t status) const;
    void upgradeTroop(uint32_t type, int32_t level);
    // Starts walking the type's buildings as they are now; their number, without
    // those being built when `builtOnly`. buildingAt gives one after the other (the
    // index is not used), skipping those gone meanwhile, then null.
    int32_t beginBuilding(uint32_t type, bool builtOnly);
    GameObject* buildingAt(int32_t unused);
    BattleCenter* battleCenter() const { return battleCenter_.get(); }
    // Null after the shutdown.
    BuildingTaskCenter* taskCenter() const { return taskCenter_.get(); }
    DataCenter* dateCenter() const { return current_.get(); }
    DataCenter* raceDateCenter(int32_t race) const;
    DataCenter* shareDataCenter() const { return shared_.get(); }
    void setRace(int32_t race);
    int32_t race() const { return race_; }
    // The hut's worker (made when it has none or it was destroyed) put at the hut or
    // at the building and sent to the building.
    GameObject* workerBuilding(GameObject* hut, GameObject* building, bool fromHut);
    // The worker is sent to the place's cell.
    void workerTaskEnd(GameObject* place, GameObject* worker, bool unused);
    kestrel::Node2D* toolNode(std::string& name) const;
    // A barrier of that record at a free random cell (ten tries); false, leaving
    // nothing, without a record or a free cell.
    bool createBarrier(const char* recordName);
    GameObject* createTroop(int32_t race, uint32_t type, int32_t level);
    SceneCreator* sceneCreator() const { return sceneCreator_.get(); }

    BuildingCenter* buildingCenter() const { return buildings_.get(); }
    TroopCenter* troopCenter() const { return troops_.get(); }

private:
    GameWorld();
    ~GameWorld();

    int32_t race_ = 1;
    kestrel::ref_ptr<SceneCreator> sceneCreator_;
    kestrel::ref_ptr<DataCenter> shared_;
    kestrel::ref_ptr<DataCenter> current_;
    std::map<int32_t, kestrel::ref_ptr<DataCenter>> races_;
    std::unique_ptr<BuildingTaskCenter> taskCenter_;
    kestrel::ref_ptr<BuildingCenter> buildings_;
    kestrel::ref_ptr<TroopCenter> troops_;
    std::unique_ptr<BattleCenter> battleCenter_;
    // The object ids of the walk beginBuilding started, and how far it has come.
    std::vector<uint32_t> walk_;
    size_t walked_ = 0;
};
