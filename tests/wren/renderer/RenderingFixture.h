#pragma once

#include "tests/support/HeadlessGL.h"
#include "wren/base/Configuration.h"
#include "wren/base/Director.h"
#include "wren/math/Mat4.h"
#include "wren/platform/GLView.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <vector>

namespace wren::test {

// The platform-independent part of a GL view alone: sizes, policies, viewport.
class DesignSizeView : public GLViewProtocol {
public:
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// A drawing test on the shared headless context: GPU capabilities gathered, the
// state cache in step with GL, and a pixel-for-pixel 2D projection, so a quad's
// vertex coordinates are the surface's pixel coordinates.
class RenderingTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped()) return;
        Configuration::getInstance()->gatherGPUInfo();
        GL::invalidateStateCache();
        usePixelProjection();
    }

    // Vertex coordinates are the surface's pixels (after anything that re-applied the
    // director's own projection).
    void usePixelProjection() {
        Director* director = Director::getInstance();
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, static_cast<float>(width()), 0, static_cast<float>(height()), -1024,
                                          1024, &ortho);
        director->loadMatrix(MatrixStackType::PROJECTION, ortho);
        director->loadIdentityMatrix(MatrixStackType::MODELVIEW);
    }

    void TearDown() override {
        for (GLuint texture : textures_) GL::deleteTexture(texture);
        textures_.clear();
        // Back to what the driver reports, whatever a test forced.
        if (gl()) Configuration::getInstance()->gatherGPUInfo();
    }

    // A 1 x 1 texture of one colour.
    GLuint makeTexture(Color4B colour) {
        const uint8_t pixel[4] = {colour.r, colour.g, colour.b, colour.a};
        return makeTexture(1, 1, pixel);
    }

    // RGBA texels, first row at v = 0; nearest filtering.
    GLuint makeTexture(int w, int h, const uint8_t* rgba) {
        GLuint name = 0;
        glGenTextures(1, &name);
        GL::bindTexture2D(name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Rows are tightly packed here, whatever alignment an earlier upload left.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        textures_.push_back(name);
        return name;
    }

    static V3F_C4B_T2F_Quad makeQuad(float x, float y, float w, float h, Color4B colour) {
        V3F_C4B_T2F_Quad q;
        q.tl = {Vec3(x, y + h, 0), colour, {0, 0}};
        q.bl = {Vec3(x, y, 0), colour, {0, 1}};
        q.tr = {Vec3(x + w, y + h, 0), colour, {1, 0}};
        q.br = {Vec3(x + w, y, 0), colour, {1, 1}};
        return q;
    }

    static Color rgba(Color4B c) { return Color{c.r, c.g, c.b, c.a}; }

private:
    std::vector<GLuint> textures_;
};

// A RenderingTest that draws nodes through the director's renderer, its buffers set up,
// and drains the autorelease pool after each test.
class NodeRenderingTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        if (IsSkipped()) return;
        renderer_ = Director::getInstance()->getRenderer();
        if (!renderer_->isGLViewAssigned()) renderer_->initGLView();
    }
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        RenderingTest::TearDown();
    }

    Renderer* renderer_ = nullptr;
};

}  // namespace wren::test
