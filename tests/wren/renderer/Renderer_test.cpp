#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/platform/GLView.h"
#include "wren/renderer/CustomCommand.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/GroupCommand.h"
#include "wren/renderer/QuadCommand.h"
#include "wren/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace wren {
namespace {

using test::Color;

// Runs every renderer test twice: on the driver's vertex-array-object path and on
// the plain buffer path.
class RendererTest : public test::RenderingTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        if (IsSkipped()) return;
        if (GetParam() && !Configuration::getInstance()->supportsShareableVAO()) {
            SKYFORT_GL_MISSING("the driver has no vertex array objects");
        }
        Configuration::getInstance()->overrideCapability(Configuration::Capability::SHAREABLE_VAO, GetParam());
        renderer_ = std::make_unique<Renderer>();
        renderer_->initGLView();
        spriteState_ = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        ASSERT_NE(spriteState_, nullptr);
        white_ = makeTexture(Color4B(255, 255, 255, 255));
    }

    void TearDown() override {
        renderer_.reset();
        RenderingTest::TearDown();
    }

    // A command of quads kept alive for the frame.
    QuadCommand* addQuads(std::vector<V3F_C4B_T2F_Quad> quads, float globalOrder = 0,
                          GLProgramState* state = nullptr, GLuint texture = 0) {
        quadStore_.push_back(std::make_unique<std::vector<V3F_C4B_T2F_Quad>>(std::move(quads)));
        auto& stored = *quadStore_.back();
        commands_.push_back(std::make_unique<QuadCommand>());
        QuadCommand* command = commands_.back().get();
        command->init(globalOrder, texture ? texture : white_, state ? state : spriteState_,
                      BlendFunc::ALPHA_NON_PREMULTIPLIED, stored.data(), static_cast<ssize_t>(stored.size()),
                      Mat4::IDENTITY);
        renderer_->addCommand(command);
        return command;
    }

    CustomCommand* addCustom(float globalOrder, std::function<void()> func) {
        customs_.push_back(std::make_unique<CustomCommand>());
        CustomCommand* command = customs_.back().get();
        command->init(globalOrder);
        command->func = std::move(func);
        renderer_->addCommand(command);
        return command;
    }

    // n quads of one pixel each, in rows from (x0, y0), all of one colour.
    static std::vector<V3F_C4B_T2F_Quad> pixelQuads(int n, int firstIndex, int rowWidth, Color4B colour) {
        std::vector<V3F_C4B_T2F_Quad> quads;
        quads.reserve(static_cast<size_t>(n));
        for (int i = firstIndex; i < firstIndex + n; ++i) {
            quads.push_back(makeQuad(static_cast<float>(i % rowWidth), static_cast<float>(i / rowWidth), 1, 1, colour));
        }
        return quads;
    }

    std::unique_ptr<Renderer> renderer_;
    GLProgramState* spriteState_ = nullptr;
    GLuint white_ = 0;
    std::vector<std::unique_ptr<std::vector<V3F_C4B_T2F_Quad>>> quadStore_;
    std::vector<std::unique_ptr<QuadCommand>> commands_;
    std::vector<std::unique_ptr<CustomCommand>> customs_;
};

