/*
 * Eases from start_ to end_ along a linear, smooth or exponential curve, giving exactly end_ once
 * t reaches 1.
 */
#include "wren/audio/linux/WAFloatInterpolator.h"

#include <cmath>

namespace wren::audio {

float WAFloatInterpolator::interpolate(float t) const {
    if (t >= 1.0f) return end_;
    const float span = end_ - start_;
    switch (interpolationType_) {
    case kWAInterpolateLinear:
        return start_ + span * t;
    case kWAInterpolateSmooth: {
        const double td = t;
        return start_ + static_cast<float>(span * td * td * (3.0 - 2.0 * td));
    }
    case kWAInterpolateExponential:
        if (end_ > start_) {
            // The formula below would give 2^-10 - 0.001, about -0.00002 of the span, and so begin
            // slightly under start_.
            if (t == 0.0f) return start_;
            return start_ + span * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
        }
        return start_ + span * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        return 0.0f;
    }
}

}  // namespace wren::audio
