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
#include "src/world/SoundController.h"
#include "src/world/SoundOutput.h"

namespace {

class SilentOutput : public SoundOutput {
public:
    void playBackgroundMusic(const char* file, bool) override { check(file); }
    void stopBackgroundMusic(bool) override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() override { return false; }
    float getBackgroundMusicVolume() override { return 1.0f; }
    void setBackgroundMusicVolume(float) override {}
    float getEffectsVolume() override { return 1.0f; }
    void setEffectsVolume(float) override {}
    uint32_t playEffect(const char* file, bool) override {
        check(file);
        return 1;
    }
    void stopEffect(uint32_t) override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}

private:
    // Every file played stays among the program's files.
    static void check(const char* file) {
        if (skyfort::fuzz::climbsOut(file)) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentOutput* output = [] {
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        return new SilentOutput();
    }();
    const std::string path = SoundController::kTableFile;
    if (skyfort::fuzz::ScratchFiles::write("writable/" + path, data, size).empty()) return 0;
    SoundController& sounds = *SoundController::instance();
    sounds.setOutput(output);
    sounds.load(path.c_str());
    // What the game then asks of it.
    for (const auto& [key, element] : sounds.sounds()) {
        sounds.play(key.type, key.race, key.id, false);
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