TEST_P(RendererTest, QuadsOfOneMaterialDrawInOneCallWithTheirVertexColours) {
    const Color4B red(255, 0, 0, 255);
    const Color4B green(0, 255, 0, 255);
    QuadCommand* a = addQuads({makeQuad(100, 100, 40, 40, red)});
    QuadCommand* b = addQuads({makeQuad(300, 200, 40, 40, green)});
    EXPECT_NE(a->getMaterialID(), 0u);
    EXPECT_EQ(a->getMaterialID(), b->getMaterialID());

    renderer_->render();

    EXPECT_EQ(renderer_->getDrawnBatches(), 1);
    EXPECT_EQ(renderer_->getDrawnVertices(), 12);
    EXPECT_EQ(rgbaAt(120, 120), rgba(red));
    EXPECT_EQ(rgbaAt(320, 220), rgba(green));
    EXPECT_EQ(rgbaAt(200, 150), (Color{0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(RendererTest, TheModelViewMovesQuadsIntoWorldSpace) {
    const Color4B blue(0, 0, 255, 255);
    std::vector<V3F_C4B_T2F_Quad> quads = {makeQuad(0, 0, 20, 20, blue)};
    QuadCommand command;
    Mat4 moved;
    Mat4::createTranslation(500, 300, 0, &moved);
    command.init(0, white_, spriteState_, BlendFunc::ALPHA_NON_PREMULTIPLIED, quads.data(), 1, moved);
    renderer_->addCommand(&command);
    renderer_->render();
    EXPECT_EQ(rgbaAt(510, 310), rgba(blue));
    EXPECT_EQ(rgbaAt(10, 10), (Color{0, 0, 0, 255}));
    // The caller's quads are left as they were.
    EXPECT_FLOAT_EQ(quads[0].bl.vertices.x, 0.0f);
}

TEST_P(RendererTest, ACustomCommandBetweenQuadsSplitsTheBatch) {
    int calls = 0;
    addQuads({makeQuad(10, 10, 10, 10, Color4B(255, 0, 0, 255))});
    addCustom(0, [&] { ++calls; });
    addQuads({makeQuad(30, 10, 10, 10, Color4B(255, 0, 0, 255))});
    renderer_->render();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(renderer_->getDrawnBatches(), 2);
}

TEST_P(RendererTest, CommandsRunInGlobalOrderWithZerosInArrivalOrder) {
    std::vector<std::string> ran;
    addCustom(-2, [&] { ran.push_back("-2"); });
    addCustom(0, [&] { ran.push_back("0a"); });
    addCustom(3, [&] { ran.push_back("3"); });
    addCustom(-5, [&] { ran.push_back("-5"); });
    addCustom(0, [&] { ran.push_back("0b"); });
    renderer_->render();
    EXPECT_EQ(ran, (std::vector<std::string>{"-5", "-2", "0a", "0b", "3"}));

    // The queues are empty afterwards: nothing runs twice.
    ran.clear();
    renderer_->render();
    EXPECT_TRUE(ran.empty());
}

TEST_P(RendererTest, UniformCarryingStatesNeverMerge) {
    GLProgramState* tinted = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_NE(tinted, nullptr);
    tinted->setUniformVec4("u_color", Vec4(1, 1, 1, 1));
    QuadCommand* a = addQuads({makeQuad(10, 10, 10, 10, Color4B(255, 255, 255, 255))}, 0, tinted);
    addQuads({makeQuad(30, 10, 10, 10, Color4B(255, 255, 255, 255))}, 0, tinted);
    EXPECT_EQ(a->getMaterialID(), 0u);
    renderer_->render();
    EXPECT_EQ(renderer_->getDrawnBatches(), 2);
}

TEST_P(RendererTest, MoreQuadsThanTheBufferHoldsAreDrawnInSeveralCallsWithNothingLost) {
    // 3 x 5000 = 15000 one-pixel quads, each at its own pixel.
    const Color4B yellow(255, 255, 0, 255);
    const int rowWidth = width();
    for (int c = 0; c < 3; ++c) addQuads(pixelQuads(5000, c * 5000, rowWidth, yellow));
    renderer_->render();
    // 10000 fit, the third command starts a second fill; one material, so the second
    // fill does not apply it again.
    EXPECT_EQ(renderer_->getDrawnBatches(), 2);
    EXPECT_EQ(renderer_->getDrawnVertices(), 15000 * 6);
    for (int i : {0, 4999, 5000, 9999, 10000, 14999}) {
        EXPECT_EQ(rgbaAt(i % rowWidth, i / rowWidth), rgba(yellow)) << "quad " << i;
    }
    EXPECT_EQ(rgbaAt(15000 % rowWidth, 15000 / rowWidth), (Color{0, 0, 0, 255}));
}

TEST_P(RendererTest, OneQuadCommandsFillTheBufferAndGoOnInTheNext) {
    // A sprite's command: one quad, every other one placed by its model-view matrix, one
    // quad more than the buffer holds; each lands on its own pixel.
    const Color4B cyan(0, 255, 255, 255);
    const int rowWidth = width();
    const int total = Renderer::VBO_SIZE + 3;
    Mat4 moved;
    Mat4::createTranslation(3, 0, 0, &moved);
    quadStore_.push_back(std::make_unique<std::vector<V3F_C4B_T2F_Quad>>(pixelQuads(total, 0, rowWidth, cyan)));
    std::vector<V3F_C4B_T2F_Quad>& quads = *quadStore_.back();
    for (int i = 0; i < total; ++i) {
        const bool placed = i % 2 == 1;
        if (placed) {
            for (V3F_C4B_T2F* corner : {&quads[i].tl, &quads[i].bl, &quads[i].tr, &quads[i].br}) {
                corner->vertices.x -= 3;
            }
        }
        commands_.push_back(std::make_unique<QuadCommand>());
        commands_.back()->init(0, white_, spriteState_, BlendFunc::ALPHA_NON_PREMULTIPLIED, &quads[static_cast<size_t>(i)],
                               1, placed ? moved : Mat4::IDENTITY);
        renderer_->addCommand(commands_.back().get());
    }
    renderer_->render();
    EXPECT_EQ(renderer_->getDrawnBatches(), 2);
    EXPECT_EQ(renderer_->getDrawnVertices(), total * 6);
    for (int i : {0, 1, Renderer::VBO_SIZE - 1, Renderer::VBO_SIZE, total - 1}) {
        EXPECT_EQ(rgbaAt(i % rowWidth, i / rowWidth), rgba(cyan)) << "quad " << i;
    }
    EXPECT_EQ(rgbaAt(total % rowWidth, total / rowWidth), (Color{0, 0, 0, 255}));
}

TEST_P(RendererTest, ACommandLargerThanTheBufferIsDrawnInParts) {
    const Color4B cyan(0, 255, 255, 255);
    const int rowWidth = width();
    const int total = Renderer::VBO_SIZE * 2 + 500;
    addQuads(pixelQuads(100, 0, rowWidth, cyan));
    addQuads(pixelQuads(total, 100, rowWidth, cyan));
    renderer_->render();
    EXPECT_EQ(renderer_->getDrawnVertices(), static_cast<ssize_t>(total + 100) * 6);
    // The 100 buffered quads are drawn first (the big command does not fit beside them),
    // then two full buffers of the big command, then its last 500 at the end.
    EXPECT_EQ(renderer_->getDrawnBatches(), 4);
    for (int i : {0, 99, 100, Renderer::VBO_SIZE, 2 * Renderer::VBO_SIZE, total + 99}) {
        EXPECT_EQ(rgbaAt(i % rowWidth, i / rowWidth), rgba(cyan)) << "quad " << i;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The vertex buffer is sized for the quads queued in the frame; a command that holds
// more quads at render time than when it was queued must still be drawn whole.
TEST_P(RendererTest, QuadsAddedToAQueuedCommandAreDrawnToo) {
    const Color4B magenta(255, 0, 255, 255);
    const int rowWidth = width();
    addQuads(pixelQuads(3, 0, rowWidth, magenta));
    std::vector<V3F_C4B_T2F_Quad> grown = pixelQuads(Renderer::VBO_SIZE + 50, 3, rowWidth, magenta);
    QuadCommand* command = addQuads({grown.front()});
    command->init(0, white_, spriteState_, BlendFunc::ALPHA_NON_PREMULTIPLIED, grown.data(),
                  static_cast<ssize_t>(grown.size()), Mat4::IDENTITY);
    renderer_->render();
    const int total = 3 + Renderer::VBO_SIZE + 50;
    EXPECT_EQ(renderer_->getDrawnVertices(), static_cast<ssize_t>(total) * 6);
    for (int i : {0, 2, 3, 4, Renderer::VBO_SIZE, total - 1}) {
        EXPECT_EQ(rgbaAt(i % rowWidth, i / rowWidth), rgba(magenta)) << "quad " << i;
    }
    EXPECT_EQ(rgbaAt(total % rowWidth, total / rowWidth), (Color{0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(RendererTest, AGroupIsDrawnAtItsPlaceInTheParentQueue) {
    std::vector<std::string> ran;
    GroupCommand group;  // takes a queue of the director's renderer
    // This renderer makes its own queues; the group's id must exist here too.
    while (renderer_->createRenderQueue() < group.getRenderQueueID()) {
    }
    group.init(0);
    while (renderer_->createRenderQueue() < group.getRenderQueueID()) {
    }
    addCustom(0, [&] { ran.push_back("before"); });
    renderer_->addCommand(&group);
    renderer_->pushGroup(group.getRenderQueueID());
    addCustom(0, [&] { ran.push_back("inside"); });
    renderer_->popGroup();
    addCustom(0, [&] { ran.push_back("after"); });
    renderer_->render();
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "inside", "after"}));
}

TEST_P(RendererTest, CommandsQueuedDuringTheRenderLeaveTheWalkWhole) {
    const Color4B green(0, 255, 0, 255), blue(0, 0, 255, 255), red(255, 0, 0, 255);
    GroupCommand group;
    while (renderer_->createRenderQueue() < group.getRenderQueueID()) {
    }
    group.init(0);
    while (renderer_->createRenderQueue() < group.getRenderQueueID()) {
    }
    // Queued from the render: enough commands beside the walk's own place that their run
    // moves in memory, and one into a group that is drawn later in the frame.
    QuadCommand* late = nullptr;
    int calls = 0;
    addCustom(0, [&] {
        ++calls;
        for (int i = 0; i < 64; ++i) renderer_->addCommand(late);
        renderer_->pushGroup(group.getRenderQueueID());
        addQuads({makeQuad(30, 10, 10, 10, blue)});
        renderer_->popGroup();
    });
    addQuads({makeQuad(10, 10, 10, 10, green)});
    renderer_->addCommand(&group);
    late = addQuads({makeQuad(50, 10, 10, 10, red)});
    renderer_->render();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rgbaAt(15, 15), rgba(green));
    EXPECT_EQ(rgbaAt(35, 15), rgba(blue));
    EXPECT_EQ(rgbaAt(55, 15), rgba(red));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Code run by a command may make new queues (a group set up during the render): the
// walk of the queue it ran from, and of the queue around that, goes on unharmed.
TEST_P(RendererTest, QueuesMadeDuringTheRenderLeaveTheWalkWhole) {
    const Color4B green(0, 255, 0, 255), blue(0, 0, 255, 255);
    GroupCommand group;
    while (renderer_->createRenderQueue() < group.getRenderQueueID()) {
    }
    group.init(0);
    while (renderer_->createRenderQueue() < group.getRenderQueueID()) {
    }
    std::vector<std::string> ran;
    renderer_->addCommand(&group);
    renderer_->pushGroup(group.getRenderQueueID());
    addCustom(0, [&] {
        ran.push_back("inside");
        for (int i = 0; i < 64; ++i) renderer_->createRenderQueue();
    });
    addQuads({makeQuad(10, 10, 10, 10, green)});
    renderer_->popGroup();
    addCustom(0, [&] { ran.push_back("after"); });
    addQuads({makeQuad(30, 10, 10, 10, blue)});
    renderer_->render();
    EXPECT_EQ(ran, (std::vector<std::string>{"inside", "after"}));
    EXPECT_EQ(rgbaAt(15, 15), rgba(green));
    EXPECT_EQ(rgbaAt(35, 15), rgba(blue));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(RendererTest, RenderingBeforeTheGLViewDrawsNothingAndEmptiesTheQueues) {
    Renderer fresh;
    int calls = 0;
    CustomCommand command;
    command.func = [&] { ++calls; };
    fresh.addCommand(&command);
    fresh.render();
    EXPECT_EQ(calls, 0);
    fresh.initGLView();
    fresh.render();
    EXPECT_EQ(calls, 0);
}

TEST_P(RendererTest, VisibilityIsDecidedAgainstTheWindow) {
    // The window is the director's design size.
    test::DesignSizeView view;
    view.setFrameSize(1136, 640);
    view.setDesignResolutionSize(1136, 640, ResolutionPolicy::EXACT_FIT);
    const Size win = Director::getInstance()->getWinSize();
    ASSERT_EQ(win, Size(1136, 640));
    Mat4 inside;
    Mat4::createTranslation(win.width / 2, win.height / 2, 0, &inside);
    EXPECT_TRUE(renderer_->checkVisibility(inside, Size(10, 10)));
    Mat4 straddling;
    Mat4::createTranslation(win.width - 5, 10, 0, &straddling);
    EXPECT_TRUE(renderer_->checkVisibility(straddling, Size(10, 10)));
    Mat4 outside;
    Mat4::createTranslation(win.width + 50, 10, 0, &outside);
    EXPECT_FALSE(renderer_->checkVisibility(outside, Size(10, 10)));
}

TEST_P(RendererTest, VisibilityTakesTheTurnedAndScaledBox) {
    test::DesignSizeView view;
    view.setFrameSize(1136, 640);
    view.setDesignResolutionSize(1136, 640, ResolutionPolicy::EXACT_FIT);
    // A 10 x 10 node turned 45 degrees and scaled twice: its box reaches sqrt(2) x 10 / 2
    // = 14.14 to either side of its centre, which the translation alone puts at x = tx.
    const float c = std::sqrt(2.0f);
    struct Case {
        float tx;
        float ty;
        bool turned;
        bool visible;
    } cases[] = {
        {-14, 300, true, true},    // the turned box's corner still reaches the window
        {-15, 300, true, false},   // and no longer does
        {-14, 300, false, false},  // unturned, the same translation is off screen
        {1149, 300, true, true},   // the right edge
        {1151, 300, true, false},
        {568, -27, true, true},    // the bottom edge: the centre is 14.14 above ty
        {568, -29, true, false},
    };
    for (const Case& t : cases) {
        Mat4 m;
        if (t.turned) {
            m.m[0] = c;
            m.m[1] = c;
            m.m[4] = -c;
            m.m[5] = c;
        }
        m.m[12] = t.tx;
        m.m[13] = t.ty;
        EXPECT_EQ(renderer_->checkVisibility(m, Size(10, 10)), t.visible) << t.tx << ", " << t.ty << " turned " << t.turned;
    }
}

INSTANTIATE_TEST_SUITE_P(BufferPaths, RendererTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "VAO" : "NoVAO"; });

TEST(RenderQueueTest, IndexingWalksNegativeZeroThenPositive) {
    CustomCommand neg, zero, pos;
    neg.init(-1);
    zero.init(0);
    pos.init(1);
    RenderQueue queue;
    queue.push_back(&pos);
    queue.push_back(&zero);
    queue.push_back(&neg);
    queue.sort();
    EXPECT_EQ(queue.size(), 3);
    EXPECT_EQ(queue[0], &neg);
    EXPECT_EQ(queue[1], &zero);
    EXPECT_EQ(queue[2], &pos);
    EXPECT_EQ(queue[3], nullptr);
    queue.clear();
    EXPECT_EQ(queue.size(), 0);
}

}  // namespace
}  // namespace wren

namespace wren {
namespace {

TEST(GroupCommandTest, ADestroyedGroupGivesItsQueueToTheNextOne) {
    int firstID = -1;
    {
        GroupCommand first;
        firstID = first.getRenderQueueID();
        EXPECT_GT(firstID, 0);  // queue 0 is the main queue
        GroupCommand second;
        EXPECT_NE(second.getRenderQueueID(), firstID);
    }
    GroupCommand again;
    GroupCommand another;
    EXPECT_TRUE(again.getRenderQueueID() == firstID || another.getRenderQueueID() == firstID);
}

}  // namespace
}  // namespace wren
