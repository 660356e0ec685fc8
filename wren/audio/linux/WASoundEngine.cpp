/*
 * Plays sounds from OpenAL buffers on a limited pool of OpenAL sources. Start-up opens the device,
 * makes a context current, generates buffers and sources, and puts the sources in one group. A
 * sound id is an index into buffers_: loading fills that slot, and playSound picks a source from a
 * group, attaches the slot's buffer and returns the source's OpenAL name as the handle for
 * stopping, pausing and resuming. soundSourceForSound instead reserves a source for one
 * WASoundSource. Loader threads run beside the caller, so mutexBufferLoad_ guards the buffers and
 * groups; internal helpers that touch them expect it to be held already.
 */
#include "wren/audio/linux/WASoundEngine.h"

#include <AL/alc.h>

#include <cstdlib>
#include <memory>

#include "wren/audio/linux/WAAsynchBufferLoader.h"
#include "wren/audio/linux/WAAudioReaders.h"
#include "wren/audio/linux/WASoundSource.h"
#include "wren/audio/linux/WAUtilities.h"
#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/linux/AudioOutput.h"
#include "wren/platform/linux/NoticeBoard.h"

namespace wren::audio {

namespace {

// The rate is shared by the whole process, and this mutex keeps the value and its flag in step.
std::mutex g_mixerRateMutex;
float g_mixerSampleRate = 0.0f;
bool g_mixerSampleRateSet = false;

}  // namespace

// An engine reads the rate once, while opening its context, so a change reaches engines created
// afterwards.
void WASoundEngine::setMixerSampleRate(float rate) {
    std::lock_guard<std::mutex> lock(g_mixerRateMutex);
    g_mixerSampleRate = rate;
    g_mixerSampleRateSet = true;
}

float WASoundEngine::mixerSampleRate() {
    std::lock_guard<std::mutex> lock(g_mixerRateMutex);
    // The flag, not the value, tells whether a rate was chosen, so even a rate of 0 set by a
    // caller is kept.
    if (!g_mixerSampleRateSet) {
        g_mixerSampleRate = kDefaultMixerSampleRate;
        g_mixerSampleRateSet = true;
    }
    return g_mixerSampleRate;
}

WASoundEngine* WASoundEngine::create() {
    // createOwned leaves the caller holding the reference; create hands it to the autorelease
    // pool, so its caller must retain the engine to keep it.
    WASoundEngine* engine = createOwned();
    engine->autorelease();
    return engine;
}

WASoundEngine* WASoundEngine::createOwned() {
    auto* engine = new WASoundEngine();
    engine->init();
    return engine;
}

void WASoundEngine::init() {
    asynchLoadProgress_.store(0.0f);
    // The slots must exist before initOpenAL, because generateBuffers fills existing slots and
    // returns at once when there are none.
    buffers_.resize(kInitialBufferTotal);
    if (initOpenAL()) {
        // sourceTotal_ is known only after the sources were generated, so the default group, index
        // 0 with every source in it, is made here.
        const int sizes[] = {sourceTotal_};
        setUpSourceGroups(sizes, 1);
        functioning_ = true;
        alGetListenerf(AL_GAIN, &preMuteGain_);
        mute_ = false;
        enabled_ = true;
        testGetGain();
    } else {
        functioning_ = false;
    }
}

bool WASoundEngine::initOpenAL() {
    context_ = nullptr;
    device_ = platform::AudioOutput::openDevice();
    if (!device_) return false;
    const int rate = static_cast<int>(mixerSampleRate());
    const std::vector<ALCint> attributes = platform::AudioOutput::contextAttributes(device_, rate);
    context_ = alcCreateContext(device_, attributes.data());
    if (context_) {
        // OpenAL calls act on the current context, so this must come before any buffer or source
        // is generated.
        alcMakeContextCurrent(context_);
        generateBuffers(0, kInitialBufferTotal - 1);
        generateSources();
    }
    alGetError();
    return true;
}

void WASoundEngine::generateBuffers(int start, int end) {
    if (buffers_.empty()) return;
    // alGetError returns the recorded error and clears it. Reading it first keeps an older error
    // from being blamed on the first buffer.
    alGetError();
    // end is inclusive. A slot that gets no buffer is marked failed and the loop goes on with the
    // next.
    for (int i = start; i <= end && i < static_cast<int>(buffers_.size()); ++i) {
        alGenBuffers(1, &buffers_[i].alBufferName);
        buffers_[i].state = alGetError() == AL_NO_ERROR ? kWABufferEmpty : kWABufferFailed;
    }
}

void WASoundEngine::generateSources() {
    sourceTotal_ = 0;
    alGetError();
    // The platform may grant fewer sources than kMaxSources, so they are requested one by one
    // until one fails. The usable ones therefore fill the indexes from 0 to sourceTotal_ - 1,
    // which the loops over sources rely on.
    while (sourceTotal_ < kMaxSources) {
        SourceInfo& info = sources_[sourceTotal_];
        alGenSources(1, &info.alSourceName);
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(info.alSourceName, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) break;
        info.usable = true;
        ++sourceTotal_;
    }
    for (int i = sourceTotal_; i < kMaxSources; ++i) sources_[i].usable = false;
}

bool WASoundEngine::resizeBuffers(int increment) {
    const int oldTotal = static_cast<int>(buffers_.size());
    buffers_.resize(static_cast<size_t>(oldTotal + increment));
    generateBuffers(oldTotal, oldTotal + increment - 1);
    return true;
}

WASoundEngine::~WASoundEngine() {
    // The loaders hold a plain pointer to this engine, so their threads must end before anything
    // is torn down.
    for (std::thread& loader : loaders_) {
        if (loader.joinable()) loader.join();
    }
    // An interruption may have taken the context away; the sources and buffers are
    // deleted in it all the same.
    if (context_ && alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    stopAllSounds();
    sourceGroups_.clear();
    if (context_) {
        for (int i = 0; i < kMaxSources; ++i) {
            if (!sources_[i].usable) continue;
            // OpenAL refuses to delete a buffer that a source still uses, so sources are detached
            // and deleted before the buffers.
            alSourcei(sources_[i].alSourceName, AL_BUFFER, 0);
            alDeleteSources(1, &sources_[i].alSourceName);
            lastErrorCode_ = alGetError();
        }
        for (BufferInfo& buffer : buffers_) {
            // Name 0 marks a slot that has no OpenAL buffer.
            if (buffer.alBufferName != 0) alDeleteBuffers(1, &buffer.alBufferName);
            lastErrorCode_ = alGetError();
        }
        // A context must not be current when it is destroyed, and the device can be closed only
        // once its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    buffers_.clear();
    if (device_) platform::AudioOutput::closeDevice(device_);
}

// ---- Source groups ----

bool WASoundEngine::setUpSourceGroups(const int* sizes, int count) {
    // Deals the sources out in order, so a source belongs to at most one group. A size of 0 or
    // less makes an empty group that keeps its index, and a count of 0 leaves no groups.
    if (count < 0 || (count > 0 && !sizes)) return false;
    sourceGroups_.assign(static_cast<size_t>(count), SourceGroup());
    int start = 0;
    for (int i = 0; i < count; ++i) {
        SourceGroup& group = sourceGroups_[i];
        group.totalSources = sizes[i] > 0 ? sizes[i] : 0;
        group.statuses.resize(static_cast<size_t>(group.totalSources));
        // A status holds the source index shifted left by one, with bit 0 as the lock. For sizes 3
        // and 2 the second group gets statuses 6 and 8; locking source 4 turns 8 into 9, and 9 >>
        // 1 is still 4.
        for (int j = 0; j < group.totalSources; ++j) group.statuses[j] = (start + j) << 1;
        start += group.totalSources;
    }
    return true;
}

// Expects mutexBufferLoad_ to be held. The sizes are checked before anything is stopped, so a
// refusal leaves the old groups as they were.
bool WASoundEngine::redefineSourceGroups(const int* sizes, int count) {
    // The sizes must fit the sources there are; slots past them would name sources
    // that do not exist.
    int total = 0;
    for (int i = 0; i < count; ++i) {
        // Each size is weighed against what is left, so that no sum of sizes overflows.
        const int size = sizes[i] > 0 ? sizes[i] : 0;
        // With 32 sources, sizes 20 and 16 are refused, since 16 is more than the 12 left. Sizes
        // adding up to less are accepted, and the sources left over belong to no group.
        if (size > sourceTotal_ - total) return false;
        total += size;
    }
    if (!sourceGroups_.empty()) {
        stopAllSounds();
        sourceGroups_.clear();
    }
    return setUpSourceGroups(sizes, count);
}

bool WASoundEngine::defineSourceGroups(const int* sizes, int count) {
    if (!functioning_ || count <= 0 || !sizes) return false;
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return redefineSourceGroups(sizes, count);
}

bool WASoundEngine::defineSourceGroups(const ValueVector& sizes) {
    std::vector<int> values;
    values.reserve(sizes.size());
    for (const Value& v : sizes) {
        const bool number = v.getType() == Value::Type::INTEGER || v.getType() == Value::Type::FLOAT ||
                            v.getType() == Value::Type::DOUBLE || v.getType() == Value::Type::BYTE ||
                            v.getType() == Value::Type::BOOLEAN;
        // An entry that is not a number becomes an empty group instead of being dropped, so the
        // groups after it keep their indexes.
        values.push_back(number ? v.asInt() : 0);
    }
    return defineSourceGroups(values.data(), static_cast<int>(values.size()));
}

void WASoundEngine::setSourceGroupNonInterruptible(int group, bool nonInterruptible) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (validGroup(group)) sourceGroups_[group].nonInterruptible = nonInterruptible;
}

void WASoundEngine::setSourceGroupEnabled(int group, bool enabled) {
    {
        std::lock_guard<std::mutex> lock(mutexBufferLoad_);
        if (!validGroup(group)) return;
        sourceGroups_[group].blocked = !enabled;
    }
    // The lock is released first because stopSourceGroup takes the same mutex, which cannot be
    // locked twice by one thread. The group is already blocked by now, so playSound starts nothing
    // new in it.
    if (!enabled) stopSourceGroup(group);
}

bool WASoundEngine::sourceGroupEnabled(int group) const {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return validGroup(group) && !sourceGroups_[group].blocked;
}

int WASoundEngine::sourceGroupTotal() const {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return static_cast<int>(sourceGroups_.size());
}

void WASoundEngine::stopSourceGroup(int group) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (!functioning_ || !validGroup(group)) return;
    for (int status : sourceGroups_[group].statuses) {
        // The shift drops the lock bit, so sources reserved by a WASoundSource are stopped too.
        alSourceStop(sources_[status >> 1].alSourceName);
    }
    alGetError();
}

// Picks a source in rotation; the caller holds mutexBufferLoad_. The search starts at nextIndex
// and passes over locked slots: in a group of 3 with nextIndex 1 and slot 1 locked, it takes slot
// 2 and sets nextIndex to 0.
int WASoundEngine::getSourceIndexForSourceGroup(int group) {
    if (!validGroup(group)) return static_cast<int>(kWASourceNone);
    SourceGroup& g = sourceGroups_[group];
    // An empty group has no status to read, so it must leave before the loop, whose body runs at
    // least once.
    if (g.totalSources == 0) return static_cast<int>(kWASourceNone);
    g.currentIndex = g.nextIndex;
    do {
        const int status = g.statuses[g.currentIndex];
        bool take = false;
        if ((status & 1) == 0) {
            // In an interruptible group an unlocked source is taken even while it plays, which
            // cuts its sound off. A non-interruptible group gives up only sources that are not
            // playing.
            if (!g.nonInterruptible) {
                take = true;
            } else {
                ALint state = AL_STOPPED;
                alGetSourcei(sources_[status >> 1].alSourceName, AL_SOURCE_STATE, &state);
                take = state != AL_PLAYING;
            }
        }
        if (take) {
            g.nextIndex = g.currentIndex + 1;
            if (g.nextIndex >= g.totalSources) g.nextIndex = 0;
            return status >> 1;
        }
        ++g.currentIndex;
        // The index wraps round, and being back at nextIndex means the whole group was tried
        // without success.
        if (g.currentIndex >= g.totalSources) g.currentIndex = 0;
    } while (g.currentIndex != g.nextIndex);
    return static_cast<int>(kWASourceNone);
}

// Sets or clears bit 0 of the source's status. The search can end at the first match, as no source
// is in two groups; a source outside the groups is left unchanged.
void WASoundEngine::lockSource(int index, bool locked) {
    for (SourceGroup& group : sourceGroups_) {
        for (int& status : group.statuses) {
            if ((status >> 1) != index) continue;
            status = locked ? (status | 1) : (status & ~1);
            return;
        }
    }
}

void WASoundEngine::testGetGain() {
    if (sourceTotal_ == 0) return;
    const ALuint source = sources_[0].alSourceName;
    // Writing 0 first makes sure that a 0.7 read back comes from the second write. The source
    // keeps that gain until playSound or soundSourceForSound sets another.
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    getGainWorks_ = gain == 0.7f;
}

// ---- Buffers ----

bool WASoundEngine::loadBuffer(int id, const std::string& path) {
    const std::string fullPath = WAUtilities::fullPathFromRelativePath(path);
    if (fullPath.empty()) return false;
    ALsizei size = 0;
    ALenum format = 0;
    ALsizei frequency = 0;
    // Reading happens before the mutex is taken, so a long file does not hold up playing. A null
    // result is passed on as well, and loadBufferFromData marks the slot failed.
    void* data = WAReadAudioData(fullPath, &size, &format, &frequency);
    const bool loaded = loadBufferFromData(id, data, format, size, frequency);
    // alBufferData copies the samples, so they can be freed as soon as the load returns.
    std::free(data);
    return loaded;
}

bool WASoundEngine::loadBufferFromData(int id, const void* data, ALenum format, ALsizei size, ALsizei frequency) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (!functioning_ || id < 0) return false;
    const int total = static_cast<int>(buffers_.size());
    if (id >= total) {
        // The smallest multiple of the increment that takes the id in.
        const int needed = id + 1 - total;
        // Rounds up to whole increments. For example, with 100 slots and an increment of 50, id
        // 170 needs 71 more: (71 + 49) / 50 * 50 gives 100, for a new total of 200.
        const int increment = (needed + kBufferTotalIncrement - 1) / kBufferTotalIncrement * kBufferTotalIncrement;
        if (!resizeBuffers(increment)) return false;
    }
    // Taken after the resize, which may move the slots and would leave an earlier reference
    // dangling.
    BufferInfo& buffer = buffers_[id];
    if (!data) {
        buffer.state = kWABufferFailed;
        return false;
    }
    // A failed slot goes through here as well as a loaded one, so an id can be tried again with a
    // fresh OpenAL buffer.
    if (buffer.state != kWABufferEmpty && !unloadBufferLocked(id)) return false;
    alGetError();
    alBufferData(buffer.alBufferName, format, data, size, frequency);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        buffer.state = kWABufferFailed;
        return false;
    }
    // Recorded once OpenAL has accepted the data; the duration, size and frequency queries answer
    // from these fields.
    buffer.format = format;
    buffer.sizeInBytes = size;
    buffer.frequency = frequency;
    buffer.state = kWABufferLoaded;
    return true;
}

