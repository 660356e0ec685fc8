#pragma once

#include "tests/support/HeadlessGL.h"
#include "wren/platform/GLView.h"

namespace kestrel::test {

// A GL view of the shared headless context's size that presents nothing: what the
// engine layer's facade finds on the director in the tests.
class LayerView : public wren::GLView {
public:
    static LayerView* create() {
        auto* view = new LayerView();
        view->setFrameSize(wren::test::HeadlessGL::kWidth, wren::test::HeadlessGL::kHeight);
        view->autorelease();
        return view;
    }
    void swapBuffers() override {}
    void end() override {}
};

}  // namespace kestrel::test
