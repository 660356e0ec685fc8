// The sound library's entry points this program uses, opened at the first call into it:
// a run that plays no sound before its first frame (or none at all) does not carry the
// library and its device back ends from the start.
#include "wren/platform/linux/SharedLibrary.h"

#include <AL/al.h>
#include <AL/alc.h>

// The loopback device's functions are extensions: their prototypes are declared here
// rather than through the extension header, whose declarations depend on a macro that
// another file of the same build group may have included it without.
extern "C" {
// Opens a device that plays to no hardware: the caller pulls the mixed sound out of it with
// alcRenderSamplesSOFT.
ALC_API ALCdevice* ALC_APIENTRY alcLoopbackOpenDeviceSOFT(const ALCchar* deviceName);
// `samples` counts sample frames, not bytes, so the buffer must match the format the context was
// made with: 1024 frames of 16-bit stereo take 1024 * 2 * 2 = 4096 bytes.
ALC_API void ALC_APIENTRY alcRenderSamplesSOFT(ALCdevice* device, ALCvoid* buffer, ALCsizei samples);
// This one and the next come from the thread-local context extension. A context set here is
// current for the calling thread alone and goes before the process-wide one there.
ALC_API ALCboolean ALC_APIENTRY alcSetThreadContext(ALCcontext* context);
ALC_API ALCcontext* ALC_APIENTRY alcGetThreadContext(void);
}

namespace {

// The one handle that the definitions below go through. The versioned name is the one the runtime
// package installs; the plain libopenal.so link usually comes only with development files.
wren::platform::SharedLibrary g_openal("libopenal.so.1");

}  // namespace

// No context can be current before this program opened the library.
extern "C" ALCcontext*(alcGetCurrentContext)(void) {
    // Asking for the current context must not be what loads the library, so a closed library is
    // answered here. Null is also what OpenAL itself returns when no context is current.
    if (!g_openal.isOpen()) return nullptr;
    // Looked up once, on the first call that gets past the check above, so the lookup never
    // happens while the library is still closed. The decltype gives the pointer the signature and
    // calling convention of the declaration.
    static const auto real =
        reinterpret_cast<decltype(&alcGetCurrentContext)>(g_openal.symbol("alcGetCurrentContext"));
    return real();
}

// The parentheses around the name keep a function-like macro of that name from expanding here. The
// result is null for a thread that has set no context of its own, even when a process-wide one is
// current.
extern "C" ALCcontext*(alcGetThreadContext)(void) {
    if (!g_openal.isOpen()) return nullptr;
    static const auto real = reinterpret_cast<decltype(&alcGetThreadContext)>(g_openal.symbol("alcGetThreadContext"));
    return real();
}

// Each line names the handle, the return type, the function, its parameters and the arguments to
// pass on. The types must agree with the AL headers or with the prototypes above, because two C
// functions of one name cannot differ in their parameters. The two queries above are written out
// by hand since forwarding them would open the library just to learn that there is no context.
WREN_FORWARD_TO_LIBRARY(g_openal, ALCdevice*, alcOpenDevice, (const ALCchar* name), (name))
WREN_FORWARD_TO_LIBRARY(g_openal, ALCboolean, alcCloseDevice, (ALCdevice * device), (device))
WREN_FORWARD_TO_LIBRARY(g_openal, ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attributes),
                        (device, attributes))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alcDestroyContext, (ALCcontext * context), (context))
WREN_FORWARD_TO_LIBRARY(g_openal, ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context))
WREN_FORWARD_TO_LIBRARY(g_openal, ALCboolean, alcSetThreadContext, (ALCcontext * context), (context))
WREN_FORWARD_TO_LIBRARY(g_openal, ALCenum, alcGetError, (ALCdevice * device), (device))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alcGetIntegerv, (ALCdevice * device, ALCenum param, ALCsizei size, ALCint* values),
                        (device, param, size, values))
WREN_FORWARD_TO_LIBRARY(g_openal, ALCboolean, alcIsExtensionPresent, (ALCdevice * device, const ALCchar* name),
                        (device, name))
WREN_FORWARD_TO_LIBRARY(g_openal, ALCdevice*, alcLoopbackOpenDeviceSOFT, (const ALCchar* name), (name))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alcRenderSamplesSOFT, (ALCdevice * device, ALCvoid* buffer, ALCsizei samples),
                        (device, buffer, samples))
WREN_FORWARD_TO_LIBRARY(g_openal, ALenum, alGetError, (void), ())
WREN_FORWARD_TO_LIBRARY(g_openal, void, alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alBufferData,
                        (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency),
                        (buffer, format, data, size, frequency))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alGenSources, (ALsizei n, ALuint* sources), (n, sources))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alSource3f, (ALuint source, ALenum param, ALfloat x, ALfloat y, ALfloat z),
                        (source, param, x, y, z))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alGetSourcef, (ALuint source, ALenum param, ALfloat* value),
                        (source, param, value))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alGetSourcei, (ALuint source, ALenum param, ALint* value),
                        (source, param, value))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alGetSource3f, (ALuint source, ALenum param, ALfloat* x, ALfloat* y, ALfloat* z),
                        (source, param, x, y, z))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alSourcePlay, (ALuint source), (source))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alSourcePause, (ALuint source), (source))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alSourceStop, (ALuint source), (source))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alSourceRewind, (ALuint source), (source))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alSourceQueueBuffers, (ALuint source, ALsizei n, const ALuint* buffers),
                        (source, n, buffers))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alSourceUnqueueBuffers, (ALuint source, ALsizei n, ALuint* buffers),
                        (source, n, buffers))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alListenerf, (ALenum param, ALfloat value), (param, value))
WREN_FORWARD_TO_LIBRARY(g_openal, void, alGetListenerf, (ALenum param, ALfloat* value), (param, value))