bool WASoundEngine::unloadBuffer(int id) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return unloadBufferLocked(id);
}

// Expects mutexBufferLoad_ to be held, which lets loadBufferFromData call it under its own lock.
// On success the slot has a new, empty OpenAL buffer and the id stays usable.
bool WASoundEngine::unloadBufferLocked(int id) {
    if (id < 0 || id >= static_cast<int>(buffers_.size())) return false;
    BufferInfo& buffer = buffers_[id];
    for (int i = 0; i < sourceTotal_; ++i) {
        SourceInfo& source = sources_[i];
        // Sounds using the buffer are cut off and detached, because OpenAL will not delete a
        // buffer that is attached to a source.
        if (!source.usable || source.attachedBuffer != buffer.alBufferName) continue;
        alSourceStop(source.alSourceName);
        alGetError();
        alSourcei(source.alSourceName, AL_BUFFER, 0);
        if (alGetError() == AL_NO_ERROR) source.attachedBuffer = 0;
    }
    alGetError();
    alDeleteBuffers(1, &buffer.alBufferName);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        buffer.state = kWABufferFailed;
        return false;
    }
    alGenBuffers(1, &buffer.alBufferName);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        // OpenAL ignores the deletion of name 0, so a later load of this id can pass through here
        // again and obtain a buffer.
        buffer.alBufferName = 0;
        buffer.state = kWABufferFailed;
        return false;
    }
    buffer.state = kWABufferEmpty;
    return true;
}

