// Every configuration file of the engine layer and the game is XML read through XmlFile,
// plain or packed, and arrives with the asset update.
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "tests/Kestrel/src/os/PackedFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::Logger::instance()->setEnabled(false);
    const std::string path = skyfort::fuzz::ScratchFiles::write("config.xml", data, size);
    kestrel::XmlFile xml;
    if (!xml.load(path)) return 0;
    // Walk it as the readers do (pugixml walks without recursing).
    struct Walker : pugi::xml_tree_walker {
        bool for_each(pugi::xml_node& node) override {
            for (pugi::xml_attribute attribute : node.attributes()) (void)attribute.as_int();
            (void)node.text().as_string();
            return true;
        }
    } walker;
    xml.document().traverse(walker);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    const std::string config =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app fps=\"30\" language=\"en\">\n"
        "  <timer name=\"tick\" period=\"100\"/>\n  <!-- a comment -->\n  <text><![CDATA[raw & text]]></text>\n</app>\n";
    seeds.add("config", config);
    seeds.add("packed", kestrel::test::deflatedPackedFile(config + config));
}
