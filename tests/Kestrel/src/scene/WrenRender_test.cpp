/*
 * Checks how drawing calls become vertex batches and how those batches end up as pixels. Some
 * tests submit straight to WrenRender and read its batches and vertices; others attach nodes, call
 * tick() so that the nodes submit their geometry, then call frame() and read the framebuffer. That
 * order matters: frame() draws what the last tick() left. The camera set on the manager decides
 * where scene units land on screen, and flushing without one draws nothing. The tests share the
 * fixture's manager, director and GL context, so they reset the renderer, the GL call counters or
 * the camera where earlier use would show.
 */
#include "Kestrel/src/scene/WrenRender.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/SplineNode.h"
#include "Kestrel/src/scene/TextureSurface.h"
#include "Kestrel/src/scene/WrenCamera.h"
#include "Kestrel/src/scene/WrenUIRender.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"
#include "wren/nodes/Layer.h"
#include "wren/nodes/Scene.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"

namespace kestrel {
namespace {

using wren::test::Color;

// Each channel may be off by two steps, which leaves room for the rounding of 8-bit blending.
bool near(Color got, Color want, int tolerance = 2) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

class WrenRenderTest : public test::SceneTest {
protected:
    void SetUp() override {
        test::SceneTest::SetUp();
        // A skip in the base class only returns from its own SetUp(), so this one has to stop too
        // before it uses the manager.
        if (IsSkipped()) return;
        render_ = manager_->mainRender();
        // The engine leaves out GL calls whose state it believes is already set; forgetting that
        // cache keeps earlier state from deciding what gets called here.
        wren::GL::invalidateStateCache();
    }

    ITextureSurface* texture(const std::string& name, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        // EXPECT and not ASSERT, because an ASSERT can only stand in a function that returns void.
        EXPECT_TRUE(write(name, test::solidPng(2, 2, r, g, b, a)));
        return TextureMan::instance()->getTexture(name.c_str());
    }
    // A square of half-size `half` around (x, y), under `parent` (the root by default).
    ImageNode* square(ITextureSurface* surface, float x, float y, float half, Node2D* parent = nullptr) {
        // This reference ends on return. The raw pointer given back is good only while the parent
        // holds the node, so it must not be used after the node is removed.
        ref_ptr<Node2D> node = manager_->createNode2D("square", Node2D::KIND_IMAGE);
        auto* image = static_cast<ImageNode*>(node.get());
        image->resizeVertex(6);
        // Two triangles that share the diagonal from the lower left to the upper right corner, six
        // vertices with no index list.
        const Vector2F corners[6] = {{-half, -half}, {half, -half}, {half, half}, {-half, -half}, {half, half}, {-half, half}};
        // The position moves with (x, y), while the second argument stays relative to the square's
        // own centre.
        for (int i = 0; i < 6; ++i) image->setVertex(corners[i] + Vector2F(x, y), corners[i], i);
        image->setTexture(surface);
        image->setLayer(parent ? -1 : 0);
        (parent ? parent : manager_->rootNode())->addChild(image);
        return image;
    }
    // One engine frame: the scene's nodes queue their commands, the render hook draws
    // the layer's batches below them, then the queue runs.
    void frame(wren::Scene* scene) {
        // Opaque black, so a pixel nothing was drawn on reads (0, 0, 0, 255).
        clear(0, 0, 0, 1);
        wren::Renderer* renderer = director_->getRenderer();
        // Without a scene only the layer's own batches are drawn, which lets a test look at them
        // alone.
        if (scene) scene->visit(renderer, wren::Mat4::IDENTITY, wren::Node::FLAGS_TRANSFORM_DIRTY);
        if (wren::ICustomRender* hook = director_->getCustomRender()) hook->render();
        renderer->render();
    }
    WrenCamera* camera() { return static_cast<WrenCamera*>(manager_->getCamera()); }