bool WASoundEngine::validateBufferIdLocked(int id) const {
    return id >= 0 && id < static_cast<int>(buffers_.size()) && buffers_[id].state == kWABufferLoaded;
}

bool WASoundEngine::validateBufferId(int id) const {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return validateBufferIdLocked(id);
}

float WASoundEngine::bufferDurationInSeconds(int id) const {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    // -1 means that the id has no loaded sound, while a loaded buffer in a format not listed below
    // gives 0.
    if (!validateBufferIdLocked(id)) return -1.0f;
    const BufferInfo& buffer = buffers_[id];
    float factor = 0.0f;
    // The factor is sample frames per byte: 16-bit stereo takes 4 bytes a frame, hence 0.25. So
    // 176400 bytes at 44100 Hz last 0.25 * 176400 / 44100 = 1 second.
    switch (buffer.format) {
    case AL_FORMAT_MONO8: factor = 1.0f; break;
    case AL_FORMAT_MONO16: factor = 0.5f; break;
    case AL_FORMAT_STEREO8: factor = 0.5f; break;
    case AL_FORMAT_STEREO16: factor = 0.25f; break;
    default: return 0.0f;
    }
    return factor * static_cast<float>(buffer.sizeInBytes) / static_cast<float>(buffer.frequency);
}

