// The audio paths against what they wrap, in the same run: the converting reader on
// a 10 s stereo Ogg Vorbis file against the decoder's own reading (target: within
// 1.1x), and playEffect of a loaded effect on a loopback device against the same
// OpenAL calls made directly (target: within 1.5x).
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "wren/audio/SimpleAudioEngine.h"
#include "wren/audio/linux/SimpleAudioEngine.h"
#include "wren/audio/linux/WAAudioReaders.h"
#include "wren/audio/linux/WABufferManager.h"
#include "wren/audio/linux/WASoundEngine.h"
#include "wren/platform/linux/AudioOutput.h"
#include "wren/platform/linux/AudioPlayer.h"

namespace {

using namespace wren;

// Fills a file with a sine tone and succeeds only if every frame was accepted. Each channel gets
// its own pitch, so a stereo file does not hold the same signal twice: channel 0 advances 0.03 rad
// a frame, about 211 Hz at 44100, and channel 1 advances 0.04 rad, about 281 Hz.
bool writeTone(const std::string& path, int format, int channels, int rate, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    // A frame holds one sample for each channel: 10 s at 44100 is 441000 frames, which in stereo
    // takes 882000 floats.
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            samples[static_cast<size_t>(i * channels + c)] =
                0.4f * std::sin(static_cast<float>(i) * (0.03f + 0.01f * static_cast<float>(c)));
        }
    }
    // The writef call counts frames, not single samples, so its result compares directly with
    // frames.
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

// Members initialise in declaration order, and this relies on it: the folder comes first, then the
// paths inside it, then ok, whose initialiser writes both files.
struct Files {
    test::TempDir dir;
    std::string ogg = dir.file("ten-seconds.ogg");
    std::string effect = dir.file("effect.wav");
    bool ok = writeTone(ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 10.0) &&
              writeTone(effect, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 0.2);
};

// The files are written on the first call only. Each benchmark makes that call in its ok check,
// ahead of its loop, so encoding is never timed.
Files& files() {
    static Files f;
    return f;
}

void BM_ConvertingReader(benchmark::State& state) {
    if (!files().ok) return state.SkipWithError("cannot write the Ogg file");
    for (auto _ : state) {
        ALsizei size = 0;
        ALenum format = 0;
        ALsizei rate = 0;
        void* block = audio::WAReadConvertedAudioData(files().ogg, &size, &format, &rate);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

// The same decoding with the decoder's calls alone.
void BM_SndfileReadDirectly(benchmark::State& state) {
    if (!files().ok) return state.SkipWithError("cannot write the Ogg file");
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* file = sf_open(files().ogg.c_str(), SFM_READ, &info);
        // This sets how later integer reads scale float data, so it has to precede the read.
        sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
        // Two bytes a sample: 441000 stereo frames take 1764000 bytes. Allocation and release stay
        // inside the timing, as they do for the converting reader.
        auto* block = static_cast<short*>(std::calloc(static_cast<size_t>(info.frames * info.channels), 2));
        benchmark::DoNotOptimize(sf_readf_short(file, block, info.frames));
        std::free(block);
        sf_close(file);
    }
}

BENCHMARK(BM_ConvertingReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SndfileReadDirectly)->Unit(benchmark::kMillisecond);

// Effects play into a loopback device that nobody renders: every source stays
// playing, so each play cuts off the one its slot held, on both paths alike.
void BM_PlayEffect(benchmark::State& state) {
    if (!files().ok) return state.SkipWithError("cannot write the effect");
    platform::AudioOutput::setLoopback(true);
    platform::MusicOutput::setRefillThreadEnabled(false);
    WrenAudio::SimpleAudioEngine* audio = WrenAudio::SimpleAudioEngine::getInstance();
    // Loading happens before the loop, leaving only the play call on a loaded effect to be timed.
    audio->preloadEffect(files().effect.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(audio->playEffect(files().effect.c_str()));
    audio::SimpleAudioEngine::end();
    // No main loop runs here to drain the autorelease pool, so it is emptied by hand.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_PlayEffectOpenALDirectly(benchmark::State& state) {
    if (!files().ok) return state.SkipWithError("cannot write the effect");
    platform::AudioOutput::setLoopback(true);
    ALCdevice* device = platform::AudioOutput::openDevice();
    const std::vector<ALCint> attributes = platform::AudioOutput::contextAttributes(device, 44100);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    // The al calls below act on the current context, so this must come before any source or buffer
    // is generated.
    alcMakeContextCurrent(context);
    ALuint sources[32];
    alGenSources(32, sources);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    ALsizei size = 0;
    ALenum format = 0;
    ALsizei rate = 0;
    void* data = audio::WAReadAudioData(files().effect, &size, &format, &rate);
    alBufferData(buffer, format, data, size, rate);
    // alBufferData has copied the samples, so the block can go at once.
    std::free(data);
    int next = 0;
    for (auto _ : state) {
        const ALuint source = sources[next];
        // The sources are used in a ring: after index 31 comes 0, so the 33rd play takes the first
        // source again.
        next = (next + 1) % 32;
        alGetError();
        ALint playing = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &playing);
        // OpenAL refuses a new buffer on a playing source, so the stop has to come before
        // AL_BUFFER is set.
        if (playing == AL_PLAYING) alSourceStop(source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(source, AL_PITCH, 1.0f);
        alSourcei(source, AL_LOOPING, AL_FALSE);
        alSourcef(source, AL_GAIN, 1.0f);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        // Clears errors left by the property calls, so the read after alSourcePlay reports on the
        // play alone.
        alGetError();
        alSourcePlay(source);
        benchmark::DoNotOptimize(alGetError());
    }
    // Sources go before the buffer, since OpenAL will not delete a buffer still attached to a
    // source. Likewise the context is released and destroyed before its device closes.
    alDeleteSources(32, sources);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    platform::AudioOutput::closeDevice(device);
}

BENCHMARK(BM_PlayEffect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayEffectOpenALDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
