/*
 * Drives the sound engine through its buffer table, source groups, playback calls, gain and mute,
 * then covers the sound sources it hands out and the manager that maps files to buffer ids.
 * Results are read in three ways: from the engine's own getters, from the OpenAL state of a
 * source, and from the level of rendered samples. Most tests load a tone into a buffer first and
 * play it looping, so that sources stay busy until something stops them. Objects the engine hands
 * out sit in the current pool, so clearing the pool is part of giving them up.
 */
#include "wren/audio/linux/WASoundEngine.h"

#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "tests/wren/audio/AudioFixture.h"
#include "wren/audio/linux/WABufferManager.h"
#include "wren/audio/linux/WASoundSource.h"
#include "wren/platform/linux/NoticeBoard.h"

namespace wren::audio {
namespace {

using test::Tone;

class WASoundEngineTest : public test::AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        engine_ = WASoundEngine::create();
        // Takes a reference of the fixture's own, because some tests clear the pool midway and
        // would lose the engine with it.
        engine_->retain();
        ASSERT_TRUE(engine_->functioning());
    }

    void TearDown() override {
        // Goes before the engine's release, so that sound sources still waiting in the pool are
        // let go while their engine exists.
        PoolManager::getInstance()->getCurrentPool()->clear();
        safeRelease(engine_);
        AudioTest::TearDown();
    }

    // A tone written to a WAV file and loaded into buffer `id`.
    bool loadTone(int id, const Tone& tone = Tone(), const std::string& name = "tone.wav") {
        const std::string path = dir_.file(name);
        return test::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone) && engine_->loadBuffer(id, path);
    }

    // Asks OpenAL itself, so the answer does not depend on what the engine believes about the
    // source.
    ALint stateOf(ALuint source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Plays in group 0 at gain 1, centred and at normal pitch. Without looping, a short tone could
    // end and free its slot, which would upset the tests that count busy sources.
    ALuint playLooping(int id) { return engine_->playSound(id, 0, 1.0f, 0.0f, 1.0f, true); }

    std::vector<float> render(int frames = 8192) { return test::render(engine_->openALDevice(), frames); }

    WASoundEngine* engine_ = nullptr;
};

TEST_F(WASoundEngineTest, StartsWithOneGroupHoldingAllThirtyTwoSources) {
    EXPECT_EQ(engine_->sourceTotal(), 32);
    EXPECT_EQ(engine_->sourceGroupTotal(), 1);
    EXPECT_EQ(engine_->bufferTotal(), 64);
    EXPECT_TRUE(engine_->getGainWorks());
    EXPECT_TRUE(engine_->enabled());
    EXPECT_FALSE(engine_->mute());
    EXPECT_FLOAT_EQ(engine_->masterGain(), 1.0f);
    EXPECT_NE(engine_->openALContext(), nullptr);
}

// The table grows by the smallest multiple of 16 that takes the id in.
TEST_F(WASoundEngineTest, TheBufferTableGrowsInStepsOfSixteen) {
    const struct {
        int id;
        int total;
    } cases[] = {{63, 64}, {64, 80}, {80, 96}, {100, 112}};
    const short samples[64] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case needs an engine of its own, since a table that has grown would no longer start
        // at 64. Ids run to the total less one, so 64 already needs 80 places, and 100 needs three
        // steps: 64 + 48 = 112.
        WASoundEngine* engine = WASoundEngine::create();
        ASSERT_EQ(engine->bufferTotal(), 64);
        EXPECT_TRUE(engine->loadBufferFromData(c.id, samples, AL_FORMAT_MONO16, sizeof(samples), 44100));
        EXPECT_EQ(engine->bufferTotal(), c.total);
        EXPECT_TRUE(engine->validateBufferId(c.id));
        // Growing makes room but loads nothing, so the id just below stays invalid.
        EXPECT_FALSE(engine->validateBufferId(c.id - 1));
        // Frees this round's engine before the next one is created.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_FALSE(engine_->loadBufferFromData(-1, samples, AL_FORMAT_MONO16, sizeof(samples), 44100));
    EXPECT_FALSE(engine_->loadBufferFromData(3, nullptr, AL_FORMAT_MONO16, 0, 44100));
    // The refused load must not leave id 3 marked as loaded.
    EXPECT_FALSE(engine_->validateBufferId(3));
}

