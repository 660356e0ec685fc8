#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <AL/alc.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "wren/audio/linux/SimpleAudioEngine.h"
#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/linux/AudioOutput.h"
#include "wren/platform/linux/AudioPlayer.h"
#include "wren/platform/linux/AudioSession.h"

namespace wren::test {

constexpr int kMixRate = 44100;

// A sine tone (or, with frequency 0, a constant) written by the encoder.
struct Tone {
    int channels = 1;
    int rate = kMixRate;
    double seconds = 0.5;
    double frequency = 441.0;
    double amplitude = 0.5;
};

// Writes `tone` in `format` (SF_FORMAT_* major | subtype); false when the encoder
// refuses the combination.
inline bool writeTone(const std::string& path, int format, const Tone& tone) {
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const auto frames = static_cast<sf_count_t>(tone.seconds * tone.rate);
    std::vector<double> samples(static_cast<size_t>(frames) * static_cast<size_t>(tone.channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        const double value = tone.frequency == 0.0
                                 ? tone.amplitude
                                 : tone.amplitude * std::sin(2.0 * M_PI * tone.frequency * static_cast<double>(i) / tone.rate);
        for (int c = 0; c < tone.channels; ++c) samples[static_cast<size_t>(i * tone.channels + c)] = value;
    }
    const sf_count_t written = sf_writef_double(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

// Music whose every frame names itself: the left sample is the frame number modulo
// 32768, the right the number of whole 32768-frame runs before it, both as 16-bit
// values, so that a rendered frame tells where in the file it came from.
constexpr int kRampRun = 32768;

inline bool writeRamp(const std::string& path, int frames, int rate = kMixRate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<short> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        samples[static_cast<size_t>(i) * 2] = static_cast<short>(i % kRampRun);
        samples[static_cast<size_t>(i) * 2 + 1] = static_cast<short>(i / kRampRun);
    }
    const sf_count_t written = sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

// The file frame a rendered ramp frame came from; -1 for silence.
inline long rampFrameOf(float left, float right) {
    const long low = std::lround(left * 32768.0f);
    const long high = std::lround(right * 32768.0f);
    if (low == 0 && high == 0) return -1;
    return high * kRampRun + low;
}

// Interleaved stereo frames of a loopback device's mix.
inline std::vector<float> render(ALCdevice* device, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    EXPECT_TRUE(platform::AudioOutput::render(device, out.data(), frames));
    return out;
}

// Root mean square of one channel, leaving out the first `skip` frames (the
// mixer ramps gains in over the start of a sound).
inline double rms(const std::vector<float>& stereo, int channel, size_t skip = 1024) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = skip; i * 2 + 1 < stereo.size(); ++i) {
        const double v = stereo[i * 2 + static_cast<size_t>(channel)];
        sum += v * v;
        ++n;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Every test plays into a loopback device of its own whose mix it renders, with the
// music refilled by hand, a fresh audio session, and the director's scheduler to
// deliver what is posted to the main thread.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An audio stack an earlier test left (one that played sounds on the way, say)
        // would keep its own device and session: start from none.
        audio::SimpleAudioEngine::end();
        platform::AudioOutput::setLoopback(true);
        platform::MusicOutput::setRefillThreadEnabled(false);
        platform::AudioSession::sharedInstance()->reset();
        platform::AudioSession::sharedInstance()->setRetrySleep([this](double seconds) { slept_.push_back(seconds); });
    }

    void TearDown() override {
        // The platform engine and the manager it refers to end together: ending the
        // manager alone would leave the engine pointing at it.
        audio::SimpleAudioEngine::end();
        PoolManager::getInstance()->getCurrentPool()->clear();
        platform::AudioSession::sharedInstance()->reset();
        platform::AudioOutput::setLoopback(false);
        platform::MusicOutput::setRefillThreadEnabled(true);
    }

    // What is queued for the main thread runs.
    void runMainThreadQueue() { Director::getInstance()->getScheduler()->update(0.0f); }

    TempDir dir_;
    std::vector<double> slept_;
};

}  // namespace wren::test
