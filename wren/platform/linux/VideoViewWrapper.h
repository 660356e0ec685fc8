#pragma once

#include <string>

#include "wren/base/Ref.h"

namespace wren::platform {

class MoviePlayer;

// What a video widget offers the wrapper: one operation taking the playback events.
class VideoPlayer {
public:
    enum EventType : int { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };
    virtual ~VideoPlayer() = default;
    virtual void onPlayEvent(int event) = 0;
};

// Puts a movie player over the GL view and reports its playback to the video player
// that owns the wrapper. The player's view stays laid over the render view until the
// next movie replaces the player or the wrapper goes.
class VideoViewWrapper : public Ref {
public:
    enum SourceType : int { FILE = 0, URL = 1 };

    static VideoViewWrapper* create(VideoPlayer* owner);

    ~VideoViewWrapper() override;

    bool init(VideoPlayer* owner);

    // Source 1 is a network address; anything else a file path, relative ones
    // looked up among the program's data files.
    void setURL(int sourceType, const std::string& path);
    // In the GL view's points.
    void setFrame(int left, int top, int width, int height);
    void setKeepRatioEnabled(bool enabled);
    bool isKeepRatioEnabled() const { return keepRatioEnabled_; }
    void play();
    void pause();
    // Plays again only from a pause.
    void resume();
    void stop();
    void seekTo(float seconds);
    void setVisible(bool visible);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;

    // An absolute path as it is; otherwise the full path of the data file of that
    // name, or the path itself when there is none.
    static std::string fullPathFromRelativePath(const std::string& path);

    MoviePlayer* getMoviePlayer() const { return moviePlayer_; }
    void setMoviePlayer(MoviePlayer* player);

private:
    VideoViewWrapper() = default;
    void releasePlayer();
    void playStateChange();
    void videoFinished();

    VideoPlayer* videoPlayer_ = nullptr;
    bool keepRatioEnabled_ = false;
    int left_ = 0;
    int width_ = 0;
    int top_ = 0;
    int height_ = 0;
    MoviePlayer* moviePlayer_ = nullptr;
};

}  // namespace wren::platform
