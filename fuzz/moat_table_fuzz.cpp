// The moat spells' table comes from the "Moat" record of the design tables, which
// arrive with the asset update: its level lists are as long as its "MaxLevel" says,
// but never longer than the record's own rows.
#include <pugixml.hpp>

#include <cstdint>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/data/DataCenter.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/MoatSpellConfig.h"

// Loads each input as a design table and checks the moat spell levels built from it. The bytes are
// written to a scratch CSV, read by a new DataCenter through a one-entry source list, and the
// "Moat" record found there fills the shared MoatSpellConfig. The level lists are then measured
// against the record's rows, and every level is read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        return true;
    }();
    (void)ready;
    const std::string path = "datafiles/fuzz/moat.csv";
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data, size).empty()) return 0;
    kestrel::ref_ptr<DataCenter> center = new DataCenter();
    pugi::xml_document list;
    list.append_child("t").append_attribute("file").set_value(path.c_str());
    center->loadSources(list);
    const IDatabaseObject* record = center->data(kestrel::HashString("Moat").id());
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    // The config is one instance shared by all inputs, so a load has to replace what the previous
    // input left, even when the record is null.
    moats.load(record);
    const size_t rows = record ? record->values().size() : 0;
    // The four lists must be equally long and no longer than the record's rows; without a record
    // the limit is 0, so all must be empty.
    for (const auto* levels : {&moats.reduction, &moats.duration, &moats.trapDuration, &moats.damage}) {
        if (levels->size() > rows || levels->size() != moats.reduction.size()) __builtin_trap();
    }
    // Every level reads, in the lists or outside them.
    volatile float sum = 0.0f;
    // Runs from one below the first level to one past the last: with three levels, -1 to 3.
    for (int32_t level = -1; level <= int32_t(moats.reduction.size()); ++level) {
        sum = sum + moats.reductionAt(level) + moats.durationAt(level) + moats.trapDurationAt(level) +
              moats.damageAt(level);
    }
    center->clear();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("three levels", std::string("Name,Class,MaxLevel,ReductionPercentage,Duration,TrapDuration,Damage,"
                                          "FrozenTime,AttackSpeedDecreasePercentage\n"
                                          "String,String,int,Float,int,Float,Float,int,Float\n"
                                          "Moat,Defenses,3,0.5,4,3,8,5000,6000\n,,,0.4,5,4,10,,\n,,,0.25,6,5,12,,\n"));
    // One row against the largest int32 level count: a list sized from MaxLevel alone would break
    // the row limit.
    seeds.add("a huge level count", std::string("Name,MaxLevel,Damage\nString,int,Float\nMoat,2147483647,1\n"));
    seeds.add("texts where numbers go", std::string("Name,MaxLevel,Duration\nString,String,String\nMoat,9,x\n"));
}
