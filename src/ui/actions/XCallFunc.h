#pragma once

#include <cstdint>
#include <functional>

#include "wren/actions/ActionInstant.h"

// Calls a function with a stored number at once, usually at the end of a sequence.
// An empty function does nothing.
class XCallFunc : public wren::ActionInstant {
public:
    using Call = std::function<void(int32_t)>;

    static XCallFunc* create(Call call, int32_t value);

    XCallFunc* clone() const override { return create(call_, value_); }
    XCallFunc* reverse() const override { return nullptr; }
    void update(float t) override;

private:
    XCallFunc() = default;

    Call call_;
    int32_t value_ = 0;
};
