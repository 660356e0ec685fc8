// The older store of user defaults (an XML file in the caches folder) is imported key by
// key the first time each key is read; a damaged or hostile file must not harm the
// current store.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "wren/base/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skyfort::fuzz::ScratchFiles::write(std::string("caches/") + wren::UserDefault::kLegacyFileName, data, size);
    wren::UserDefault* defaults = wren::UserDefault::getInstance();
    for (const char* key : {"music", "name", "version"}) defaults->getStringForKey(key, "none");
    defaults->setStringForKey("version", "2");
    wren::UserDefault::destroyInstance();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("legacy", std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>"
                                    "<music>on</music><name>Ana &amp; Bo</name><version/></userDefaultRoot>"));
    seeds.add("empty-root", std::string("<userDefaultRoot/>"));
}
