// The fight configuration (datafiles/fight/config.xml) arrives with the asset update:
// bullet and buff records by id, the first of an id kept.
#include <cstdint>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/fight/FightConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // The scratch folders first: the layer's file system keeps the first it sees.
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        return true;
    }();
    (void)ready;
    const std::string path = "datafiles/fuzz/config.xml";
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data, size).empty()) return 0;
    FightConfig& config = FightConfig::instance();
    config.load(path);
    // Every record is filed under its own id.
    for (const auto& [id, bullet] : config.bullets()) {
        if (!bullet || bullet->id != id || config.bullet(id) != bullet.get()) __builtin_trap();
    }
    for (const auto& [type, buff] : config.buffs()) {
        if (!buff || buff->type != type || config.buff(type) != buff.get()) __builtin_trap();
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("bullets and buffs", std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <Bullets>
    <b id="1" type="1" move="1" speed="8"/>
    <b id="2" type="3" move="3" speed="5" value1="1.5" value2="4" value3="7"/>
    <b id="2" type="4" move="2" speed="9"/>
  </Bullets>
  <Buffs><f type="4" life="2500" speed="1500" value1="1.5" value2="2"/></Buffs>
</root>
)"));
    seeds.add("out of range", std::string("<root><Bullets><b id='99999999999' type='-1e99' move='0x10' speed='nan'"
                                          " value1='inf'/>text<!-- c --><b/></Bullets><Buffs><f life='-3'/>"
                                          "<f type='1' life='1e40'/></Buffs></root>"));
    seeds.add("no root", std::string("<Bullets><b id='1'/></Bullets>"));
    seeds.add("broken", std::string("<root><Bullets><b id='1'"));
}