TEST_F(WASoundEngineTest, BufferDurationsFollowTheFormat) {
    const struct {
        ALenum format;
        ALsizei bytes;
        ALsizei rate;
        float seconds;
    } cases[] = {
        {AL_FORMAT_MONO16, 88200, 44100, 1.0f},  {AL_FORMAT_MONO8, 22050, 22050, 1.0f},
        {AL_FORMAT_STEREO8, 44100, 22050, 1.0f}, {AL_FORMAT_STEREO16, 88200, 44100, 0.5f},
    };
    std::vector<unsigned char> data(176400, 0x80);
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(engine_->loadBufferFromData(id, data.data(), c.format, c.bytes, c.rate));
        // Duration is bytes / (rate * channels * bytes per sample). For 16-bit stereo that is
        // 88200 / (44100 * 4) = 0.5 s, half of what the same bytes last in mono.
        EXPECT_FLOAT_EQ(engine_->bufferDurationInSeconds(id), c.seconds);
        EXPECT_EQ(engine_->bufferSizeInBytes(id), c.bytes);
        EXPECT_EQ(engine_->bufferFrequencyInHertz(id), c.rate);
        ++id;
    }
    // Three kinds of unusable id: the next free one inside the table (4 after the loop), one past
    // its end, and a negative one. All give -1, which no loaded buffer can.
    for (int unloaded : {id, 500, -1}) {
        EXPECT_FLOAT_EQ(engine_->bufferDurationInSeconds(unloaded), -1.0f);
        EXPECT_EQ(engine_->bufferSizeInBytes(unloaded), -1);
        EXPECT_EQ(engine_->bufferFrequencyInHertz(unloaded), -1);
    }
}

// Two markers tell failures apart. kWAPlaySkipped means the request was not eligible, through its
// buffer or a disabled engine or group, and kWASourceNone means no source could be had for it.
TEST_F(WASoundEngineTest, PlayRequestsThatCannotBeMet) {
    ASSERT_TRUE(loadTone(0));
    EXPECT_EQ(engine_->playSound(1, 0, 1, 0, 1, false), kWAPlaySkipped);  // nothing loaded there
    EXPECT_EQ(engine_->playSound(-1, 0, 1, 0, 1, false), kWAPlaySkipped);
    EXPECT_EQ(engine_->playSound(0, 1, 1, 0, 1, false), kWASourceNone);  // no such group
    engine_->setEnabled(false);
    EXPECT_EQ(engine_->playSound(0, 0, 1, 0, 1, false), kWAPlaySkipped);
    engine_->setEnabled(true);
    EXPECT_NE(engine_->playSound(0, 0, 1, 0, 1, false), kWAPlaySkipped);
    // A marker handed back addresses nothing.
    engine_->stopSound(kWAPlaySkipped);
    engine_->stopSound(kWASourceNone);
}

// With every source busy, the next effect cuts off the one on the slot after the
// last used: the first source again.
TEST_F(WASoundEngineTest, TheThirtyThirdOverlappingEffectTakesTheNextRoundRobinSlot) {
    ASSERT_TRUE(loadTone(0));
    std::vector<ALuint> ids;
    for (int i = 0; i < 32; ++i) ids.push_back(playLooping(0));
    // A set drops duplicates, so a size of 32 proves that no source was given out twice while
    // others were free.
    EXPECT_EQ(std::set<ALuint>(ids.begin(), ids.end()).size(), 32u);
    for (ALuint id : ids) EXPECT_EQ(stateOf(id), AL_PLAYING);
    EXPECT_EQ(playLooping(0), ids[0]);
    EXPECT_EQ(playLooping(0), ids[1]);
    // The slot was cut off and started anew, so it must be playing again and not merely stopped.
    EXPECT_EQ(stateOf(ids[0]), AL_PLAYING);
}

TEST_F(WASoundEngineTest, ASlotHeldByASoundSourceIsNeverTaken) {
    ASSERT_TRUE(loadTone(0));
    WASoundSource* held = engine_->soundSourceForSound(0, 0);
    ASSERT_NE(held, nullptr);
    held->retain();
    EXPECT_EQ(held->soundId(), 0);
    EXPECT_FLOAT_EQ(held->gain(), 1.0f);
    EXPECT_FALSE(held->looping());
    // The other 31 slots are used up after 31 plays, so 70 plays go round more than twice and
    // would reach the held slot if it were not skipped.
    for (int i = 0; i < 70; ++i) EXPECT_NE(playLooping(0), held->sourceId());
    // Copied now, because the object may be gone once its references are released.
    const ALuint heldId = held->sourceId();
    held->release();
    // Two references kept the slot: the one taken above and the pool's. It returns to the group
    // once both are gone.
    PoolManager::getInstance()->getCurrentPool()->clear();
    bool given = false;
    // After a hit the || skips further plays. 32 tries are enough, since a full round passes every
    // slot of the group.
    for (int i = 0; i < 32; ++i) given = given || playLooping(0) == heldId;
    EXPECT_TRUE(given);
}

