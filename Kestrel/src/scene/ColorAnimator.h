#pragma once

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/scene/Animator.h"

namespace kestrel {

// Blends a drawable node's colour from the first colour to the second over the
// period; it always ends, looping or not.
class ColorAnimator : public Animator {
public:
    ColorAnimator() = default;
    ~ColorAnimator() override = default;

    void update(uint32_t ms) override;
    void play(bool loop) override;
    void stop() override;
    bool load(const pugi::xml_node&, Node2D*) override { return true; }

    void setColor(const ColorI& first, const ColorI& second) {
        first_ = first;
        second_ = second;
    }
    const ColorI& firstColor() const { return first_; }
    const ColorI& secondColor() const { return second_; }

private:
    void paint(const ColorI& colour);

    ColorI first_ = ColorI::White;
    ColorI second_ = ColorI::White;
};

}  // namespace kestrel
