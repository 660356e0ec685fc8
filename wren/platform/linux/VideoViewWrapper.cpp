/*
 * Drives one movie player on behalf of a video player node and reports its state changes back to
 * that owner. Loading a source drops the current player, builds and configures a new one, and
 * hooks its two callbacks to this object, which turns them into the owner's play events. Frame and
 * keep-ratio settings are kept here as well, so they can be given before a source is loaded.
 * Without a player the playback controls do nothing.
 */
#include "wren/platform/linux/VideoViewWrapper.h"

#include "wren/base/Director.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/MoviePlayer.h"
#include "wren/platform/linux/RenderView.h"

namespace wren::platform {

namespace {

MoviePlayer::ScalingMode scalingFor(bool keepRatio) {
    return keepRatio ? MoviePlayer::ScalingMode::ASPECT_FIT : MoviePlayer::ScalingMode::FILL;
}

}  // namespace

// The result is autoreleased, so a caller that keeps it must retain it; when init fails the new
// object is released at once and null returned.
VideoViewWrapper* VideoViewWrapper::create(VideoPlayer* owner) {
    auto* wrapper = new VideoViewWrapper();
    if (!wrapper->init(owner)) {
        wrapper->release();
        return nullptr;
    }
    wrapper->autorelease();
    return wrapper;
}

bool VideoViewWrapper::init(VideoPlayer* owner) {
    moviePlayer_ = nullptr;
    videoPlayer_ = owner;
    keepRatioEnabled_ = false;
    return true;
}

VideoViewWrapper::~VideoViewWrapper() {
    releasePlayer();
    videoPlayer_ = nullptr;
}

// Used both before a new source is loaded and on destruction. The callbacks hold a bare pointer to
// this wrapper, so clearing them also keeps a player retained elsewhere from calling into a
// destroyed one.
void VideoViewWrapper::releasePlayer() {
    if (!moviePlayer_) return;
    // Stop listening first: the stop below is not the owner's business.
    moviePlayer_->onPlaybackStateDidChange = nullptr;
    moviePlayer_->onPlaybackDidFinish = nullptr;
    moviePlayer_->stop();
    moviePlayer_->getView()->removeFromSuperview();
    safeRelease(moviePlayer_);
}

void VideoViewWrapper::setMoviePlayer(MoviePlayer* player) { assignRetained(moviePlayer_, player); }

// A path starting with '/' is taken as it stands; others, the empty one included, go through the
// file search.
std::string VideoViewWrapper::fullPathFromRelativePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return FileUtils::getInstance()->fullPathForFilename(path);
}

// The old player goes first, even if creating the new one then fails. Only a streaming source
// keeps its path untouched; any other type is resolved to a file.
void VideoViewWrapper::setURL(int sourceType, const std::string& path) {
    releasePlayer();
    const bool streaming = sourceType == URL;
    MoviePlayer* player = MoviePlayer::create(streaming ? path : fullPathFromRelativePath(path));
    if (!player) return;
    setMoviePlayer(player);
    player->setSourceType(streaming ? MoviePlayer::SourceType::STREAMING : MoviePlayer::SourceType::FILE);
    player->setAllowsAirPlay(false);
    player->setControlStyle(MoviePlayer::ControlStyle::EMBEDDED);
    player->getView()->setUserInteractionEnabled(true);
    player->getView()->setClearBackground(true);
    player->getBackgroundView()->setClearBackground(true);
    player->setScalingMode(scalingFor(keepRatioEnabled_));
    // With no GL view the player is still set up, but its view is attached to nothing.
    if (GLView* glView = Director::getInstance()->getOpenGLView()) {
        player->getView()->addToSuperview(glView->getRenderView());
    }
    player->onPlaybackStateDidChange = [this] { playStateChange(); };
    player->onPlaybackDidFinish = [this] { videoFinished(); };
}

// Called before a source is loaded, setFrame(10, 20, 320, 180) only stores the numbers; play()
// later hands that rectangle to the player's view.
void VideoViewWrapper::setFrame(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (moviePlayer_) {
        moviePlayer_->getView()->setFrame(Rect(static_cast<float>(left), static_cast<float>(top),
                                               static_cast<float>(width), static_cast<float>(height)));
    }
}

void VideoViewWrapper::setKeepRatioEnabled(bool enabled) {
    keepRatioEnabled_ = enabled;
    if (moviePlayer_) moviePlayer_->setScalingMode(scalingFor(enabled));
}

void VideoViewWrapper::play() {
    if (!moviePlayer_) return;
    moviePlayer_->getView()->setFrame(Rect(static_cast<float>(left_), static_cast<float>(top_),
                                           static_cast<float>(width_), static_cast<float>(height_)));
    moviePlayer_->play();
}

void VideoViewWrapper::pause() {
    if (moviePlayer_) moviePlayer_->pause();
}

// Continues only from a pause, so a stopped player is not started by it.
void VideoViewWrapper::resume() {
    if (moviePlayer_ && moviePlayer_->getPlaybackState() == MoviePlayer::PlaybackState::PAUSED) moviePlayer_->play();
}

void VideoViewWrapper::stop() {
    if (moviePlayer_) moviePlayer_->stop();
}

void VideoViewWrapper::seekTo(float seconds) {
    if (moviePlayer_) moviePlayer_->setCurrentPlaybackTime(seconds);
}

void VideoViewWrapper::setVisible(bool visible) {
    if (moviePlayer_) moviePlayer_->getView()->setHidden(!visible);
}

void VideoViewWrapper::setFullScreenEnabled(bool enabled) {
    if (moviePlayer_) moviePlayer_->setFullscreen(enabled, true);
}

bool VideoViewWrapper::isFullScreenEnabled() const { return moviePlayer_ && moviePlayer_->isFullscreen(); }

void VideoViewWrapper::playStateChange() {
    if (!videoPlayer_ || !moviePlayer_) return;
    switch (moviePlayer_->getPlaybackState()) {
    case MoviePlayer::PlaybackState::STOPPED: videoPlayer_->onPlayEvent(VideoPlayer::STOPPED); break;
    case MoviePlayer::PlaybackState::PLAYING: videoPlayer_->onPlayEvent(VideoPlayer::PLAYING); break;
    case MoviePlayer::PlaybackState::PAUSED: videoPlayer_->onPlayEvent(VideoPlayer::PAUSED); break;
    default: break;
    }
}

// A finish signalled while the player already reads as stopped is not reported as completed.
void VideoViewWrapper::videoFinished() {
    if (!videoPlayer_ || !moviePlayer_) return;
    if (moviePlayer_->getPlaybackState() != MoviePlayer::PlaybackState::STOPPED) {
        videoPlayer_->onPlayEvent(VideoPlayer::COMPLETED);
    }
}

}  // namespace wren::platform
