// Widgets against the plain nodes they draw with, in one run:
// - visit and render of a column layout of 1,000 image views of one image, against
//   1,000 sprites of that image under one node at the same places (target: at most
//   1.5 times the sprite time);
// - the relative arrangement of 100 widgets chained in reverse child order, so that
//   each pass places one of them (target: within 2 ms).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "bench/BenchView.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/Sprite.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LayoutParameter.h"

namespace {

using namespace wren;

constexpr int kImages = 1000;

// The director drawing on the headless surface, one unit per pixel; torn down with it.
class Stage {
public:
    Stage() {
        director_ = bench::directorOnHeadlessView();
        std::vector<uint8_t> rgba(16 * 16 * 4, 200);
        platform::writePNG(dir_.file("image.png"), 16, 16, rgba.data());
    }
    ~Stage() {
        director_->requestPurge();
        director_->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    std::string image() const { return dir_.file("image.png"); }
    Renderer* renderer() const { return director_->getRenderer(); }

private:
    Director* director_ = nullptr;
    test::TempDir dir_;
};

// A column of image views that overlap half a point apart, spread across the
// surface, so that all of them are drawn.
ui::Layout* makeColumn(const std::string& image) {
    ui::Layout* column = ui::Layout::create();
    column->setContentSize(Size(test::HeadlessGL::kWidth, 600));
    column->setLayoutType(ui::Layout::Type::VERTICAL);
    for (int i = 0; i < kImages; ++i) {
        ui::ImageView* view = ui::ImageView::create(image);
        column->addChild(view);
        auto* parameter = static_cast<ui::LinearLayoutParameter*>(view->getLayoutParameter());
        parameter->setMargin(ui::Margin(static_cast<float>(i * 7 % (test::HeadlessGL::kWidth - 16)), -15.5f, 0, 0));
    }
    column->doLayout();
    return column;
}

void drawFrames(benchmark::State& state, Node* root, Renderer* renderer) {
    int frame = 0;
    for (auto _ : state) {
        // The whole tree moves a little each frame, so every transform is rebuilt.
        root->setPositionX((frame++ % 2) ? 1.0f : 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        root->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        glFinish();
    }
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
    state.SetItemsProcessed(state.iterations() * kImages);
}

void BM_SpritesUnderANode(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    Stage stage;
    AutoreleasePool pool("widgets bench");
    Node* root = Node::create();
    root->retain();
    // At the places the column gives its image views.
    ui::Layout* column = makeColumn(stage.image());
    for (Node* view : column->getChildren()) {
        Sprite* sprite = Sprite::create(stage.image());
        sprite->setPosition(view->getPosition());
        root->addChild(sprite);
    }
    pool.clear();
    drawFrames(state, root, stage.renderer());
    root->release();
}
BENCHMARK(BM_SpritesUnderANode)->Unit(benchmark::kMillisecond);

void BM_ImageViewsInAColumn(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    Stage stage;
    AutoreleasePool pool("widgets bench");
    Node* root = Node::create();
    root->retain();
    root->addChild(makeColumn(stage.image()));
    pool.clear();
    drawFrames(state, root, stage.renderer());
    root->release();
}
BENCHMARK(BM_ImageViewsInAColumn)->Unit(benchmark::kMillisecond);

void BM_RelativeChainLayout(benchmark::State& state) {
    Stage stage;
    AutoreleasePool pool("widgets bench");
    ui::Layout* layout = ui::Layout::create();
    layout->retain();
    layout->setContentSize(Size(1000, 1000));
    layout->setLayoutType(ui::Layout::Type::RELATIVE);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        ui::Widget* widget = ui::Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(8, 8));
        layout->addChild(widget);
        auto* parameter = static_cast<ui::RelativeLayoutParameter*>(widget->getLayoutParameter());
        parameter->setRelativeName(formatString("w%d", i));
        // Each one right of the next in child order; the last one against the parent.
        if (i + 1 < count) {
            parameter->setAlign(ui::RelativeLayoutParameter::RelativeAlign::RIGHT_OF_ALIGN_TOP);
            parameter->setRelativeToWidgetName(formatString("w%d", i + 1));
        } else {
            parameter->setAlign(ui::RelativeLayoutParameter::RelativeAlign::PARENT_TOP_LEFT);
        }
    }
    pool.clear();
    for (auto _ : state) {
        layout->setLayoutType(ui::Layout::Type::RELATIVE);  // marks it for arranging again
        layout->doLayout();
    }
    benchmark::DoNotOptimize(layout->getChildren().at(0)->getPositionX());
    layout->release();
}
BENCHMARK(BM_RelativeChainLayout)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
