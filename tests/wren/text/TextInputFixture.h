#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/ui/WidgetFixture.h"
#include "wren/base/Scheduler.h"
#include "wren/text/IMEDispatcher.h"

namespace wren::test {

// A GL view of the headless surface that remembers each time the keyboard was asked
// to open (true) or close (false).
class KeyboardView : public GLView {
public:
    static KeyboardView* create() {
        auto* view = new KeyboardView();
        view->setFrameSize(HeadlessGL::kWidth, HeadlessGL::kHeight);
        view->autorelease();
        return view;
    }
    void swapBuffers() override {}
    void end() override {}
    void setIMEKeyboardState(bool open) override { requests.push_back(open); }

    std::vector<bool> requests;
};

// Widgets in a running scene with a keyboard view; time goes by in frames of 1/60 s.
class TextInputTest : public WidgetTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        WidgetTest::SetUp();
        if (IsSkipped()) return;
        keyboard_ = KeyboardView::create();
        director_->setOpenGLView(keyboard_);
        // A new view brings the director's own projection back; touches and drawing
        // keep one unit per surface pixel.
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, static_cast<float>(width()), 0, static_cast<float>(height()), -1024, 1024,
                                          &ortho);
        director_->loadMatrix(MatrixStackType::PROJECTION, ortho);
        director_->loadIdentityMatrix(MatrixStackType::MODELVIEW);
    }

    void TearDown() override {
        EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr) << "a delegate stayed attached";
        WidgetTest::TearDown();
    }

    void frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) director_->getScheduler()->update(dt);
    }

    // Whether the keyboard was last asked to be open; false when never asked.
    bool keyboardOpen() const { return !keyboard_->requests.empty() && keyboard_->requests.back(); }

    KeyboardView* keyboard_ = nullptr;
};

}  // namespace wren::test
