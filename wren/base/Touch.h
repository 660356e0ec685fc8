#pragma once

#include "wren/base/Ref.h"
#include "wren/math/Vec2.h"

namespace wren {

// One finger that is down. Positions are kept in view coordinates: design points
// with the origin at the top left of the viewport and y growing downwards; the
// `getLocation` family converts them to GL coordinates for listeners.
class Touch : public Ref {
public:
    // How a touch listener receives touches: all current ones in one call, or one
    // touch at a time.
    enum class DispatchMode { ALL_AT_ONCE, ONE_BY_ONE };

    Touch() = default;
    ~Touch() override = default;

    // `id` is the touch slot, not the platform's identifier of the finger.
    void setTouchInfo(int32_t id, float x, float y);

    int32_t getID() const { return id_; }
    Vec2 getLocationInView() const { return point_; }
    Vec2 getPreviousLocationInView() const { return previousPoint_; }
    Vec2 getStartLocationInView() const { return startPoint_; }

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;

private:
    int32_t id_ = 0;
    bool startPointCaptured_ = false;
    Vec2 startPoint_;
    Vec2 point_;
    Vec2 previousPoint_;
};

}  // namespace wren
