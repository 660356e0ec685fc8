#pragma once

#include <cstdint>
#include <functional>

#include "wren/actions/ActionInterval.h"

// Counts an integer from one value to another over its duration and reports each
// value, for number labels that run up to their new value. No reported value passes
// the end value, so a count that falls shows the end value from its first step; the
// last step reports exactly the end value.
class XGrowAction : public wren::ActionInterval {
public:
    using Report = std::function<void(int32_t)>;

    static XGrowAction* create(int32_t from, int32_t to, Report report, float duration);

    XGrowAction* reverse() const override { return nullptr; }
    void update(float t) override;

private:
    XGrowAction() = default;

    int32_t from_ = 0;
    int32_t difference_ = 0;
    int32_t to_ = 0;
    Report report_;
};