ALsizei WASoundEngine::bufferSizeInBytes(int id) const {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return validateBufferIdLocked(id) ? buffers_[id].sizeInBytes : -1;
}

ALsizei WASoundEngine::bufferFrequencyInHertz(int id) const {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return validateBufferIdLocked(id) ? buffers_[id].frequency : -1;
}

int WASoundEngine::bufferTotal() const {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return static_cast<int>(buffers_.size());
}

void WASoundEngine::loadBuffersAsynchronously(std::vector<WABufferLoadRequest> requests) {
    // lock_ is separate from mutexBufferLoad_, so queueing a batch does not wait for a buffer
    // being filled.
    std::lock_guard<std::mutex> lock(lock_);
    asynchLoadProgress_.store(0.0f);
    // Held until the completion notice ran on the main thread, which releases it there.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->retain();
    auto loader = std::make_shared<WAAsynchBufferLoader>(std::move(requests), this, scheduler);
    // The lambda shares ownership of the loader, keeping it alive while its thread runs. The
    // thread object stays in loaders_ until the destructor joins it.
    loaders_.emplace_back([loader] { loader->main(); });
}

// ---- Playing ----

const WASoundEngine::SourceInfo* WASoundEngine::sourceByName(ALuint name) const {
    for (int i = 0; i < sourceTotal_; ++i) {
        if (sources_[i].usable && sources_[i].alSourceName == name) return &sources_[i];
    }
    return nullptr;
}

