#include "Kestrel/src/scene/ColorAnimator.h"

#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/Renderable.h"

namespace kestrel {

void ColorAnimator::paint(const ColorI& colour) {
    // Only drawable kinds have a colour; on any other node this animator does nothing.
    if (Renderable* drawable = node_ ? node_->asRenderable() : nullptr) drawable->setColor(colour);
}

void ColorAnimator::update(uint32_t ms) {
    if (!playing_ || !node_) return;
    advance(ms, false);
    ColorI colour;
    first_.lerp(colour, second_, progress());
    paint(colour);
}

void ColorAnimator::play(bool loop) {
    playing_ = true;
    elapsed_ = 0;
    loop_ = loop;
    paint(first_);
}

void ColorAnimator::stop() {
    paint(first_);
    playing_ = false;
}

}  // namespace kestrel
