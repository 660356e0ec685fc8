// Frames of N quads of one material through the renderer: time per frame and the
// number of draw calls it took.
#include "tests/support/HeadlessGL.h"
#include "wren/base/Configuration.h"
#include "wren/base/Director.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/QuadCommand.h"
#include "wren/renderer/Renderer.h"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

namespace {

using namespace wren;

// Sprite-sized commands: one quad each, as sprites queue them.
void BM_RenderQuadsOfOneMaterial(benchmark::State& state) {
    if (!test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    Configuration::getInstance()->gatherGPUInfo();
    GL::invalidateStateCache();
    Director* director = Director::getInstance();
    Mat4 ortho;
    // One unit is one pixel with the origin at the bottom left, so the quads below can be placed
    // in pixels.
    Mat4::createOrthographicOffCenter(0, test::HeadlessGL::kWidth, 0, test::HeadlessGL::kHeight, -1024, 1024, &ortho);
    director->loadMatrix(MatrixStackType::PROJECTION, ortho);

    GLProgramState* programState =
        GLProgramState::getOrCreateWithGLProgramName(GLProgramCache::SHADER_NAME_POSITION_COLOR_NO_MVP);
    if (!programState) {
        state.SkipWithError("no colour program");
        return;
    }

    const auto count = static_cast<size_t>(state.range(0));
    std::vector<V3F_C4B_T2F_Quad> quads(count);
    for (size_t i = 0; i < count; ++i) {
        // The remainder keeps the whole 8-pixel quad on the screen. Quad 1 starts at (7, 13) and
        // ends at (15, 21); later ones wrap round and overlap earlier ones.
        const float x = static_cast<float>((i * 7) % (test::HeadlessGL::kWidth - 8));
        const float y = static_cast<float>((i * 13) % (test::HeadlessGL::kHeight - 8));
        // The red byte wraps at 256, so quad 256 has the colour of quad 0. Colour varies by vertex
        // data alone and does not change the material.
        const Color4B colour(static_cast<uint8_t>(i), 128, 255, 255);
        quads[i].tl = {Vec3(x, y + 8, 0), colour, {0, 0}};
        quads[i].bl = {Vec3(x, y, 0), colour, {0, 1}};
        quads[i].tr = {Vec3(x + 8, y + 8, 0), colour, {1, 0}};
        quads[i].br = {Vec3(x + 8, y, 0), colour, {1, 1}};
    }
    // The renderer is handed pointers to these commands, and each command a pointer to its quad,
    // so both vectors get their full size here and are not resized afterwards.
    std::vector<QuadCommand> commands(count);

    auto renderer = std::make_unique<Renderer>();
    renderer->initGLView();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (size_t i = 0; i < count; ++i) {
            // Program state, blend function and transform are the same for each command, which is
            // what makes them one material. Filling the commands again is part of the frame's
            // time.
            commands[i].init(0, 0, programState, BlendFunc::ALPHA_NON_PREMULTIPLIED, &quads[i], 1, Mat4::IDENTITY);
            renderer->addCommand(&commands[i]);
        }
        renderer->render();
        // Waits until GL has carried out the frame; otherwise the time would cover little more
        // than queuing it.
        glFinish();
    }
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
    state.counters["quads"] = static_cast<double>(count);
    // Items are quads, so 50 frames of 1,000 count as 50,000 and the reported rate is quads per
    // second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

BENCHMARK(BM_RenderQuadsOfOneMaterial)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
