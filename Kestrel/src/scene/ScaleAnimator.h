#pragma once

#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/scene/Animator.h"
#include "Kestrel/src/scene/TransformUnit.h"

namespace kestrel {

// Pulses a node's scale from the start scale to the end scale at mid-period and back;
// it works through a scale unit it adds to the node, and always ends.
class ScaleAnimator : public Animator {
public:
    static constexpr uint32_t kDefaultPeriod = 100;

    ScaleAnimator() = default;
    ~ScaleAnimator() override = default;

    void update(uint32_t ms) override;
    void play(bool loop) override;
    void stop() override;
    // "time", "s" and "e"; adds the scale unit to the node.
    bool load(const pugi::xml_node& element, Node2D* node) override;

    const Vector2F& startScale() const { return start_; }
    const Vector2F& endScale() const { return end_; }
    ITransformUnit* scaleUnit() const { return unit_.get(); }

private:
    Vector2F start_;
    Vector2F end_;
    ref_ptr<ITransformUnit> unit_;
};

}  // namespace kestrel
