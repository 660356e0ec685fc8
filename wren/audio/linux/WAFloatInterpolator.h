#pragma once

#include "wren/base/Ref.h"

namespace wren::audio {

enum WAInterpolationType : int { kWAInterpolateLinear = 0, kWAInterpolateSmooth = 1, kWAInterpolateExponential = 2 };

// A value moving from start to end as t goes from 0 to 1 (fades, pans, pitch bends).
class WAFloatInterpolator : public Ref {
public:
    WAFloatInterpolator(int type, float start, float end) : start_(start), end_(end), interpolationType_(type) {}

    // t of 1 or more gives the end; an unknown type gives 0.
    float interpolate(float t) const;

    float start() const { return start_; }
    void setStart(float start) { start_ = start; }
    float end() const { return end_; }
    void setEnd(float end) { end_ = end; }
    int interpolationType() const { return interpolationType_; }
    void setInterpolationType(int type) { interpolationType_ = type; }

private:
    float start_;
    float end_;
    int interpolationType_;
};

}  // namespace wren::audio
