/*
 * Opens either the default OpenAL device or a loopback one, and keeps a set of the loopback
 * devices it opened. That set, not the flag, later decides whether a device gets the fixed output
 * format and may be rendered by hand, so changing the flag leaves devices already open as they
 * were. The flag is atomic and the set has its own mutex. ThreadContext switches the calling
 * thread's context alone and puts the old one back.
 */
#define AL_ALEXT_PROTOTYPES
#include "wren/platform/linux/AudioOutput.h"

#include <AL/alext.h>

#include <atomic>
#include <mutex>
#include <set>

namespace wren::platform {

namespace {

std::atomic<bool> g_loopback{false};

// Loopback devices opened here: only they may be rendered by hand.
std::mutex g_devicesMutex;
std::set<ALCdevice*> g_loopbackDevices;

}  // namespace

void AudioOutput::setLoopback(bool loopback) { g_loopback.store(loopback); }

bool AudioOutput::isLoopback() { return g_loopback.load(); }

ALCdevice* AudioOutput::openDevice() {
    if (!isLoopback()) return alcOpenDevice(nullptr);
    // Without the extension there is no loopback device to open, and the caller gets null rather
    // than audible output.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device) {
        std::lock_guard<std::mutex> lock(g_devicesMutex);
        g_loopbackDevices.insert(device);
    }
    return device;
}

void AudioOutput::closeDevice(ALCdevice* device) {
    if (!device) return;
    {
        // Dropped from the set before the close, since a later device could be given the same
        // address.
        std::lock_guard<std::mutex> lock(g_devicesMutex);
        g_loopbackDevices.erase(device);
    }
    alcCloseDevice(device);
}

bool AudioOutput::isLoopbackDevice(ALCdevice* device) {
    std::lock_guard<std::mutex> lock(g_devicesMutex);
    return g_loopbackDevices.count(device) != 0;
}

std::vector<ALCint> AudioOutput::contextAttributes(ALCdevice* device, int frequency) {
    std::vector<ALCint> attributes{ALC_FREQUENCY, frequency};
    if (isLoopbackDevice(device)) {
        attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                             ALC_FLOAT_SOFT, ALC_HRTF_SOFT, ALC_FALSE,
                                             // The limiter would bend the levels the tests measure.
                                             ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    }
    attributes.push_back(0);
    return attributes;
}

int AudioOutput::deviceFrequency(ALCdevice* device) {
    if (!device) return 0;
    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    return frequency > 0 ? frequency : 0;
}

bool AudioOutput::render(ALCdevice* device, float* out, int frames) {
    if (!device || !out || frames <= 0 || !isLoopbackDevice(device)) return false;
    alcRenderSamplesSOFT(device, out, frames);
    return alcGetError(device) == ALC_NO_ERROR;
}

// The previous context may be null, and restoring that is right too: the thread then follows the
// process-wide context again.
ThreadContext::ThreadContext(ALCcontext* context) : previous_(alcGetThreadContext()) { alcSetThreadContext(context); }

ThreadContext::~ThreadContext() { alcSetThreadContext(previous_); }

}  // namespace wren::platform
