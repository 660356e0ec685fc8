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

// Zeroed room for `frames` decoded frames of `frameBytes` each, computed in 64 bits;
// null when that is more than an effect may take.
void* allocateDecoded(int64_t frames, int64_t frameBytes, const char* what, int64_t& bytes) {
    if (frames <= 0) return nullptr;
    if (frames > kWAMaxDecodedBytes / frameBytes) {
        log("%s: decodes to more bytes than an effect may take", what);
        return nullptr;
    }
    bytes = frames * frameBytes;
    return std::calloc(static_cast<size_t>(bytes), 1);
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
    int64_t size = 0;
    void* block = allocateDecoded(info.frames, frameBytes, what, size);
    if (!block) return nullptr;
    const sf_count_t read = sf_read_raw(f, block, size);
    // A file cut short gives what it holds, in whole frames.
    const int64_t got = read > 0 ? read - read % frameBytes : 0;
    if (got <= 0) {
        std::free(block);
        return nullptr;
    }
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
    int64_t size = 0;
    void* block = allocateDecoded(info.frames, frameBytes, what, size);
    if (!block) return nullptr;
    // Floating-point sources come out at full 16-bit scale, not as -1..1.
    sf_command(f, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    const sf_count_t frames = sf_readf_short(f, static_cast<short*>(block), info.frames);
    if (frames <= 0) {
        std::free(block);
        return nullptr;
    }
    *outSize = static_cast<ALsizei>(frames * frameBytes);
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
