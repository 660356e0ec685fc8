#pragma once

#include "wren/actions/ActionInterval.h"

namespace wren::ui {
class Widget;
}

// Run on a widget's parent: fades the child from full opacity nearly out and removes
// it from the parent, with clean-up, on the last step. It holds the child until then,
// so a screen that frees its widgets meanwhile leaves it a live child to finish with.
class XFadeout : public wren::ActionInterval {
public:
    static XFadeout* create(wren::ui::Widget* child, float duration);

    ~XFadeout() override;

    XFadeout* reverse() const override { return nullptr; }
    void update(float t) override;

    // Null once removed.
    wren::ui::Widget* child() const { return child_; }

private:
    XFadeout() = default;
    void forgetChild();

    wren::ui::Widget* child_ = nullptr;
};
