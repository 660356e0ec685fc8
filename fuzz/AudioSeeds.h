#pragma once

// Small sound files made in code, as seeds for the audio readers' fuzz targets.

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace skyfort::fuzz {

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
