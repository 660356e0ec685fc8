// The world configuration arrives with the asset update: its "Datacenter" element
// names the table lists of each race and of the shared data, read into data centres.
// The input is written where a download lands and read by name through the layer's
// XML files, as the world reads it; the tables it names are read from the scratch
// folders through the same file rules.
#include <cstdint>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/data/DataCenter.h"
#include "src/data/DataCenterLists.h"

namespace {

void writeScratch(const std::string& name, const std::string& text) {
    skyfort::fuzz::ScratchFiles::write("writable/" + name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // The scratch folders first: the layer's file system keeps the first it sees.
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        writeScratch("datafiles/fuzz/x.csv", "Name,Class,Cost\nString,String,int\nTownHall,TownHall,5\n,,7\n");
        writeScratch("datafiles/fuzz/y.csv", "Name,Tower\nString,int\nFacility,1\n,2\n");
        writeScratch("datafiles/fuzz/z.csv", "Name,Speed\nString,Float\nInfantry,1.5\n");
        return true;
    }();
    (void)ready;
    const std::string path = "datafiles/world.cfg";
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data, size).empty()) return 0;
    kestrel::XmlFile xml;
    if (!xml.load(path)) return 0;
    const DataCenterLists lists = DataCenterLists::read(xml.document().document_element().child("Datacenter"));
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
    <orc><t file="datafiles/fuzz/y.csv" flag="2" keep="Yes"/><t file="datafiles/fuzz/x.csv" flag="1"/></orc>
    <other/>
  </RaceData>
  <ShareData><f file="datafiles/fuzz/z.csv" flag="-3"/><f file="datafiles/fuzz/y.csv" flag="6"/><!-- c --></ShareData>
</Datacenter></World>
)"));
    seeds.add("empty lists", std::string("<w><Datacenter><RaceData/></Datacenter></w>"));
    seeds.add("attributes", std::string("<w><Datacenter><ShareData><a flag='0x7fffffff' keep='t'/><b file='' flag='x'/></ShareData></Datacenter></w>"));
    // Tables outside the program's folders, the configuration itself and a folder.
    seeds.add("names", std::string(R"(<w><Datacenter><ShareData><a file="../../../../etc/hostname"/><b file="/etc/hostname"/>
<c file="datafiles/world.cfg"/><d file="datafiles/fuzz"/><e file="datafiles/fuzz/../../../x.csv"/></ShareData></Datacenter></w>)"));
}
