/*
 * Tests render views that bring a GL context and surface of their own, and the GL view built on
 * top of them. Drawing goes into the renderer's framebuffer, swapBuffers carries it to the
 * surface, and the tests read pixels and GL state back to confirm it. Creating a view changes the
 * current context, so the engine's state cache must be invalidated whenever the shared one
 * returns.
 */
#include "tests/support/HeadlessGL.h"
#include "wren/base/Ref.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/ES2Renderer.h"
#include "wren/platform/linux/RenderView.h"
#include "wren/renderer/GLStateCache.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

namespace wren {
namespace {

using platform::RenderView;

// Each render view has a context of its own; afterwards the shared test context is
// made current again and the state cache forgets what it saw in the other one.
class RenderViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HeadlessGL::context()) SKYFORT_GL_MISSING("no headless OpenGL ES 2 context on this machine");
    }
    void TearDown() override {
        if (test::HeadlessGL::context()) GL::invalidateStateCache();
    }

    // Reads from whichever framebuffer is bound, so callers bind the one they mean first.
    static std::vector<uint8_t> pixelAt(int x, int y) {
        std::vector<uint8_t> pixel;
        platform::readPixelsRGBA(x, y, 1, 1, pixel);
        return pixel;
    }
};

TEST_F(RenderViewTest, ADrawnFrameIsPresentedOntoTheSurface) {
    AutoreleasePool pool;
    RenderView::Options options;
    options.frame = Rect(0, 0, 64, 48);
    options.pixelFormat = RenderView::kColorFormatRGBA8;
    options.depthFormat = RenderView::kDepth24Stencil8;
    RenderView* view = RenderView::create(options);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->makeContextCurrent());
    EXPECT_EQ(view->getWidth(), 64);
    EXPECT_EQ(view->getHeight(), 48);
    EXPECT_EQ(view->surfaceSize(), Size(64, 48));
    EXPECT_FALSE(view->isMultiSampling());

    platform::ES2Renderer* renderer = view->renderer();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The engine draws into a framebuffer owned by the renderer, and making the context current
    // has to leave that one bound.
    EXPECT_EQ(static_cast<GLuint>(bound), renderer->defaultFrameBuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // The count belongs to the bound framebuffer, so this confirms that the requested depth and
    // stencil format was really attached.
    EXPECT_EQ(stencilBits, 8);

    glViewport(0, 0, 64, 48);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // glClear respects the scissor box, so the first clear makes all 64 columns green and the
    // second turns columns 0 to 31 red. The test stays enabled across swapBuffers on purpose: a
    // copy clipped by it would miss the right half.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 32, 48);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();

    // The engine's framebuffer is bound again for the next frame, with its state intact.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), renderer->defaultFrameBuffer());
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);

    // The surface shows the frame, same way up.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // x = 10 lies inside the 32-pixel scissor box and is red; x = 50 lies outside it and keeps the
    // green.
    EXPECT_EQ(pixelAt(10, 10), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(50, 40), (std::vector<uint8_t>{0, 255, 0, 255}));
    glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderViewTest, TheShortFormIsRGB565WithoutDepth) {
    AutoreleasePool pool;
    RenderView* view = RenderView::create(Rect(0, 0, 32, 16));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pixelFormat(), RenderView::kColorFormatRGB565);
    EXPECT_EQ(view->depthFormat(), 0u);
    EXPECT_EQ(RenderView::convertPixelFormat(view->pixelFormat()), static_cast<GLenum>(GL_RGB565));
    EXPECT_EQ(RenderView::convertPixelFormat(RenderView::kColorFormatRGBA8), 0x8058u);
    view->makeContextCurrent();
    // Starts at -1 so that a query which writes nothing cannot pass for zero depth bits.
    GLint depthBits = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_EQ(depthBits, 0);
    // View and surface have the same size here, so the point comes back unchanged.
    EXPECT_EQ(view->convertPointFromViewToSurface(Vec2(16, 8)), Vec2(16, 8));
}

TEST_F(RenderViewTest, TheGLViewTakesItsFrameFromTheRenderView) {
    AutoreleasePool pool;
    RenderView* renderView = RenderView::create(Rect(0, 0, 40, 30));
    ASSERT_NE(renderView, nullptr);
    GLView* view = GLView::createWithRenderView(renderView);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(view->getFrameSize(), Size(40, 30));
    // With no design resolution set, it starts out equal to the frame, which gives a scale of 1.
    EXPECT_EQ(view->getDesignResolutionSize(), Size(40, 30));
    EXPECT_EQ(view->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(GLView::createWithRenderView(nullptr), nullptr);

    view->end();
    EXPECT_FALSE(view->isOpenGLReady());
    view->swapBuffers();  // harmless once ended
}

// The engine's state cache knew the shared context's texture unit and binding; the
// new context has neither, so binding the same again has to reach GL there.
TEST_F(RenderViewTest, ANewContextIsNotTakenForTheOneBefore) {
    GL::invalidateStateCache();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Uses unit 1 so that both the active unit and the binding differ from a fresh context's
    // defaults.
    GL::bindTexture2DN(1, texture);

    {
        AutoreleasePool pool;
        RenderView::Options options;
        options.frame = Rect(0, 0, 64, 64);
        options.headless = true;
        ASSERT_NE(RenderView::create(options), nullptr);
        // Reset after create, so GL calls made while setting up the view are not counted.
        GL::resetCallCounters();
        // The name was generated in the other context. OpenGL ES 2 creates a texture on first
        // bind, so the number is usable here even if the contexts share nothing.
        GL::bindTexture2DN(1, texture);
        // A stale cache would take unit and texture as already set and make no calls at all; one
        // of each shows that both reached GL.
        EXPECT_EQ(GL::callCounters().activeTexture, 1u);
        EXPECT_EQ(GL::callCounters().bindTexture, 1u);
        GLint unit = 0;
        GLint bound = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(unit, GL_TEXTURE1);
        EXPECT_EQ(static_cast<GLuint>(bound), texture);
    }
    ASSERT_NE(test::HeadlessGL::context(), nullptr);
    // The cache now describes the view's context, so it must be cleared before it is used on the
    // shared one.
    GL::invalidateStateCache();
    GL::deleteTexture(texture);
    // Leaves unit 0 active with nothing bound for the tests that follow.
    GL::bindTexture2DN(0, 0);
}

}  // namespace
}  // namespace wren
