#pragma once

#include <gtest/gtest.h>

#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/RenderView.h"
#include "wren/renderer/GLStateCache.h"

namespace wren::test {

// The director's GL view over a real off-screen render view of the given size.
class RenderViewTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped()) return;
        platform::RenderView::Options options;
        options.frame = Rect(0, 0, 480, 320);
        options.headless = true;
        renderView_ = platform::RenderView::create(options);
        ASSERT_NE(renderView_, nullptr);
        // The render view made its own context current; draw in the shared one.
        HeadlessGL::context();
        GL::invalidateStateCache();
        director_ = Director::getInstance();
        director_->setOpenGLView(GLView::createWithRenderView(renderView_));
    }

    void TearDown() override {
        if (director_) {
            director_->requestPurge();
            director_->mainLoop();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (HeadlessGL::context()) GL::invalidateStateCache();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) director_->getScheduler()->update(1.0f / 60.0f);
    }

    Director* director_ = nullptr;
    platform::RenderView* renderView_ = nullptr;
};

}  // namespace wren::test
