/*
 * Creates, files, places and destroys the buildings of a scene. A building comes from
 * createBuilding(), is filed by addBuilding() and gets its cell from placeBuilding(), three
 * separate steps that the caller makes. The id map holds the owning references, while the type
 * lists hold plain pointers, so both must change together. The occupancy grid is keyed by object
 * id and has to be released apart from the filing, which destroyBuilding() and clearAll() do.
 */
#include "src/world/objects/BuildingCenter.h"

#include <algorithm>

#include "Kestrel/src/common/HashString.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/GameController.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"

namespace {

// The scene mode of city editing, whose buildings are named apart.
constexpr int32_t kCityEditingMode = 14;

}  // namespace

BuildingCenter::BuildingCenter() : map_(new BuildingMap()) {}

BuildingCenter::~BuildingCenter() {
    for (auto& [id, object] : byId_) object->discard();
}

kestrel::ref_ptr<GameObject> BuildingCenter::createBuilding(int32_t race, uint32_t recordId, int32_t level,
                                                            uint32_t objectId, bool createdByDefenseFacility) {
    const DataCenter* data = GameWorld::instance().raceDateCenter(race);
    const IDatabaseObject* record = data ? data->data(recordId) : nullptr;
    if (!record) return nullptr;
    if (objectId == 0) {
        objectId = kestrel::HashString(uniqueObjectName(record->value({DataKeys::Name, 0}).asString())).id();
    }
    // init() runs the scripts that build the body, so the object is held by a reference before
    // that call.
    kestrel::ref_ptr<GameObject> object = new GameObject();
    object->init(record, objectId, level, race, createdByDefenseFacility);
    return object;
}

std::string BuildingCenter::uniqueObjectName(const std::string& name) const {
    // Names are compared by their hashed id, the key of the map, so a different name with the same
    // id counts as taken too.
    const auto taken = [this](const std::string& candidate) {
        const auto found = byId_.find(kestrel::HashString(candidate).id());
        return found != byId_.end() && found->second;
    };
    // With "Hut" and "Hut1" filed, "Hut" becomes "Hut2". In city editing the numbered tries drop
    // the prefix: after "bigmapHut" comes "Hut1".
    std::string candidate = GameController::instance().getGameMode() == kCityEditingMode ? "bigmap" + name : name;
    // At most one more try than there are buildings.
    for (uint64_t n = 1; taken(candidate); ++n) candidate = name + std::to_string(n);
    return candidate;
}

bool BuildingCenter::addBuilding(GameObject* object) {
    if (!object || object->isDiscarded()) return false;
    // try_emplace leaves an existing entry as it is. Filing the same object again therefore
    // succeeds, and the search below keeps it from entering its type list twice.
    const auto [entry, added] = byId_.try_emplace(object->ID(), object);
    if (!added && entry->second.get() != object) return false;
    TypeList& list = byType_[object->objInfo()];
    if (std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
    return true;
}

void BuildingCenter::removeBuilding(GameObject* object) {
    if (!object) return;
    // The map may hold the last reference. Without this one, erasing the entry could delete the
    // object before its type is read below.
    const kestrel::ref_ptr<GameObject> keep(object);
    const auto found = byId_.find(object->ID());
    if (found != byId_.end() && found->second.get() == object) byId_.erase(found);
    const auto type = byType_.find(object->objInfo());
    if (type != byType_.end()) std::erase(type->second, object);
}

void BuildingCenter::destroyBuilding(GameObject* object) {
    if (!object) return;
    const kestrel::ref_ptr<GameObject> keep(object);
    // The cells go back first, while the object still has its position, id and size.
    if (object->getStatus() != STATUS_NOT_BUILT) {
        map_->releaseOwned(object->position(), object->ID(), object->size(), object->size());
    }
    removeBuilding(object);
    object->discard();
}

GameObject* BuildingCenter::buildingById(uint32_t objectId) const {
    const auto found = byId_.find(objectId);
    return found == byId_.end() ? nullptr : found->second.get();
}

const BuildingCenter::TypeList* BuildingCenter::buildingsOfType(uint32_t recordId) const {
    const auto found = byType_.find(recordId);
    return found == byType_.end() ? nullptr : &found->second;
}

uint32_t BuildingCenter::cellObjectId(int32_t column, int32_t row) const { return map_->objectAt(column, row); }

bool BuildingCenter::placeBuilding(GameObject* object, const Coord& cell, bool occupy) {
    if (!object) return false;
    Coord at = cell;
    // The odd flag follows the footprint: size 3 sets it, size 4 clears it, whatever the caller
    // passed.
    at.odd = (object->size() & 1) != 0;
    if (occupy && !map_->occupy(at, object->ID(), object->objInfo(), object->size(), object->size())) return false;
    object->setCoord(at, occupy);
    return true;
}

bool BuildingCenter::placeBuildingNearCamera(GameObject* object, bool occupy) {
    if (!object) return false;
    Coord cell = GameWorld::instance().screenCentreCell(object->size(), object->size());
    map_->findFreePlace(cell, object->size(), object->size());
    return placeBuilding(object, cell, occupy);
}

void BuildingCenter::clearAll() {
    // The map is emptied before anything is discarded, so code called during a discard finds no
    // building here. The local map keeps the objects alive until the loop is done, and the type
    // lists go first because their pointers own nothing.
    const auto buildings = std::move(byId_);
    byId_.clear();
    for (auto& [type, list] : byType_) list.clear();
    for (const auto& [id, object] : buildings) object->discard();
    map_->clearAll();
}
