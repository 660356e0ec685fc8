/*
 * Writes short tones and hand-made byte strings into a scratch directory, passes them to the audio
 * readers and checks the block, size, format and rate that come back. Two decoding paths show in
 * the results: the wave path keeps 8 and 16-bit PCM as stored, while the converting path yields
 * 16-bit. Later cases edit the headers or cut the data, so that the size a file claims and the
 * sound it holds differ. A null block is the sign of refusal throughout.
 */
#include "wren/audio/linux/WAAudioReaders.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/support/AllocationWatch.h"
#include "tests/wren/audio/AudioFixture.h"

namespace wren::audio {
namespace {

using test::Tone;

// Owns one reader result. The block is released with std::free, so a reader must return memory
// from malloc or its kin. The numbers start at -1, which no successful case expects, so an output
// the reader never wrote cannot pass for a result.
struct Decoded {
    std::unique_ptr<void, decltype(&std::free)> block{nullptr, &std::free};
    ALsizei size = -1;
    ALenum format = -1;
    ALsizei rate = -1;
};

Decoded read(const std::string& path) {
    Decoded d;
    d.block.reset(WAReadAudioData(path, &d.size, &d.format, &d.rate));
    return d;
}

class WAAudioReadersTest : public test::AudioTest {};

TEST_F(WAAudioReadersTest, FormatsAndTheirReaders) {
    struct Case {
        const char* name;
        int format;
        int channels;
        // 0 when the file must be refused.
        ALenum expected;
        // Size of a frame as delivered, not as stored: tone.caf holds 24-bit samples but comes
        // back as 16-bit mono, hence 2.
        int bytesPerFrame;
    };
    const Case cases[] = {
        // The wave path passes 8 and 16-bit little-endian PCM through as stored.
        {"mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, AL_FORMAT_MONO8, 1},
        {"mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, AL_FORMAT_MONO16, 2},
        {"stereo8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, AL_FORMAT_STEREO8, 2},
        {"stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, AL_FORMAT_STEREO16, 4},
        {"CAPITALS.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, AL_FORMAT_MONO8, 1},
        {"no-extension", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, AL_FORMAT_MONO8, 1},
        // ... and refuses everything else.
        {"deep24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 0, 0},
        {"deep32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 0, 0},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 0, 0},
        {"three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 0, 0},
        {"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 0, 0},
        {"bigendian.wav", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 0, 0},
        // The converting path makes 16-bit of anything it reads.
        {"tone.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 1, AL_FORMAT_MONO16, 2},
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, AL_FORMAT_STEREO16, 4},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, AL_FORMAT_MONO16, 2},
        {"ima.caf", SF_FORMAT_CAF | SF_FORMAT_ALAW, 2, AL_FORMAT_STEREO16, 4},
        {"three.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 3, 0, 0},
    };
    // The name matters as much as the content, since some rows pair the two oddly. CAPITALS.WAV
    // and no-extension expect 8-bit output, which the converting path would have widened to 16, so
    // both must take the wave path. bigendian.wav holds AIFF data and must be refused despite its
    // ending.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tone tone;
        tone.channels = c.channels;
        tone.rate = 22050;
        tone.seconds = 0.25;
        const std::string path = dir_.file(c.name);
        ASSERT_TRUE(test::writeTone(path, c.format, tone));
        const Decoded d = read(path);
        if (c.expected == 0) {
            EXPECT_EQ(d.block, nullptr);
            // On refusal there is no block to measure, so the format, rate and size checks are
            // left out.
            continue;
        }
        ASSERT_NE(d.block, nullptr);
        EXPECT_EQ(d.format, c.expected);
        EXPECT_EQ(d.rate, 22050);
        // The integer division comes first: 22050 / 4 is 5512, the whole frames in a quarter of a
        // second. Stereo 16-bit then gives 5512 * 4 = 22048 bytes.
        EXPECT_EQ(d.size, 22050 / 4 * c.bytesPerFrame);
    }
}

TEST_F(WAAudioReadersTest, EightBitSamplesStayUnsignedAndSixteenBitLittleEndian) {
    Tone tone;
    tone.frequency = 0;  // a constant
    tone.amplitude = 0.5;
    ASSERT_TRUE(test::writeTone(dir_.file("u8.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, tone));
    ASSERT_TRUE(test::writeTone(dir_.file("s16.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
    const Decoded u8 = read(dir_.file("u8.wav"));
    ASSERT_NE(u8.block, nullptr);
    // Unsigned 8-bit sound has its zero level at 128, and half of full scale adds 64, giving 192.
    // Converted to signed, the sample would read 64.
    EXPECT_EQ(static_cast<const unsigned char*>(u8.block.get())[10], 128 + 64);
    const Decoded s16 = read(dir_.file("s16.wav"));
    ASSERT_NE(s16.block, nullptr);
    // Half of 32768 is 16384, or 0x4000. With its two bytes swapped the sample would read as 64,
    // so the value also pins the byte order.
    EXPECT_EQ(static_cast<const int16_t*>(s16.block.get())[10], 16384);
}

TEST_F(WAAudioReadersTest, UnreadableFilesGiveNothing) {
    // The explicit length of 16 is needed because the literal starts with zero bytes, at which a
    // plain C string would end. It is split after \x20 because the f of ftyp is a hex digit and
    // would be drawn into the escape.
    ASSERT_TRUE(dir_.write("song.m4a", std::string("\0\0\0\x20" "ftypM4A \0\0\0\0", 16) + std::string(200, 'x')));
    ASSERT_TRUE(dir_.write("empty.wav", ""));
    ASSERT_TRUE(dir_.write("noise.wav", std::string(300, '\x7f')));
    // The two missing names differ in their ending, so that an absent file is tried on the wave
    // path and on the converting path.
    for (const char* name : {"song.m4a", "empty.wav", "noise.wav", "missing.wav", "missing.ogg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(dir_.file(name)).block, nullptr);
    }
    ALsizei size = 0;
    ALenum format = 0;
    ALsizei rate = 0;
    EXPECT_EQ(WAReadWaveAudioDataFromMemory(nullptr, 10, &size, &format, &rate), nullptr);
    // The size pointer is null here, so a failing read must not write through it.
    EXPECT_EQ(WAReadConvertedAudioData(dir_.file("missing.ogg"), nullptr, &format, &rate), nullptr);
}

// The size reported is what was really read, never what the header claims.
TEST_F(WAAudioReadersTest, ATruncatedFileGivesOnlyTheBytesItHolds) {
    Tone tone;
    tone.seconds = 1.0;
    const std::string wave = dir_.file("cut.wav");
    ASSERT_TRUE(test::writeTone(wave, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
    std::string bytes = dir_.read("cut.wav");
    // One second of 16-bit mono at 44100 Hz is 88200 bytes. Taking those off leaves the header,
    // and 2001 bytes of sound go back on, while the header goes on claiming 88200.
    bytes.resize(bytes.size() - 44100 * 2 + 1000 * 2 + 1);  // 1000 whole frames and half of one more
    ASSERT_TRUE(dir_.write("cut.wav", bytes));
    const Decoded d = read(wave);
    ASSERT_NE(d.block, nullptr);
    // The odd last byte is dropped, because a block must hold whole frames.
    EXPECT_EQ(d.size, 2000);

    // A compressed stream still announces all its frames; the decoder stops short.
    const std::string flac = dir_.file("cut.flac");
    ASSERT_TRUE(test::writeTone(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tone));
    bytes = dir_.read("cut.flac");
    // Half of the compressed bytes need not be half of the frames, so the checks below set bounds
    // instead of an exact size. They still ask for whole 2-byte frames.
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(dir_.write("cut.flac", bytes));
    const Decoded half = read(flac);
    ASSERT_NE(half.block, nullptr);
    EXPECT_GT(half.size, 0);
    EXPECT_LT(half.size, 44100 * 2);
    EXPECT_EQ(half.size % 2, 0);
}

// A header announcing more than an effect may take is refused before anything is
// allocated for it (the file is sparse: it holds no data on disk).
TEST_F(WAAudioReadersTest, EffectsDecodingPastTheCapAreRefused) {
    Tone tone;
    tone.seconds = 0.01;
    const std::string path = dir_.file("huge.wav");
    ASSERT_TRUE(test::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
    std::string bytes = dir_.read("huge.wav");
    const uint32_t dataBytes = static_cast<uint32_t>(kWAMaxDecodedBytes + 4096);
    // RIFF size at 4, data chunk size at 40 (the encoder writes the plain 44-byte header).
    ASSERT_EQ(bytes.substr(36, 4), "data");
    // The RIFF size counts everything after its own first 8 bytes: the other 36 bytes of the
    // header plus the data.
    const uint32_t riff = dataBytes + 36;
    // Both sizes are stored with the lowest byte first, and shifting them out one by one gives
    // that order on any host.
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
        bytes[40 + i] = static_cast<char>((dataBytes >> (8 * i)) & 0xFF);
    }
    ASSERT_TRUE(dir_.write("huge.wav", bytes));
    // Extends the file to the length its header announces, so the refusal cannot be put down to
    // missing data.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(44 + dataBytes)), 0);
    EXPECT_EQ(read(path).block, nullptr);
}

TEST_F(WAAudioReadersTest, MemoryReadersMatchTheFileReaders) {
    Tone tone;
    tone.channels = 2;
    ASSERT_TRUE(test::writeTone(dir_.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
    ASSERT_TRUE(test::writeTone(dir_.file("a.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tone));
    for (const char* name : {"a.wav", "a.flac"}) {
        SCOPED_TRACE(name);
        const std::string bytes = dir_.read(name);
        const Decoded fromFile = read(dir_.file(name));
        Decoded fromMemory;
        // Bytes in memory carry no file name to choose a reader by, so the test picks the one that
        // fits the ending.
        fromMemory.block.reset(std::string(name).ends_with(".wav")
                                   ? WAReadWaveAudioDataFromMemory(bytes.data(), bytes.size(), &fromMemory.size,
                                                                   &fromMemory.format, &fromMemory.rate)
                                   : WAReadConvertedAudioDataFromMemory(bytes.data(), bytes.size(), &fromMemory.size,
                                                                        &fromMemory.format, &fromMemory.rate));
        ASSERT_NE(fromFile.block, nullptr);
        ASSERT_NE(fromMemory.block, nullptr);
        EXPECT_EQ(fromMemory.size, fromFile.size);
        EXPECT_EQ(fromMemory.format, fromFile.format);
        EXPECT_EQ(std::memcmp(fromMemory.block.get(), fromFile.block.get(), static_cast<size_t>(fromFile.size)), 0);
    }
}

// A header alone, claiming a great deal of sound; the decoder delivers what the input
// holds. The buffer grows with that, not with the claim, which stays within the cap.
TEST_F(WAAudioReadersTest, HeadersClaimingMoreThanTheyHoldCostOnlyWhatDecodes) {
    // A FLAC stream of its 42-byte header: the marker and one STREAMINFO block of 34
    // bytes, 44100 Hz, stereo, 16 bits, 16 Mi frames (64 MiB decoded), no audio frames.
    std::string flac = "fLaC";
    // The top bit of 0x80 marks the last metadata block, the type bits below it are 0 for
    // STREAMINFO, and 0x22 is its length of 34.
    flac += std::string("\x80\x00\x00\x22", 4);
    flac += std::string("\x10\x00\x10\x00", 4);  // block sizes 4096, 4096
    flac += std::string(6, '\0');                 // frame sizes unknown
    // Packs 64 bits from the top: 20 for the rate, 3 for channels less one, 5 for bits per sample
    // less one, and 36 for the frame count. Hence 1 stands for stereo, 15 for 16 bits, and 1 << 24
    // for 16 Mi frames.
    const uint64_t info = (uint64_t{44100} << 44) | (uint64_t{1} << 41) | (uint64_t{15} << 36) | (uint64_t{1} << 24);
    // FLAC stores its numbers with the highest byte first, the reverse of the wave sizes patched
    // below.
    for (int shift = 56; shift >= 0; shift -= 8) flac += static_cast<char>((info >> shift) & 0xFF);
    flac += std::string(16, '\0');  // no checksum
    ASSERT_EQ(flac.size(), 42u);

    // A wave file whose data chunk claims 4 bytes short of the cap and holds 1000 frames.
    Tone tone;
    tone.seconds = 1000.0 / tone.rate;
    ASSERT_TRUE(test::writeTone(dir_.file("short.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
    std::string wave = dir_.read("short.wav");
    ASSERT_EQ(wave.substr(36, 4), "data");
    // Staying just under the cap matters: a larger claim would be refused outright and the growth
    // of the buffer would go untested.
    const auto claimed = static_cast<uint32_t>(kWAMaxDecodedBytes - 4);
    for (int i = 0; i < 4; ++i) {
        wave[4 + i] = static_cast<char>(((claimed + 36) >> (8 * i)) & 0xFF);
        wave[40 + i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
    }

    const struct {
        const char* name;
        const std::string& bytes;
        bool wave;
        // Bytes expected from the decode, or -1 where no frame exists and the block must be null.
        ALsizei decoded;
    } rows[] = {{"FLAC header alone", flac, false, -1}, {"wave cut short", wave, true, 2000}};
    test::AllocationWatch::available();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Decoded d;
        // Done right before the read, so that the strings built above do not count towards the
        // largest allocation.
        test::AllocationWatch::reset();
        d.block.reset(row.wave ? WAReadWaveAudioDataFromMemory(row.bytes.data(), row.bytes.size(), &d.size,
                                                              &d.format, &d.rate)
                               : WAReadConvertedAudioDataFromMemory(row.bytes.data(), row.bytes.size(), &d.size,
                                                                   &d.format, &d.rate));
        if (test::AllocationWatch::available()) {
            // The limit of 1 MiB lies far above the 2000 bytes that decode and far below the 64
            // MiB the FLAC header claims, so a buffer sized from the claim would show.
            EXPECT_LT(test::AllocationWatch::largest(), size_t(1) << 20);
        }
        EXPECT_EQ(d.block != nullptr, row.decoded > 0);
        if (d.block) {
            EXPECT_EQ(d.size, row.decoded);
        }
    }
}

}  // namespace
}  // namespace wren::audio
