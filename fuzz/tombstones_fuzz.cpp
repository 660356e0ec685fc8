// The tombstone types come with the scene file's "TombstoneArrary" element, which
// arrives with the asset update: each type's name and its node file pattern, which
// is filled with a race's name and never used as a format.
#include <pugixml.hpp>

#include <cstdint>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "src/world/visuals/TombstoneController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        kestrel::Logger::instance()->setEnabled(false);
        return true;
    }();
    (void)ready;
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    TombstoneController& graves = *TombstoneController::instance();
    graves.load(doc.document_element());
    for (const auto& [type, set] : graves.types()) {
        for (int32_t race : {0, 1, 2, 7}) {
            const std::string file = TombstoneController::nodeFileFor(set->nodeFile, race);
            if (file.size() > TombstoneController::kMaxNodeFile) __builtin_trap();
        }
        // Without a scene no tombstone stands: nothing is counted.
        graves.addTombstone({0.0f, 0.0f}, type, 1);
    }
    graves.hitTest({0.0f, 0.0f});
    graves.collect();
    graves.clear();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("types", std::string(R"(<TombstoneArrary><t type="InfantryGrave" node="datafiles/scene/nodes/%s/grave.x"/>
<t type="InfantryGrave" node="again.x"/><t type="ArcherGrave" node="%s%s%n%d%x%p%%.x"/><t/></TombstoneArrary>)"));
    seeds.add("long", std::string("<T><t type='a' node='") + std::string(200, 'a') + "%s'/></T>");
}
