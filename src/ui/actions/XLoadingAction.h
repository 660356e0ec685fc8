#pragma once

#include <cstdint>
#include <functional>

#include "wren/actions/ActionInterval.h"

// Moves two integers to their new values together and reports both at each step, for
// a stored amount and its capacity shown as a label and a bar. Each value is worked
// out in single precision and cut toward zero.
class XLoadingAction : public wren::ActionInterval {
public:
    using Report = std::function<void(int32_t, int32_t)>;

    static XLoadingAction* create(int32_t from1, int32_t to1, int32_t from2, int32_t to2, Report report,
                                  float duration);

    XLoadingAction* reverse() const override { return nullptr; }
    void update(float t) override;

private:
    XLoadingAction() = default;

    int32_t from1_ = 0;
    int32_t difference1_ = 0;
    int32_t from2_ = 0;
    int32_t difference2_ = 0;
    Report report_;
};
