/*
 * Streams music files through OpenAL in a context of its own. A player and the output share one
 * Stream, which holds the decoder, the source and its buffers; a buffer goes from the idle list
 * through the decoder to the source's queue, and back once heard. The refill step keeps that
 * going, while the player's methods change the same state under the stream's mutex. Finished
 * tracks are reported through the scheduler captured by play, interruptions by way of the notice
 * board. Closing the output releases its streams, after which their players can no longer play.
 */
#define AL_ALEXT_PROTOTYPES
#include "wren/platform/linux/AudioPlayer.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>

#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/linux/AudioOutput.h"
#include "wren/platform/linux/AudioSession.h"
#include "wren/platform/linux/NoticeBoard.h"

namespace wren::platform {

namespace {

// Four buffers of 4096 frames: about a third of a second ahead at 44.1 kHz, many
// refill periods of the thread.
constexpr int kBufferCount = 4;
constexpr int kChunkFrames = 4096;
constexpr auto kRefillPeriod = std::chrono::milliseconds(10);

MusicOutput* g_current = nullptr;
std::atomic<bool> g_refillThreadEnabled{true};

}  // namespace

// Playback state shared by a player and its output. Both hold it by shared_ptr, so a refill
// working on a copied list keeps it alive even if the player is destroyed meanwhile; `closed` then
// tells the refill to leave it alone. A stream's mutex and the output's mutex are taken one after
// the other, not nested.
struct MusicOutput::Stream {
    struct Chunk {
        int64_t start;
        int64_t frames;
    };

    std::mutex mutex;
    ALCcontext* context = nullptr;
    // Null once the player went; the main-thread reports then find nobody to tell.
    AudioPlayer* player = nullptr;
    AudioPlayer::Delegate* delegate = nullptr;
    bool closed = false;

    SNDFILE* file = nullptr;
    int channels = 0;
    int rate = 0;
    int64_t frames = 0;

    ALuint source = 0;
    ALuint buffers[kBufferCount] = {};
    // Buffers not on the source. Each buffer is either here or on the source's queue, which
    // `queued` follows.
    std::vector<ALuint> idle;
    // Mirrors the source's queue: the frames each queued buffer holds.
    std::deque<Chunk> queued;
    std::vector<int16_t> scratch;

    // The next frame to decode.
    int64_t decodePos = 0;
    int64_t loopsDone = 0;
    bool decodeEnded = false;
    bool playing = false;
    // Paused by an interruption and not yet told of its end; play and stop clear it.
    bool interrupted = false;
    float volume = 1.0f;
    int64_t loops = 0;

    // The rest need the mutex held and the music context current on the thread.
    ALenum format() const { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

    // Moves the decoder only. What is queued keeps playing, which joins a loop's end to its start
    // without a gap; a jump has to clear the queue first.
    void seek(int64_t frame) {
        decodePos = frame;
        decodeEnded = false;
        sf_seek(file, frame, SEEK_SET);
    }

    // Decodes into idle buffers until none is left or the track has ended. Reaching the end with
    // loops left rewinds and goes on in the same pass. With 10000 frames and one loop, the four
    // buffers take 4096, 4096, 1808 and then 4096 frames starting again at 0, leaving loopsDone at
    // 1 and decodePos at 4096.
    void fillQueue() {
        while (!idle.empty() && !decodeEnded) {
            const sf_count_t n = frames > 0 ? sf_readf_short(file, scratch.data(), kChunkFrames) : 0;
            // A track of 8192 frames that plays once fills two buffers and reads 0 on the third
            // try: the end is found without using up a buffer.
            if (n > 0) {
                const ALuint buffer = idle.back();
                alBufferData(buffer, format(), scratch.data(), static_cast<ALsizei>(n * channels * 2), rate);
                alSourceQueueBuffers(source, 1, &buffer);
                idle.pop_back();
                queued.push_back(Chunk{decodePos, n});
                decodePos += n;
            }
            if (n < kChunkFrames) {
                const bool again = frames > 0 && (loops < 0 || loopsDone < loops);
                if (again) {
                    ++loopsDone;
                    seek(0);
                } else {
                    decodeEnded = true;
                }
            }
        }
    }

    // OpenAL hands buffers back in the order they were queued, so dropping the front of `queued`
    // matches the buffer just taken.
    void unqueueProcessed() {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed && !queued.empty(); ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            idle.push_back(buffer);
            queued.pop_front();
        }
    }

