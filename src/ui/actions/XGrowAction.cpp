/*
 * Counts toward an end value by adding a share of a difference worked out in create, until the
 * last step reports the end itself.
 */
#include "src/ui/actions/XGrowAction.h"

#include <algorithm>
#include <utility>

XGrowAction* XGrowAction::create(int32_t from, int32_t to, Report report, float duration) {
    auto* action = new XGrowAction();
    action->initWithDuration(duration);
    action->from_ = from;
    // In 64 bits: the two ends may lie a whole int range apart.
    action->difference_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t(to) - from, INT32_MIN, INT32_MAX));
    action->to_ = to;
    action->report_ = std::move(report);
    action->autorelease();
    return action;
}

void XGrowAction::update(float t) {
    if (!report_) return;
    if (t >= 1.0f || isDone()) {
        report_(to_);
        return;
    }
    // From 10 to 20 at t = 0.25 the share 2.5 is cut to 2, so 12 is reported.
    const int64_t value = from_ + static_cast<int64_t>(static_cast<double>(difference_) * t);
    report_(static_cast<int32_t>(std::min<int64_t>(value, to_)));
}
