#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Kestrel/src/common/IBase.h"

class GameObject;
class IDatabaseObject;

// The units of the current scene (troops, workers, the units stored in buildings),
// filed by type (record id) in creation order and owned here. Each gets a running
// object id, counted for the whole process from 1: 0 stands for "no unit" in the
// links between objects.
class TroopCenter : public virtual kestrel::IBase {
public:
    using TypeList = std::vector<kestrel::ref_ptr<GameObject>>;

    TroopCenter() = default;
    ~TroopCenter() override;

    // A new unit of the record, filed under its type; null without a record.
    kestrel::ref_ptr<GameObject> createTroop(const IDatabaseObject* record, int32_t race, int32_t level);
    // The same with that race's record of that id (the data centre warns of an unknown id).
    kestrel::ref_ptr<GameObject> createTroopById(int32_t race, uint32_t recordId, int32_t level);
    // Unfiles and discards it; nothing for null or a unit not filed here.
    void removeTroop(GameObject* object);
    bool contains(const GameObject* object) const;
    // Every unit discarded, or (all false) every unit but those outside the People class
    // marked as camp troops (user data 8192), which stay filed in their old order.
    void clear(bool all);
    // {"gd":type,"lv":level of its first unit,"nm":count} for each type with units of
    // that user data and status, in ascending type; "" when none.
    std::string troopJson(uint32_t userData, uint32_t status) const;
    // Every unit of the type takes the new level.
    void upgradeTroops(uint32_t recordId, int32_t level);
    GameObject* troopByObjectId(uint32_t recordId, uint32_t objectId) const;
    const std::map<uint32_t, TypeList>& troops() const { return byType_; }

    // The id the next unit gets.
    static uint32_t nextObjectId();

private:
    std::map<uint32_t, TypeList> byType_;
};