    // Stopped, with every buffer taken off the source.
    void clearQueue() {
        // A playing source refuses a change of its buffer, so it is stopped first; setting buffer
        // 0 then detaches the whole queue at once.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        idle.assign(buffers, buffers + kBufferCount);
        queued.clear();
    }

    // The sample offset counts from the head of the queue, so it is walked through the chunks to
    // find the place in the file. With chunks of 4096, 4096, 1808 and 4096 frames from a looping
    // track of 10000, offset 10500 leaves 500 in the last chunk, which starts at frame 0: the
    // position is 500.
    int64_t positionFrames() const {
        if (queued.empty()) return decodePos >= frames ? 0 : decodePos;
        ALint offset = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        int64_t left = offset;
        for (const Chunk& chunk : queued) {
            if (left < chunk.frames) return chunk.start + left;
            left -= chunk.frames;
        }
        const Chunk& last = queued.back();
        return last.start + last.frames >= frames ? 0 : last.start + last.frames;
    }

    // Called from both the player's and the output's destructor; whichever comes second finds
    // `closed` set and does nothing. The first call must come while the context still exists.
    void release() {
        if (closed) return;
        closed = true;
        if (source != 0) {
            ThreadContext current(context);
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
            alDeleteBuffers(kBufferCount, buffers);
            source = 0;
        }
        if (file) sf_close(file);
        file = nullptr;
        playing = false;
    }
};

// ---- MusicOutput ----

MusicOutput* MusicOutput::open(ALCdevice* device) {
    close();
    if (!device) return nullptr;
    const std::vector<ALCint> attributes = AudioOutput::contextAttributes(device, AudioOutput::deviceFrequency(device));
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context) return nullptr;
    auto* output = new MusicOutput();
    output->context_ = context;
    NoticeBoard* board = NoticeBoard::getInstance();
    board->observe(AudioSession::kInterruptionBeganNotice, output, [output](void*) { output->interruptionBegan(); });
    board->observe(AudioSession::kInterruptionEndedNotice, output, [output](void*) { output->interruptionEnded(); });
    if (g_refillThreadEnabled.load()) output->thread_ = std::thread([output] { output->refillLoop(); });
    g_current = output;
    return output;
}

void MusicOutput::close() {
    if (!g_current) return;
    MusicOutput* output = g_current;
    g_current = nullptr;
    delete output;
}

MusicOutput* MusicOutput::current() { return g_current; }

void MusicOutput::setRefillThreadEnabled(bool enabled) { g_refillThreadEnabled.store(enabled); }

// The order matters: no more notices, then the thread is joined, then the sources go, and only
// then the context that they and the thread used.
MusicOutput::~MusicOutput() {
    NoticeBoard::getInstance()->removeObserver(this);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (const std::shared_ptr<Stream>& stream : streams()) {
        std::lock_guard<std::mutex> lock(stream->mutex);
        stream->release();
    }
    alcDestroyContext(context_);
    safeRelease(scheduler_);
}

void MusicOutput::add(const std::shared_ptr<Stream>& stream) {
    std::lock_guard<std::mutex> lock(mutex_);
    streams_.push_back(stream);
}

void MusicOutput::remove(Stream* stream) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(streams_, [stream](const std::shared_ptr<Stream>& s) { return s.get() == stream; });
}

// Returns a copy, so callers can lock each stream and do their OpenAL work without holding the
// list's mutex.
std::vector<std::shared_ptr<MusicOutput::Stream>> MusicOutput::streams() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return streams_;
}

void MusicOutput::captureScheduler() {
    // The director in charge now: a program run in a process that ran others before
    // has a new one.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::lock_guard<std::mutex> lock(mutex_);
    if (scheduler == scheduler_) return;
    // Kept with a reference of its own, which the destructor gives back. As play captures it, the
    // refill thread need not ask the director.
    safeRetain(scheduler);
    safeRelease(scheduler_);
    scheduler_ = scheduler;
}

void MusicOutput::toMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With no scheduler captured yet, the function is dropped.
    if (scheduler_) scheduler_->performFunctionInMainThread(std::move(function));
}

