#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "src/data/IDataSource.h"
#include "src/data/IDatabaseObject.h"
#include "src/data/ObjectStore.h"

namespace pugi {
class xml_node;
}

// The record ids of one building class, in the order the tables list them.
struct BuildingClassStorer {
    int32_t classIndex = 0;
    std::vector<uint32_t> ids;
};

// One loaded set of game-design tables: the records by id and, built while loading,
// the ids of each building class and four level tables of (type, number) pairs.
class DataCenter : public IDataSource::Listener, public virtual kestrel::IBase {
public:
    using LevelTable = std::map<int32_t, std::vector<ObjectStore>>;

    // Index 11 stands for any class text not in the list.
    static constexpr int32_t kOtherClass = 11;

    DataCenter() = default;
    // The scripts' values of the centre are forgotten: each run of the world has its own.
    ~DataCenter() override;

    // The class index of a "Class" text: its place among the eleven building class
    // names (exact comparison), else kOtherClass.
    static int32_t classIndexOf(const std::string& name);

    // Loads every table that the list's child elements name ("file", "flag" the table
    // type, "keep" whether its records stay), in document order. Always true.
    bool loadSources(const pugi::xml_node& list);

    // Files a finished record by the type of the table being loaded and answers that
    // table's keep flag.
    bool onRecordLoaded(IDatabaseObject& record) override;

    // False, with a warning, when a record of that id is held already (the first stays).
    bool addObject(const kestrel::ref_ptr<IDatabaseObject>& record);
    // Null, with a warning, for an id without a record.
    const IDatabaseObject* data(uint32_t id) const;
    size_t recordCount() const { return records_.size(); }

    const std::vector<uint32_t>& idsOfClass(int32_t classIndex) const;
    const std::vector<BuildingClassStorer>& classLists() const { return classLists_; }

    // The lists of one level of the level tables, or null when the level has none.
    // The troop table is asked one level below the level it answers, so that all
    // four callers pass the same building level.
    std::vector<ObjectStore>* townHallUnlocks(int32_t level) { return find(townHallTable_, level); }
    // The whole type-2 table, for walks over the levels it has.
    const LevelTable& townHallTable() const { return townHallTable_; }
    std::vector<ObjectStore>* troopUnlocks(int32_t level);
    std::vector<ObjectStore>* spellUnlocks(int32_t level) { return find(spellTable_, level); }
    std::vector<ObjectStore>* towerUnlocks(int32_t level) { return find(towerTable_, level); }
    // The whole type-3, type-4 and type-6 tables, for the production windows' lists and
    // the chat's donation cells (the troops in key order).
    const LevelTable& troopTable() const { return troopTable_; }
    const LevelTable& spellTable() const { return spellTable_; }
    const LevelTable& towerTable() const { return towerTable_; }

    // The sum of the numbers filed under `key` in the first n levels of the tower table.
    int32_t calcTatolCanBuildTower(int32_t n, uint32_t key) const;

    // Drops every record, with a warning when there were any; the class lists and
    // level tables stay.
    void clear();

    // The type and keep flag of the table loaded next (loadSources sets them for each
    // file): what onRecordLoaded files its records by and answers. After loading they
    // are those of the last file.
    void beginTable(int32_t type, bool keep) {
        tableType_ = type;
        keep_ = keep;
    }
    int32_t tableType() const { return tableType_; }
    bool keep() const { return keep_; }

private:
    static std::vector<ObjectStore>* find(LevelTable& table, int32_t level);
    LevelTable* levelTableOfType(int32_t type);
    void fileByClass(const IDatabaseObject& record);

    std::map<uint32_t, kestrel::ref_ptr<IDatabaseObject>> records_;
    int32_t tableType_ = 0;
    bool keep_ = true;
    LevelTable troopTable_;      // type 3
    LevelTable spellTable_;      // type 4
    LevelTable towerTable_;      // type 6
    LevelTable townHallTable_;   // type 2
    std::vector<BuildingClassStorer> classLists_;
};