TEST_F(WASoundEngineTest, AFullNonInterruptibleGroupRefusesAndCutsNothingOff) {
    ASSERT_TRUE(loadTone(0));
    engine_->setSourceGroupNonInterruptible(0, true);
    std::vector<ALuint> ids;
    for (int i = 0; i < 32; ++i) ids.push_back(playLooping(0));
    // An interruptible group would have taken ids[0] here, as the round-robin test shows.
    EXPECT_EQ(playLooping(0), kWASourceNone);
    for (ALuint id : ids) EXPECT_EQ(stateOf(id), AL_PLAYING);
    engine_->stopSound(ids[5]);
    // The one stopped source is found wherever the round-robin position stands.
    EXPECT_EQ(playLooping(0), ids[5]);
}

TEST_F(WASoundEngineTest, UnloadingABufferStopsEverySourcePlayingIt) {
    ASSERT_TRUE(loadTone(0));
    const ALuint a = playLooping(0);
    const ALuint b = playLooping(0);
    ASSERT_NE(a, b);
    // Shows that the sound is audible first, or the silence after unloading would prove nothing.
    EXPECT_GT(test::rms(render(), 0), 0.1);
    // OpenAL will not delete a buffer still attached to a source, so every source using it has to
    // be stopped and detached first.
    EXPECT_TRUE(engine_->unloadBuffer(0));
    EXPECT_EQ(stateOf(a), AL_STOPPED);
    EXPECT_EQ(stateOf(b), AL_STOPPED);
    EXPECT_FALSE(engine_->validateBufferId(0));
    EXPECT_EQ(test::rms(render(), 0, 0), 0.0);
    // The id takes a new file.
    EXPECT_TRUE(loadTone(0));
    // The table holds ids 0 to 63, so 64 is the first one outside it.
    EXPECT_FALSE(engine_->unloadBuffer(64));
}

// Enabled means "may play": disabling stops the group and refuses it.
TEST_F(WASoundEngineTest, DisablingASourceGroupStopsItAndRefusesPlays) {
    ASSERT_TRUE(loadTone(0));
    const ALuint playing = playLooping(0);
    EXPECT_TRUE(engine_->sourceGroupEnabled(0));
    engine_->setSourceGroupEnabled(0, false);
    EXPECT_FALSE(engine_->sourceGroupEnabled(0));
    EXPECT_EQ(stateOf(playing), AL_STOPPED);
    EXPECT_EQ(playLooping(0), kWAPlaySkipped);
    engine_->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine_->sourceGroupEnabled(0));
    EXPECT_EQ(stateOf(playLooping(0)), AL_PLAYING);
    // A group that does not exist counts as disabled.
    EXPECT_FALSE(engine_->sourceGroupEnabled(7));
}

TEST_F(WASoundEngineTest, SourceGroupsShareTheSourcesThereAre) {
    ASSERT_TRUE(loadTone(0));
    const int sizes[] = {2, 30};
    ASSERT_TRUE(engine_->defineSourceGroups(sizes, 2));
    EXPECT_EQ(engine_->sourceGroupTotal(), 2);
    const ALuint first = engine_->playSound(0, 0, 1, 0, 1, true);
    const ALuint second = engine_->playSound(0, 0, 1, 0, 1, true);
    EXPECT_EQ(engine_->playSound(0, 0, 1, 0, 1, true), first);  // group 0 has two slots
    EXPECT_NE(engine_->playSound(0, 1, 1, 0, 1, true), second);
    // Sizes past the sources there are, also ones whose sum leaves the int range.
    const std::vector<std::vector<int>> tooMany = {{20, 20}, {INT_MAX, 1}, {1, INT_MAX}, {INT_MAX, INT_MAX}};
    // {20, 20} asks for 40 of the 32 sources. The INT_MAX rows would overflow a plain int sum,
    // which could turn negative and slip under the limit. A refused definition leaves the two
    // groups as they were.
    for (const std::vector<int>& sizes : tooMany) {
        EXPECT_FALSE(engine_->defineSourceGroups(sizes.data(), static_cast<int>(sizes.size()))) << sizes[0];
        EXPECT_EQ(engine_->sourceGroupTotal(), 2);
    }
    ValueVector list{Value(4), Value("text"), Value(8.9f)};
    ASSERT_TRUE(engine_->defineSourceGroups(list));
    EXPECT_EQ(engine_->sourceGroupTotal(), 3);
    // Group 1 exists but is empty, and answers just like a group that is missing.
    EXPECT_EQ(engine_->playSound(0, 1, 1, 0, 1, true), kWASourceNone);  // the text gave 0 sources
}

