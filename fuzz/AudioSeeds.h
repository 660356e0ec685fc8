#pragma once

// What the audio readers' fuzz targets share: the run over one input, and small sound
// files made in code as seeds.

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "wren/audio/linux/WAAudioReaders.h"

namespace skyfort::fuzz {

// Runs one of the effect readers over the input; a block that claims more than it may
// hold, or bytes that cannot be read, end the run.
template <typename Reader>
int readEffect(Reader reader, const uint8_t* data, size_t size, int frameAlignment) {
    ALsizei bytes = 0;
    ALenum format = 0;
    ALsizei rate = 0;
    void* block = reader(data, size, &bytes, &format, &rate);
    if (block) {
        if (bytes <= 0 || bytes > wren::audio::kWAMaxDecodedBytes || bytes % frameAlignment != 0) std::abort();
        volatile unsigned char sink = static_cast<unsigned char*>(block)[bytes - 1];
        (void)sink;
    }
    std::free(block);
    return 0;
}

// A short tone in `format`, as the file's bytes; empty when the encoder refuses.
inline std::string soundFile(int format, int channels, int rate, int frames) {
    char path[] = "/tmp/skyfort-seed-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    std::string bytes;
    if (SNDFILE* file = sf_open(path, SFM_WRITE, &info)) {
        std::vector<short> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<short>(8000 * std::sin(static_cast<double>(i) * 0.05));
        }
        sf_writef_short(file, samples.data(), frames);
        sf_close(file);
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(path);
    return bytes;
}

}  // namespace skyfort::fuzz
