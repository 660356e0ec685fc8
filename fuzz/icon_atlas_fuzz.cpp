// The icon atlases (datafiles/texture/<race>_icon.xml) arrive with the asset update:
// the atlas picture, its size and every icon's name and rectangle. The input is
// written where a download lands as both races' atlases and read by name, as the
// icons are looked up.
#include <cmath>
#include <cstdint>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/PathChecks.h"
#include "fuzz/ScratchFiles.h"
#include "src/world/visuals/SceneIconMan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        return true;
    }();
    (void)ready;
    SceneIconMan& icons = *SceneIconMan::instance();
    for (int32_t race : {1, 2}) {
        if (skyfort::fuzz::ScratchFiles::write("writable/" + SceneIconMan::atlasFile(race), data, size).empty()) return 0;
    }
    for (int32_t race : {2, 1}) {
        for (const char* name : {"Tower", "crystal", ""}) {
            if (const SceneIconMan::Icon* icon = icons.findIcon(kestrel::HashString(name).id(), race)) {
                // A size the atlas gives divides nothing by zero.
                if (std::isnan(icon->left) || std::isnan(icon->bottom)) __builtin_trap();
            }
        }
        if (skyfort::fuzz::leadsOut(icons.imagePath())) __builtin_trap();
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("atlas", std::string(R"(<TextureAtlas imagePath="datafiles/texture/icons.png" width="1024" height="512">
  <i n="Tower" x="512" y="256" w="64" h="32"/><i n="Tower" x="0" y="0" w="1" h="1"/><i n="crystal"/><i/>
</TextureAtlas>)"));
    seeds.add("zero size", std::string("<TextureAtlas imagePath='x.png' width='0' height='0'><i n='Tower' w='5'/></TextureAtlas>"));
    seeds.add("outside", std::string("<TextureAtlas imagePath='../../../x.png' width='-1e40' height='nan'><i n='Tower' "
                                     "x='2147483648' y='-9' w='1e9' h='x'/></TextureAtlas>"));
}