// Has two ways to refuse. kWAPlaySkipped means the engine is off, the id is not loaded or the
// group is blocked; kWASourceNone means no source could be had, which includes an invalid group,
// or OpenAL did not start the sound.
ALuint WASoundEngine::playSound(int id, int group, float pitch, float pan, float gain, bool loop) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (!enabled_ || !functioning_ || !validateBufferIdLocked(id) ||
        (validGroup(group) && sourceGroups_[group].blocked)) {
        return kWAPlaySkipped;
    }
    const int index = getSourceIndexForSourceGroup(group);
    if (index == static_cast<int>(kWASourceNone)) return kWASourceNone;

    SourceInfo& source = sources_[index];
    const ALuint name = source.alSourceName;
    const ALuint buffer = buffers_[id].alBufferName;
    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(name, AL_SOURCE_STATE, &state);
    // OpenAL rejects a new buffer on a source that is playing, so the sound being interrupted must
    // stop first.
    if (state == AL_PLAYING) alSourceStop(name);
    alSourcei(name, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(name, AL_PITCH, pitch);
    alSourcei(name, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(name, AL_GAIN, gain);
    // Pan is the x position, with 0 in the centre, negative values to the left and positive ones
    // to the right of a listener in its default position.
    alSource3f(name, AL_POSITION, pan, 0.0f, 0.0f);
    alGetError();
    alSourcePlay(name);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ == AL_NO_ERROR) {
        // unloadBufferLocked finds the sources it has to detach through this field.
        source.attachedBuffer = buffer;
        return name;
    }
    // A missing context is reported separately, since playing cannot work until one is current
    // again.
    if (!alcGetCurrentContext()) platform::NoticeBoard::getInstance()->post(kWANBadAlContext);
    return kWASourceNone;
}

void WASoundEngine::stopSound(ALuint soundId) {
    // A handle that names none of this engine's sources is ignored, so a refused playSound needs
    // no special care here.
    if (!functioning_ || !sourceByName(soundId)) return;
    alSourceStop(soundId);
    alGetError();
}

