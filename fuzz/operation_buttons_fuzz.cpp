// The operation bar's button table (datafiles/ui/Actionbutton.xml) may arrive with the
// asset update: each entry names a widget of the bar's layout, an operation and a
// caption, and may name a building window and its panel. Codes outside the table read
// as 0; no entry makes anything but a unit of the bar.
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/ContrllUnitSet.h"
#include "src/game/controller/operations/OperationCodes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::Logger::instance()->setEnabled(false);
    const std::string path = skyfort::fuzz::ScratchFiles::write("datafiles/ui/Actionbutton.xml", data, size);
    auto* bar = new BuildingOperateSet();
    bar->loadButtons(path);
    for (const IContrllUnit& unit : bar->unitSet().units()) {
        if (unit.operation < 0 || unit.operation >= kOperationNames) __builtin_trap();
    }
    bar->reloadButtonTexts(path);
    bar->releaseLayout();
    bar->release();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("sample", std::string(R"(<Buttons>
	<b id="btn_info" code="OP_INFO" name="TID_BTN_INFO" />
	<b id="btn_upgrade" code="OP_UPGRADE_BUILDING" name="TID_BTN_UPGRADE"><TriggerWinodw type="1" id="InfoPanel"/></b>
</Buttons>)"));
    seeds.add("odd", std::string("<Buttons><b/><b id='' code='OP_' name='%s%n'/><b code='OP_TRY_LAY'>"
                                 "<TriggerWinodw type='-99999999999' id='../x'/></b></Buttons>"));
    seeds.add("not xml", std::string("<Buttons><b id="));
}
