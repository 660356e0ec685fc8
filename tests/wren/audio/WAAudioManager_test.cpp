/*
 * Drives the audio manager without a refill thread: play() refills the music output and renders
 * the mix in small steps, so each test decides how far time moves. Most music tests use a ramp
 * file whose samples tell which frame is heard, which turns pausing, looping and rewinding into
 * comparisons of frame numbers. Others measure the level of a tone, or check for exact silence.
 * The audio session and the notice board supply interruptions, other programs' sound and
 * application events. Level and silence checks usually come after a discarded block, because the
 * mixer fades changes in and out.
 */
#include "wren/audio/linux/WAAudioManager.h"

#include <gtest/gtest.h>

#include <AL/alc.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/wren/audio/AudioFixture.h"
#include "wren/audio/linux/WASoundEngine.h"
#include "wren/platform/linux/EventPump.h"
#include "wren/platform/linux/NoticeBoard.h"

namespace wren::audio {
namespace {

using platform::AudioSession;
using platform::MusicOutput;
using test::Tone;

// Frames rendered between two refills. A step too long could use up the queued music and put gaps
// into the ramp.
constexpr int kStep = 1024;

class WAAudioManagerTest : public test::AudioTest {
protected:
    // The ramp lasts three seconds at the mix rate, longer than any single stretch the tests play
    // of it. play() uses the current output without checking it, so a missing one has to stop the
    // test here.
    void SetUp() override {
        AudioTest::SetUp();
        ramp_ = dir_.file("ramp.wav");
        ASSERT_TRUE(test::writeRamp(ramp_, test::kMixRate * 3));
        manager_ = WAAudioManager::sharedManager();
        ASSERT_NE(MusicOutput::current(), nullptr);
    }

    void TearDown() override {
        WAAudioManager::end();
        AudioTest::TearDown();
    }

    ALCdevice* device() const { return manager_->soundEngine()->openALDevice(); }

