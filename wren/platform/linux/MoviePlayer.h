#pragma once

#include <functional>
#include <string>

#include "wren/base/Ref.h"
#include "wren/math/Geometry.h"

namespace wren::platform {

class RenderView;

// The view a movie player shows its pictures in, laid over the GL surface.
class MovieView : public Ref {
public:
    static MovieView* create();

    void setFrame(const Rect& frame) { frame_ = frame; }
    const Rect& getFrame() const { return frame_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool isHidden() const { return hidden_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    // A clear background lets the scene show around the picture.
    void setClearBackground(bool clear) { clearBackground_ = clear; }
    bool hasClearBackground() const { return clearBackground_; }

    // The render view holds the view while it is laid over it.
    void addToSuperview(RenderView* superview);
    void removeFromSuperview();
    RenderView* getSuperview() const { return superview_; }

private:
    MovieView() = default;

    Rect frame_;
    bool hidden_ = false;
    bool userInteractionEnabled_ = false;
    bool clearBackground_ = false;
    RenderView* superview_ = nullptr;
};

// Stands in for a movie player. Nothing is decoded: a movie that plays finishes on
// the next frame. The player keeps what it is told (source, scaling, position in
// the movie, full screen) and reports its state changes and the end of playback.
class MoviePlayer : public Ref {
public:
    enum class PlaybackState { STOPPED = 0, PLAYING = 1, PAUSED = 2, INTERRUPTED = 3 };
    enum class SourceType { UNKNOWN = 0, FILE = 1, STREAMING = 2 };
    enum class ScalingMode { NONE = 0, ASPECT_FIT = 1, ASPECT_FILL = 2, FILL = 3 };
    enum class ControlStyle { NONE = 0, EMBEDDED = 1, FULLSCREEN = 2 };

    static MoviePlayer* create(const std::string& contentURL);

    ~MoviePlayer() override;

    const std::string& getContentURL() const { return contentURL_; }
    void setSourceType(SourceType type) { sourceType_ = type; }
    SourceType getSourceType() const { return sourceType_; }
    void setAllowsAirPlay(bool allows) { allowsAirPlay_ = allows; }
    bool allowsAirPlay() const { return allowsAirPlay_; }
    void setControlStyle(ControlStyle style) { controlStyle_ = style; }
    ControlStyle getControlStyle() const { return controlStyle_; }
    void setScalingMode(ScalingMode mode) { scalingMode_ = mode; }
    ScalingMode getScalingMode() const { return scalingMode_; }

    void play();
    void pause();
    void stop();
    PlaybackState getPlaybackState() const { return state_; }
    void setCurrentPlaybackTime(float seconds) { currentPlaybackTime_ = seconds; }
    float getCurrentPlaybackTime() const { return currentPlaybackTime_; }
    void setFullscreen(bool fullscreen, bool animated);
    bool isFullscreen() const { return fullscreen_; }

    MovieView* getView() const { return view_; }
    MovieView* getBackgroundView() const { return backgroundView_; }

    // Told of every change of the playback state, and of the end of playback (before
    // the player stops).
    std::function<void()> onPlaybackStateDidChange;
    std::function<void()> onPlaybackDidFinish;

private:
    MoviePlayer() = default;
    bool init(const std::string& contentURL);
    void setState(PlaybackState state);
    void finishPlaying(float dt);

    std::string contentURL_;
    SourceType sourceType_ = SourceType::UNKNOWN;
    bool allowsAirPlay_ = true;
    ControlStyle controlStyle_ = ControlStyle::NONE;
    ScalingMode scalingMode_ = ScalingMode::ASPECT_FIT;
    PlaybackState state_ = PlaybackState::STOPPED;
    float currentPlaybackTime_ = 0.0f;
    bool fullscreen_ = false;
    bool finishScheduled_ = false;
    MovieView* view_ = nullptr;
    MovieView* backgroundView_ = nullptr;
};

}  // namespace wren::platform
