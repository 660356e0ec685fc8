// Effect files arrive with downloaded data; "wav" ones go through the wave reader.
#include "fuzz/AudioSeeds.h"
#include "fuzz/FuzzTarget.h"

// Passes each input to the shared effect reader together with the wave decoding function, and
// seeds it with generated sounds that vary in channels, sample format and rate, one of them in an
// AIFF container.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return skyfort::fuzz::readEffect(wren::audio::WAReadWaveAudioDataFromMemory, data, size, 1);
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    using skyfort::fuzz::soundFile;
    seeds.add("mono8.wav", soundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 200));
    seeds.add("stereo16.wav", soundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 300));
    seeds.add("mono16.aiff", soundFile(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 11025, 100));
    seeds.add("ima.wav", soundFile(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000, 505));
    std::string cut = soundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 400);
    // Cutting the finished file leaves a header that declares more sample data than follows it.
    cut.resize(cut.size() / 2);
    seeds.add("cut.wav", cut);
}