void WASoundEngine::pauseSound(ALuint soundId) {
    if (!functioning_ || !sourceByName(soundId)) return;
    alSourcePause(soundId);
    alGetError();
}

void WASoundEngine::resumeSound(ALuint soundId) {
    if (!functioning_ || !sourceByName(soundId)) return;
    ALint state = AL_STOPPED;
    alGetSourcei(soundId, AL_SOURCE_STATE, &state);
    // Starting a source that is playing or stopped would play it from the beginning, so only a
    // paused one is started.
    if (state == AL_PAUSED) alSourcePlay(soundId);
    alGetError();
}

void WASoundEngine::stopAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) {
        if (sources_[i].usable) alSourceStop(sources_[i].alSourceName);
    }
    alGetError();
}

void WASoundEngine::pauseAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) {
        // Pausing has no effect on a source that is not playing, so resumeAllSounds does not bring
        // back sounds that had ended. It does resume sounds paused one at a time before.
        if (sources_[i].usable) pauseSound(sources_[i].alSourceName);
    }
}

void WASoundEngine::resumeAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) {
        if (sources_[i].usable) resumeSound(sources_[i].alSourceName);
    }
}

WASoundSource* WASoundEngine::soundSourceForSound(int id, int group) {
    if (!functioning_) return nullptr;
    int index = 0;
    {
        std::lock_guard<std::mutex> lock(mutexBufferLoad_);
        index = getSourceIndexForSourceGroup(group);
        if (index == static_cast<int>(kWASourceNone)) return nullptr;
        // Reserved under the same lock as the choice, so no other thread can pick the source in
        // between. playSound then passes over it until _soundSourcePreRelease unlocks it.
        lockSource(index, true);
    }
    auto* source = new WASoundSource(this, sources_[index].alSourceName, index);
    // Takes mutexBufferLoad_ itself, which is why the block above had to end first.
    if (!_soundSourceAttachToBuffer(source, id)) {
        source->release();
        return nullptr;
    }
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    // The caller must retain the source to keep it beyond the autorelease pool.
    source->autorelease();
    return source;
}

// Points the source at the buffer of id, stopping what it plays. An id that is not loaded is
// refused before the source is touched, so its current sound goes on.
bool WASoundEngine::_soundSourceAttachToBuffer(WASoundSource* source, int id) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (!validateBufferIdLocked(id)) return false;
    const ALuint name = source->sourceId();
    ALint state = AL_STOPPED;
    alGetSourcei(name, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourceStop(name);
    alGetError();
    alSourcei(name, AL_BUFFER, static_cast<ALint>(buffers_[id].alBufferName));
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) return false;
    sources_[source->sourceIndex()].attachedBuffer = buffers_[id].alBufferName;
    source->setSoundIdFromEngine(id);
    return true;
}

void WASoundEngine::_soundSourcePreRelease(WASoundSource* source) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    // Puts the source back into its group's rotation.
    lockSource(static_cast<int>(source->sourceIndex()), false);
}

// ---- Gain and switches ----

// The listener gain is read and written in the engine's own context even while the
// session is interrupted and no context is current: a mute or a volume change made
// then still holds when the context comes back.
float WASoundEngine::masterGain() const {
    // The listener's gain is 0 while muted, so the gain that will return on unmuting is reported
    // instead.
    if (mute_) return preMuteGain_;
    const platform::ThreadContext own(context_);
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void WASoundEngine::setMasterGain(float gain) {
    if (mute_) {
        // Stored without being heard: with a gain of 0.8, muting, setting 0.5 and unmuting gives
        // 0.5.
        preMuteGain_ = gain;
    } else {
        const platform::ThreadContext own(context_);
        alListenerf(AL_GAIN, gain);
    }
}

void WASoundEngine::setMute(bool mute) {
    if (mute == mute_) return;
    if (mute) {
        const platform::ThreadContext own(context_);
        // The gain must be read before it is set to 0, or unmuting would restore silence.
        alGetListenerf(AL_GAIN, &preMuteGain_);
        mute_ = true;
        alListenerf(AL_GAIN, 0.0f);
    } else {
        // Cleared first, because setMasterGain would otherwise store the gain again instead of
        // applying it.
        mute_ = false;
        setMasterGain(preMuteGain_);
    }
}

void WASoundEngine::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Sounds are stopped rather than paused, so enabling the engine again does not bring them
    // back.
    if (!enabled) stopAllSounds();
}

}  // namespace wren::audio