    // `frames` of the mix, refilling the music between steps as its thread would.
    std::vector<float> play(int frames) {
        std::vector<float> out;
        // The last step is cut to what is left: 20000 frames are 19 steps of 1024 and one of 544.
        // The result holds two floats per frame.
        for (int done = 0; done < frames; done += kStep) {
            // Refilling comes first so that music started just before the call is already queued
            // for the first step.
            MusicOutput::current()->refill();
            const std::vector<float> part = test::render(device(), std::min(kStep, frames - done));
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    // The ramp frames heard, in order (silent frames left out).
    static std::vector<long> rampFrames(const std::vector<float>& mix) {
        std::vector<long> frames;
        for (size_t i = 0; i + 1 < mix.size(); i += 2) {
            const long f = test::rampFrameOf(mix[i], mix[i + 1]);
            if (f >= 0) frames.push_back(f);
        }
        return frames;
    }

    static long lastRampFrame(const std::vector<float>& mix) {
        const std::vector<long> frames = rampFrames(mix);
        // -1 means that no ramp frame was heard, which keeps silence apart from frame 0.
        return frames.empty() ? -1 : frames.back();
    }

    // Compares with exact zero, so the tail of a fade counts as sound; callers render past it
    // first. An empty mix counts as silent.
    static bool silent(const std::vector<float>& mix) {
        return std::all_of(mix.begin(), mix.end(), [](float v) { return v == 0.0f; });
    }

    std::string ramp_;
    WAAudioManager* manager_ = nullptr;
};

TEST_F(WAAudioManagerTest, MusicPlaysTheFileFrameByFrame) {
    manager_->playBackgroundMusic(ramp_, false);
    EXPECT_TRUE(manager_->isBackgroundMusicPlaying());
    const std::vector<long> heard = rampFrames(play(20000));
    // Without this bound the loop below could pass on a mix in which almost nothing was heard.
    ASSERT_GT(heard.size(), 19000u);
    // Once the mixer's fade-in is over every frame follows the one before.
    for (size_t i = 256; i < heard.size(); ++i) ASSERT_EQ(heard[i], heard[i - 1] + 1) << i;
}

TEST_F(WAAudioManagerTest, PauseAndResumeContinueAtThePausedSample) {
    manager_->playBackgroundMusic(ramp_, true);
    const long before = lastRampFrame(play(10000));
    ASSERT_GT(before, 9000);
    manager_->pauseBackgroundMusic();
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    // Lets the fade-out pass, as the next check wants exact zeros.
    play(2048);
    EXPECT_TRUE(silent(play(4096)));
    manager_->resumeBackgroundMusic();
    const std::vector<long> after = rampFrames(play(4096));
    ASSERT_FALSE(after.empty());
    // Another 6144 frames were rendered during the pause. Had the position moved on with them, the
    // first frame would be far beyond the 256 allowed for the fade-in; a restart would put it
    // below `before`.
    EXPECT_GE(after.front(), before);
    EXPECT_LE(after.front(), before + 256);
}

TEST_F(WAAudioManagerTest, StoppedMusicDoesNotResume) {
    manager_->playBackgroundMusic(ramp_, true);
    play(4096);
    manager_->stopBackgroundMusic();
    play(2048);
    // Resuming takes up paused music only; after a stop it must change nothing.
    manager_->resumeBackgroundMusic();
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    EXPECT_TRUE(silent(play(4096)));
}

TEST_F(WAAudioManagerTest, PlayingTheLoadedFileAgainRestartsIt) {
    manager_->playBackgroundMusic(ramp_, true);
    ASSERT_GT(lastRampFrame(play(20000)), 19000);
    manager_->playBackgroundMusic(ramp_, true);
    const std::vector<long> again = rampFrames(play(4096));
    ASSERT_FALSE(again.empty());
    // The music had passed frame 19000, so a first frame below 256 can only come from a restart.
    // The margin covers frames not recognised during the fade-in.
    EXPECT_LT(again.front(), 256);
}

// Preloading never starts music, even for the file that is playing: it goes back
// to its start and waits.
TEST_F(WAAudioManagerTest, PreloadingTheLoadedFileRewindsWithoutPlaying) {
    manager_->preloadBackgroundMusic(ramp_);
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    EXPECT_TRUE(silent(play(4096)));
    manager_->playBackgroundMusic(ramp_, true);
    play(8192);
    manager_->preloadBackgroundMusic(ramp_);
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    play(2048);
    EXPECT_TRUE(silent(play(4096)));
    // Unlike stopped music, preloaded music can be started by a resume, and it begins at frame 0
    // although 8192 frames had been played.
    manager_->resumeBackgroundMusic();
    const std::vector<long> resumed = rampFrames(play(4096));
    ASSERT_FALSE(resumed.empty());
    EXPECT_LT(resumed.front(), 256);
}

TEST_F(WAAudioManagerTest, RewindPlaysOnlyWhenEnabled) {
    manager_->playBackgroundMusic(ramp_, true);
    play(8192);
    manager_->setEnabled(false);
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    // A rewind normally starts the music, so this is the call that could get round the disabled
    // state.
    manager_->rewindBackgroundMusic();
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    play(2048);
    EXPECT_TRUE(silent(play(4096)));
    manager_->setEnabled(true);
    manager_->rewindBackgroundMusic();
    const std::vector<long> heard = rampFrames(play(4096));
    ASSERT_FALSE(heard.empty());
    EXPECT_LT(heard.front(), 256);
}

TEST_F(WAAudioManagerTest, TheModeChoosesTheCategoryAndWhetherMusicPlays) {
    using Category = AudioSession::Category;
    // Another program's sound matters to mode 2: alone it gets SoloAmbient and music, otherwise
    // Ambient and no music. Modes 7 and -1 give the same results as mode 2 under the same flag.
    // Modes 1 and 3 keep their music even while the other program plays.
    const struct {
        int mode;
        bool otherAudio;
        Category category;
        bool music;
    } cases[] = {
        {0, false, Category::Ambient, false},       {1, true, Category::SoloAmbient, true},
        {2, false, Category::SoloAmbient, true},    {2, true, Category::Ambient, false},
        {3, true, Category::Playback, true},        {4, false, Category::PlayAndRecord, true},
        {7, true, Category::Ambient, false},        {-1, false, Category::SoloAmbient, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Set before the mode, so that the choice of category already sees it.
        AudioSession::sharedInstance()->setOtherAudioPlaying(c.otherAudio);
        manager_->setMode(c.mode);
        EXPECT_EQ(manager_->willPlayBackgroundMusic(), c.music);
        EXPECT_EQ(AudioSession::sharedInstance()->category(), c.category);
    }
}

TEST_F(WAAudioManagerTest, ALoopCountPlaysTheTrackOneTimeMore) {
    const std::string shortTrack = dir_.file("short.wav");
    ASSERT_TRUE(test::writeRamp(shortTrack, 5000));
    WALongAudioSource* channel = manager_->audioSourceLoad(shortTrack, 1);
    // The count is of repeats: 2 means three passes, and 5000 frames become 15000.
    channel->setNumberOfLoops(2);
    channel->play();
    std::vector<long> heard;
    // The limit of 40 steps, 40960 frames, ends the loop even if the track never stops; three
    // passes need about 15 steps.
    for (int i = 0; i < 40 && channel->isPlaying(); ++i) {
        const std::vector<long> part = rampFrames(play(kStep));
        heard.insert(heard.end(), part.begin(), part.end());
    }
    EXPECT_FALSE(channel->isPlaying());
    // Frame 4000 lies well inside the track, away from fades at either end, so it is heard once in
    // each pass.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 4000), 3);
    EXPECT_NEAR(static_cast<double>(heard.size()), 15000.0, 300.0);

    // A track short enough to be decoded whole when loaded still loops when asked to.
    const std::string jingle = dir_.file("jingle.wav");
    ASSERT_TRUE(test::writeRamp(jingle, 3000));
    manager_->playBackgroundMusic(jingle, true);
    const std::vector<long> looped = rampFrames(play(20000));
    EXPECT_TRUE(manager_->isBackgroundMusicPlaying());
    // In 20000 frames a track of 3000 reaches its frame 2000 at 2000, 5000, 8000, 11000, 14000 and
    // 17000, which makes six.
    EXPECT_GE(std::count(looped.begin(), looped.end(), 2000), 6);
}

TEST_F(WAAudioManagerTest, NoOutputRouteCountsAsMuted) {
    EXPECT_FALSE(manager_->isDeviceMuted());
    AudioSession::sharedInstance()->setAudioRoute("");
    EXPECT_TRUE(manager_->isDeviceMuted());
}

TEST_F(WAAudioManagerTest, MusicStaysSilentWhileAnotherProgramPlays) {
    AudioSession::sharedInstance()->setOtherAudioPlaying(true);
    for (int mode : {2, 7}) {
        SCOPED_TRACE(mode);
        manager_->setMode(mode);
        manager_->playBackgroundMusic(ramp_, true);
        EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
        // Pausing and resuming must not start music that playBackgroundMusic refused to start.
        manager_->pauseBackgroundMusic();
        manager_->resumeBackgroundMusic();
        EXPECT_TRUE(silent(play(4096)));
    }
    AudioSession::sharedInstance()->setOtherAudioPlaying(false);
    // The mode is set again after the flag is cleared, so that the manager chooses anew and lets
    // the music play.
    manager_->setMode(2);
    manager_->playBackgroundMusic(ramp_, true);
    EXPECT_FALSE(silent(play(4096)));
}

TEST_F(WAAudioManagerTest, AOneShotTrackEndsWithOneFinishCallOnTheMainThread) {
    const std::string shortTrack = dir_.file("short.wav");
    ASSERT_TRUE(test::writeRamp(shortTrack, 6000));
    std::vector<std::thread::id> calls;
    manager_->setBackgroundMusicCompletionListener([&calls] { calls.push_back(std::this_thread::get_id()); });
    manager_->playBackgroundMusic(shortTrack, false);
    // At most 20480 frames for a track of 6000, so a track that failed to end cannot hang the
    // test.
    for (int i = 0; i < 20 && manager_->isBackgroundMusicPlaying(); ++i) play(kStep);
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    EXPECT_TRUE(calls.empty());  // not before the main thread's next tick
    runMainThreadQueue();
    // More rendering and a second tick give a repeated finish call the chance to show up; the
    // count must still be 1.
    play(8192);
    runMainThreadQueue();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::this_thread::get_id());
    // A looping track never finishes.
    manager_->playBackgroundMusic(shortTrack, true);
    const std::vector<long> heard = rampFrames(play(20000));
    runMainThreadQueue();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(manager_->isBackgroundMusicPlaying());
    // The track starts over every 6000 frames, so frame 100 comes round four times in 20000. More
    // than one is enough, as the first may be lost in the fade-in.
    EXPECT_GT(std::count(heard.begin(), heard.end(), 100), 1);
}

// Mute reaches the effects and the music; the effects' volume reaches only the effects.
TEST_F(WAAudioManagerTest, MuteSilencesBothAndEffectsVolumeOnlyTheEffects) {
    Tone music;
    music.channels = 2;
    music.seconds = 2.0;
    music.frequency = 200;
    ASSERT_TRUE(test::writeTone(dir_.file("music.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, music));
    ASSERT_TRUE(test::writeTone(dir_.file("effect.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, Tone()));
    WASoundEngine* effects = manager_->soundEngine();
    ASSERT_TRUE(effects->loadBuffer(0, dir_.file("effect.wav")));

    manager_->playBackgroundMusic(dir_.file("music.wav"), true);
    // The levels of the music alone and of both together are the references for the checks below.
    const double musicAlone = test::rms(play(8192), 0);
    ASSERT_GT(musicAlone, 0.1);
    effects->playSound(0, 0, 1, 0, 1, true);
    const double both = test::rms(play(8192), 0);
    // The effect has to add at least a tenth to the level, or its later absence could not be told
    // from its presence.
    ASSERT_GT(both, musicAlone * 1.1);

    manager_->setMute(true);
    play(2048);
    EXPECT_LT(test::rms(play(8192), 0), 1e-4);
    manager_->setMute(false);
    play(2048);
    EXPECT_NEAR(test::rms(play(8192), 0) / both, 1.0, 0.05);

    effects->setMasterGain(0.0f);
    play(2048);
    // With the master gain at zero the level falls back to that of the music alone, so the gain
    // did not touch the music.
    EXPECT_NEAR(test::rms(play(8192), 0) / musicAlone, 1.0, 0.05);
}

TEST_F(WAAudioManagerTest, AnEffectDuringAnInterruptionBringsTheContextBack) {
    WASoundEngine* effects = manager_->soundEngine();
    ASSERT_TRUE(test::writeTone(dir_.file("effect.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, Tone()));
    ASSERT_TRUE(effects->loadBuffer(0, dir_.file("effect.wav")));
    int notices = 0;
    // The lambda refers to a local and this fixture's teardown removes no observers, so the test
    // removes it itself at the end.
    platform::NoticeBoard::getInstance()->observe(kWANBadAlContext, this, [&notices](void*) { ++notices; });

    AudioSession::sharedInstance()->beginInterruption();
    EXPECT_TRUE(manager_->isInterrupted());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(AudioSession::sharedInstance()->isActive());
    // This first play is lost: it finds no current context, posts the notice and ends the
    // interruption. Only the next play gets a source.
    EXPECT_EQ(effects->playSound(0, 0, 1, 0, 1, false), kWASourceNone);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(manager_->isInterrupted());
    EXPECT_EQ(alcGetCurrentContext(), effects->openALContext());
    EXPECT_TRUE(AudioSession::sharedInstance()->isActive());
    EXPECT_NE(effects->playSound(0, 0, 1, 0, 1, false), kWASourceNone);
    platform::NoticeBoard::getInstance()->removeObserver(this);
}

TEST_F(WAAudioManagerTest, ASessionThatWillNotComeBackIsAskedTenMoreTimes) {
    // The first attempt is made at once and a sleep of half a second precedes each further one.
    // Three failures therefore cost three sleeps, and -1, which never succeeds, gives up after
    // ten.
    const struct {
        int failures;
        size_t sleeps;
        bool active;
    } cases[] = {{0, 0, true}, {3, 3, true}, {-1, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        slept_.clear();
        AudioSession::sharedInstance()->beginInterruption();
        // Set once the session is interrupted, so that the failures meet the activation made by
        // endInterruption().
        AudioSession::sharedInstance()->setActivationFailures(c.failures);
        AudioSession::sharedInstance()->endInterruption();
        EXPECT_EQ(slept_.size(), c.sleeps);
        for (double s : slept_) EXPECT_DOUBLE_EQ(s, 0.5);
        EXPECT_EQ(AudioSession::sharedInstance()->isActive(), c.active);
        // The context comes back whatever the session says.
        EXPECT_EQ(alcGetCurrentContext(), manager_->soundEngine()->openALContext());
        // Leaves a session that can be activated again for the next row and for teardown.
        AudioSession::sharedInstance()->setActivationFailures(0);
    }
}

TEST_F(WAAudioManagerTest, MusicInterruptedPlaysOnAfterwardsUnlessItMayNot) {
    manager_->playBackgroundMusic(ramp_, true);
    play(4096);
    AudioSession::sharedInstance()->beginInterruption();
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    AudioSession::sharedInstance()->endInterruption();
    EXPECT_TRUE(manager_->isBackgroundMusicPlaying());

    AudioSession::sharedInstance()->beginInterruption();
    // The circumstances change while the music is interrupted: in mode 2 with another program
    // playing it is no longer allowed, so the end of the interruption must not bring it back.
    AudioSession::sharedInstance()->setOtherAudioPlaying(true);
    manager_->setMode(2);
    AudioSession::sharedInstance()->endInterruption();
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
}

TEST_F(WAAudioManagerTest, ApplicationEventsAreFollowedOnlyWhenAsked) {
    manager_->playBackgroundMusic(ramp_, true);
    play(4096);
    platform::NoticeBoard* board = platform::NoticeBoard::getInstance();
    // No resign behaviour has been set yet, so the notice leaves the music playing.
    board->post(platform::kApplicationWillResignActiveNotice);
    EXPECT_TRUE(manager_->isBackgroundMusicPlaying());

    manager_->setResignBehavior(kAMResignStopAndResume, true);
    const long before = lastRampFrame(play(4096));
    board->post(platform::kApplicationWillResignActiveNotice);
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    // While the application is inactive the session drops to Ambient; becoming active restores the
    // category of the mode together with the music.
    EXPECT_EQ(AudioSession::sharedInstance()->category(), AudioSession::Category::Ambient);
    board->post(platform::kApplicationDidBecomeActiveNotice);
    EXPECT_TRUE(manager_->isBackgroundMusicPlaying());
    EXPECT_EQ(AudioSession::sharedInstance()->category(), AudioSession::Category::SoloAmbient);
    const std::vector<long> after = rampFrames(play(4096));
    ASSERT_FALSE(after.empty());
    // The music goes on near the frame where it was cut off; the 300 frames cover the fades.
    EXPECT_NEAR(static_cast<double>(after.front()), static_cast<double>(before), 300.0);

    manager_->setResignBehavior(kAMResignStop, true);
    board->post(platform::kApplicationWillResignActiveNotice);
    // With plain stopping, becoming active again must not restart the music.
    board->post(platform::kApplicationDidBecomeActiveNotice);
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    // Started again so that the terminate notice has something to stop.
    manager_->playBackgroundMusic(ramp_, true);
    board->post(platform::kApplicationWillTerminateNotice);
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
}

TEST_F(WAAudioManagerTest, AMusicFileThatCannotBeOpenedIsSilent) {
    ASSERT_TRUE(dir_.write("broken.ogg", "not music"));
    manager_->playBackgroundMusic(dir_.file("broken.ogg"), true);
    // The source stays in state 1 without a player, so the pause, resume and rewind below run with
    // no player behind them and must cope.
    EXPECT_EQ(manager_->backgroundMusic()->state(), 1);
    EXPECT_EQ(manager_->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    manager_->pauseBackgroundMusic();
    manager_->resumeBackgroundMusic();
    manager_->rewindBackgroundMusic();
    EXPECT_TRUE(silent(play(2048)));
}

TEST_F(WAAudioManagerTest, TheSecondChannelIsNotTheBackgroundMusic) {
    EXPECT_EQ(manager_->audioSourceForChannel(0), manager_->backgroundMusic());
    EXPECT_TRUE(manager_->backgroundMusic()->backgroundMusic());
    WALongAudioSource* second = manager_->audioSourceLoad(ramp_, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->backgroundMusic());
    // Channels 0 and 1 exist; asking for channel 2 yields null.
    EXPECT_EQ(manager_->audioSourceLoad(ramp_, 2), nullptr);
    second->setVolume(0.5f);
    second->play();
    const std::vector<float> mix = play(4096);
    // The second channel is sounding now, yet this asks about channel 0 alone.
    EXPECT_FALSE(manager_->isBackgroundMusicPlaying());
    // Index 8000 is the left sample of frame 4000. The left channel of the ramp counts up to
    // kRampRun and starts over, as 16-bit values, and the source's volume halves it.
    EXPECT_NEAR(mix[4000 * 2], (4000 % test::kRampRun) * 0.5f / 32768.0f, 0.01f);
}

// Mute and disabled always win: no order of calls, and no interruption, makes a muted
// or disabled manager heard.
TEST_F(WAAudioManagerTest, MuteAndDisabledAlwaysWin) {
    ASSERT_TRUE(test::writeTone(dir_.file("effect.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, Tone()));
    WASoundEngine* effects = manager_->soundEngine();
    ASSERT_TRUE(effects->loadBuffer(0, dir_.file("effect.wav")));
    AudioSession* session = AudioSession::sharedInstance();
    // One sequence of calls that might let sound through. The rows share one manager, so each
    // relies on the reset at the end of the loop.
    struct Row {
        const char* name;
        std::function<void()> steps;
    };
    const Row rows[] = {
        {"music resumed while disabled",
         [this] {
             manager_->playBackgroundMusic(ramp_, true);
             play(4096);
             manager_->pauseBackgroundMusic();
             manager_->setEnabled(false);
             // The music is paused and not stopped, so a resume would bring it back if the manager
             // were enabled.
             manager_->resumeBackgroundMusic();
         }},
        {"music preloaded and rewound while muted",
         [this] {
             manager_->setMute(true);
             manager_->preloadBackgroundMusic(ramp_);
             manager_->rewindBackgroundMusic();
         }},
        {"the second channel loaded and played while muted",
         [this] {
             manager_->setMute(true);
             // The channel is loaded after muting, so a new source has to take on the mute already
             // in force.
             manager_->audioSourceLoad(ramp_, 1)->play();
         }},
        {"music disabled during an interruption",
         [this, session] {
             manager_->playBackgroundMusic(ramp_, true);
             play(4096);
             session->beginInterruption();
             // The music was playing when the interruption began; its end must go by the enabled
             // flag as it is now, not as it was then.
             manager_->setEnabled(false);
             session->endInterruption();
         }},
        {"everything muted during an interruption",
         [this, session, effects] {
             manager_->playBackgroundMusic(ramp_, true);
             effects->playSound(0, 0, 1, 0, 1, true);
             play(4096);
             session->beginInterruption();
             // Both the looping effect and the music were audible before, so whatever the end of
             // the interruption restores has to respect the newer mute.
             manager_->setMute(true);
             session->endInterruption();
         }},
        {"the effects' volume set to nothing during an interruption",
         [this, session, effects] {
             effects->playSound(0, 0, 1, 0, 1, true);
             play(4096);
             session->beginInterruption();
             effects->setMasterGain(0.0f);
             session->endInterruption();
             // The stored gain is checked as well as the sound, as an older value put back would
             // be heard later.
             EXPECT_FLOAT_EQ(effects->masterGain(), 0.0f);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.steps();
        play(2048);  // the mixer's fades settle
        EXPECT_LT(test::rms(play(8192), 0, 0), 1e-4);
        // Back to a manager that plays, for the next row.
        effects->stopAllSounds();
        manager_->stopBackgroundMusic();
        manager_->audioSourceForChannel(1)->stop();
        manager_->setMute(false);
        manager_->setEnabled(true);
        effects->setMasterGain(1.0f);
    }
}

}  // namespace
}  // namespace wren::audio
