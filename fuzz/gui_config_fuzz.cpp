// The UI configuration arrives with the asset update: sprite sheets to register,
// design resolutions whose choice names the layout folder, and the tip settings.
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/PathChecks.h"
#include "fuzz/ScratchFiles.h"
#include "src/app/AppGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::Logger::instance()->setEnabled(false);
    const std::string path = skyfort::fuzz::ScratchFiles::write("datafiles/ui/gui.cfg", data, size);
    AppGame app;
    if (app.loadGuiConfig(path)) {
        // Whatever the file says, the layouts are looked for under the layout folder.
        static const std::string kLayouts = "datafiles/ui/layout/";
        const std::string& folder = app.layoutFolder();
        if (!folder.empty() && (folder.rfind(kLayouts, 0) != 0 || skyfort::fuzz::climbsOut(folder) ||
                                folder.find('/', kLayouts.size()) != folder.size() - 1)) {
            __builtin_trap();
        }
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("three designs", std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<gui>
  <PlistArrary><plist file="datafiles/ui/image/none.plist"/><p/></PlistArrary>
  <DesignResolutions>
    <r width="960" height="640" language="ENG"/>
    <r width="1136" height="640" language="ENG"/>
    <r width="1024" height="768" language="ZHO"/>
  </DesignResolutions>
  <tips><color rgba="255,255,0,128"/><maxDispLine value="15"/></tips>
</gui>
)"));
    seeds.add("refused", std::string("<gui><PlistArrary><p file='../../etc/passwd'/></PlistArrary><DesignResolutions>"
                                     "<r width='1' height='0'/><r width='-5' height='9'/><r width='9' height='9' "
                                     "language='../x'/></DesignResolutions><tips><color rgba='-1,99999999999,x'/>"
                                     "<maxDispLine value='-3'/></tips></gui>"));
    seeds.add("empty", std::string("<gui/>"));
}
