// The VIP levels (datafiles/vip/vip.xml) arrive with the asset update: the VIP window
// reads every level and line, the profile its threshold table, and each line is split
// for showing around its number.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/state/player/PlayerInfoState.h"
#include "src/state/player/VipInfoWindow.h"

// Writes each input to a scratch file, loads it back through XmlFile and hands the one parsed
// document to both readers. Input that cannot be written or parsed ends the run before a reader
// sees it. The traps turn a broken agreement in the results into a crash the fuzzer reports: one
// line record per level, one number per text, a first threshold of zero. The seeds give the search
// a real file and small documents with awkward counts and values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The initialiser of a function-local static runs once per process, so the set-up is not
    // repeated for each input.
    static const bool ready = [] {
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        return true;
    }();
    (void)ready;
    const std::string path = "datafiles/fuzz/vip.xml";
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data, size).empty()) return 0;
    kestrel::XmlFile file;
    if (!file.load(path)) return 0;
    std::vector<VipInfoWindow::VipData> levels;
    std::vector<VipInfoWindow::VipSayInfo> lines;
    VipInfoWindow::readVipConfig(file.document(), levels, lines);
    // The loop below indexes levels by a count taken from lines, so the sizes must agree first. A
    // trap, unlike assert, also fires when NDEBUG is defined.
    if (levels.size() != lines.size()) __builtin_trap();
    for (size_t i = 0; i < lines.size(); ++i) {
        const VipInfoWindow::VipSayInfo& say = lines[i];
        if (say.numbers.size() != say.texts.size() || levels[i].lines.size() != say.texts.size()) __builtin_trap();
        for (size_t j = 0; j < say.texts.size(); ++j) VipInfoWindow::privilegeLinePieces(say.texts[j], say.numbers[j]);
        // Levels are passed counting from 1, so index 0 goes in as level 1.
        VipInfoWindow::tipPieces(levels[i].texture, levels[i].gems, static_cast<int32_t>(i + 1));
    }
    const auto table = PlayerInfoState::readVipThresholds(file.document());
    if (table[0] != 0) __builtin_trap();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    std::ifstream sample(SKYFORT_SOURCE_DIR "/assets/datafiles/vip/vip.xml", std::ios::binary);
    seeds.add("the sample file", std::string(std::istreambuf_iterator<char>(sample), {}));
    std::string many = "<vip>";
    for (int i = 0; i < 40; ++i) many += "<privilege gems='" + std::to_string(i * 7) + "'><l content='x' num='1'/></privilege>";
    seeds.add("more levels than the table", many + "</vip>");
    // 2147483648 is one past the largest int32_t, and 1e40 is beyond the range of a float.
    seeds.add("odd values", std::string("<vip><privilege gems='-99999999999' dollars='nan' texture='%d%d%d'>"
                                        "<a content='%d%%%' num='2147483648'/><b num='x'/>text</privilege>"
                                        "<!-- c --><x gems='1e40'/></vip>"));
    seeds.add("no levels", std::string("<vip/>"));
    seeds.add("broken", std::string("<vip><privilege gems='1'"));
}
