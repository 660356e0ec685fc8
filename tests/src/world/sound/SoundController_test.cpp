// The sound table: sounds by type, race, name and language from datafiles/sound.xml,
// played as music or effects as the player's switches allow.
#include "src/world/sound/SoundController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "tests/src/world/VisualsFixture.h"
#include "tests/wren/audio/AudioFixture.h"
#include "wren/audio/SimpleAudioEngine.h"
#include "wren/audio/linux/SimpleAudioEngine.h"
#include "wren/audio/linux/WASoundEngine.h"

namespace worldtest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The same table as the scene tests, played into a recording output; no scene needed.
class SoundTableTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        VisualsFiles::write(folders_);
        sounds_.clear();
        sounds_.setOutput(&output_);
        sounds_.load(SoundController::kTableFile);
        output_.take();
    }
    void TearDown() override {
        sounds_.clear();
        sounds_.setOutput(nullptr);
        sounds_.setPlayMusic(true);
        sounds_.setPlayAudio(true);
        AppGame::instance()->setLanguage(1);
        WorldTest::TearDown();
    }

    SoundController& sounds_ = *SoundController::instance();
    RecordingSoundOutput output_;
};

TEST_F(SoundTableTest, LoadingSetsBothVolumes) {
    EXPECT_EQ(sounds_.output(), &output_);
    EXPECT_FLOAT_EQ(output_.getBackgroundMusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(output_.getEffectsVolume(), 0.8f);
    EXPECT_FLOAT_EQ(sounds_.musicVolume(), 0.8f);
    // Groups of an unknown type file their sounds as type 9; a repeated key keeps its
    // first file; a file named outside the program's files is kept as none.
    const SoundController::SoundElement* untyped = sounds_.find(SoundController::kUntyped, 0, id("Archers"), -1);
    ASSERT_NE(untyped, nullptr);
    EXPECT_EQ(untyped->file, "datafiles/test/untyped.wav");
    const SoundController::SoundElement* outside = sounds_.find(SoundController::kScene, 0, id("crystal_collect"), -1);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->file, "");
    sounds_.play(SoundController::kScene, 0, id("crystal_collect"));
    EXPECT_THAT(output_.take(), IsEmpty()) << "nothing to play";
}

// The entry of the race wins; any other race falls back to the entry for every race.
TEST_F(SoundTableTest, TheRaceEntryBeforeTheEntryForAnyRace) {
    struct Row {
        int32_t race;
        const char* played;
    } rows[] = {{2, "effect datafiles/test/archers_orc.wav"},
                {1, "effect datafiles/test/archers_any.wav"},
                {0, "effect datafiles/test/archers_any.wav"}};
    for (const Row& r : rows) {
        sounds_.play(SoundController::kFight, r.race, id("Archers"));
        EXPECT_THAT(output_.take(), ElementsAre(r.played)) << "race " << r.race;
    }
    sounds_.play(SoundController::kDead, 1, id("Archers"));
    EXPECT_THAT(output_.take(), IsEmpty()) << "no entry of that type";
}

// A group of one language is heard only in that language.
TEST_F(SoundTableTest, SpokenSoundsInThePlayersLanguage) {
    const uint32_t hello = id("hello");
    sounds_.play(SoundController::kFreshman, 0, hello);
    sounds_.playBySystemLanguage(SoundController::kFreshman, 0, hello);
    EXPECT_THAT(output_.take(), IsEmpty()) << "language 1";
    AppGame::instance()->setLanguage(3);
    sounds_.play(SoundController::kFreshman, 0, hello);
    EXPECT_THAT(output_.take(), IsEmpty());
    sounds_.playBySystemLanguage(SoundController::kFreshman, 0, hello, true);
    EXPECT_THAT(output_.take(), ElementsAre("effect datafiles/test/hello3.wav loop"));
    sounds_.stop(SoundController::kFreshman, 0, hello);
    EXPECT_THAT(output_.take(), ElementsAre("stop effect " + std::to_string(output_.handles)));
}

// Off, the effects stop and none starts; on again, paused ones resume but none starts.
TEST_F(SoundTableTest, TheSoundSwitch) {
    sounds_.play(SoundController::kFight, 0, id("Tower"));
    sounds_.setPlayAudio(false);
    sounds_.play(SoundController::kFight, 0, id("Tower"));
    EXPECT_THAT(output_.take(), ElementsAre("effect datafiles/test/tower.wav", "stop effects"));
    sounds_.setPlayAudio(true);
    EXPECT_THAT(output_.take(), ElementsAre("resume effects"));
    EXPECT_TRUE(sounds_.isPlayAudio());
}

