#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/grid/Coord.h"
#include "src/game/controller/BuildingMap.h"

class GameObject;

// The buildings of the current scene (traps, decorations and walls included): filed
// by object id and by type (record id), owned here, standing on the 40 x 40
// occupancy grid. New buildings get their names (and so their ids) here.
class BuildingCenter : public virtual kestrel::IBase {
public:
    using TypeList = std::vector<GameObject*>;

    BuildingCenter();
    ~BuildingCenter() override;

    // A new building of that race's record, not filed and not placed; null for an
    // unknown record. Object id 0 names it afresh (uniqueObjectName of its "Name").
    kestrel::ref_ptr<GameObject> createBuilding(int32_t race, uint32_t recordId, int32_t level, uint32_t objectId,
                                                bool createdByDefenseFacility);
    // The name itself, or with a number after it (1, 2, ...) when that name's id is
    // filed; in city editing (scene mode 14) the first try is "bigmap" and the name.
    std::string uniqueObjectName(const std::string& name) const;

    // Files the building under its object id and its type. False, filing nothing, when
    // another building holds that object id.
    bool addBuilding(GameObject* object);
    // Unfiles it, keeping the others' order.
    void removeBuilding(GameObject* object);
    // Gives back the grid cells it holds, unfiles and discards it.
    void destroyBuilding(GameObject* object);
    GameObject* buildingById(uint32_t objectId) const;
    // The type's buildings in filing order; null for a type never filed (a type emptied
    // by clearAll stays known, with an empty list).
    const TypeList* buildingsOfType(uint32_t recordId) const;
    // Every filed building in ascending object id.
    const std::map<uint32_t, kestrel::ref_ptr<GameObject>>& buildings() const { return byId_; }
    // The object id on the cell; 0 off the grid.
    uint32_t cellObjectId(int32_t column, int32_t row) const;

    // Puts the building on the cell. With `occupy` its footprint is written on the
    // grid first (false, nothing moved, when refused) and its draw order follows.
    bool placeBuilding(GameObject* object, const Coord& cell, bool occupy);
    // The same near the middle of the screen.
    bool placeBuildingNearCamera(GameObject* object, bool occupy);
    // Every building discarded, the type lists emptied (the types stay known), the
    // grid cleared.
    void clearAll();

    BuildingMap& map() { return *map_; }
    const BuildingMap& map() const { return *map_; }

private:
    kestrel::ref_ptr<BuildingMap> map_;
    std::map<uint32_t, kestrel::ref_ptr<GameObject>> byId_;
    std::map<uint32_t, TypeList> byType_;
};
