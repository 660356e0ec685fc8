// Binary layout files arrive with downloaded data: the container, then the same widget
// tree and timelines as the JSON form. The widget it yields is drawn.
#include <fstream>
#include <string>

#include "fuzz/FuzzGL.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/LayoutSeeds.h"
#include "tests/support/BinaryLayoutEncoder.h"
#include "wren/base/Ref.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/Widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skyfort::fuzz::headlessDirector();
    const std::string& file = skyfort::fuzz::scratchLayoutFile("fuzz.lbin");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    wren::FileUtils::getInstance()->purgeCachedEntries();
    wren::ui::Widget* widget = wrenkit::GUIReader::getInstance()->createWidgetFromBinaryFile(file.c_str());
    if (widget && skyfort::fuzz::drawOnce(widget) != 0) __builtin_trap();
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("stored.lbin", wren::test::encodeBinaryLayout(skyfort::fuzz::layoutSeed()));
    seeds.add("compressed.lbin", wren::test::encodeBinaryLayout(skyfort::fuzz::layoutSeed(), {.compress = true}));
}
