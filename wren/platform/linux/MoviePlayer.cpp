/*
 * Runs playback as a small state machine without pictures: play marks the movie as playing and
 * schedules one tick, and that tick, finishPlaying, ends the movie if it is still playing.
 * finishScheduled_ keeps at most one tick pending across play, pause and stop. The views attach to
 * one render view at a time.
 */
#include "wren/platform/linux/MoviePlayer.h"

#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/linux/RenderView.h"

namespace wren::platform {

MovieView* MovieView::create() {
    auto* view = new MovieView();
    view->autorelease();
    return view;
}

void MovieView::addToSuperview(RenderView* superview) {
    if (superview == superview_) return;
    removeFromSuperview();
    if (!superview) return;
    superview_ = superview;
    superview->addSubview(this);
}

void MovieView::removeFromSuperview() {
    RenderView* superview = superview_;
    if (!superview) return;
    // Cleared before the call: the render view's reference may be the last one, so no member is
    // touched after removeSubview.
    superview_ = nullptr;
    superview->removeSubview(this);
}

MoviePlayer* MoviePlayer::create(const std::string& contentURL) {
    auto* player = new MoviePlayer();
    if (!player->init(contentURL)) {
        player->release();
        return nullptr;
    }
    player->autorelease();
    return player;
}

bool MoviePlayer::init(const std::string& contentURL) {
    contentURL_ = contentURL;
    // Both views come autoreleased, so the player takes its own references and gives them back in
    // its destructor.
    assignRetained(view_, MovieView::create());
    assignRetained(backgroundView_, MovieView::create());
    return true;
}

MoviePlayer::~MoviePlayer() {
    if (finishScheduled_) Director::getInstance()->getScheduler()->unschedule(scheduleSelector(&MoviePlayer::finishPlaying), this);
    safeRelease(view_);
    safeRelease(backgroundView_);
}

void MoviePlayer::setState(PlaybackState state) {
    if (state == state_) return;
    state_ = state;
    if (onPlaybackStateDidChange) onPlaybackStateDidChange();
}

void MoviePlayer::play() {
    setState(PlaybackState::PLAYING);
    // With play, pause, play before the tick, the first tick is still pending and serves the
    // second play, so the movie finishes once.
    if (finishScheduled_) return;
    // Once, at the next tick.
    Director::getInstance()->getScheduler()->schedule(scheduleSelector(&MoviePlayer::finishPlaying), this, 0.0f, 0,
                                                       0.0f, false);
    finishScheduled_ = true;
}

void MoviePlayer::pause() {
    if (state_ == PlaybackState::PLAYING) setState(PlaybackState::PAUSED);
}

void MoviePlayer::stop() {
    // A pending tick is left scheduled; it finds the state STOPPED and reports nothing.
    setState(PlaybackState::STOPPED);
    currentPlaybackTime_ = 0.0f;
}

void MoviePlayer::setFullscreen(bool fullscreen, bool /*animated*/) { fullscreen_ = fullscreen; }

void MoviePlayer::finishPlaying(float /*dt*/) {
    Director::getInstance()->getScheduler()->unschedule(scheduleSelector(&MoviePlayer::finishPlaying), this);
    finishScheduled_ = false;
    // Paused or stopped in the meantime: nothing is playing that could finish.
    if (state_ != PlaybackState::PLAYING) return;
    // Listeners may drop the player.
    retain();
    if (onPlaybackDidFinish) onPlaybackDidFinish();
    // Assigned directly, not through setState, so onPlaybackDidFinish alone reports the end.
    state_ = PlaybackState::STOPPED;
    currentPlaybackTime_ = 0.0f;
    release();
}

}  // namespace wren::platform