    WrenRender* render_ = nullptr;
    // The corners run around the unit square, so 0 and 2 are opposite. Most tests pass the array
    // twice, as positions and as texture coordinates.
    const Vector2F quad_[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
};

TEST_F(WrenRenderTest, SubmissionsOfOneTextureModeAndProgramShareABatch) {
    ITextureSurface* a = texture("a.png", 1, 1, 1);
    ITextureSurface* b = texture("b.png", 2, 2, 2);
    // Drops whatever was submitted before, so batches and vertices count from zero.
    render_->reset();
    render_->drawQuad(a, quad_, quad_, ColorI::White, 0, nullptr, 0);
    render_->drawQuad(a, quad_, quad_, ColorI::White, 0, nullptr, 0);
    ASSERT_EQ(render_->batches().size(), 1u);
    // Each quad becomes two triangles of three vertices, so two quads make 12.
    EXPECT_EQ(render_->batches()[0].second, 12u);
    render_->drawQuad(b, quad_, quad_, ColorI::White, 0, nullptr, 0);
    ASSERT_EQ(render_->batches().size(), 2u);
    EXPECT_EQ(render_->batches()[1].first.texture.get(), b);
    // The same texture with a line primitive, or another program, starts a batch.
    render_->drawLines(b, quad_, ColorI::White, 5, nullptr);
    render_->drawQuad(b, quad_, quad_, ColorI::White, 0, render_->alphaProgram(), 0);
    ASSERT_EQ(render_->batches().size(), 4u);
    // Points are taken in pairs, 0-1 and 2-3; the fifth has no partner and is dropped.
    EXPECT_EQ(render_->batches()[2].second, 4u) << "five points make two segments";
    EXPECT_EQ(render_->batches()[2].first.mode, GLenum(GL_LINES));
    render_->drawLines(b, quad_, ColorI::White, 1, nullptr);
    EXPECT_EQ(render_->batches().size(), 4u) << "one point adds nothing";
    // 12 for the first two quads, 6 for the third, 4 for the lines and 6 for the last quad.
    EXPECT_EQ(render_->usedVertices(), 28u);
    // Quads are the triangles 0 2 3 and 0 1 2.
    EXPECT_EQ(render_->vertexAt(1).x, 1.0f);
    // Vertex 1 is the second of triangle 0 2 3, so corner 2 at (1, 1); vertex 4 is the second of
    // triangle 0 1 2, so corner 1 at (0, 1).
    EXPECT_EQ(render_->vertexAt(1).y, 1.0f);
    EXPECT_EQ(render_->vertexAt(4).y, 1.0f);
    EXPECT_EQ(render_->vertexAt(4).x, 0.0f);

    // Consecutive strips of one texture draw as one strip.
    render_->reset();
    // The 1 asks for a strip, as the mode read below shows.
    render_->drawTriangles(a, quad_, quad_, ColorI::White, 4, 1, nullptr);
    render_->drawTriangles(a, quad_, quad_, ColorI::White, 4, 1, nullptr);
    ASSERT_EQ(render_->batches().size(), 1u);
    EXPECT_EQ(render_->batches()[0].first.mode, GLenum(GL_TRIANGLE_STRIP));
    // Four and four vertices, with none put in between to separate the strips.
    EXPECT_EQ(render_->batches()[0].second, 8u);
}

TEST_F(WrenRenderTest, CornerColoursAreStoredAlphaFirst) {
    // Sixteen different values, so a swapped channel or corner cannot go unnoticed.
    const ColorI colours[4] = {ColorI(1, 2, 3, 4), ColorI(5, 6, 7, 8), ColorI(9, 10, 11, 12), ColorI(13, 14, 15, 16)};
    render_->reset();
    render_->drawQuadEx(nullptr, quad_, quad_, colours, 0, nullptr, 0.5f);
    const WrenRender::Vertex& v = render_->vertexAt(0);  // corner 0
    // The field names do not match what they hold: r carries the alpha 4, then g, b and a carry
    // red 1, green 2 and blue 3. Code that reads a vertex must allow for this.
    EXPECT_EQ((std::array<int, 4>{v.r, v.g, v.b, v.a}), (std::array<int, 4>{4, 1, 2, 3}));
    const WrenRender::Vertex& w = render_->vertexAt(1);  // corner 2
    EXPECT_EQ((std::array<int, 4>{w.r, w.g, w.b, w.a}), (std::array<int, 4>{12, 9, 10, 11}));
    EXPECT_FLOAT_EQ(v.z, 0.5f);
}

TEST_F(WrenRenderTest, DoubleHeightTexturesTakeTheAlphaProgramUnlessOneWasChosen) {
    ASSERT_TRUE(write("dh.tex", test::rawTexture(8, 8, 8, test::Bytes(64, 0))));
    ITextureSurface* doubled = TextureMan::instance()->getTexture("dh.tex");
    // glGetError() hands out one recorded error at a time, so it is called until none is left from
    // loading the texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    ASSERT_TRUE(doubled->isDoubleHeight());
    wren::GLProgram* chosen =
        wren::GLProgramCache::getInstance()->getGLProgram(wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    render_->reset();
    render_->drawQuad(doubled, quad_, quad_, ColorI::White, 0, nullptr, 0);
    render_->drawQuad(doubled, quad_, quad_, ColorI::White, 0, chosen, 0);
    // The programs are read after the flush, which leaves the batches in place to be looked at.
    render_->flush();
    ASSERT_EQ(render_->batches().size(), 2u);
    // Submitted without a program, the first quad ends up with the alpha program; the second keeps
    // the one it was given.
    EXPECT_EQ(render_->batches()[0].first.program, render_->alphaProgram());
    EXPECT_EQ(render_->batches()[0].first.program,
              wren::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_alpha"));
    EXPECT_EQ(render_->batches()[1].first.program, chosen);
}

TEST_F(WrenRenderTest, TheVertexBlockGrowsInStepsOf256) {
    // A renderer of its own, so the starting size of the block is known.
    WrenRender small(manager_);
    small.init(1024);
    EXPECT_EQ(small.blockCapacity(), 1024u);
    std::vector<Vector2F> points(1100);
    small.drawTriangles(nullptr, points.data(), points.data(), ColorI::White, 1100, 0, nullptr);
    EXPECT_EQ(small.blockCapacity(), 1024u) << "grown when flushed";
    small.flush();
    // 1100 vertices do not fit in 1024; one step of 256 gives 1280, which is enough.
    EXPECT_EQ(small.blockCapacity(), 1280u);
    // The whole submission goes out in a single call, not split at the old block size.
    EXPECT_EQ(small.drawCalls(), 1u);
}

TEST_F(WrenRenderTest, WithoutACameraNothingIsDrawnAndAnEmptyFlushKeepsTheProjection) {
    render_->reset();
    render_->drawQuad(nullptr, quad_, quad_, ColorI::White, 0, nullptr, 0);
    director_->setProjection(wren::Director::PROJECTION_2D);
    // A copy taken before any flush, to compare with what the director holds afterwards.
    const wren::Mat4 projection = director_->getMatrix(wren::MatrixStackType::PROJECTION);
    manager_->reset();  // forgets the camera
    render_->flush();
    // The quad was still waiting, so it is the missing camera that keeps the count at zero.
    EXPECT_EQ(render_->drawCalls(), 0u);
    EXPECT_EQ(director_->getMatrix(wren::MatrixStackType::PROJECTION), projection);

    WrenCamera own;
    manager_->setCamera(&own);
    own.setEye(0, 0, 10);
    // Throws away the quad from above, so this flush has a camera but nothing to draw.
    render_->reset();
    render_->flush();
    EXPECT_EQ(render_->drawCalls(), 0u);
    EXPECT_EQ(director_->getProjection(), wren::Director::PROJECTION_2D);
    EXPECT_EQ(director_->getMatrix(wren::MatrixStackType::PROJECTION), projection) << "restored after the camera wrote it";
    // The camera is a local variable, so the manager must let go of its address before the test
    // returns.
    manager_->setCamera(nullptr);
}

TEST_F(WrenRenderTest, CameraConvertsBetweenScreenAndScene) {
    WrenCamera* cam = camera();
    ASSERT_NE(cam, nullptr);
    cam->setEye(0, 0, 10);
    cam->setTarget(0, 0, 0);
    const float w = wren::test::HeadlessGL::kWidth;
    const float h = wren::test::HeadlessGL::kHeight;
    // Starts away from the origin, so the zeros below must have been written by toScene().
    Vector2F scene(9, 9);
    manager_->toScene({w / 2, h / 2}, scene);
    EXPECT_NEAR(scene.x, 0, 1e-4f);
    EXPECT_NEAR(scene.y, 0, 1e-4f);
    Vector2F screen;
    manager_->toScreen({0, 0}, screen);
    EXPECT_NEAR(screen.x, w / 2, 1e-3f);
    EXPECT_NEAR(screen.y, h / 2, 1e-3f);

    // Touch y runs down, engine y up: the top-left corner comes back as (0, H).
    manager_->toScene({0, 0}, scene);
    // The top-left corner lies left of the camera's target and above it.
    EXPECT_LT(scene.x, 0);
    EXPECT_GT(scene.y, 0);
    manager_->toScreen(scene, screen);
    EXPECT_NEAR(screen.x, 0, 1e-2f);
    // The round trip does not return the touch point: (0, 0) went in as touch coordinates, and
    // toScreen() answers in engine coordinates, where the top edge is at the full height.
    EXPECT_NEAR(screen.y, h, 1e-2f);

    // The field of view counts at the next matrix, not before.
    EXPECT_FALSE(cam->isDirty());
    // Held by value, so the rebuild below cannot change it.
    const wren::Mat4 before = cam->getViewProjection();
    cam->setFov(30);
    EXPECT_TRUE(cam->isDirty());
    // Asking for the matrix is what rebuilds it and clears the dirty mark.
    EXPECT_NE(cam->getViewProjection(), before);
    EXPECT_FALSE(cam->isDirty());
}

TEST_F(WrenRenderTest, TheScenesQuadLiesUnderTheEnginesLayer) {
    WrenCamera* cam = camera();
    cam->setEye(0, 0, 10);
    cam->setTarget(0, 0, 0);
    square(texture("red.png", 255, 0, 0), 0, 0, 1);
    // Lets the scene run so that the square is submitted; frame() only draws.
    tick(40);
    const int cx = width() / 2;
    const int cy = height() / 2;
    // Ten units away with a 60-degree view, the 640-pixel height spans 2 * 10 * tan 30.
    const int unit = static_cast<int>(320.0 / (10.0 * std::tan(30.0 * 3.14159265 / 180.0)));

    frame(nullptr);
    EXPECT_EQ(rgbaAt(cx, cy), (Color{255, 0, 0, 255}));
    // With unit at 55 pixels, the probes lie 49 pixels out, just inside the corner, and 61 pixels
    // out, just beyond the edge. The margin of 6 absorbs the truncation.
    EXPECT_EQ(rgbaAt(cx + unit - 6, cy + unit - 6), (Color{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(cx + unit + 6, cy), (Color{0, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(cx, cy - unit - 6), (Color{0, 0, 0, 255}));

    wren::Scene* scene = wren::Scene::create();
    scene->addChild(wren::LayerColor::create(wren::Color4B(0, 0, 255, 128)));
    frame(scene);
    // Half of the layer's blue over the red (the layer blends its alpha the same way).
    const Color centre = rgbaAt(cx, cy);
    // The layer's alpha is 128 of 255. Red keeps 255 * 127 / 255 = 127, blue gets 128, and alpha
    // becomes 128 * 128 / 255 + 127, about 191.
    EXPECT_TRUE(near(centre, Color{127, 0, 128, 191})) << centre;
    const Color outside = rgbaAt(cx + unit + 6, cy);
    // Beside the square the same layer lies over black, so only the red is missing.
    EXPECT_TRUE(near(outside, Color{0, 0, 128, 191})) << outside;
}

// An opaque picture drawn at full opacity replaces what lies beneath without blending;
// a picture with translucent texels, or drawn translucent, blends.
TEST_F(WrenRenderTest, OnlyOpaquePicturesAtFullOpacityDrawWithoutBlending) {
    WrenCamera* cam = camera();
    cam->setEye(0, 0, 10);
    cam->setTarget(0, 0, 0);
    const struct Case {
        const char* file;
        uint8_t textureAlpha;
        int nodeAlpha;
        bool blends;
    } cases[] = {
        {"opaque.png", 255, 255, false},
        {"glass.png", 128, 255, true},
        {"faded.png", 255, 128, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The texture's alpha and the node's alpha vary separately, since either one is enough to
        // call for blending.
        ImageNode* image = square(texture(c.file, 255, 0, 0, c.textureAlpha), 0, 0, 1);
        image->setColor(ColorI(255, 255, 255, c.nodeAlpha));
        tick(40);
        // Reset after the tick and right before the frame, so only calls made while drawing are
        // counted.
        wren::GL::resetCallCounters();
        frame(nullptr);
        EXPECT_EQ(wren::GL::callCounters().blendDisable, c.blends ? 0u : 1u);
        if (!c.blends) {
            EXPECT_EQ(rgbaAt(width() / 2, height() / 2), (Color{255, 0, 0, 255}));
        }
        // Takes the square away, or the next case would draw two and the count would no longer
        // speak for one picture.
        manager_->rootNode()->removeChild(image);
        tick(1);
    }
}

TEST_F(WrenRenderTest, ASplineOfFivePointsDrawsTwoSegments) {
    camera()->setEye(0, 0, 10);
    ref_ptr<Node2D> node = manager_->createNode2D("route", 5);
    // The cast is not checked: it relies on kind 5 being a spline.
    auto* spline = static_cast<SplineNode*>(node.get());
    // p0-p1 along the bottom, p2-p3 along the top, p4 alone; p1-p2 is a gap.
    for (const Vector2F& p : {Vector2F(-3, -2), Vector2F(3, -2), Vector2F(3, 2), Vector2F(-3, 2), Vector2F(0, 0)}) {
        spline->addVertex(p);
    }
    spline->setColor(ColorI(0, 255, 0, 255));
    spline->setLayer(0);
    manager_->rootNode()->addChild(spline);
    tick(40);
    ASSERT_EQ(render_->batches().size(), 1u);
    // Read before frame(), since the tick alone has submitted the points: two segments of two
    // vertices, with the fifth point left out.
    EXPECT_EQ(render_->batches()[0].second, 4u);
    frame(nullptr);
    auto pixel = [&](float x, float y) {
        Vector2F screen;
        manager_->toScreen({x, y}, screen);
        // Adding a half before the cut to int picks the nearest pixel for these positive
        // coordinates; the line is thin enough for plain truncation to miss it.
        return rgbaAt(int(screen.x + 0.5f), int(screen.y + 0.5f));
    };
    EXPECT_EQ(pixel(0, -2), (Color{0, 255, 0, 255})) << "p0-p1";
    EXPECT_EQ(pixel(0, 2), (Color{0, 255, 0, 255})) << "p2-p3";
    // (3, 0) is halfway between p1 and p2, and (-3, 0) halfway between p3 and p0, so a joined or
    // closed line would colour one of them.
    EXPECT_EQ(pixel(3, 0), (Color{0, 0, 0, 255})) << "no segment from p1 to p2";
    EXPECT_EQ(pixel(-3, 0), (Color{0, 0, 0, 255})) << "nor back to the start";
}

TEST_F(WrenRenderTest, AUIRendererDrawsItsSubtreeInsideItsWidget) {
    ITextureSurface* red = texture("red.png", 255, 0, 0);
    ref_ptr<Node2D> preview = manager_->createNode2D("preview", Node2D::KIND_NODE);
    square(red, 0, 0, 1, preview.get());
    square(red, 3, 0, 0.5f, preview.get());  // beyond the view: cut by the widget's edge
    // Hidden first, so that the check after attaching shows a real change.
    preview->setVisible(false);

    wren::Scene* scene = wren::Scene::create();
    wren::Node* widget = wren::Node::create();
    widget->setContentSize(wren::Size(200, 200));
    widget->setPosition(wren::Vec2(100, 100));
    scene->addChild(widget);
    // The subtree never joins the manager's root, so it reaches the screen only through this node.
    // The 2 is the distance it is seen from.
    wren::Node* ui = manager_->attachUIRender(widget, preview.get(), 2, 0, nullptr);
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(preview->getVisible()) << "attaching shows the subtree";
    // Attaching only makes the node; putting it under the widget is left to the caller.
    widget->addChild(ui);
    tick(40);

    frame(scene);
    // Seen from 2 units with a 90-degree view, the widget spans -2..2: the square
    // fills its middle half.
    EXPECT_EQ(rgbaAt(200, 200), (Color{255, 0, 0, 255}));
    // The widget covers 100 to 300 each way, so 200 pixels span 4 units, 50 to the unit, and the
    // square covers 150 to 250.
    EXPECT_EQ(rgbaAt(160, 240), (Color{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(120, 120), (Color{0, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(60, 200), (Color{0, 0, 0, 255}));
    // The second square would cover 325 to 375 across at this scale, so this pixel would be red if
    // the widget's edge did not cut it.
    EXPECT_EQ(rgbaAt(340, 200), (Color{0, 0, 0, 255})) << "the second square lies outside the widget";
    // The director's viewport is the window's again.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // GL gives the viewport as x, y, width and height, so index 2 is the width.
    EXPECT_EQ(viewport[2], width());

    // Detached, it draws nothing.
    manager_->detachUIRender(ui);
    // The node is still a child of the widget and is still visited, but it has nothing left to
    // show.
    frame(scene);
    EXPECT_EQ(rgbaAt(200, 200), (Color{0, 0, 0, 255}));
}

// An image widget draws its picture with a sprite of the picture's size scaled to the
// widget's: a subtree shown in that sprite fills the box it is drawn in, not the
// picture's unscaled 20 points at its middle.
TEST_F(WrenRenderTest, AUIRendererInAScaledPictureFillsThePictureAsDrawn) {
    ITextureSurface* red = texture("red.png", 255, 0, 0);
    ref_ptr<Node2D> preview = manager_->createNode2D("preview", Node2D::KIND_NODE);
    square(red, 0, 0, 1, preview.get());

    wren::Scene* scene = wren::Scene::create();
    wren::Node* picture = wren::Node::create();
    picture->setContentSize(wren::Size(20, 20));
    picture->setAnchorPoint(wren::Vec2(0.5f, 0.5f));
    picture->setPosition(wren::Vec2(200, 200));
    // 20 points scaled by 10 around the middle at (200, 200) cover 100 to 300 each way, the same
    // box as the widget in the test before.
    picture->setScale(10.0f);
    scene->addChild(picture);
    wren::Node* ui = manager_->attachUIRender(picture, preview.get(), 2, 0, nullptr);
    ASSERT_NE(ui, nullptr);
    picture->addChild(ui);
    tick(40);

    frame(scene);
    // Drawn over 100..300 each way, the square fills its middle half, 150..250.
    EXPECT_EQ(rgbaAt(200, 200), (Color{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(160, 240), (Color{255, 0, 0, 255}));
    // Sized by the unscaled 20 points, the square would cover only 195 to 205 and this pixel would
    // stay black.
    EXPECT_EQ(rgbaAt(240, 160), (Color{255, 0, 0, 255})) << "not squeezed into the picture's own 20 points";
    EXPECT_EQ(rgbaAt(120, 120), (Color{0, 0, 0, 255}));
    // Detached while the subtree is still held here; that reference ends with the test.
    manager_->detachUIRender(ui);
}

}  // namespace
}  // namespace kestrel