void MusicOutput::refill() {
    for (const std::shared_ptr<Stream>& stream : streams()) {
        bool finished = false;
        {
            std::lock_guard<std::mutex> lock(stream->mutex);
            if (stream->closed || !stream->playing) continue;
            ThreadContext current(context_);
            stream->unqueueProcessed();
            // Refilled before the state is read, so a source that ran dry already has data when it
            // is restarted.
            stream->fillQueue();
            ALint state = AL_STOPPED;
            alGetSourcei(stream->source, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) {
                ALint pending = 0;
                alGetSourcei(stream->source, AL_BUFFERS_QUEUED, &pending);
                if (pending > 0) {
                    // Starved between two refills: carry on with what is queued now.
                    alSourcePlay(stream->source);
                } else if (stream->decodeEnded) {
                    // With the file rewound and loopsDone at 0, the next play starts the whole
                    // track with its loops again.
                    stream->playing = false;
                    stream->loopsDone = 0;
                    stream->seek(0);
                    finished = true;
                }
            }
        }
        if (finished) {
            // Only a weak reference goes with the function, and the player and delegate are read
            // when it runs: a player destroyed before then is not reported, and a delegate changed
            // meanwhile is the one called.
            std::weak_ptr<Stream> weak = stream;
            toMainThread([weak] {
                std::shared_ptr<Stream> s = weak.lock();
                if (!s) return;
                AudioPlayer* player = nullptr;
                AudioPlayer::Delegate* delegate = nullptr;
                {
                    std::lock_guard<std::mutex> lock(s->mutex);
                    player = s->player;
                    delegate = s->delegate;
                }
                // Called with the mutex free, as the delegate may call the player's methods, which
                // lock it.
                if (player && delegate) delegate->audioPlayerDidFinishPlaying(player, true);
            });
        }
    }
}

void MusicOutput::refillLoop() {
    alcSetThreadContext(context_);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kRefillPeriod, [this] { return stopping_; });
        if (stopping_) break;
        // refill locks the same mutex through streams() and toMainThread, so it has to be free
        // here.
        lock.unlock();
        refill();
        lock.lock();
    }
    lock.unlock();
    alcSetThreadContext(nullptr);
}

// Pauses what plays and marks it, then tells the delegates once the locks are free, so that they
// may call their players. A player that was not playing is skipped and hears nothing of it.
void MusicOutput::interruptionBegan() {
    std::vector<std::pair<AudioPlayer*, AudioPlayer::Delegate*>> told;
    for (const std::shared_ptr<Stream>& stream : streams()) {
        std::lock_guard<std::mutex> lock(stream->mutex);
        if (stream->closed || !stream->playing) continue;
        ThreadContext current(context_);
        alSourcePause(stream->source);
        stream->playing = false;
        stream->interrupted = true;
        told.emplace_back(stream->player, stream->delegate);
    }
    for (auto& [player, delegate] : told) {
        if (player && delegate) delegate->audioPlayerBeginInterruption(player);
    }
}

// Only clears the mark and tells the delegates; nothing plays again unless play is called. A
// player started or stopped during the interruption is no longer marked and is not told.
void MusicOutput::interruptionEnded() {
    std::vector<std::pair<AudioPlayer*, AudioPlayer::Delegate*>> told;
    for (const std::shared_ptr<Stream>& stream : streams()) {
        std::lock_guard<std::mutex> lock(stream->mutex);
        if (stream->closed || !stream->interrupted) continue;
        stream->interrupted = false;
        told.emplace_back(stream->player, stream->delegate);
    }
    for (auto& [player, delegate] : told) {
        if (player && delegate) delegate->audioPlayerEndInterruption(player);
    }
}

// ---- AudioPlayer ----

std::unique_ptr<AudioPlayer> AudioPlayer::create(const std::string& path) {
    MusicOutput* output = MusicOutput::current();
    if (!output) return nullptr;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return nullptr;
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(file);
        return nullptr;
    }
    // Floating-point sources come out at full 16-bit scale.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);

    auto stream = std::make_shared<MusicOutput::Stream>();
    stream->context = output->context();
    stream->file = file;
    stream->channels = info.channels;
    stream->rate = info.samplerate;
    stream->frames = info.frames;
    stream->scratch.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(info.channels));
    {
        ThreadContext current(output->context());
        // Clears an error left by earlier calls, which the test below would otherwise take for its
        // own.
        alGetError();
        alGenSources(1, &stream->source);
        if (alGetError() != AL_NO_ERROR) stream->source = 0;
        if (stream->source != 0) {
            // Music is not placed in space: a stereo track goes to the speakers as it is.
            alSourcei(stream->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
            alSourcei(stream->source, AL_SOURCE_RELATIVE, AL_TRUE);
            alGenBuffers(kBufferCount, stream->buffers);
            if (alGetError() != AL_NO_ERROR) {
                alDeleteSources(1, &stream->source);
                stream->source = 0;
            }
        }
    }
    if (stream->source == 0) {
        sf_close(file);
        stream->file = nullptr;
        return nullptr;
    }
    stream->idle.assign(stream->buffers, stream->buffers + kBufferCount);
    std::unique_ptr<AudioPlayer> player(new AudioPlayer(output, stream));
    stream->player = player.get();
    output->add(stream);
    return player;
}

