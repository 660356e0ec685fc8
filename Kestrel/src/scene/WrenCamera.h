#pragma once

#include "Kestrel/src/scene/ISceneCamera.h"
#include "wren/base/Director.h"
#include "wren/math/Vec3.h"

namespace kestrel {

// The scene's perspective camera. Its screen units are those of the GL view's frame
// size; recomputing its matrices also rewrites the director's projection and
// model-view matrices, which the renderers restore after drawing.
class WrenCamera : public ISceneCamera, public wren::DirectorDelegate {
public:
    WrenCamera() = default;
    ~WrenCamera() override = default;

    void setEye(float x, float y, float z) override;
    void setTarget(float x, float y, float z) override;
    float getEyeX() const override { return eye_.x; }
    float getEyeY() const override { return eye_.y; }
    float getEyeZ() const override { return eye_.z; }
    float getTargetX() const override { return target_.x; }
    float getTargetY() const override { return target_.y; }
    float getTargetZ() const override { return target_.z; }
    void setFov(float degrees) override;
    float getFov() const override { return fov_; }
    const wren::Mat4& getViewProjection() override;
    void toScene(const Vector2F& screen, Vector2F& scene) override;
    void toScreen(const Vector2F& scene, Vector2F& screen) override;

    void update();
    void updateProjection() override { update(); }
    bool isDirty() const { return dirty_; }

private:
    // Width and height of the GL view's frame; (1, 1) without a view.
    static void frameSize(float& width, float& height);

    bool dirty_ = true;
    float fov_ = 60.0f;
    float near_ = 0.1f;
    float far_ = 5000.0f;
    wren::Vec3 eye_{0, 0, 0};
    wren::Vec3 target_{0, 0, 0};
    const wren::Vec3 up_{0, 1, 0};
    wren::Mat4 viewProjection_;
    wren::Mat4 view_;
    wren::Mat4 projection_;
};

}  // namespace kestrel
