#include "src/ui/actions/XCallFunc.h"

#include <utility>

XCallFunc* XCallFunc::create(Call call, int32_t value) {
    auto* action = new XCallFunc();
    action->call_ = std::move(call);
    action->value_ = value;
    action->autorelease();
    return action;
}

void XCallFunc::update(float) {
    if (!call_) return;
    // The call may stop this action and with it the last hold on its function.
    const Call call = call_;
    call(value_);
}