TEST_F(WASoundEngineTest, OnlyAPausedSoundResumes) {
    ASSERT_TRUE(loadTone(0));
    const ALuint paused = playLooping(0);
    const ALuint stopped = playLooping(0);
    engine_->pauseSound(paused);
    engine_->stopSound(stopped);
    // Starting a stopped source would play it from the beginning, so resuming has to look for the
    // paused state and pass over the others.
    engine_->resumeAllSounds();
    EXPECT_EQ(stateOf(paused), AL_PLAYING);
    EXPECT_EQ(stateOf(stopped), AL_STOPPED);
    engine_->pauseAllSounds();
    EXPECT_EQ(stateOf(paused), AL_PAUSED);
}

TEST_F(WASoundEngineTest, MasterGainSurvivesMute) {
    engine_->setMasterGain(0.8f);
    engine_->setMute(true);
    // The getter reports the gain that was set, not the silence in force while muted.
    EXPECT_FLOAT_EQ(engine_->masterGain(), 0.8f);
    engine_->setMute(false);
    EXPECT_FLOAT_EQ(engine_->masterGain(), 0.8f);
    engine_->setMute(true);
    engine_->setMasterGain(0.5f);
    engine_->setMute(false);
    EXPECT_FLOAT_EQ(engine_->masterGain(), 0.5f);
}

// What the listener hears, rendered: two plays of one buffer add up, the master
// gain scales them, and mute silences them without losing the gain, even one set
// while muted.
TEST_F(WASoundEngineTest, RenderedLevelsFollowPlaysGainAndMute) {
    ASSERT_TRUE(loadTone(0));
    ASSERT_NE(engine_->playSound(0, 0, 1, 0, 1, true), kWASourceNone);
    // The level of one sound serves as the unit for all later ratios, so the checks do not depend
    // on how loud the mixer renders a tone.
    const double one = test::rms(render(), 0);
    ASSERT_GT(one, 0.05);
    engine_->stopAllSounds();
    // This block is thrown away, so that the change just made has settled before the next one is
    // measured.
    render();
    const ALuint a = engine_->playSound(0, 0, 1, 0, 1, true);
    const ALuint b = engine_->playSound(0, 0, 1, 0, 1, true);
    ASSERT_NE(a, b);
    // Both plays start with no rendering in between, so their waves run in step and the level
    // doubles. Shifted against each other they would add up to less.
    EXPECT_NEAR(test::rms(render(), 0) / one, 2.0, 0.02);
    engine_->stopSound(b);
    render();

    // Each step: what is done, then the level heard relative to one sound at gain 1.
    const struct {
        const char* step;
        // Lambdas that capture nothing convert to plain function pointers, so each step gets the
        // engine as an argument.
        void (*apply)(WASoundEngine*);
        double level;
    } steps[] = {
        {"gain 0.8", [](WASoundEngine* e) { e->setMasterGain(0.8f); }, 0.8},
        {"muted", [](WASoundEngine* e) { e->setMute(true); }, 0.0},
        {"unmuted", [](WASoundEngine* e) { e->setMute(false); }, 0.8},
        {"muted again", [](WASoundEngine* e) { e->setMute(true); }, 0.0},
        {"gain 0.5 while muted", [](WASoundEngine* e) { e->setMasterGain(0.5f); }, 0.0},
        {"unmuted at the new gain", [](WASoundEngine* e) { e->setMute(false); }, 0.5},
    };
    // The steps build on each other and must keep their order: 0.8 returns in the third step
    // because muting kept it, and 0.5 is first heard once the mute is lifted.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.apply(engine_);
        render();
        EXPECT_NEAR(test::rms(render(), 0) / one, s.level, 0.02);
    }
    // Pan is the source's x: hard left leaves the right channel (nearly) silent.
    engine_->stopAllSounds();
    engine_->playSound(0, 0, 1, -1.0f, 1, true);
    const std::vector<float> left = render();
    EXPECT_GT(test::rms(left, 0), 4 * test::rms(left, 1));
}

