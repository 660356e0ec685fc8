#pragma once

#include "Kestrel/src/scene/ImageNode.h"

namespace kestrel {

// An image read from a node file whose texture coordinates scroll at a constant
// speed (flowing water, moving patterns).
class UVImageNode : public ImageNode {
public:
    UVImageNode() { enabled_ = true; }
    ~UVImageNode() override = default;

    bool load(const pugi::xml_node& element) override;
    // Scrolls, then the image's update; a hidden node keeps scrolling.
    void update(uint32_t ms) override;
    int getType() const override { return KIND_UVIMAGE; }
    bool copyImageTo(ImageNode*) override { return false; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const Vector2F& getSpeed() const { return speed_; }
    void setSpeed(const Vector2F& speed) { speed_ = speed; }

private:
    bool enabled_ = true;
    // Texture-coordinate units per second.
    Vector2F speed_;
};

}  // namespace kestrel
