#pragma once

#include <AL/alc.h>

#include <vector>

namespace wren::platform {

// Where the audio engine's OpenAL device comes from: the machine's default output
// for the program, or a loopback device whose mix the caller renders itself (the
// tests read what would have been heard). The choice is made before the audio
// engine opens its device; ALSOFT_DRIVERS picks the default device's backend
// ("null" plays into nothing, "wave" records into a file).
class AudioOutput {
public:
    static void setLoopback(bool loopback);
    static bool isLoopback();

    // A new device of the chosen kind; null when none can be opened.
    static ALCdevice* openDevice();
    // Closes a device opened by openDevice (its contexts are destroyed first).
    static void closeDevice(ALCdevice* device);
    // Zero-terminated attributes for a context on `device` mixing at `frequency` Hz.
    // A loopback device also needs its output format: stereo, 32-bit float.
    static std::vector<ALCint> contextAttributes(ALCdevice* device, int frequency);
    // The frequency `device` mixes at now; 0 when it cannot tell.
    static int deviceFrequency(ALCdevice* device);

    static bool isLoopbackDevice(ALCdevice* device);
    // The next `frames` stereo frames of a loopback device's mix, interleaved
    // left/right, into `out` (2 x frames floats). False for any other device.
    static bool render(ALCdevice* device, float* out, int frames);
};

// Makes `context` the calling thread's own OpenAL context for the life of the object,
// whatever context the process has current (another one, or none while the audio
// session is interrupted); the thread's previous choice comes back afterwards.
class ThreadContext {
public:
    explicit ThreadContext(ALCcontext* context);
    ~ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

private:
    ALCcontext* previous_;
};

}  // namespace wren::platform
