/*
 * Runs the audio code with real threads at work: the asynchronous buffer loader, the music refill
 * thread and a manager made off the main thread. The load and music tests pump the main thread's
 * queue from a polling loop, since completions are expected to arrive there. The callbacks record
 * the id of the thread they run on, and the tests compare it with their own. Observers are
 * registered under the fixture's address, which is also how teardown removes them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/wren/audio/AudioFixture.h"
#include "wren/audio/linux/WAAudioManager.h"
#include "wren/audio/linux/WASoundEngine.h"
#include "wren/platform/linux/NoticeBoard.h"

namespace wren::audio {
namespace {

using platform::NoticeBoard;

class AudioThreadsTest : public test::AudioTest {
protected:
    void TearDown() override {
        // The observers capture locals of the test body, which are gone by now, so they must be
        // removed before end() can post anything.
        NoticeBoard::getInstance()->removeObserver(this);
        WAAudioManager::end();
        AudioTest::TearDown();
    }

    // Ticks the main thread's scheduler until `done`; false after a generous limit.
    bool tickUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is tested before the clock, so it is evaluated at least once, and work
        // done by the queue is seen on the next pass.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runMainThreadQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(AudioThreadsTest, TheAsynchronousLoaderReportsOnTheMainThread) {
    WASoundEngine* engine = WASoundEngine::create();
    // The test's own reference keeps the engine alive through the ticks; the release at the end
    // balances it.
    engine->retain();
    std::vector<WABufferLoadRequest> requests;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "effect" + std::to_string(i) + ".wav";
        test::Tone tone;
        tone.frequency = 200.0 + 50 * i;
        ASSERT_TRUE(test::writeTone(dir_.file(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
        // Ids past the first table block make the loader grow it on its thread.
        requests.push_back({dir_.file(name), 60 + i});
    }
    // No lock is needed, because the notice is expected from runMainThreadQueue(), on the thread
    // that also reads the vector.
    std::vector<std::thread::id> notices;
    // Observing before the load starts means that even a very quick load cannot finish unnoticed.
    NoticeBoard::getInstance()->observe(kWANAsynchLoadComplete, this,
                                        [&notices](void*) { notices.push_back(std::this_thread::get_id()); });
    engine->loadBuffersAsynchronously(requests);
    float last = 0.0f;
    bool rising = true;
    ASSERT_TRUE(tickUntil([&] {
        // Main-thread work against the tables while the loader fills them.
        const float progress = engine->asynchLoadProgress();
        // Once false this stays false: progress going from 0.5 to 0.3 fails the test even if it
        // later reaches 1.
        rising = rising && progress >= last;
        last = progress;
        engine->playSound(60, 0, 1, 0, 1, false);
        return !notices.empty();
    }));
    EXPECT_TRUE(rising);
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::this_thread::get_id());
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(engine->validateBufferId(60 + i)) << i;
    // The ids run from 60 to 65, so a total of 80 shows that the table grew to cover them.
    EXPECT_EQ(engine->bufferTotal(), 80);
    engine->release();
}

TEST_F(AudioThreadsTest, MusicRefilledByItsThreadFinishesOnTheMainThread) {
    // Set before the manager is first asked for, so that its music output is refilled by a thread
    // and not by the test.
    platform::MusicOutput::setRefillThreadEnabled(true);
    WAAudioManager* manager = WAAudioManager::sharedManager();
    ASSERT_TRUE(test::writeRamp(dir_.file("track.wav"), 30000));
    std::vector<std::thread::id> finished;
    manager->setBackgroundMusicCompletionListener([&finished] { finished.push_back(std::this_thread::get_id()); });
    manager->playBackgroundMusic(dir_.file("track.wav"), false);
    ALCdevice* device = manager->soundEngine()->openALDevice();
    long heard = 0;
    ASSERT_TRUE(tickUntil([&] {
        for (const long f : [&] {
                 std::vector<long> frames;
                 const std::vector<float> mix = test::render(device, 512);
                 // The mix is interleaved stereo: 512 rendered frames are 1024 floats, read in
                 // pairs. Pairs that are no ramp frame come back negative.
                 for (size_t i = 0; i + 1 < mix.size(); i += 2) frames.push_back(test::rampFrameOf(mix[i], mix[i + 1]));
                 return frames;
             }()) {
            if (f >= 0) ++heard;
        }
        // The mixer runs as fast as the test renders; the refill thread keeps up at its pace.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return !finished.empty();
    }));
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], std::this_thread::get_id());
    // The track has 30000 frames; the lower bound leaves room for frames lost to fades or to gaps
    // while the refill thread catches up.
    EXPECT_GT(heard, 20000);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioThreadsTest, TheManagerCanBeMadeOnAThreadOfItsOwn) {
    std::atomic<int> notices{0};
    // A plain id is enough: it is written before the atomic increment, and the test reads it after
    // the load that sees the count of 1.
    std::thread::id poster;
    NoticeBoard::getInstance()->observe(kWANAudioManagerInitialised, this, [&](void*) {
        poster = std::this_thread::get_id();
        ++notices;
    });
    EXPECT_EQ(WAAudioManager::sharedManagerState(), kAMStateNone);
    WAAudioManager::initAsynchronously(kAMModeEffectsPlusMusic);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop also ends at the deadline, so the state is checked again below.
    while (WAAudioManager::sharedManagerState() != kAMStateReady && std::chrono::steady_clock::now() < deadline) {
        // The main thread goes on with its frames, whose objects go to its pool.
        (new Ref())->autorelease();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WAAudioManager* manager = WAAudioManager::sharedManager();
    EXPECT_EQ(WAAudioManager::sharedManagerState(), kAMStateReady);
    EXPECT_EQ(manager->mode(), kAMModeEffectsPlusMusic);
    EXPECT_TRUE(manager->soundEngine()->functioning());
    // Nothing made on the manager's thread went into the main thread's pool.
    EXPECT_FALSE(PoolManager::getInstance()->getCurrentPool()->contains(manager->soundEngine()));
    // A count of 1 leaves the manager as sole owner, so the clear that follows drops only the
    // loop's objects.
    EXPECT_EQ(manager->soundEngine()->getReferenceCount(), 1u);
    PoolManager::getInstance()->getCurrentPool()->clear();
    WAAudioManager::initAsynchronously(kAMModeEffectsOnly);  // only once
    EXPECT_EQ(WAAudioManager::sharedManager(), manager);
    WAAudioManager::end();
    EXPECT_EQ(notices.load(), 1);
    EXPECT_NE(poster, std::this_thread::get_id());
}

}  // namespace
}  // namespace wren::audio
