#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/base/Scheduler.h"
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

// The real director with that view and a fake clock, over the shared temporary
// folders. The test makes the facade; it, the director and the folders are torn down
// after each test.
class FacadeTest : public wren::test::GLTest {
protected:
    void SetUp() override {
        wren::test::GLTest::SetUp();
        if (IsSkipped()) return;
        folders_.clear();
        director_ = wren::Director::getInstance();
        director_->setOpenGLView(LayerView::create());
    }
    void TearDown() override {
        // What the test and the layer handed to the pool goes while the caches and the
        // fonts it was made with are still open: left there, a label kept its font
        // atlas cached past the purge, which closes every font face, and the next test
        // of that font and size got an atlas that could draw no letter.
        drainPool();
        Kestrel::destroy();
        drainPool();
        if (director_) {
            director_->requestPurge();
            director_->mainLoop();
        }
        folders_.clear();
    }

    static void drainPool() { wren::PoolManager::getInstance()->getCurrentPool()->clear(); }
    void writeConfig(const std::string& text) { ASSERT_TRUE(folders_.writeBundle("datafiles/xapp.cfg", text)); }
    // One scheduler tick `ms` after the previous one: the layer's timers run.
    void tick(int ms) {
        clock_.advanceMicros(int64_t(ms) * 1000);
        director_->getScheduler()->update(static_cast<float>(ms) / 1000.0f);
    }

    wren::test::FakeClock clock_;
    const TestFolders& folders_ = TestFolders::get();
    wren::Director* director_ = nullptr;
};

}  // namespace kestrel::test
