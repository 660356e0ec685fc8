// The shop's catalogue (datafiles/shop/shop.xml) arrives with the asset update: every
// group, pack, shield, offer and tab is read, and each offer's share is worked out
// against stores of every size, as the resource page does.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/state/shop/ShopState.h"

// Feeds the input through the catalogue reader and then through the price arithmetic that depends
// on it. The bytes are stored in the scratch folder, loaded as XML by their relative path, and
// read into a Catalogue; input that does not load ends the run early. Offers and shields are then
// checked against rules that trap when broken.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initializer runs once per process, so later inputs skip this setup.
    static const bool ready = [] {
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        return true;
    }();
    (void)ready;
    const std::string path = "datafiles/fuzz/shop.xml";
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data, size).empty()) return 0;
    kestrel::XmlFile file;
    if (!file.load(path)) return 0;
    ShopState::Catalogue catalogue;
    ShopState::readCatalogue(file.document(), catalogue);
    for (ShopState::item_resource& offer : catalogue.resources) {
        // Each offer is worked out nine times. For 1000 the stored amounts are 0, 500 and 1000;
        // for a capacity of 0 all three are 0, which would show a division by the capacity.
        for (const int64_t capacity : {int64_t(0), int64_t(1000), int64_t(INT32_MAX)}) {
            for (const int64_t stored : {int64_t(0), capacity / 2, capacity}) {
                ShopState::computeResourceOffer(offer, stored, capacity);
                if (offer.shown && offer.enabled && offer.amount < 0 && offer.percent >= 0) __builtin_trap();
            }
        }
    }
    for (const ShopState::item_shield& shield : catalogue.shields) {
        if (!shield.canBuy || shield.showInfo) __builtin_trap();
        // The result is dropped: the call is here for its arithmetic on whatever price and day
        // were read.
        ShopState::workerHutCost(static_cast<uint32_t>(shield.price), shield.day);
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    std::ifstream sample(SKYFORT_SOURCE_DIR "/assets/datafiles/shop/shop.xml", std::ios::binary);
    seeds.add("the sample file", std::string(std::istreambuf_iterator<char>(sample), {}));
    // Values past 32 bits, such as 4294967296 (2^32), stand beside the lowest int, a NaN and a
    // number with trailing text.
    seeds.add("odd numbers", std::string("<Shop><Resources><r percent='99999999999' type='crystal'/>"
                                         "<r percent='-2147483648'/><r percent=' +50x'/></Resources>"
                                         "<Gems><g><p price='1e40' num='-99999999999'/><p price='nan'/></g></Gems>"
                                         "<Shields><s day='-2147483648' price='4294967296'/></Shields></Shop>"));
    seeds.add("empty elements", std::string("<Shop><Gems/><Shields/><Resources/><Setbtn><x/></Setbtn></Shop>"));
    seeds.add("no shop", std::string("<Other><Gems><g><p/></g></Gems></Other>"));
    seeds.add("broken", std::string("<Shop><Gems><g money='x'"));
}
