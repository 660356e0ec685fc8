// Effect files in any other format (and the music) go through the converting reader.
#include "fuzz/AudioSeeds.h"
#include "fuzz/FuzzTarget.h"

// Passes the raw input and the converting reader to the shared readEffect helper and returns its
// result to the fuzzer. The seeds start it off with small sound files in several containers and
// encodings.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return skyfort::fuzz::readEffect(wren::audio::WAReadConvertedAudioDataFromMemory, data, size, 2);
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    using skyfort::fuzz::soundFile;
    seeds.add("tone.ogg", soundFile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000, 2000));
    seeds.add("tone.flac", soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 8000, 500));
    seeds.add("tone.caf", soundFile(SF_FORMAT_CAF | SF_FORMAT_PCM_24, 1, 8000, 300));
    seeds.add("tone.wav", soundFile(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 8000, 300));
    // The same container as tone.caf, but with companded 8-bit samples instead of linear PCM.
    seeds.add("alaw.caf", soundFile(SF_FORMAT_CAF | SF_FORMAT_ALAW, 1, 8000, 300));
}
