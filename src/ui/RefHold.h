#pragma once

#include "wren/base/Ref.h"

// Holds a reference for a scope: code that calls out (to the scripts, a listener, a
// screen) and reads its object afterwards finds it alive even when the call let the
// last other reference go. Null holds nothing.
class RefHold {
public:
    explicit RefHold(wren::Ref* ref) : ref_(ref) {
        if (ref_) ref_->retain();
    }
    ~RefHold() {
        if (ref_) ref_->release();
    }
    RefHold(const RefHold&) = delete;
    RefHold& operator=(const RefHold&) = delete;

private:
    wren::Ref* ref_;
};
