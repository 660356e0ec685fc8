#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/scene/CameraShakerInstance.h"
#include "wren/actions/ActionInterval.h"

namespace pugi {
class xml_node;
}
namespace kestrel {
class ISceneCamera;
}
namespace wren {
class Touch;
}

class CameraController;

// Told after each accepted camera gesture step with the zoom ratio: the screens move
// their widgets that follow scene points.
class CameraListener {
public:
    virtual ~CameraListener() = default;
    virtual void onCameraChanged(float zoomRatio) = 0;
};

// Shakes the camera for a while after an effect marked "shake": an offset along the
// screen's diagonal that swings `frequency` times a second and fades over `duration`.
class CameraShaker : public virtual kestrel::IBase {
public:
    // Reads "duration", "amplitude" and "frequency" (kept when absent, or not a
    // positive number: logged).
    void load(const pugi::xml_node& element);
    // A new shake of the camera.
    void start(kestrel::ISceneCamera* camera);
    // Moves the camera by the change of the offset; at the end the last offset is
    // taken back. False when the shake is over.
    bool update(uint64_t milliseconds);

    float elapsed = 0.0f;
    float duration = 1.5f;
    float amplitude = 0.4f;
    float frequency = 26.0f;

private:
    // The offset the camera carries now.
    float offset_ = 0.0f;
    kestrel::ISceneCamera* camera_ = nullptr;
};

// One move of the camera over a duration: mode 1 moves and zooms, 2 moves, 3 zooms.
// Each step that would show ground outside the play area is undone.
class XCameraAction : public wren::ActionInterval {
public:
    enum Mode : int32_t { kMoveAndZoom = 1, kMove = 2, kZoom = 3 };

    static XCameraAction* create(CameraController* controller, float x, float y, float z, float duration);
    static XCameraAction* create(CameraController* controller, float x, float y, float duration);
    static XCameraAction* create(CameraController* controller, float z, float duration);
    bool initWithDuration(CameraController* controller, float x, float y, float z, Mode mode, float duration);

    XCameraAction* reverse() const override { return nullptr; }
    void update(float t) override;

private:
    XCameraAction() = default;

    CameraController* controller_ = nullptr;
    float start_[3] = {0, 0, 0};
    float delta_[3] = {0, 0, 0};
    Mode mode_ = kMoveAndZoom;
};

// The one mover of the game's camera, which looks straight down on the scene: a
// finger pans and the view glides on after it lifts, two fingers zoom between the
// configured limits and spring back out when zoomed in too far, scripted moves and
// the intro zoom run as actions on the tips widget, and effects shake it. No gesture
// shows ground outside the scene's play area. Main thread only.
class CameraController final : public kestrel::ITimerCallBack, public kestrel::CameraShakerInstance {
public:
    static constexpr uint64_t kTickMs = 30;
    static constexpr int kMoveTag = 10000;
    static constexpr int kIntroTag = 10001;
    // Eye heights are compared with this one for the zoom ratio.
    static constexpr float kRatioHeight = 12.0f;
    // The world map's scene mode.
    static constexpr int32_t kBigMapMode = 10;

    CameraController();
    ~CameraController();
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    // datafiles/camera.xml; false (defaults kept) when it does not load.
    bool load(const char* path);
    // The scene's camera; starts the 30 ms timer.
    void setCamera(kestrel::ISceneCamera* camera);
    kestrel::ISceneCamera* getCamera() const { return camera_; }
    void setTouchEnable(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setListener(CameraListener* listener) { listener_ = listener; }
    CameraListener* listener() const { return listener_; }

    // 1 at eye height 12, more when zoomed in.
    float zoomRatio() const;
    void zoomByTouches(const std::vector<wren::Touch*>& touches);
    void panByTouch(wren::Touch* touch);
    void endTouches(const std::vector<wren::Touch*>& touches);
    void checkRegain();
    // From straight above at the highest height down to the start height.
    void playIntro(bool normal);
    void resetView();
    // A one-second move to (x, y), and to height z with `withZoom`.
    void moveTo(bool withZoom, float x, float y, float z);
    void lookAt(bool withZoom, float x, float y, float z) { moveTo(withZoom, x, y, z); }
    void onShakeStart() override;
    bool onTimer(uint64_t milliseconds) override;

    // Whether the ground the four screen corners show lies inside the play area.
    bool viewInBounds() const;
    // Eye and target over (x, y), the eye at height z.
    void placeCamera(float x, float y, float z);
    // The same at once, whatever was moving it stopped (the intro, a move, a shake): a
    // base built anew under the player's view.
    void holdAt(float x, float y, float z);

    bool isRegaining() const { return regaining_; }
    bool isDragging() const { return dragging_; }
    bool isShaking() const { return shaking_; }
    bool hasGesture() const { return !touches_.empty(); }
    const kestrel::Vector2F& velocity() const { return velocity_; }
    void setVelocity(const kestrel::Vector2F& velocity) { velocity_ = velocity; }
    CameraShaker& shaker() { return *shaker_; }

    float max = 20.0f;
    float min = 3.0f;
    float regain = 4.0f;
    float freshmanStart = 6.0f;
    float start = 12.0f;
    float bigMin = 10.0f;
    float bigRegain = 11.0f;

private:
    bool inBigMap() const;
    void tellListener();
    void addTouch(int32_t id);

    kestrel::ISceneCamera* camera_ = nullptr;
    bool regaining_ = false;
    std::vector<int32_t> touches_;
    bool shaking_ = false;
    bool dragging_ = false;
    kestrel::ref_ptr<CameraShaker> shaker_;
    CameraListener* listener_ = nullptr;
    bool touchEnabled_ = true;
    uint64_t lastDragTime_ = 0;
    kestrel::Vector2F velocity_;
};
