// JSON layout files arrive with downloaded data: a widget tree, its options and its
// timelines, in two format generations. The widget it yields is drawn.
#include <fstream>
#include <string>

#include "fuzz/FuzzGL.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/LayoutSeeds.h"
#include "wren/base/Ref.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/Widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skyfort::fuzz::headlessDirector();
    const std::string& file = skyfort::fuzz::scratchLayoutFile("fuzz.ejson");
    {
        // The inner scope closes the stream, so the whole input is on disk before the reader opens
        // the file.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // Each input reuses the same path, so entries cached for the previous one are dropped before
    // the lookup.
    wren::FileUtils::getInstance()->purgeCachedEntries();
    wren::ui::Widget* widget = wrenkit::GUIReader::getInstance()->createWidgetFromJsonFile(file.c_str());
    // A null widget is an accepted answer to a bad file; only a widget whose drawing returns
    // non-zero stops the run.
    if (widget && skyfort::fuzz::drawOnce(widget) != 0) __builtin_trap();
    // Emptied on every input, so autoreleased objects do not pile up over a long run.
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("current.ejson", skyfort::fuzz::layoutSeed());
    seeds.add("old.ejson", skyfort::fuzz::layoutSeed("0.2.4.0"));
    seeds.add("unversioned.ejson", std::string(R"({"widgetTree":{"classname":"Panel","children":[
        {"classname":"TextButton","options":{"useMergedTexture":true,"normal":"n.png"}}]}})"));
}
