#pragma once

#include "tests/support/HeadlessGL.h"
#include "wren/platform/GLView.h"

namespace bench {

// The director's view over the headless context: the pbuffer's size, nothing shown.
class BenchView : public wren::GLView {
public:
    static BenchView* create() {
        auto* view = new BenchView();
        view->setFrameSize(wren::test::HeadlessGL::kWidth, wren::test::HeadlessGL::kHeight);
        view->autorelease();
        return view;
    }
    void swapBuffers() override {}
    void end() override {}
};

}  // namespace bench
