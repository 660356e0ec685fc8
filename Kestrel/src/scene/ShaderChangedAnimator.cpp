/*
 * Picks one of two programs from the elapsed time at each update, and puts the first back on stop.
 */
#include "Kestrel/src/scene/ShaderChangedAnimator.h"

#include "Kestrel/src/scene/Node2D.h"

namespace kestrel {

void ShaderChangedAnimator::update(uint32_t ms) {
    if (!playing_ || !node_) return;
    advance(ms, true);
    if (!node_) return;
    // With a frame time of 100, 250 ms elapsed is phase 2, so first_ shows.
    const uint32_t phase = frameTime_ == 0 ? ticks_++ : elapsed_ / frameTime_;
    node_->setShader((phase % 2 == 0 ? first_ : second_).c_str(), recursive_);
}

void ShaderChangedAnimator::play(bool loop) {
    playing_ = true;
    elapsed_ = 0;
    loop_ = loop;
    ticks_ = 0;
}

void ShaderChangedAnimator::stop() {
    if (node_) node_->setShader(first_.c_str(), recursive_);
    playing_ = false;
}

}  // namespace kestrel
