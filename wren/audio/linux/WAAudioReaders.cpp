#include "wren/audio/linux/WAAudioReaders.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "wren/base/Ref.h"

namespace wren::audio {

namespace {

// A file's bytes in memory, read through the decoder's virtual I/O.
struct MemoryFile {
    const unsigned char* bytes;
    sf_count_t length;
    sf_count_t position;
};

sf_count_t memoryLength(void* user) { return static_cast<MemoryFile*>(user)->length; }

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = f->position; break;
    case SEEK_END: base = f->length; break;
    default: return -1;
    }
    if ((offset > 0 && base > f->length - offset) || base + offset < 0) return -1;
    f->position = base + offset;
    return f->position;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    if (count <= 0 || f->position >= f->length) return 0;
    const sf_count_t n = std::min(count, f->length - f->position);
    std::memcpy(out, f->bytes + f->position, static_cast<size_t>(n));
    f->position += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// Closes the decoder on every path.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) { file_ = sf_open(path.c_str(), SFM_READ, &info_); }
    OpenFile(const void* bytes, size_t length)
        : memory_{static_cast<const unsigned char*>(bytes), static_cast<sf_count_t>(length), 0} {
        if (!bytes) return;
        io_ = SF_VIRTUAL_IO{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
        file_ = sf_open_virtual(&io_, SFM_READ, &info_, &memory_);
    }
    ~OpenFile() {
        if (file_) sf_close(file_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    SNDFILE* get() const { return file_; }
    const SF_INFO& info() const { return info_; }

private:
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    MemoryFile memory_{};
    SF_VIRTUAL_IO io_{};
};

// Whether `frames` decoded frames of `frameBytes` each fit what an effect may take
// (computed in 64 bits).
bool withinDecodedCap(int64_t frames, int64_t frameBytes, const char* what) {
    if (frames <= 0) return false;
    if (frames > kWAMaxDecodedBytes / frameBytes) {
        log("%s: decodes to more bytes than an effect may take", what);
        return false;
    }
    return true;
}

// Decoded data up to `wanted` bytes (what the header claims, already within the cap),
// the buffer grown with what the decoder delivers: a header alone that claims minutes of
// sound costs one step, not the claim. `decode` (destination, bytes) fills up to that
// many bytes and answers how many it did, 0 or less at the end. Null when nothing
// decoded; `got` is the size in whole frames.
template <typename Decode>
void* decodeGrowing(int64_t wanted, int64_t frameBytes, Decode decode, int64_t& got) {
    // A multiple of every frame size (1, 2 or 4 bytes), so steps end on whole frames.
    constexpr int64_t kStep = int64_t(64) << 10;
    unsigned char* block = nullptr;
    int64_t capacity = 0;
    got = 0;
    while (got < wanted) {
        const int64_t step = std::min(kStep, wanted - got);
        if (got + step > capacity) {
            const int64_t grown = std::min(wanted, std::max(capacity * 2, got + step));
            auto* bigger = static_cast<unsigned char*>(std::realloc(block, static_cast<size_t>(grown)));
            if (!bigger) break;
            block = bigger;
            capacity = grown;
        }
        const int64_t delivered = decode(block + got, step);
        if (delivered <= 0) break;
        got += std::min(delivered, step);
    }
    got -= got % frameBytes;
    if (got <= 0) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void* readWave(const OpenFile& file, const char* what, ALsizei* outSize, ALenum* outFormat, ALsizei* outRate) {
    SNDFILE* f = file.get();
    if (!f) return nullptr;
    const SF_INFO& info = file.info();
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) return nullptr;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    int bytesPerSample = 0;
    if (subtype == SF_FORMAT_PCM_U8) {
        bytesPerSample = 1;
    } else if (subtype == SF_FORMAT_PCM_16) {
        bytesPerSample = 2;
        // The samples go to OpenAL as stored: big-endian data would come out as noise.
        if (sf_command(f, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE) return nullptr;
    } else {
        return nullptr;
    }
    const int64_t frameBytes = int64_t(info.channels) * bytesPerSample;
    if (!withinDecodedCap(info.frames, frameBytes, what)) return nullptr;
    // A file cut short gives what it holds, in whole frames.
    int64_t got = 0;
    void* block = decodeGrowing(
        info.frames * frameBytes, frameBytes,
        [f](unsigned char* into, int64_t bytes) { return int64_t{sf_read_raw(f, into, bytes)}; }, got);
    if (!block) return nullptr;
    *outSize = static_cast<ALsizei>(got);
    *outFormat = AL_FORMAT_MONO8 + (info.channels > 1 ? 2 : 0) + (bytesPerSample == 2 ? 1 : 0);
    *outRate = info.samplerate;
    return block;
}

void* readConverted(const OpenFile& file, const char* what, ALsizei* outSize, ALenum* outFormat,
                    ALsizei* outRate) {
    SNDFILE* f = file.get();
    if (!f) return nullptr;
    const SF_INFO& info = file.info();
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) return nullptr;
    const int64_t frameBytes = int64_t(info.channels) * 2;
    if (!withinDecodedCap(info.frames, frameBytes, what)) return nullptr;
    // Floating-point sources come out at full 16-bit scale, not as -1..1.
    sf_command(f, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    int64_t got = 0;
    void* block = decodeGrowing(
        info.frames * frameBytes, frameBytes,
        [f, frameBytes](unsigned char* into, int64_t bytes) {
            // The buffer is malloc'ed and every step starts on a whole frame: aligned for shorts.
            return int64_t{sf_readf_short(f, reinterpret_cast<short*>(into), bytes / frameBytes)} * frameBytes;
        },
        got);
    if (!block) return nullptr;
    *outSize = static_cast<ALsizei>(got);
    *outFormat = info.channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    *outRate = info.samplerate;
    return block;
}

bool hasWaveExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return true;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "wav";
}

bool outputsGiven(ALsizei* outSize, ALenum* outFormat, ALsizei* outRate) {
    return outSize && outFormat && outRate;
}

}  // namespace

void* WAReadAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat, ALsizei* outRate) {
    return hasWaveExtension(path) ? WAReadWaveAudioData(path, outSize, outFormat, outRate)
                                  : WAReadConvertedAudioData(path, outSize, outFormat, outRate);
}

void* WAReadWaveAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat, ALsizei* outRate) {
    if (!outputsGiven(outSize, outFormat, outRate)) return nullptr;
    return readWave(OpenFile(path), path.c_str(), outSize, outFormat, outRate);
}

void* WAReadConvertedAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat, ALsizei* outRate) {
    if (!outputsGiven(outSize, outFormat, outRate)) return nullptr;
    return readConverted(OpenFile(path), path.c_str(), outSize, outFormat, outRate);
}

void* WAReadWaveAudioDataFromMemory(const void* bytes, size_t length, ALsizei* outSize, ALenum* outFormat,
                                    ALsizei* outRate) {
    if (!outputsGiven(outSize, outFormat, outRate)) return nullptr;
    return readWave(OpenFile(bytes, length), "wave data", outSize, outFormat, outRate);
}

void* WAReadConvertedAudioDataFromMemory(const void* bytes, size_t length, ALsizei* outSize, ALenum* outFormat,
                                         ALsizei* outRate) {
    if (!outputsGiven(outSize, outFormat, outRate)) return nullptr;
    return readConverted(OpenFile(bytes, length), "audio data", outSize, outFormat, outRate);
}

}  // namespace wren::audio
