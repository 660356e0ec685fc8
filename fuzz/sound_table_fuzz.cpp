// The sound table (datafiles/sound.xml) arrives with the asset update: groups of
// sounds by type and language, each with its name, race, file and music flag. The
// input is written where a download lands and read by name, as the world reads it;
// the sounds then go to an output that plays nothing.
#include <cstdint>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/PathChecks.h"
#include "fuzz/ScratchFiles.h"
#include "src/world/sound/SoundController.h"
#include "tests/src/world/sound/SilentSoundOutput.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentSoundOutput* output = [] {
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        return new SilentSoundOutput();
    }();
    const std::string path = SoundController::kTableFile;
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data, size).empty()) return 0;
    SoundController& sounds = *SoundController::instance();
    sounds.setOutput(output);
    sounds.load(path.c_str());
    // What the game then asks of it.
    for (const auto& [key, element] : sounds.sounds()) {
        output->lastFile = nullptr;
        sounds.play(key.type, key.race, key.id, false);
        // Every file played stays among the program's files.
        if (output->lastFile && skyfort::fuzz::leadsOut(output->lastFile)) __builtin_trap();
        sounds.stop(key.type, key.race, key.id);
    }
    sounds.play(SoundController::kFight, 2, kestrel::HashString("Archers").id(), true);
    sounds.playBySystemLanguage(SoundController::kFreshman, 1, kestrel::HashString("hello").id(), false);
    sounds.setPlayMusic(false);
    sounds.setPlayMusic(true);
    sounds.clear();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("table", std::string(R"(<g type="fight"><s id="Archers" file="datafiles/sound/a.wav"/>
<s id="Archers" race="2" file="datafiles/sound/b.wav"/></g>
<g type="bgm"><s id="home" file="datafiles/sound/home.ogg" music="true"/></g>
<g type="freshman" lan="3"><s id="hello" file="datafiles/sound/hello.wav"/></g>
<g><s/><s id="" race="-7" file="" music="maybe"/></g>
<g type="unknown" lan="-99999999999"><s id="x" file="../../../etc/passwd"/></g>)"));
    seeds.add("one root", std::string("<sounds><g type='scene'><s id='crystal_collect' file='/abs/olute.wav'/></g></sounds>"));
    seeds.add("not xml", std::string("<g type='bgm'><s id="));
}
