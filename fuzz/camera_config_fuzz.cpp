// The camera's settings (datafiles/camera.xml) may arrive with the asset update: the
// heights a pinch may reach, where the view springs back to, the intro's heights and
// the shake. Whatever the file says, every height and the shake stay positive and the
// highest height stays above the lowest.
#include <cmath>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/game/controller/CameraController.h"

namespace {

bool positive(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::Logger::instance()->setEnabled(false);
    const std::string path = skyfort::fuzz::ScratchFiles::write("datafiles/camera.xml", data, size);
    CameraController camera;
    camera.load(path.c_str());
    for (float v : {camera.max, camera.min, camera.regain, camera.bigMin, camera.bigRegain, camera.start,
                    camera.freshmanStart, camera.shaker().duration, camera.shaker().amplitude, camera.shaker().frequency}) {
        if (!positive(v)) __builtin_trap();
    }
    if (!(camera.max > camera.min)) __builtin_trap();
    // The shake runs to its end in a bounded number of ticks.
    camera.onShakeStart();
    for (int i = 0; camera.isShaking(); ++i) {
        if (i > 100000 && camera.shaker().duration < 3000.0f) __builtin_trap();
        if (i > 200000) break;
        camera.onTimer(CameraController::kTickMs);
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("sample", std::string(R"(<camera max="20" min="4" regain="5" bigmin="10" bigregain="11">
	<scale freshman_start="8" start="16" />
</camera>
<shake duration="1.5" amplitude="0.4" frequency="26" />)"));
    seeds.add("refused", std::string("<camera max='-1' min='nan' regain='inf' bigmin='0'><scale start='-0'/></camera>"
                                     "<shake duration='0' amplitude='-2' frequency='1e999'/>"));
    seeds.add("crossed", std::string("<camera max='3' min='5'/>"));
    seeds.add("not xml", std::string("<camera max="));
}
