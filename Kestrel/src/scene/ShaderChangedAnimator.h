#pragma once

#include <string>

#include "Kestrel/src/scene/Animator.h"

namespace kestrel {

// Alternates a node's program between two engine programs every frame time; looping,
// it wraps silently at the end of its period.
class ShaderChangedAnimator : public Animator {
public:
    ShaderChangedAnimator() = default;
    ~ShaderChangedAnimator() override = default;

    void update(uint32_t ms) override;
    void play(bool loop) override;
    void stop() override;
    bool load(const pugi::xml_node&, Node2D*) override { return true; }

    void setShader(const std::string& first, const std::string& second, bool recursive) {
        first_ = first;
        second_ = second;
        recursive_ = recursive;
    }
    const std::string& firstShader() const { return first_; }
    const std::string& secondShader() const { return second_; }

private:
    std::string first_;
    std::string second_;
    bool recursive_ = false;
    // With a frame time of 0 the programs switch on every tick.
    uint32_t ticks_ = 0;
};

}  // namespace kestrel