// Without a current context (an interruption took it) nothing starts, and the
// audio manager is told.
TEST_F(WASoundEngineTest, PlayingWithoutAContextPostsTheNotice) {
    ASSERT_TRUE(loadTone(0));
    int notices = 0;
    // The lambda holds a reference to the local counter, so the observer must be removed before
    // this test returns.
    platform::NoticeBoard::getInstance()->observe(kWANBadAlContext, this, [&notices](void*) { ++notices; });
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(playLooping(0), kWASourceNone);
    EXPECT_EQ(notices, 1);
    // Puts the context back, both to show that playing works again and because the teardown still
    // makes OpenAL calls.
    alcMakeContextCurrent(engine_->openALContext());
    EXPECT_NE(playLooping(0), kWASourceNone);
    EXPECT_EQ(notices, 1);
    platform::NoticeBoard::getInstance()->removeObserver(this);
}

TEST_F(WASoundEngineTest, SoundSourcesControlTheirOwnSource) {
    ASSERT_TRUE(loadTone(0, Tone(), "a.wav"));
    Tone longer;
    longer.seconds = 2.0;
    ASSERT_TRUE(loadTone(1, longer, "b.wav"));
    WASoundSource* source = engine_->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 0.5f);
    // Exchanges the buffer under the same source object, so the duration follows from 0.5 to 2
    // seconds.
    source->setSoundId(1);
    EXPECT_EQ(source->soundId(), 1);
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 2.0f);
    source->setPan(0.25f);
    source->setPitch(1.5f);
    source->setLooping(true);
    EXPECT_FLOAT_EQ(source->pan(), 0.25f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_TRUE(source->looping());
    source->setGain(0.6f);
    source->setMute(true);
    EXPECT_FLOAT_EQ(source->gain(), 0.6f);
    // A gain set while muted is kept and takes effect when the mute is lifted, as with the master
    // gain.
    source->setGain(0.3f);
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.3f);
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    // Disabling stops the source at once and makes later plays fail.
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->play());
    EXPECT_EQ(engine_->soundSourceForSound(9, 0), nullptr);  // nothing loaded there
}

// Shares the engine fixture but gives the manager's tests a suite name of their own.
class WABufferManagerTest : public WASoundEngineTest {};

TEST_F(WABufferManagerTest, FilesLoadOnceAndFreedIdsAreReused) {
    ASSERT_TRUE(test::writeTone(dir_.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, Tone()));
    ASSERT_TRUE(test::writeTone(dir_.file("b.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, Tone()));
    ASSERT_TRUE(dir_.write("broken.wav", "not a sound"));
    auto* manager = new WABufferManager(engine_);
    // With false the manager just looks the file up. It is not loaded yet, so there is no id to
    // return.
    EXPECT_EQ(manager->bufferForFile(dir_.file("a.wav"), false), kWABufferNone);
    EXPECT_EQ(manager->bufferForFile(dir_.file("a.wav"), true), 0);
    EXPECT_EQ(manager->bufferForFile(dir_.file("a.wav"), true), 0);
    // The load takes id 1 and fails, and the id has to go back or b.wav would get 2.
    EXPECT_EQ(manager->bufferForFile(dir_.file("broken.wav"), true), kWABufferNone);
    EXPECT_EQ(manager->bufferForFile(dir_.file("b.wav"), true), 1);  // the id that failed
    // Releasing a file that was never loaded must leave the others alone.
    manager->releaseBufferForFile(dir_.file("missing.wav"));
    manager->releaseBufferForFile(dir_.file("a.wav"));
    EXPECT_FALSE(engine_->validateBufferId(0));
    EXPECT_EQ(manager->bufferForFile(dir_.file("a.wav"), false), kWABufferNone);
    // The freed id 0 is given out again, although 1 is still in use.
    EXPECT_EQ(manager->bufferForFile(dir_.file("a.wav"), true), 0);
    manager->release();
}

}  // namespace
}  // namespace wren::audio
