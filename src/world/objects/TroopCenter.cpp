/*
 * Files the scene's units in one map from record id to a list of references. createTroopById finds
 * a race's record and hands it to createTroop, which numbers, initialises and files the unit; the
 * lookups pick one list by record id and scan it. removeTroop, clear and the destructor call
 * discard on the units they drop.
 */
#include "src/world/objects/TroopCenter.h"

#include <cstdio>

#include "src/data/DataCenter.h"
#include "src/data/IDatabaseObject.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"

uint32_t TroopCenter::nextObjectId() {
    static uint32_t next = 1;
    // After 4294967295 the increment leaves 0, and the next call starts again at 1, so 0 is never
    // given out.
    if (next == 0) next = 1;
    return next++;
}

TroopCenter::~TroopCenter() {
    for (auto& [type, list] : byType_) {
        for (const auto& troop : list) troop->discard();
    }
}

kestrel::ref_ptr<GameObject> TroopCenter::createTroop(const IDatabaseObject* record, int32_t race, int32_t level) {
    if (!record) return nullptr;
    kestrel::ref_ptr<GameObject> troop = new GameObject();
    troop->init(record, nextObjectId(), level, race, false);
    byType_[record->id()].push_back(troop);
    return troop;
}

kestrel::ref_ptr<GameObject> TroopCenter::createTroopById(int32_t race, uint32_t recordId, int32_t level) {
    const DataCenter* data = GameWorld::instance().raceDateCenter(race);
    return data ? createTroop(data->data(recordId), race, level) : nullptr;
}

void TroopCenter::removeTroop(GameObject* object) {
    if (!object) return;
    const auto type = byType_.find(object->objInfo());
    if (type == byType_.end()) return;
    TypeList& list = type->second;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != object) continue;
        // The entry is erased before discard runs: code reached from discard finds the unit
        // already unfiled, and this reference keeps it alive until the call returns.
        const kestrel::ref_ptr<GameObject> keep = std::move(*it);
        list.erase(it);
        keep->discard();
        return;
    }
}

bool TroopCenter::contains(const GameObject* object) const {
    if (!object) return false;
    const auto type = byType_.find(object->objInfo());
    if (type == byType_.end()) return false;
    for (const auto& troop : type->second) {
        if (troop.get() == object) return true;
    }
    return false;
}

void TroopCenter::clear(bool all) {
    // The old map is walked apart from the member, so units can be filed again, and discard can
    // reach this object, without disturbing the walk.
    std::map<uint32_t, TypeList> old = std::move(byType_);
    byType_.clear();
    for (auto& [type, list] : old) {
        for (auto& troop : list) {
            if (!all && troop->getClassType() != OBJC_PEOPLE && troop->userData() == kCampTroopMark) {
                byType_[type].push_back(troop);
            } else {
                troop->discard();
            }
        }
    }
}

std::string TroopCenter::troopJson(uint32_t userData, uint32_t status) const {
    std::string json;
    for (const auto& [type, list] : byType_) {
        uint32_t count = 0;
        for (const auto& troop : list) {
            if (troop->userData() == userData && troop->getStatus() == status) ++count;
        }
        if (count == 0) continue;
        // An entry takes at most 50 characters (a comma, 19 of fixed text, three numbers of up to
        // 10 digits) and the terminator.
        char entry[96];
        std::snprintf(entry, sizeof entry, "%s{\"gd\":%u,\"lv\":%u,\"nm\":%u}", json.empty() ? "" : ",", type,
                      static_cast<uint32_t>(list.front()->level()), count);
        json += entry;
    }
    return json.empty() ? json : "[" + json + "]";
}

void TroopCenter::upgradeTroops(uint32_t recordId, int32_t level) {
    const auto type = byType_.find(recordId);
    if (type == byType_.end()) return;
    // Each new body is the scripts' to build, and they may change the list meanwhile.
    const TypeList troops = type->second;
    for (const auto& troop : troops) {
        // The copied list keeps a unit alive even if an earlier upgrade discarded it; such a unit
        // is passed over.
        if (!troop->isDiscarded()) troop->notfyUpgradeOk(level);
    }
}

GameObject* TroopCenter::troopByObjectId(uint32_t recordId, uint32_t objectId) const {
    const auto type = byType_.find(recordId);
    if (type == byType_.end()) return nullptr;
    for (const auto& troop : type->second) {
        if (troop->ID() == objectId) return troop.get();
    }
    return nullptr;
}
