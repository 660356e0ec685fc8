#include "src/ui/actions/XLoadingAction.h"

#include <algorithm>
#include <utility>

namespace {

// The difference of two ints, held to the int range.
int32_t loadingDifference(int32_t from, int32_t to) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(to) - from, INT32_MIN, INT32_MAX));
}

// Cut toward zero; a value that rounds past the int range stays at its end.
int32_t loadingValue(float value) {
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

XLoadingAction* XLoadingAction::create(int32_t from1, int32_t to1, int32_t from2, int32_t to2, Report report,
                                       float duration) {
    auto* action = new XLoadingAction();
    action->initWithDuration(duration);
    action->from1_ = from1;
    action->difference1_ = loadingDifference(from1, to1);
    action->from2_ = from2;
    action->difference2_ = loadingDifference(from2, to2);
    action->report_ = std::move(report);
    action->autorelease();
    return action;
}

void XLoadingAction::update(float t) {
    if (!report_) return;
    const float a = static_cast<float>(from1_) + static_cast<float>(difference1_) * t;
    const float b = static_cast<float>(from2_) + static_cast<float>(difference2_) * t;
    report_(loadingValue(a), loadingValue(b));
}
