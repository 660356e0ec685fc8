// The world configuration arrives with the asset update: its "Datacenter" element
// names the table lists of each race and of the shared data, read into data centres.
#include <pugixml.hpp>

#include <cstdint>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "src/data/DataCenter.h"
#include "src/data/DataCenterLists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::Logger::instance()->setEnabled(false);
    // As the layer's XML reader parses a file.
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto)) return 0;
    const DataCenterLists lists = DataCenterLists::read(doc.document_element().child("Datacenter"));
    for (const DataCenterLists::RaceList& race : lists.races) {
        kestrel::ref_ptr<DataCenter> center = new DataCenter();
        center->loadSources(race.tables);
    }
    kestrel::ref_ptr<DataCenter> shared = new DataCenter();
    shared->loadSources(lists.shared);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("world", std::string(R"(<?xml version="1.0"?>
<World><Datacenter>
  <RaceData>
    <mankind><t file="datafiles/fuzz/none.csv" flag="1"/><t file="datafiles/fuzz/x.csv" flag="5" keep="no"/></mankind>
    <orc><t file="datafiles/fuzz/y.csv" flag="2" keep="Yes"/></orc>
    <other/>
  </RaceData>
  <ShareData><f file="datafiles/fuzz/z.csv" flag="-3"/><!-- c --></ShareData>
</Datacenter></World>
)"));
    seeds.add("empty lists", std::string("<w><Datacenter><RaceData/></Datacenter></w>"));
    seeds.add("attributes", std::string("<w><Datacenter><ShareData><a flag='0x7fffffff' keep='t'/><b file='' flag='x'/></ShareData></Datacenter></w>"));
}
