// 10,000 sprites of one sprite sheet per frame: the visit (transforms and command
// queueing) and the render, self-rendered or in one sprite batch node.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/base/Value.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteBatchNode.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"

namespace {

using namespace wren;

class SurfaceView : public GLView {
public:
    SurfaceView() { setFrameSize(test::HeadlessGL::kWidth, test::HeadlessGL::kHeight); }
    void swapBuffers() override {}
    void end() override {}
};

constexpr int kFrames = 16;

// A 64 x 64 sheet of sixteen 16 x 16 frames "f0" ... "f15" in a 4 x 4 grid.
std::string writeSheet(const test::TempDir& dir) {
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const size_t pixel = i / 4;
        rgba[i] = static_cast<uint8_t>(pixel % 64 * 4);
        rgba[i + 1] = static_cast<uint8_t>(pixel / 64 * 4);
        rgba[i + 2] = 128;
        rgba[i + 3] = 255;
    }
    platform::writePNG(dir.file("bench.png"), 64, 64, rgba.data());
    ValueMap frames;
    for (int i = 0; i < kFrames; ++i) {
        ValueMap frame;
        frame["frame"] = Value(formatString("{{%d,%d},{16,16}}", i % 4 * 16, i / 4 * 16));
        frame["offset"] = Value("{0,0}");
        frame["sourceSize"] = Value("{16,16}");
        frames[formatString("f%d", i)] = Value(frame);
    }
    ValueMap sheet;
    sheet["frames"] = Value(frames);
    sheet["metadata"] = Value(ValueMap{{"format", Value(2)}, {"textureFileName", Value("bench.png")}});
    FileUtils::getInstance()->writeToFile(sheet, dir.file("bench.plist"));
    return dir.file("bench.plist");
}

void BM_SpritesVisitAndRender(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    const bool batched = state.range(1) != 0;
    const auto count = static_cast<int>(state.range(0));

    AutoreleasePool pool("sprites bench");
    Director* director = Director::getInstance();
    auto* view = new SurfaceView();
    director->setOpenGLView(view);
    view->release();
    GL::invalidateStateCache();
    Mat4 ortho;
    Mat4::createOrthographicOffCenter(0, test::HeadlessGL::kWidth, 0, test::HeadlessGL::kHeight, -1024, 1024, &ortho);
    director->loadMatrix(MatrixStackType::PROJECTION, ortho);

    test::TempDir dir;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(writeSheet(dir));

    Node* root = Node::create();
    root->retain();
    Node* parent = root;
    if (batched) {
        parent = SpriteBatchNode::createWithTexture(cache->getSpriteFrameByName("f0")->getTexture(), count);
        root->addChild(parent);
    }
    std::vector<Sprite*> sprites;
    sprites.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(formatString("f%d", i % kFrames));
        sprite->setPosition(Vec2(static_cast<float>(i * 7 % (test::HeadlessGL::kWidth - 16) + 8),
                                 static_cast<float>(i * 13 % (test::HeadlessGL::kHeight - 16) + 8)));
        parent->addChild(sprite);
        sprites.push_back(sprite);
    }
    pool.clear();

    Renderer* renderer = director->getRenderer();
    int frame = 0;
    for (auto _ : state) {
        // Every sprite moves a little each frame, so every transform is rebuilt.
        const float dx = (frame++ % 2) ? 1.0f : -1.0f;
        for (Sprite* sprite : sprites) sprite->setPositionX(sprite->getPositionX() + dx);
        glClear(GL_COLOR_BUFFER_BIT);
        root->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        glFinish();
    }
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
    state.SetItemsProcessed(state.iterations() * count);

    root->release();
    SpriteFrameCache::destroyInstance();
    director->requestPurge();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_SpritesVisitAndRender)
    ->ArgNames({"sprites", "batched"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
