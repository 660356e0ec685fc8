/*
 * Drives one platform audio player as a music channel. load either rewinds the player or builds a
 * new one, then pushes the volume, mute and loop count kept here into it, so those settings
 * outlive a change of file. The playing controls pair a player call with the paused_ and stopped_
 * flags, which resume and the end of an interruption read to decide whether sound may come back.
 * The player can be null, before the first load or when a file did not open, so it is tested
 * before use.
 */
#include "wren/audio/linux/WALongAudioSource.h"

#include "wren/audio/linux/WAAudioManager.h"
#include "wren/audio/linux/WAUtilities.h"

namespace wren::audio {

WALongAudioSource::~WALongAudioSource() = default;

void WALongAudioSource::load(const std::string& path) {
    if (state_ == 1 && path == audioSourceFilePath_) {
        pause();
        // Back to the start, paused: loading must not start the music by itself.
        if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0);
        // pause has just set paused_. With stopped_ cleared as well, a later resume can start the
        // rewound file.
        stopped_ = false;
    } else {
        audioSourcePlayer_.reset();
        audioSourceFilePath_ = path;
        audioSourcePlayer_ = platform::AudioPlayer::create(WAUtilities::fullPathFromRelativePath(path));
        if (audioSourcePlayer_) {
            audioSourcePlayer_->prepareToPlay();
            audioSourcePlayer_->setDelegate(this);
            // Sent before the volume and loop count below reach the new player, and during a first
            // load while state_ is still 0.
            if (delegate_) delegate_->cdAudioSourceFileDidChange(this);
        }
    }
    if (audioSourcePlayer_) {
        // A muted channel stays silent through a new file, whatever starts it next.
        audioSourcePlayer_->setVolume(mute_ ? 0.0f : volume_);
        audioSourcePlayer_->setNumberOfLoops(numberOfLoops_);
    }
    state_ = 1;
}

void WALongAudioSource::play() {
    if (!enabled_) return;
    systemPaused_ = false;
    paused_ = false;
    stopped_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

void WALongAudioSource::stop() {
    paused_ = false;
    stopped_ = true;
    if (audioSourcePlayer_) audioSourcePlayer_->stop();
}

void WALongAudioSource::pause() {
    paused_ = true;
    if (audioSourcePlayer_) audioSourcePlayer_->pause();
}

void WALongAudioSource::rewind() {
    paused_ = false;
    if (audioSourcePlayer_) {
        audioSourcePlayer_->setCurrentTime(0);
        if (enabled_) audioSourcePlayer_->play();
    }
    stopped_ = false;
}

void WALongAudioSource::resume() {
    // A disabled channel stays paused, as rewind leaves it.
    if (stopped_ || !enabled_) return;
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

bool WALongAudioSource::isPlaying() const {
    if (state_ == 0 || !audioSourcePlayer_) return false;
    return audioSourcePlayer_->isPlaying();
}

void WALongAudioSource::setVolume(float volume) {
    // Kept even while muted or before a load: 0.4 set on a muted channel leaves the player at 0,
    // and setMute(false) then sends it 0.4.
    volume_ = volume;
    if (state_ == 1 && !mute_ && audioSourcePlayer_) audioSourcePlayer_->setVolume(volume);
}

void WALongAudioSource::setNumberOfLoops(int64_t loops) {
    if (audioSourcePlayer_) audioSourcePlayer_->setNumberOfLoops(loops);
    numberOfLoops_ = loops;
}

void WALongAudioSource::setMute(bool mute) {
    if (mute == mute_) return;
    if (audioSourcePlayer_) audioSourcePlayer_->setVolume(mute ? 0.0f : volume_);
    mute_ = mute;
}

void WALongAudioSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled) {
        // pause sets paused_, so enabling the channel again starts nothing until play, resume or
        // rewind is called.
        pause();
        if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0);
    }
}

void WALongAudioSource::audioPlayerDidFinishPlaying(platform::AudioPlayer*, bool) {
    if (delegate_) delegate_->cdAudioSourceDidFinishPlaying(this);
}

void WALongAudioSource::audioPlayerBeginInterruption(platform::AudioPlayer*) {}

void WALongAudioSource::audioPlayerEndInterruption(platform::AudioPlayer* player) {
    // Paused, stopped or disabled while the interruption lasted: it stays quiet.
    if (!enabled_ || paused_ || stopped_) return;
    // Background music also needs the manager's consent to return. Without a manager it plays on.
    if (backgroundMusic_) {
        WAAudioManager* manager = WAAudioManager::existingManager();
        if (manager && !manager->willPlayBackgroundMusic()) return;
    }
    if (player) player->play();
}

}  // namespace wren::audio
