/*
 * Loads design tables one after another and sorts their records into lookups. For each file
 * loadSources sets the type and keep flag, and the source then reports the records to
 * onRecordLoaded, which files them by class or level and answers whether they stay. Both fields
 * hold for one file at a time, so they must be set before it loads. The lookups hold ids and
 * numbers rather than records.
 */
#include "src/data/DataCenter.h"

#include <pugixml.hpp>

#include <limits>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/data/VariantDatabaseSource.h"

namespace {

constexpr const char* kDataTag = "kestrel";

// A name's position is its class index, so reordering the names changes what idsOfClass answers
// for a number.
constexpr const char* kClassNames[DataCenter::kOtherClass] = {
    "TownHall", "Treasure", "Resource", "Decorations", "Army",  "Defenses",
    "Shield",   "Barrier",  "Soldier",  "People",      "Spell",
};

}  // namespace

DataCenter::~DataCenter() { kestrel::forgetScriptOwnership(this); }

int32_t DataCenter::classIndexOf(const std::string& name) {
    for (int32_t i = 0; i < kOtherClass; ++i) {
        if (name == kClassNames[i]) return i;
    }
    return kOtherClass;
}

bool DataCenter::loadSources(const pugi::xml_node& list) {
    kestrel::ref_ptr<VariantDatabaseSource> source = new VariantDatabaseSource(this);
    for (pugi::xml_node entry = list.first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) continue;
        beginTable(entry.attribute("flag").as_int(0), entry.attribute("keep").as_bool(true));
        // Tables of type 0 or below keep every record and file nothing.
        source->setListener(tableType_ > 0 ? this : nullptr);
        source->loadFile(entry.attribute("file").value());
    }
    return true;
}

bool DataCenter::onRecordLoaded(IDatabaseObject& record) {
    if (tableType_ == 1) {
        fileByClass(record);
    } else if (LevelTable* table = levelTableOfType(tableType_)) {
        // Each integer value is filed under its key's level: id 7 at level 2 with value 3 becomes
        // {7, 3, 0} in list 2. Values of other types are skipped.
        for (const auto& [key, value] : record.values()) {
            if (value.type() != kestrel::Variant::TYPE_INT) continue;
            (*table)[static_cast<int32_t>(key.level)].push_back({key.id, value.asInt(), 0});
        }
    }
    return keep_;
}

void DataCenter::fileByClass(const IDatabaseObject& record) {
    const std::string& name = record.value({DataKeys::Class, 0}).asString();
    // A record without a class text is in no list, while one with an unknown text goes to
    // kOtherClass.
    if (name.empty()) return;
    const int32_t index = classIndexOf(name);
    for (BuildingClassStorer& storer : classLists_) {
        if (storer.classIndex == index) {
            storer.ids.push_back(record.id());
            return;
        }
    }
    // First record of its class, so the lists stand in order of first appearance, not of index.
    classLists_.push_back({index, {record.id()}});
}

DataCenter::LevelTable* DataCenter::levelTableOfType(int32_t type) {
    switch (type) {
    case 2: return &townHallTable_;
    case 3: return &troopTable_;
    case 4: return &spellTable_;
    case 6: return &towerTable_;
    default: return nullptr;
    }
}

bool DataCenter::addObject(const kestrel::ref_ptr<IDatabaseObject>& record) {
    if (!record) return false;
    const uint32_t id = record->id();
    // try_emplace leaves a held record untouched, so one lookup both tests and inserts.
    if (!records_.try_emplace(id, record).second) {
        kestrel::Logger::instance()->warn(kDataTag, "try to add repeat data base object: %u", id);
        return false;
    }
    return true;
}

const IDatabaseObject* DataCenter::data(uint32_t id) const {
    const auto found = records_.find(id);
    if (found == records_.end()) {
        kestrel::Logger::instance()->warn(kDataTag, "DataCenter no data: %u", id);
        return nullptr;
    }
    return found->second.get();
}

const std::vector<uint32_t>& DataCenter::idsOfClass(int32_t classIndex) const {
    static const std::vector<uint32_t> none;
    for (const BuildingClassStorer& storer : classLists_) {
        if (storer.classIndex == classIndex) return storer.ids;
    }
    return none;
}

std::vector<ObjectStore>* DataCenter::find(LevelTable& table, int32_t level) {
    const auto found = table.find(level);
    return found == table.end() ? nullptr : &found->second;
}

std::vector<ObjectStore>* DataCenter::troopUnlocks(int32_t level) {
    // The step to the next level would overflow here. Otherwise level 4 answers the list filed
    // under 5.
    if (level == std::numeric_limits<int32_t>::max()) return nullptr;
    return find(troopTable_, level + 1);
}

int32_t DataCenter::calcTatolCanBuildTower(int32_t n, uint32_t key) const {
    int32_t total = 0;
    int32_t levels = 0;
    for (const auto& [level, entries] : towerTable_) {
        // Counts the levels present, in ascending order, not their numbers: with levels 1, 3 and 5
        // and n 2, those of 1 and 3 are summed. An n of 0 or less gives 0.
        if (levels++ >= n) break;
        for (const ObjectStore& entry : entries) {
            // Wrapping, not undefined, when downloaded numbers add up past the range.
            if (entry.id == key) total = static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(entry.count));
        }
    }
    return total;
}

void DataCenter::clear() {
    if (records_.empty()) return;
    kestrel::Logger::instance()->warn(kDataTag, "DataCenter not empty while to be destoryed.");
    records_.clear();
}
