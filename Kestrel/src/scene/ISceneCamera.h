#pragma once

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"
#include "wren/math/Mat4.h"

namespace kestrel {

// The perspective camera through which the scene (the plane z = 0) is seen.
class ISceneCamera : public virtual IBase {
public:
    virtual void setEye(float x, float y, float z) = 0;
    virtual void setTarget(float x, float y, float z) = 0;
    virtual float getEyeX() const = 0;
    virtual float getEyeY() const = 0;
    virtual float getEyeZ() const = 0;
    virtual float getTargetX() const = 0;
    virtual float getTargetY() const = 0;
    virtual float getTargetZ() const = 0;
    // Vertical field of view, degrees.
    virtual void setFov(float degrees) = 0;
    virtual float getFov() const = 0;
    // Projection × view, recomputed first when a setter changed something.
    virtual const wren::Mat4& getViewProjection() = 0;
    // Screen y runs down from the top edge (as touches arrive).
    virtual void toScene(const Vector2F& screen, Vector2F& scene) = 0;
    // Screen y runs up from the bottom edge (as engine node positions do).
    virtual void toScreen(const Vector2F& scene, Vector2F& screen) = 0;
};

}  // namespace kestrel
