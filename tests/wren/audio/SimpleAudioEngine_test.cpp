/*
 * Plays effects and music through the facade, which takes C strings, and checks the outcome in the
 * platform objects behind it: the buffer manager's ids, the state of the OpenAL sources and the
 * level of the rendered mix. Every test works on the shared engine and ends it in teardown, so
 * buffers, volumes and mute do not carry over. The last test goes the other way and drives the
 * platform engine, checking that its settings reach the manager and the sound engine.
 */
#include "wren/audio/SimpleAudioEngine.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include "tests/wren/audio/AudioFixture.h"
#include "wren/audio/linux/SimpleAudioEngine.h"
#include "wren/audio/linux/WAAudioManager.h"
#include "wren/audio/linux/WABufferManager.h"
#include "wren/audio/linux/WASoundEngine.h"
#include "wren/audio/linux/WASoundSource.h"

namespace WrenAudio {
namespace {

class SimpleAudioEngineTest : public wren::test::AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_TRUE(wren::test::writeTone(dir_.file("hit.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, wren::test::Tone()));
        hit_ = dir_.file("hit.wav");
    }
    // The engine goes before the base fixture is torn down. The tests expect the first loaded file
    // to get buffer id 0, which holds only with a fresh buffer table.
    void TearDown() override {
        wren::audio::SimpleAudioEngine::end();
        AudioTest::TearDown();
    }

    // Two classes share a name here: the unqualified one is the facade in WrenAudio, this one is
    // the platform engine in wren::audio.
    static wren::audio::SimpleAudioEngine* platform() { return wren::audio::SimpleAudioEngine::sharedEngine(); }
    // The ids returned by playEffect are used directly as OpenAL source names. If the query fails
    // the result stays 0, which equals none of the states compared.
    static ALint stateOf(uint32_t source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    std::string hit_;
};

TEST_F(SimpleAudioEngineTest, VolumesAreClampedToZeroToOne) {
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->playEffect(hit_.c_str(), true);
    ALCdevice* device = platform()->soundEngine()->openALDevice();
    // This block is thrown away so that the level is measured after the sound has settled.
    wren::test::render(device, 4096);
    const double full = wren::test::rms(wren::test::render(device, 8192), 0);
    // The level is a divisor below, so it has to be clearly above zero.
    ASSERT_GT(full, 0.1);
    // Values outside the range end at the nearer limit: 1.7 reads back as 1, -0.3 as 0, and 0.25
    // is kept.
    const struct {
        float set, effects, music;
    } cases[] = {{1.7f, 1.0f, 1.0f}, {-0.3f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        audio->setEffectsVolume(c.set);
        audio->setBackgroundMusicVolume(c.set);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.effects);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.music);
        wren::test::render(device, 4096);
        // No music is loaded, so the mix holds the effect alone and its level follows the volume:
        // 0.25 must give a quarter of the full level, within 0.02.
        EXPECT_NEAR(wren::test::rms(wren::test::render(device, 8192), 0) / full, c.effects, 0.02);
    }
}

TEST_F(SimpleAudioEngineTest, EffectsLoadOncePerFileAndPlayOnTheirOwnSources) {
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    const uint32_t missing = audio->playEffect(dir_.file("missing.wav").c_str());
    EXPECT_EQ(missing, 0x0FEEDBABu);
    // The id of a failed play can be handed back to stopEffect without harm to the plays that
    // follow.
    audio->stopEffect(missing);

    const uint32_t first = audio->playEffect(hit_.c_str(), true);
    const uint32_t second = audio->playEffect(hit_.c_str(), true, 1.0f, 0.5f, 0.8f);
    ASSERT_NE(first, second);
    EXPECT_EQ(stateOf(first), AL_PLAYING);
    EXPECT_EQ(stateOf(second), AL_PLAYING);
    // Two plays with different settings leave the file under the single id 0, while the file that
    // failed to load has no id.
    EXPECT_EQ(platform()->bufferManager()->bufferForFile(hit_, false), 0);
    EXPECT_EQ(platform()->bufferManager()->bufferForFile(dir_.file("missing.wav"), false), wren::audio::kWABufferNone);
    const std::vector<float> mix = wren::test::render(platform()->soundEngine()->openALDevice(), 8192);
    EXPECT_GT(wren::test::rms(mix, 0), 0.2);

    audio->pauseEffect(first);
    EXPECT_EQ(stateOf(first), AL_PAUSED);
    audio->resumeEffect(first);
    EXPECT_EQ(stateOf(first), AL_PLAYING);
    audio->pauseAllEffects();
    // Only the second source is checked here; the first was resumed just before, so both were
    // playing.
    EXPECT_EQ(stateOf(second), AL_PAUSED);
    audio->resumeAllEffects();
    audio->stopEffect(second);
    EXPECT_EQ(stateOf(second), AL_STOPPED);
    audio->stopAllEffects();
    EXPECT_EQ(stateOf(first), AL_STOPPED);

    audio->unloadEffect(dir_.file("never.wav").c_str());
    audio->unloadEffect(hit_.c_str());
    EXPECT_EQ(platform()->bufferManager()->bufferForFile(hit_, false), wren::audio::kWABufferNone);
    audio->preloadEffect(hit_.c_str());
    // Getting id 0 again shows that unloading gave the id back for reuse.
    EXPECT_EQ(platform()->bufferManager()->bufferForFile(hit_, false), 0);
}

TEST_F(SimpleAudioEngineTest, MusicThroughTheFacade) {
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    ASSERT_TRUE(wren::test::writeRamp(dir_.file("song.wav"), 44100));
    const std::string song = dir_.file("song.wav");
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    audio->preloadBackgroundMusic(song.c_str());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic(song.c_str(), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The flag makes no difference.
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Rewinding starts stopped music again.
    audio->rewindBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, ThePlatformEnginePassesChangesOnOnly) {
    wren::audio::SimpleAudioEngine* engine = platform();
    wren::audio::WAAudioManager* manager = engine->audioManager();
    engine->setMute(true);
    EXPECT_TRUE(manager->mute());
    EXPECT_TRUE(engine->soundEngine()->mute());
    engine->setMute(false);
    EXPECT_FALSE(manager->mute());
    engine->setEnabled(false);
    EXPECT_FALSE(engine->soundEngine()->enabled());
    // A disabled engine answers with the same id as a file that cannot be loaded.
    EXPECT_EQ(SimpleAudioEngine::getInstance()->playEffect(hit_.c_str()), 0x0FEEDBABu);
    engine->setEnabled(true);

    wren::audio::WASoundSource* source = engine->soundSourceForFile(hit_);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(engine->soundSourceForFile(dir_.file("missing.wav")), nullptr);
}

}  // namespace
}  // namespace WrenAudio