// Off, the music pauses and no music starts; on again, the race's home music starts
// when none plays.
TEST_F(SoundTableTest, TheMusicSwitch) {
    sounds_.setPlayMusic(false);
    sounds_.play(SoundController::kBgm, 0, id("fight"), true);
    EXPECT_THAT(output_.take(), ElementsAre("pause music"));
    sounds_.setPlayMusic(true);
    EXPECT_THAT(output_.take(), ElementsAre("music datafiles/test/home.ogg loop", "resume music"));
    sounds_.setPlayMusic(true);
    EXPECT_THAT(output_.take(), ElementsAre("resume music")) << "music plays already";
    sounds_.stop(SoundController::kBgm, 0, id("home"));
    sounds_.stopAll();
    EXPECT_THAT(output_.take(), ElementsAre("stop music", "stop effects", "stop music"));
}

// Without the table (not loaded, or emptied at the world's end) the switches and the
// volumes only keep their values.
TEST_F(SoundTableTest, WithoutTheTable) {
    sounds_.clear();
    EXPECT_THAT(output_.take(), ElementsAre("stop effects", "stop music"));
    EXPECT_EQ(sounds_.output(), nullptr);
    sounds_.setSoundVolume(0.3f);
    sounds_.setPlayAudio(false);
    sounds_.play(SoundController::kFight, 0, id("Tower"));
    EXPECT_THAT(output_.take(), IsEmpty());
    EXPECT_FLOAT_EQ(sounds_.soundVolume(), 0.3f);
    sounds_.load("datafiles/missing_sound.xml");
    EXPECT_EQ(sounds_.output(), nullptr) << "a missing file changes nothing";
    EXPECT_TRUE(sounds_.sounds().empty());
}

// From the scripts, through the global "sound".
TEST_F(SoundTableTest, TheScriptsPlayByMeaning) {
    kestrel::ScriptSystem::instance().registerGlobalObject("SoundController", "sound", &sounds_);
    run("sound:play(2, 2, kestrel.HashString('Archers'):u_id())");
    run("sound:setSoundVolume(0.25)");
    EXPECT_THAT(output_.take(), ElementsAre("effect datafiles/test/archers_orc.wav"));
    EXPECT_FLOAT_EQ(output_.getEffectsVolume(), 0.25f);
    EXPECT_EQ(eval("sound:isPlayMusic()"), "true");
}

// One entry played through the audio engine itself, on the loopback device.
class SoundTableAudioTest : public wren::test::AudioTest {
protected:
    void TearDown() override {
        SoundController::instance()->clear();
        wren::audio::SimpleAudioEngine::end();
        kestrel::test::TestFolders::get().clear();
        AudioTest::TearDown();
    }
};

TEST_F(SoundTableAudioTest, AnEntrySoundsOnTheDevice) {
    const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    folders.clear();
    ASSERT_TRUE(wren::test::writeTone(dir_.file("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, wren::test::Tone()));
    std::ifstream in(dir_.file("tone.wav"), std::ios::binary);
    ASSERT_TRUE(folders.writeBundle("datafiles/test/tone.wav", std::string(std::istreambuf_iterator<char>(in), {})));
    ASSERT_TRUE(folders.writeBundle("datafiles/sound.xml", "<g type='fight'><s id='Tower' file='datafiles/test/tone.wav'/></g>"));
    SoundController& sounds = *SoundController::instance();
    sounds.load(SoundController::kTableFile);
    ASSERT_NE(sounds.output(), nullptr) << "the audio engine";
    EXPECT_FLOAT_EQ(WrenAudio::SimpleAudioEngine::getInstance()->getEffectsVolume(), 0.8f);
    sounds.play(SoundController::kFight, 1, worldtest::id("Tower"), true);
    ALCdevice* device = wren::audio::SimpleAudioEngine::sharedEngine()->soundEngine()->openALDevice();
    wren::test::render(device, 4096);
    EXPECT_GT(wren::test::rms(wren::test::render(device, 8192), 0), 0.1);
    sounds.stopAll();
    wren::test::render(device, 4096);
    EXPECT_LT(wren::test::rms(wren::test::render(device, 8192), 0), 0.01) << "silent once stopped";
}

}  // namespace
}  // namespace worldtest
