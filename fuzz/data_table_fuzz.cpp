// Game-design tables arrive with the asset update. The first byte picks the table type
// and keep flag (as the world configuration would); the rest is the table, written
// where a download lands and read by name, as the data centre reads it, then filed
// into a data centre and its level tables.
#include <cstdint>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/data/VariantDatabaseSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // The scratch folders first: the layer's file system keeps the first it sees.
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const std::string path = "datafiles/fuzz/table.csv";
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data + 1, size - 1).empty()) return 0;
    kestrel::ref_ptr<DataCenter> center = new DataCenter();
    const int32_t type = data[0] % 8 - 1;  // -1 to 6
    center->beginTable(type, (data[0] & 0x80) == 0);
    kestrel::ref_ptr<VariantDatabaseSource> source = new VariantDatabaseSource(center.get());
    source->setListener(type > 0 ? center.get() : nullptr);
    source->loadFile(path);

    // Read back what was filed.
    int64_t sum = 0;
    for (int32_t level = -1; level < 20; ++level) {
        for (auto* list : {center->townHallUnlocks(level), center->troopUnlocks(level), center->spellUnlocks(level),
                           center->towerUnlocks(level)}) {
            if (list) sum += int64_t(list->size());
        }
    }
    sum += center->calcTatolCanBuildTower(1000, DataKeys::Tower);
    for (int32_t c = 0; c <= DataCenter::kOtherClass; ++c) {
        for (uint32_t id : center->idsOfClass(c)) {
            if (const IDatabaseObject* record = center->data(id)) sum += int64_t(record->values().size());
        }
    }
    volatile int64_t sink = sum;
    (void)sink;
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    const std::string buildings =
        "Name,Class,Size,Speed,HitPoint,Build\nString,String,Vector2F,Float,int,Time\n"
        "TownHall,TownHall,4x4,0,1500,0:1:0:0\n,,,,1800,\n,,,,2100,\r\n"
        "Moat,Barrier,1x1,,50,\nCamp,Army,5x5,,400,0:0:5:0";
    seeds.add("classes", std::string(1, char(2)) + buildings);
    seeds.add("levels", std::string(1, char(3)) + "Name,Tower,Catapult\nString,int,int\nFacility,1,2\n,3,\n,,4\n");
    seeds.add("records only, not kept", std::string(1, char(0x81)) + buildings);
    seeds.add("damaged", std::string(1, char(1)) + "a,b\nString\n,1\nA,1,2,3\n" + std::string(1500, 'x') +
                             "\n,2\nB" + std::string(1, '\0') + "\n");
    seeds.add("numbers that do not parse", std::string(1, char(3)) +
                                               "Name,A,B,C\nString,int,Float,Time\nx,5,abc,1:2\ny,zz,-,\n,0x10,1e,7:\n");
}
