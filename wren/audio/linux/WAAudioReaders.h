#pragma once

#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace wren::audio {

// A decoded effect larger than this is refused: nothing the game plays comes near it,
// and a damaged header must not make us allocate gigabytes.
inline constexpr int64_t kWAMaxDecodedBytes = int64_t(64) << 20;

// The effect readers. Each returns a heap block of interleaved PCM samples that the
// caller frees with std::free, or null; with a block, *outSize is the number of bytes
// really decoded (whole frames), *outFormat the OpenAL format (AL_FORMAT_MONO8 ...
// AL_FORMAT_STEREO16) and *outRate the sample rate in Hz.

// Files without an extension, or with "wav" in any case, go to the wave reader;
// everything else to the converting reader.
void* WAReadAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat, ALsizei* outRate);

// Uncompressed little-endian PCM of 8 (unsigned) or 16 bits, 1 or 2 channels, as
// stored; anything else is refused.
void* WAReadWaveAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat, ALsizei* outRate);

// Anything the decoder reads (WAV, CAF, AIFF, FLAC, Ogg Vorbis, MP3), 1 or 2
// channels, converted to signed 16-bit.
void* WAReadConvertedAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat, ALsizei* outRate);

// The same two readers over a file's bytes in memory.
void* WAReadWaveAudioDataFromMemory(const void* bytes, size_t length, ALsizei* outSize, ALenum* outFormat,
                                    ALsizei* outRate);
void* WAReadConvertedAudioDataFromMemory(const void* bytes, size_t length, ALsizei* outSize, ALenum* outFormat,
                                         ALsizei* outRate);

}  // namespace wren::audio
