#pragma once

#include "Kestrel/src/common/Vector2F.h"
#include "wren/math/Vec2.h"
#include "wren/nodes/Scene.h"

namespace kestrel {
class Node2D;
class SceneManager;
}

// The engine layer's own scene under an empty engine scene: the sample node file
// (an animated sprite, an image, a progress bar and a title) drawn through the
// director's render hook with the layer's perspective camera.
//
// The scene brings the engine layer up when it is made and takes it down when it
// leaves the stage. In fixed-step mode the layer's scene advances 40 ms for every
// 2.4 frames of a 60th of a second instead of following the clock, so that a
// headless run of N frames always draws the same picture.
class KestrelScene : public wren::Scene {
public:
    static constexpr const char* kConfig = "datafiles/xapp.cfg";
    static constexpr const char* kSceneConfig = "datafiles/scene/scene.cfg";
    static constexpr const char* kNodeFile = "datafiles/scene/nodes/sample.x";
    static constexpr float kEyeDistance = 10.0f;
    static constexpr float kStepMs = 1000.0f / 60.0f;

    // Where the sample's pieces stand, in scene units.
    static constexpr float kShipX = -5.0f, kShipY = 1.0f;
    static constexpr float kCrateX = 2.0f, kCrateY = 1.0f, kCrateHalf = 1.5f;
    static constexpr float kBarX = 0.0f, kBarY = -3.0f, kBarWidth = 8.0f, kBarHeight = 0.8f, kBarPercent = 0.6f;
    static constexpr float kTitleY = 3.5f, kTitleSize = 64.0f;
    static constexpr const char* kTitle = "Kestrel";
    // The device's font the title is set in.
    static constexpr const char* kTitleFont = "DejaVuSans";

    // Null when the engine layer or the sample cannot be brought up.
    static KestrelScene* create(bool fixedStep);

    // Brings the engine layer up with the sample scene configuration and its camera
    // looking straight down from kEyeDistance, for this scene and the layer's other
    // sample scenes; null, with the layer down again, when either fails.
    static kestrel::SceneManager* startLayer();
    // The layer's scene manager while the layer is up.
    static kestrel::SceneManager* layerScene();

    // Where a scene point is drawn, in pixels of a frame of that size (y up), by a
    // camera looking straight down from `eyeDistance` with the sample's field of view.
    static wren::Vec2 pixelOf(float x, float y, float frameWidth, float frameHeight, float eyeDistance = kEyeDistance);
    // The eye distance at which a scene unit spans that many pixels of a frame that high.
    static float eyeDistanceFor(float pixelsPerUnit, float frameHeight);
    // One fixed step (a 60th of a second) of the layer's scene: the 40 ms ticks that
    // fall due, counted in `pendingMs`.
    static void stepLayer(float& pendingMs);

    ~KestrelScene() override;
    void onExit() override;
    void update(float dt) override;

    kestrel::Node2D* sample() const { return sample_; }

protected:
    KestrelScene() = default;
    bool initWithLayer(bool fixedStep);

private:
    void dressSample();
    void shutdownLayer();

    kestrel::Node2D* sample_ = nullptr;  // held by the layer's root
    bool fixedStep_ = false;
    bool layerUp_ = false;
    float pendingMs_ = 0.0f;
};
