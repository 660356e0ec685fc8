/*
 * Checks the interpolation curves by their numbers, then runs faders, a panner and a pitch bender
 * against live sound sources, the engine and the background music. Each modifier is driven by hand
 * through modify(t), with no clock involved: t picks a value between start and end, which is
 * written to the target at once. The second test is one long sequence in which the same source and
 * engine carry their state from block to block.
 */
#include "wren/audio/linux/WAPropertyModifier.h"

#include <gtest/gtest.h>

#include "tests/wren/audio/AudioFixture.h"
#include "wren/audio/linux/WAAudioManager.h"
#include "wren/audio/linux/WALongAudioSource.h"
#include "wren/audio/linux/WASoundEngine.h"
#include "wren/audio/linux/WASoundSource.h"

namespace wren::audio {
namespace {

TEST(WAFloatInterpolator, CurvesAtTheirEdges) {
    const struct {
        int type;
        float start, end, t, expected;
        const char* why;
    } cases[] = {
        {kWAInterpolateLinear, 0, 1, 0.5f, 0.5f, "halfway"},
        {kWAInterpolateSmooth, 0, 1, 0.5f, 0.5f, "the cubic is symmetric"},
        {kWAInterpolateSmooth, 0, 1, 0.25f, 0.15625f, "t^2 (3 - 2t)"},
        {kWAInterpolateExponential, 0, 1, 0.5f, 0.03025f, "2^-5 - 0.001, rising"},
        {kWAInterpolateExponential, 0, 1, 0.0f, 0.0f, "rising starts exactly at the start"},
        {kWAInterpolateExponential, 1, 0, 0.5f, 0.03125f, "1 - (1 - 2^-5), falling"},
        {kWAInterpolateLinear, 2, 4, 1.0f, 4.0f, "t of 1 is the end"},
        {kWAInterpolateExponential, 2, 4, 3.0f, 4.0f, "and so is anything past it"},
        {9, 2, 4, 0.5f, 0.0f, "unknown curves give 0"},
    };
    for (const auto& c : cases) {
        // The curve gives a fraction f, and the result is start + (end - start) * f. For the
        // smooth curve at 0.25, f is 0.0625 * 2.5 = 0.15625.
        WAFloatInterpolator interpolator(c.type, c.start, c.end);
        // The tolerance is tight enough to tell the rising exponential from the falling one, which
        // differ by 0.001 at the midpoint. It also rules out the bare formula at t = 0, where
        // 2^-10 - 0.001 is about -0.00002 and not 0.
        EXPECT_NEAR(interpolator.interpolate(c.t), c.expected, 1e-6f) << c.why;
    }
}

class WAPropertyModifierTest : public test::AudioTest {
protected:
    void TearDown() override {
        // The manager is shared across tests, so it is ended here, before the base fixture takes
        // down what lies beneath it.
        WAAudioManager::end();
        AudioTest::TearDown();
    }
};

// The stop action comes with t reaching 1, not before.
TEST_F(WAPropertyModifierTest, AModifierStopsItsTargetAtTheEndOnly) {
    WAAudioManager* manager = WAAudioManager::sharedManager();
    WASoundEngine* engine = manager->soundEngine();
    ASSERT_TRUE(test::writeTone(dir_.file("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, test::Tone()));
    ASSERT_TRUE(test::writeRamp(dir_.file("music.wav"), 44100));
    ASSERT_TRUE(engine->loadBuffer(0, dir_.file("tone.wav")));

    WASoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    // Looping keeps the source from running out by itself, so that its stopping below is the
    // fader's doing.
    source->setLooping(true);
    source->play();
    auto* fader = new WASoundSourceFader(source, kWAInterpolateLinear, 1.0f, 0.0f);
    fader->setStopTargetWhenComplete(true);
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    fader->modify(0.99f);
    EXPECT_TRUE(source->isPlaying());
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.0f);
    EXPECT_FALSE(source->isPlaying());
    // Modifiers are created with new, and release gives up that reference.
    fader->release();

    auto* panner = new WASoundSourcePanner(source, kWAInterpolateLinear, -1.0f, 1.0f);
    panner->modify(0.75f);
    EXPECT_FLOAT_EQ(source->pan(), 0.5f);
    // The end value may change between two steps. The next modify goes by the new one, and the pan
    // of 3 shows that the value is not clamped to the range from -1 to 1.
    panner->setEndValue(3.0f);
    panner->modify(1.0f);
    EXPECT_FLOAT_EQ(source->pan(), 3.0f);
    panner->release();

    auto* bender = new WASoundSourcePitchBender(source, kWAInterpolateSmooth, 1.0f, 2.0f);
    bender->modify(0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    bender->release();

    engine->playSound(0, 0, 1, 0, 1, true);
    auto* engineFader = new WASoundEngineFader(engine, kWAInterpolateLinear, 1.0f, 0.2f);
    engineFader->setStopTargetWhenComplete(true);
    engineFader->modify(0.5f);
    // Halfway from 1.0 to 0.2 is 1 - 0.8 * 0.5 = 0.6.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.6f);
    engineFader->modify(1.0f);
    // Stopping the engine's sounds leaves the gain at the fader's end value and does not restore
    // it.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.2f);
    engineFader->release();

    manager->playBackgroundMusic(dir_.file("music.wav"), true);
    WALongAudioSource* music = manager->backgroundMusic();
    auto* musicFader = new WALongAudioSourceFader(music, kWAInterpolateLinear, 1.0f, 0.0f);
    musicFader->setStopTargetWhenComplete(true);
    musicFader->modify(0.99f);
    EXPECT_TRUE(music->isPlaying());
    musicFader->modify(1.0f);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    // For music the stop action shows as a pause, unlike the sound source above, which simply no
    // longer plays.
    EXPECT_TRUE(music->paused());
    EXPECT_FALSE(music->isPlaying());
    musicFader->release();
}

}  // namespace
}  // namespace wren::audio