AudioPlayer::AudioPlayer(MusicOutput* output, std::shared_ptr<MusicOutput::Stream> stream)
    : output_(output), stream_(std::move(stream)) {}

AudioPlayer::~AudioPlayer() {
    // The output may have been closed, and so deleted, before this player. The pointer is
    // therefore compared first and followed only if that output is still the current one.
    if (MusicOutput::current() == output_) output_->remove(stream_.get());
    std::lock_guard<std::mutex> lock(stream_->mutex);
    stream_->player = nullptr;
    stream_->delegate = nullptr;
    stream_->release();
}

bool AudioPlayer::prepareToPlay() {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    if (stream_->closed) return false;
    ThreadContext current(stream_->context);
    stream_->fillQueue();
    return true;
}

bool AudioPlayer::play() {
    {
        std::lock_guard<std::mutex> lock(stream_->mutex);
        if (stream_->closed) return false;
        ThreadContext current(stream_->context);
        stream_->fillQueue();
        if (stream_->queued.empty()) return false;
        alSourcePlay(stream_->source);
        stream_->playing = true;
        stream_->interrupted = false;
    }
    // Reached only with a stream that was open, as closing the output closes its streams too. The
    // stream's mutex is already free here.
    output_->captureScheduler();
    return true;
}

void AudioPlayer::pause() {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    if (stream_->closed || !stream_->playing) return;
    ThreadContext current(stream_->context);
    alSourcePause(stream_->source);
    stream_->playing = false;
}

void AudioPlayer::stop() {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    if (stream_->closed) return;
    ThreadContext current(stream_->context);
    // Read before the queue is cleared, as it is worked out from the queue; decodePos runs ahead
    // of what was heard.
    const int64_t position = stream_->positionFrames();
    stream_->clearQueue();
    stream_->seek(position);
    stream_->playing = false;
    stream_->interrupted = false;
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    return stream_->playing;
}

double AudioPlayer::currentTime() const {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    if (stream_->closed) return 0;
    ThreadContext current(stream_->context);
    return static_cast<double>(stream_->positionFrames()) / stream_->rate;
}

void AudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    if (stream_->closed) return;
    ThreadContext current(stream_->context);
    const double wanted = seconds * stream_->rate;
    // Clamped to the track: at 44100 Hz and 88200 frames, 1.5 seconds gives frame 66150, 5 seconds
    // gives 88200, and a negative time gives 0.
    const int64_t frame = wanted <= 0 ? 0 : std::min<int64_t>(static_cast<int64_t>(wanted), stream_->frames);
    stream_->clearQueue();
    stream_->seek(frame);
    stream_->loopsDone = 0;
    if (stream_->playing) {
        stream_->fillQueue();
        if (!stream_->queued.empty()) alSourcePlay(stream_->source);
    }
}

// Rate, frame count and channels are set in create before the stream is shared and do not change
// afterwards, so no lock is taken.
double AudioPlayer::duration() const {
    return static_cast<double>(stream_->frames) / stream_->rate;
}

int AudioPlayer::sampleRate() const { return stream_->rate; }

int AudioPlayer::channels() const { return stream_->channels; }

float AudioPlayer::volume() const {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    return stream_->volume;
}

void AudioPlayer::setVolume(float volume) {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    stream_->volume = volume;
    if (stream_->closed) return;
    ThreadContext current(stream_->context);
    alSourcef(stream_->source, AL_GAIN, volume);
}

int64_t AudioPlayer::numberOfLoops() const {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    return stream_->loops;
}

void AudioPlayer::setNumberOfLoops(int64_t loops) {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    stream_->loops = loops;
    // A short track may have been decoded to its end already (when it was prepared):
    // with loops left, decoding goes on from the start at the next refill.
    if (stream_->decodeEnded && (loops < 0 || stream_->loopsDone < loops)) stream_->decodeEnded = false;
}

void AudioPlayer::setDelegate(Delegate* delegate) {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    stream_->delegate = delegate;
}

AudioPlayer::Delegate* AudioPlayer::delegate() const {
    std::lock_guard<std::mutex> lock(stream_->mutex);
    return stream_->delegate;
}

}  // namespace wren::platform
