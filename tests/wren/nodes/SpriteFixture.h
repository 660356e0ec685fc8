#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/math/Mat4.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/GLView.h"
#include "wren/platform/Image.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/Texture2D.h"

namespace wren::test {

// A GL view of the headless surface's size, so that the director's window size
// (which sprites cull against) is the surface.
class SurfaceView : public GLView {
public:
    static SurfaceView* create() {
        auto* view = new SurfaceView();
        view->setFrameSize(HeadlessGL::kWidth, HeadlessGL::kHeight);
        view->autorelease();
        return view;
    }
    void swapBuffers() override {}
    void end() override {}
};

// RGBA pixels, first row at the top, filled by rectangles.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Pixels(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    void fill(int x, int y, int w, int h, Color4B c) {
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col) {
                uint8_t* p = &rgba[(static_cast<size_t>(row) * width + col) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
    }
};

// Draws on the shared headless context through the director's renderer, with a
// projection of one unit per surface pixel (origin at the bottom left). Leaves no
// sprite frames, animations or director state behind.
class SpriteTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped()) return;
        director_ = Director::getInstance();
        director_->setOpenGLView(SurfaceView::create());
        GL::invalidateStateCache();
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, static_cast<float>(width()), 0, static_cast<float>(height()), -1024, 1024,
                                          &ortho);
        director_->loadMatrix(MatrixStackType::PROJECTION, ortho);
        director_->loadIdentityMatrix(MatrixStackType::MODELVIEW);
        renderer_ = director_->getRenderer();
    }

    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        AnimationCache::destroyInstance();
        pool_.clear();
        if (director_) {
            director_->requestPurge();
            director_->mainLoop();
        }
    }

    // A texture of the given pixels, straight (not premultiplied) alpha unless asked.
    Texture2D* makeTexture(const Pixels& pixels, bool premultiplied = false) {
        auto* image = new Image();
        image->initWithRawData(pixels.rgba.data(), static_cast<int64_t>(pixels.rgba.size()), pixels.width,
                               pixels.height, 8, premultiplied);
        auto* texture = new Texture2D();
        const bool ok = texture->initWithImage(image);
        image->release();
        texture->autorelease();
        return ok ? texture : nullptr;
    }

    // Visits `root` as the director would and draws the queued commands.
    void render(Node* root) {
        clear(0, 0, 0, 1);
        root->visit(renderer_, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer_->render();
    }

    AutoreleasePool pool_{"sprite test"};
    Director* director_ = nullptr;
    Renderer* renderer_ = nullptr;
    TempDir dir_;
};

}  // namespace wren::test
