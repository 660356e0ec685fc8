#pragma once

#include <memory>

namespace wren::platform {
class DisplayLink;
}

namespace wren {

// Drives the director from the display link: every `interval` screen refreshes
// of the main run loop it makes the GL view's context current and runs one tick
// of the director's main loop.
class DirectorCaller {
public:
    static DirectorCaller* sharedDirectorCaller();
    // Stops the link and forgets the shared instance.
    static void destroy();

    ~DirectorCaller();
    DirectorCaller(const DirectorCaller&) = delete;
    DirectorCaller& operator=(const DirectorCaller&) = delete;

    // Restarts the link at `seconds` per frame, as whole refreshes (truncated).
    void setAnimationInterval(double seconds);
    void startMainLoop();
    void stopMainLoop();
    // The link's callback.
    void doCaller();

    int interval() const { return interval_; }
    void setInterval(int interval) { interval_ = interval; }
    // The live link, or null when the loop is stopped.
    platform::DisplayLink* displayLink() const { return displayLink_.get(); }

private:
    DirectorCaller() = default;
    void createDisplayLink();

    std::unique_ptr<platform::DisplayLink> displayLink_;
    int interval_ = 1;
};

}  // namespace wren
